/*
 * Serves COM type information out of an immutable LibData. TypeLib exposes the library as a whole
 * and TypeInfo exposes one of its types. Both hold a shared_ptr, so the parsed data lives as long
 * as any object made from it. GetTypeInfo, GetRefTypeInfo and GetContainingTypeLib each build a
 * fresh object over the same LibData rather than caching one. Descriptions handed out by
 * GetTypeAttr, GetFuncDesc and GetLibAttr are heap blocks the caller gives back through the
 * matching Release method. Name lookup and invocation are passed on to NamesToIds and InvokeMember
 * with the type's data.
 */
#include "typeinfo.h"

#include <new>

#include <corvane/comobject.h>
#include "dispatch_engine.h"
#include "utf.h"

namespace corvane::ole {

namespace {

// An empty string gives a null BSTR, which COM callers read as an empty string; SysStringLen of
// the result is 0 either way.
BSTR NewText(const std::u16string& text) {
    return text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// An object of one interface: QueryInterface answers it and IUnknown.
template <class Interface>
class RefCounted : public CoRefCounted<Interface> {
protected:
    // Shared QueryInterface body: on a match it hands out the Interface pointer with one added
    // reference; otherwise it clears *ppv as COM requires, so a caller never keeps a stale
    // pointer.
    HRESULT Answer(REFIID riid, void** ppv) {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == __uuidof(Interface)) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
};

// A FUNCDESC with its parameters in one block: GetFuncDesc hands out &desc,
// ReleaseFuncDesc frees the block.
struct FuncDescBlock {
    // Must stay the first member: ReleaseFuncDesc turns the FUNCDESC pointer it receives back into
    // the block's address.
    FUNCDESC desc;
    // Sized by DISP_MAX_PARAMS, which ReadMembers enforces for every member, so GetFuncDesc
    // indexes it by parameter number without a further check.
    ELEMDESC params[DISP_MAX_PARAMS];
    // Target types of by-reference parameters, kept inside the block so each VT_PTR's lptdesc
    // stays valid until ReleaseFuncDesc.
    TYPEDESC pointees[DISP_MAX_PARAMS];
};

class TypeInfo final : public RefCounted<ITypeInfo> {
public:
    // type_ refers into lib_->types. lib_ is declared first, so it is initialized before type_
    // reads through it, and holding it keeps that reference valid for the object's lifetime. index
    // must be in range; every caller here checks it first.
    TypeInfo(std::shared_ptr<const LibData> lib, std::size_t index)
        : lib_(std::move(lib)), index_(index), type_(lib_->types[index]) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv); }

    STDMETHODIMP GetTypeAttr(TYPEATTR** ppTypeAttr) override {
        if (!ppTypeAttr) return E_INVALIDARG;
        auto* attr = new (std::nothrow) TYPEATTR{};
        if (!attr) return E_OUTOFMEMORY;
        attr->guid = type_.guid;
        attr->lcid = lib_->lcid;
        attr->memidConstructor = attr->memidDestructor = MEMBERID_NIL;
        attr->typekind = type_.kind;
        attr->cFuncs = static_cast<WORD>(type_.members.size());
        attr->cImplTypes = static_cast<WORD>(type_.implTypes.size());
        // The vtable size is one past the highest member slot and never below
        // DISP_FIRST_MEMBER_SLOT. Slots 7 and 9 give 10 when that constant is at most 10, so
        // cbSizeVft is 80 with 8-byte pointers. Non-dispatch types report 0.
        WORD slots = DISP_FIRST_MEMBER_SLOT;
        for (const auto& m : type_.members)
            if (m.slot + 1 > slots) slots = static_cast<WORD>(m.slot + 1);
        attr->cbSizeVft = type_.kind == TKIND_DISPATCH ? static_cast<WORD>(slots * sizeof(void*)) : 0;
        attr->cbAlignment = alignof(void*);
        attr->cbSizeInstance = sizeof(void*);
        attr->wTypeFlags = type_.flags;
        attr->wMajorVerNum = lib_->major;
        attr->wMinorVerNum = lib_->minor;
        // An alias names its target as an HREFTYPE equal to the target's index in the library,
        // which GetRefTypeInfo resolves.
        if (type_.kind == TKIND_ALIAS) {
            attr->tdescAlias.vt = VT_USERDEFINED;
            attr->tdescAlias.hreftype = type_.aliasOf;
        }
        *ppTypeAttr = attr;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR* pTypeAttr) override { delete pTypeAttr; }

