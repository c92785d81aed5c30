// Identifiers of interfaces and classes, declared beside their types and read
// back with __uuidof, where the compiler has no __declspec(uuid) of its own.
//
//   struct IAccount : IDispatch { ... };
//   CORVANE_UUID(IAccount, "6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A11")
//   ... __uuidof(IAccount) ...
//
// Part of the OLE layer's own kit; the layer's SDK headers use it for the
// identifiers of the platform's interfaces.
#pragma once

#include <guiddef.h>

namespace corvane::ole {

constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (36 characters, no braces) at
// compile time; a malformed literal stops the compilation.
consteval GUID GuidFromLiteral(const char (&text)[37]) {
    GUID guid{};
    int pos = 0;
    auto take = [&](int digits) {
        unsigned long long value = 0;
        for (int i = 0; i < digits; ++i, ++pos) {
            int d = HexDigitValue(text[pos]);
            if (d < 0) throw "a GUID literal holds hexadecimal digits only";
            value = value * 16 + static_cast<unsigned>(d);
        }
        return value;
    };
    auto dash = [&] {
        if (text[pos++] != '-') throw "a GUID literal has its dashes at 8, 13, 18 and 23";
    };
    guid.Data1 = static_cast<DWORD>(take(8));
    dash();
    guid.Data2 = static_cast<WORD>(take(4));
    dash();
    guid.Data3 = static_cast<WORD>(take(4));
    dash();
    guid.Data4[0] = static_cast<BYTE>(take(2));
    guid.Data4[1] = static_cast<BYTE>(take(2));
    dash();
    for (int i = 2; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(take(2));
    return guid;
}

// The tag through which __uuidof finds the identifier declared for exactly T
// (never that of a base class).
template <class T>
struct UuidTag {};

template <class T>
inline constexpr GUID uuid_of = corvane_uuid(UuidTag<T>{});

}  // namespace corvane::ole

// Declares the identifier of an interface or class; use it in the namespace
// where the type is declared:  CORVANE_UUID(IFoo, "0000...-...");
#define CORVANE_UUID(type, text)                                                  \
    [[maybe_unused]] consteval GUID corvane_uuid(::corvane::ole::UuidTag<type>) { \
        return ::corvane::ole::GuidFromLiteral(text);                             \
    }

// The identifier declared for a type, as an IID lvalue whose address is a
// constant (usable as &__uuidof(T) in _COM_SMARTPTR_TYPEDEF). The compiler's
// own operator of that name, as the platform's compilers have it.
#define __uuidof(type) (::corvane::ole::uuid_of<type>)
