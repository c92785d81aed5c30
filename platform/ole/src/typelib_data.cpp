/*
 * Turns the stored bytes of a type library into a LibData, and builds the stored bytes for a
 * single interface table. A Reader walks the data little-endian with latching bounds checks: after
 * the first short read, every later read returns 0 and ok() stays false. The loops therefore only
 * test ok(), and the result is judged once at the end. ParseTypeLib reads the header and then each
 * type by its kind, with ReadMembers validating dispatch members. Finally it checks that every
 * alias and coclass reference names a dispatch type of the same library.
 */
#include "typelib_data.h"

#include <corvane/typelibdata.h>

namespace corvane::ole {

namespace {

class Reader {
public:
    Reader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == size_; }

    unsigned U8() {
        if (!Need(1)) return 0;
        return data_[at_++];
    }
    // The low byte is read in its own statement so it is always the first byte; within one
    // expression the two U8 calls could run in either order. Bytes 34 12 give 0x1234.
    unsigned U16() {
        unsigned low = U8();
        return low | (U8() << 8);
    }
    unsigned long U32() {
        unsigned long low = U16();
        return low | (static_cast<unsigned long>(U16()) << 16);
    }
    // Sixteen bytes in field order, each field little-endian.
    GUID Guid() {
        GUID g{};
        g.Data1 = static_cast<DWORD>(U32());
        g.Data2 = static_cast<WORD>(U16());
        g.Data3 = static_cast<WORD>(U16());
        for (BYTE& b : g.Data4) b = static_cast<BYTE>(U8());
        return g;
    }
    // A 16-bit count of UTF-16 units comes first. The whole length is checked before reserve, so a
    // count beyond the data fails without allocating.
    std::u16string Text() {
        unsigned n = U16();
        std::u16string text;
        if (!Need(2 * static_cast<std::size_t>(n))) return text;
        text.reserve(n);
        for (unsigned i = 0; i < n; ++i) text += static_cast<char16_t>(U16());
        return text;
    }

private:
    // at_ never passes size_ because every read checks first, so size_ - at_ cannot wrap.
    bool Need(std::size_t n) {
        if (!ok_ || size_ - at_ < n) ok_ = false;
        return ok_;
    }