    STDMETHODIMP GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override {
        if (!ppFuncDesc) return E_INVALIDARG;
        *ppFuncDesc = nullptr;
        // index counts members in stored order, not member IDs.
        if (index >= type_.members.size()) return TYPE_E_ELEMENTNOTFOUND;
        const MemberData& m = type_.members[index];
        auto* block = new (std::nothrow) FuncDescBlock{};
        if (!block) return E_OUTOFMEMORY;
        FUNCDESC& d = block->desc;
        d.memid = m.memid;
        d.funckind = FUNC_PUREVIRTUAL;
        d.invkind = m.invkind;
        d.callconv = CC_STDCALL;
        d.cParams = static_cast<SHORT>(m.params.size());
        // Byte offset of the slot: slot 7 gives 56 with 8-byte pointers.
        d.oVft = static_cast<SHORT>(m.slot * sizeof(void*));
        d.wFuncFlags = m.flags;
        d.elemdescFunc.tdesc.vt = VT_HRESULT;
        d.lprgelemdescParam = block->params;
        for (std::size_t p = 0; p < m.params.size(); ++p) {
            ELEMDESC& e = block->params[p];
            const VARTYPE vt = m.params[p].vt;
            e.paramdesc.wParamFlags = m.params[p].flags;
            // A by-reference parameter becomes VT_PTR to its base type: VT_BYREF|VT_BSTR gives
            // VT_PTR pointing at a VT_BSTR TYPEDESC in pointees[p].
            if (vt & VT_BYREF) {
                block->pointees[p].vt = vt & ~VT_BYREF;
                e.tdesc.vt = VT_PTR;
                e.tdesc.lptdesc = &block->pointees[p];
            } else {
                e.tdesc.vt = vt;
            }
            // Optional parameters are counted wherever they appear in the list.
            if (m.params[p].flags & PARAMFLAG_FOPT) ++d.cParamsOpt;
        }
        *ppFuncDesc = &block->desc;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC* pFuncDesc) override {
        // Only valid for pointers from GetFuncDesc: desc is the block's first member, so both
        // addresses coincide and the whole block, pointees included, is freed.
        delete reinterpret_cast<FuncDescBlock*>(pFuncDesc);
    }

