// The stored form of a type library, written from the member tables at compile
// time so that a server carries its type library as data (resource TYPELIB 1,
// see olersrc.h) and LoadTypeLib reads it without loading the server.
//
// Layout, little-endian: "CVTL", format u16 (1); library: GUID, major u16,
// minor u16, lcid u32, flags u16, name, doc; u16 count of types, then each:
// kind u8 (TKIND_*), GUID, name, doc, type flags u16, and by kind
//   TKIND_DISPATCH: u16 members, each: memid i32, name, invkind u8, member
//                   flags u16, vtable slot u16, u8 params, each: name, vt u16,
//                   flags u16 (members marked DISPMEMBER_UNLISTED are left out
//                   but keep their slot numbers);
//   TKIND_ALIAS:    u16 index of the aliased type;
//   TKIND_COCLASS:  u16 implemented types, each: u16 type index, flags u16.
// A GUID is u32, u16, u16, 8 bytes; a text is u16 count and UTF-16 units.
// Types come in this order: interfaces, their aliases, classes.
#pragma once

#include <array>
#include <cstddef>

#include <corvane/dispmember.h>

namespace corvane::ole::typelib {

inline constexpr WORD kFormat = 1;

struct CountingSink {
    std::size_t size = 0;
    constexpr void put(BYTE) { ++size; }
};

template <std::size_t N>
struct ArraySink {
    std::array<BYTE, N> bytes{};
    std::size_t size = 0;
    constexpr void put(BYTE b) { bytes[size++] = b; }
};

template <class Sink>
constexpr void U8(Sink& s, unsigned v) {
    s.put(static_cast<BYTE>(v & 0xFF));
}
template <class Sink>
constexpr void U16(Sink& s, unsigned v) {
    U8(s, v);
    U8(s, v >> 8);
}
template <class Sink>
constexpr void U32(Sink& s, unsigned long v) {
    U16(s, static_cast<unsigned>(v & 0xFFFF));
    U16(s, static_cast<unsigned>(v >> 16));
}
template <class Sink>
constexpr void Guid(Sink& s, const GUID& g) {
    U32(s, g.Data1);
    U16(s, g.Data2);
    U16(s, g.Data3);
    for (BYTE b : g.Data4) U8(s, b);
}
template <class Sink>
constexpr void Text(Sink& s, LPCOLESTR text) {
    std::size_t n = 0;
    while (text && text[n]) ++n;
    if (n > 0xFFFF) throw "a name is too long for the type library";
    U16(s, static_cast<unsigned>(n));
    for (std::size_t i = 0; i < n; ++i) U16(s, text[i]);
}

template <class Sink>
constexpr void Interface(Sink& s, const DISPINTERFACEINFO& info) {
    U8(s, TKIND_DISPATCH);
    Guid(s, info.iid);
    Text(s, info.name);
    Text(s, info.doc);
    U16(s, info.wTypeFlags);
    unsigned listed = 0;
    for (UINT i = 0; i < info.cMembers; ++i)
        if (!(info.members[i].wFuncFlags & DISPMEMBER_UNLISTED)) ++listed;
    U16(s, listed);
    for (UINT i = 0; i < info.cMembers; ++i) {
        const DISPMEMBER& m = info.members[i];
        if (m.wFuncFlags & DISPMEMBER_UNLISTED) continue;
        U32(s, static_cast<unsigned long>(static_cast<ULONG>(m.memid)));
        Text(s, m.name);
        U8(s, m.invkind);
        U16(s, m.wFuncFlags);
        U16(s, DISP_FIRST_MEMBER_SLOT + i);
        U8(s, static_cast<unsigned>(m.cParams));
        for (SHORT p = 0; p < m.cParams; ++p) {
            Text(s, m.params[p].name);
            U16(s, m.params[p].vt);
            U16(s, m.params[p].wParamFlags);
        }
    }
}

template <class Sink>
constexpr void Library(Sink& s, const TYPELIBINFO& lib) {
    for (BYTE b : {'C', 'V', 'T', 'L'}) U8(s, b);
    U16(s, kFormat);
    Guid(s, lib.libid);
    U16(s, lib.wMajorVerNum);
    U16(s, lib.wMinorVerNum);
    U32(s, 0);  // lcid: neutral
    U16(s, LIBFLAG_FHASDISKIMAGE);
    Text(s, lib.name);
    Text(s, lib.doc);
    unsigned aliases = 0;
    for (UINT i = 0; i < lib.cInterfaces; ++i) aliases += lib.interfaces[i]->cAliases;
    U16(s, lib.cInterfaces + aliases + lib.cCoclasses);
    for (UINT i = 0; i < lib.cInterfaces; ++i) Interface(s, *lib.interfaces[i]);
    for (UINT i = 0; i < lib.cInterfaces; ++i) {
        for (UINT a = 0; a < lib.interfaces[i]->cAliases; ++a) {
            const DISPALIASINFO& alias = lib.interfaces[i]->aliases[a];
            U8(s, TKIND_ALIAS);
            Guid(s, alias.iid);
            Text(s, alias.name);
            Text(s, nullptr);
            U16(s, TYPEFLAG_FHIDDEN);
            U16(s, i);
        }
    }
    for (UINT c = 0; c < lib.cCoclasses; ++c) {
        const COCLASSINFO& cls = lib.coclasses[c];
        U8(s, TKIND_COCLASS);
        Guid(s, cls.clsid);
        Text(s, cls.name);
        Text(s, cls.doc);
        U16(s, cls.wTypeFlags);
        // Found by identifier: the addresses of two tables do not compare at
        // compile time with every compiler and option.
        UINT index = lib.cInterfaces;
        for (UINT i = 0; i < lib.cInterfaces; ++i)
            if (lib.interfaces[i]->iid == cls.defaultInterface->iid) index = i;
        if (index == lib.cInterfaces) throw "a class's default interface is not in the library";
        U16(s, 1);
        U16(s, index);
        U16(s, IMPLTYPEFLAG_FDEFAULT);
    }
}

template <const TYPELIBINFO& Lib>
consteval std::size_t LibrarySize() {
    CountingSink sink;
    Library(sink, Lib);
    return sink.size;
}

// The stored type library of Lib, computed by the compiler.
template <const TYPELIBINFO& Lib>
consteval auto LibraryBytes() {
    ArraySink<LibrarySize<Lib>()> sink;
    Library(sink, Lib);
    return sink.bytes;
}

}  // namespace corvane::ole::typelib

// A library's description: its interfaces and its creatable classes.
template <std::size_t I, std::size_t C>
consteval TYPELIBINFO DispTypeLib(const GUID& libid, WORD major, WORD minor, LPCOLESTR name,
                                  const DISPINTERFACEINFO* const (&interfaces)[I],
                                  const COCLASSINFO (&classes)[C], LPCOLESTR doc = nullptr) {
    return {libid, major, minor, name, doc, interfaces, static_cast<UINT>(I), classes, static_cast<UINT>(C)};
}

// A creatable class (its identifier from __uuidof) with its default interface.
template <class Class>
consteval COCLASSINFO DispCoClass(LPCOLESTR name, const DISPINTERFACEINFO& defaultInterface,
                                  LPCOLESTR doc = nullptr) {
    return {__uuidof(Class), name, doc, TYPEFLAG_FCANCREATE, &defaultInterface};
}
