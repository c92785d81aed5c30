// A type library in memory, as read from its stored form (typelibdata.h).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <corvane/dispmember.h>

namespace corvane::ole {

struct ParamData {
    std::u16string name;
    VARTYPE vt = VT_EMPTY;
    USHORT flags = 0;
};

struct MemberData {
    MEMBERID memid = 0;
    std::u16string name;
    INVOKEKIND invkind = INVOKE_FUNC;
    WORD flags = 0;
    WORD slot = 0;  // vtable slot
    std::vector<ParamData> params;
    DISPMEMBERCALL call = nullptr;  // only for type information made from a member table
};

struct TypeData {
    TYPEKIND kind = TKIND_DISPATCH;
    GUID guid{};
    std::u16string name, doc;
    WORD flags = 0;
    std::vector<MemberData> members;               // TKIND_DISPATCH
    WORD aliasOf = 0;                              // TKIND_ALIAS: index of the type
    std::vector<std::pair<WORD, WORD>> implTypes;  // TKIND_COCLASS: type index, IMPLTYPEFLAG_*
};

struct LibData {
    GUID libid{};
    WORD major = 0, minor = 0;
    LCID lcid = 0;
    WORD flags = 0;
    std::u16string name, doc;
    std::vector<TypeData> types;
};

// Reads and checks a stored type library: every count and reference within
// bounds, every kind known, a return parameter last and by reference. nullopt
// for anything else.
std::optional<LibData> ParseTypeLib(const BYTE* data, std::size_t size);

// The stored form of one interface's table (a library holding just it and its aliases).
std::vector<BYTE> SerializeInterface(const DISPINTERFACEINFO& info);

}  // namespace corvane::ole