    // Only the first member with memid is used. The names are the member's own name, then each
    // named parameter except the return value, cut off at cMaxNames. Add(a, b, [retval] r) yields
    // Add, a, b, and with cMaxNames 2 just Add, a. The returned BSTRs belong to the caller.
    STDMETHODIMP GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override {
        if (!rgBstrNames || !pcNames) return E_INVALIDARG;
        *pcNames = 0;
        for (const auto& m : type_.members) {
            if (m.memid != memid) continue;
            std::vector<const std::u16string*> names{&m.name};
            for (const auto& p : m.params)
                if (!(p.flags & PARAMFLAG_FRETVAL) && !p.name.empty()) names.push_back(&p.name);
            for (const auto* name : names) {
                if (*pcNames >= cMaxNames) break;
                rgBstrNames[(*pcNames)++] = NewText(*name);
            }
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }

    STDMETHODIMP GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override {
        return NamesToIds(type_, rgszNames, cNames, pMemId);
    }
    STDMETHODIMP Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
        return InvokeMember(type_, pvInstance, memid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    }

    STDMETHODIMP GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                  DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override {
        const std::u16string* name = nullptr;
        const std::u16string* doc = nullptr;
        // MEMBERID_NIL describes the type itself and is the only case with a doc string; a member
        // gets its name and a null doc string.
        if (memid == MEMBERID_NIL) {
            name = &type_.name, doc = &type_.doc;
        } else {
            for (const auto& m : type_.members)
                if (m.memid == memid && !name) name = &m.name;
            if (!name) return TYPE_E_ELEMENTNOTFOUND;
        }
        if (pBstrName) *pBstrName = NewText(*name);
        if (pBstrDocString) *pBstrDocString = doc ? NewText(*doc) : nullptr;
        if (pdwHelpContext) *pdwHelpContext = 0;
        if (pBstrHelpFile) *pBstrHelpFile = nullptr;
        return S_OK;
    }

    // For a coclass the HREFTYPE is the implemented interface's index in the library; other kinds
    // have no implTypes and fail here.
    STDMETHODIMP GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override {
        if (!pRefType) return E_INVALIDARG;
        if (index >= type_.implTypes.size()) return TYPE_E_ELEMENTNOTFOUND;
        *pRefType = type_.implTypes[index].first;
        return S_OK;
    }
    STDMETHODIMP GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override {
        if (!pImplTypeFlags) return E_INVALIDARG;
        if (index >= type_.implTypes.size()) return TYPE_E_ELEMENTNOTFOUND;
        *pImplTypeFlags = type_.implTypes[index].second;
        return S_OK;
    }
    STDMETHODIMP GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_INVALIDARG;
        *ppTInfo = nullptr;
        // HREFTYPEs are plain type indexes here, so any index in range resolves, whether it came
        // from an alias, a coclass or the caller.
        if (hRefType >= lib_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *ppTInfo = NewTypeInfo(lib_, hRefType);
        return *ppTInfo ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override {
        // pIndex is set even when no library is asked for.
        if (pIndex) *pIndex = static_cast<UINT>(index_);
        if (!ppTLib) return S_OK;
        *ppTLib = NewTypeLib(lib_);
        return *ppTLib ? S_OK : E_OUTOFMEMORY;
    }

    STDMETHODIMP GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
    // Only functions are described, so there is no variable at any index.
    STDMETHODIMP GetVarDesc(UINT, VARDESC**) override { return TYPE_E_ELEMENTNOTFOUND; }
    STDMETHODIMP GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
    STDMETHODIMP AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, PVOID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMops(MEMBERID, BSTR* pBstrMops) override {
        if (pBstrMops) *pBstrMops = nullptr;
        return S_OK;
    }
    // Nothing to free, since GetVarDesc never hands one out.
    STDMETHODIMP_(void) ReleaseVarDesc(VARDESC*) override {}

private:
    std::shared_ptr<const LibData> lib_;
    std::size_t index_;
    const TypeData& type_;
};

class TypeLib final : public RefCounted<ITypeLib> {
public:
    explicit TypeLib(std::shared_ptr<const LibData> lib) : lib_(std::move(lib)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv); }

    STDMETHODIMP_(UINT) GetTypeInfoCount() override { return static_cast<UINT>(lib_->types.size()); }
    STDMETHODIMP GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_INVALIDARG;
        *ppTInfo = nullptr;
        if (index >= lib_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *ppTInfo = NewTypeInfo(lib_, index);
        return *ppTInfo ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetTypeInfoType(UINT index, TYPEKIND* pTKind) override {
        if (!pTKind) return E_INVALIDARG;
        if (index >= lib_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *pTKind = lib_->types[index].kind;
        return S_OK;
    }
    // Linear search; when two types share a GUID the first one is returned.
    STDMETHODIMP GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override {
        if (!ppTinfo) return E_INVALIDARG;
        *ppTinfo = nullptr;
        for (std::size_t i = 0; i < lib_->types.size(); ++i)
            if (lib_->types[i].guid == guid) return GetTypeInfo(static_cast<UINT>(i), ppTinfo);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetLibAttr(TLIBATTR** ppTLibAttr) override {
        if (!ppTLibAttr) return E_INVALIDARG;
        auto* attr = new (std::nothrow) TLIBATTR{};
        if (!attr) return E_OUTOFMEMORY;
        attr->guid = lib_->libid;
        attr->lcid = lib_->lcid;
        attr->syskind = SYS_WIN32;
        attr->wMajorVerNum = lib_->major;
        attr->wMinorVerNum = lib_->minor;
        attr->wLibFlags = lib_->flags;
        *ppTLibAttr = attr;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* pTLibAttr) override { delete pTLibAttr; }
    STDMETHODIMP GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                  BSTR* pBstrHelpFile) override {
        const std::u16string* name;
        const std::u16string* doc;
        // Index -1 means the library itself and 0 upward means a type. Unlike
        // TypeInfo::GetDocumentation, both cases yield a doc string.
        if (index == -1) {
            name = &lib_->name, doc = &lib_->doc;
        } else if (index >= 0 && static_cast<std::size_t>(index) < lib_->types.size()) {
            name = &lib_->types[index].name, doc = &lib_->types[index].doc;
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        if (pBstrName) *pBstrName = NewText(*name);
        if (pBstrDocString) *pBstrDocString = NewText(*doc);
        if (pdwHelpContext) *pdwHelpContext = 0;
        if (pBstrHelpFile) *pBstrHelpFile = nullptr;
        return S_OK;
    }
    // Matches the name against every type name and member name, ignoring ASCII case, but not
    // against parameter names. The buffer is not rewritten to the stored spelling, and the hash
    // argument is unused.
    STDMETHODIMP IsName(LPOLESTR szNameBuf, ULONG, BOOL* pfName) override {
        if (!szNameBuf || !pfName) return E_INVALIDARG;
        *pfName = FALSE;
        for (const auto& type : lib_->types) {
            if (EqualsIgnoringAsciiCase(type.name, szNameBuf)) *pfName = TRUE;
            for (const auto& m : type.members)
                if (EqualsIgnoringAsciiCase(m.name, szNameBuf)) *pfName = TRUE;
        }
        return S_OK;
    }
    STDMETHODIMP FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }

private:
    std::shared_ptr<const LibData> lib_;
};

}  // namespace

// Both factories return null if allocation fails; their callers here map that to E_OUTOFMEMORY.
ITypeLib* NewTypeLib(std::shared_ptr<const LibData> lib) {
    auto* object = new (std::nothrow) TypeLib(std::move(lib));
    if (object) object->AddRef();
    return object;
}

ITypeInfo* NewTypeInfo(std::shared_ptr<const LibData> lib, std::size_t index) {
    auto* object = new (std::nothrow) TypeInfo(std::move(lib), index);
    if (object) object->AddRef();
    return object;
}

}  // namespace corvane::ole