    const BYTE* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Accepts only the listed base types, optionally by reference, with no other flag bits:
// VT_BYREF|VT_I4 passes and VT_ARRAY|VT_I4 does not.
bool KnownParamKind(VARTYPE vt) {
    switch (vt & ~VT_BYREF) {
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_R8:
        case VT_DATE:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_ERROR:
        case VT_BOOL:
        case VT_VARIANT:
        case VT_UNKNOWN:
        case VT_DECIMAL:
            return (vt & ~(VT_BYREF | VT_TYPEMASK)) == 0;
        default:
            return false;
    }
}

bool ReadMembers(Reader& in, TypeData& type) {
    unsigned count = in.U16();
    for (unsigned i = 0; i < count && in.ok(); ++i) {
        MemberData m;
        m.memid = static_cast<MEMBERID>(static_cast<ULONG>(in.U32()));
        m.name = in.Text();
        unsigned kind = in.U8();
        if (kind != INVOKE_FUNC && kind != INVOKE_PROPERTYGET && kind != INVOKE_PROPERTYPUT &&
            kind != INVOKE_PROPERTYPUTREF)
            return false;
        m.invkind = static_cast<INVOKEKIND>(kind);
        m.flags = static_cast<WORD>(in.U16());
        m.slot = static_cast<WORD>(in.U16());
        unsigned params = in.U8();
        // The cap keeps GetFuncDesc within FuncDescBlock's fixed arrays. Every member needs a
        // name.
        if (params > DISP_MAX_PARAMS || m.name.empty()) return false;
        for (unsigned p = 0; p < params && in.ok(); ++p) {
            ParamData param;
            param.name = in.Text();
            param.vt = static_cast<VARTYPE>(in.U16());
            param.flags = static_cast<USHORT>(in.U16());
            if (!KnownParamKind(param.vt)) return false;
            // A return value must be the last parameter and must be by reference.
            if ((param.flags & PARAMFLAG_FRETVAL) && (p + 1 != params || !(param.vt & VT_BYREF)))
                return false;
            m.params.push_back(std::move(param));
        }
        // Property setters need a value parameter, and their last parameter cannot be a return
        // value.
        if ((m.invkind == INVOKE_PROPERTYPUT || m.invkind == INVOKE_PROPERTYPUTREF) &&
            (m.params.empty() || (m.params.back().flags & PARAMFLAG_FRETVAL)))
            return false;
        type.members.push_back(std::move(m));
    }
    return in.ok();
}

}  // namespace

std::optional<LibData> ParseTypeLib(const BYTE* data, std::size_t size) {
    // Six bytes cover the four-byte signature and the format word.
    if (!data || size < 6 || data[0] != 'C' || data[1] != 'V' || data[2] != 'T' || data[3] != 'L')
        return std::nullopt;
    Reader in(data + 4, size - 4);
    if (in.U16() != typelib::kFormat) return std::nullopt;
    LibData lib;
    lib.libid = in.Guid();
    lib.major = static_cast<WORD>(in.U16());
    lib.minor = static_cast<WORD>(in.U16());
    lib.lcid = static_cast<LCID>(in.U32());
    lib.flags = static_cast<WORD>(in.U16());
    lib.name = in.Text();
    lib.doc = in.Text();
    unsigned count = in.U16();
    for (unsigned i = 0; i < count && in.ok(); ++i) {
        TypeData type;
        unsigned kind = in.U8();
        type.guid = in.Guid();
        type.name = in.Text();
        type.doc = in.Text();
        type.flags = static_cast<WORD>(in.U16());
        if (kind == TKIND_DISPATCH) {
            type.kind = TKIND_DISPATCH;
            if (!ReadMembers(in, type)) return std::nullopt;
        } else if (kind == TKIND_ALIAS) {
            type.kind = TKIND_ALIAS;
            type.aliasOf = static_cast<WORD>(in.U16());
        } else if (kind == TKIND_COCLASS) {
            type.kind = TKIND_COCLASS;
            unsigned impls = in.U16();
            for (unsigned k = 0; k < impls && in.ok(); ++k) {
                WORD index = static_cast<WORD>(in.U16());
                WORD flags = static_cast<WORD>(in.U16());
                type.implTypes.emplace_back(index, flags);
            }
        } else {
            return std::nullopt;
        }
        if (type.name.empty()) return std::nullopt;
        lib.types.push_back(std::move(type));
    }
    // Data that runs short is rejected, and so are trailing bytes.
    if (!in.ok() || !in.atEnd()) return std::nullopt;
    // References lead to interfaces of this library.
    auto isInterface = [&](WORD index) {
        return index < lib.types.size() && lib.types[index].kind == TKIND_DISPATCH;
    };
    // This runs only after all types are read, so an alias or coclass may refer to a later type.
    for (const auto& type : lib.types) {
        if (type.kind == TKIND_ALIAS && !isInterface(type.aliasOf)) return std::nullopt;
        for (const auto& [index, flags] : type.implTypes)
            if (!isInterface(index)) return std::nullopt;
    }
    return lib;
}

// Wraps the table in a one-interface TYPELIBINFO named after the interface, and collects the bytes
// typelib::Library writes through put.
std::vector<BYTE> SerializeInterface(const DISPINTERFACEINFO& info) {
    struct VectorSink {
        std::vector<BYTE> bytes;
        void put(BYTE b) { bytes.push_back(b); }
    } sink;
    const DISPINTERFACEINFO* interfaces[] = {&info};
    TYPELIBINFO lib{GUID{}, 0, 0, info.name, nullptr, interfaces, 1, nullptr, 0};
    typelib::Library(sink, lib);
    return std::move(sink.bytes);
}

}  // namespace corvane::ole
