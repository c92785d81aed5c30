// Resources of a module: named, numbered blocks of data that a module carries
// in its ELF section ".corvane_rsrc", read from the file without loading it
// (the way a Windows module carries TYPELIB 1 and its version block).
//
// Each entry: "CVRS", the type as 16 bytes of NUL-padded ASCII, id u32, size
// u32, the data, and zero bytes up to a multiple of 8.
#pragma once

#include <array>
#include <cstddef>

#include <corvane/typelibdata.h>

namespace corvane::ole::rsrc {

inline constexpr std::size_t kHeaderSize = 4 + 16 + 4 + 4;
inline constexpr std::size_t kTypeSize = 16;

constexpr std::size_t Padded(std::size_t n) { return (n + 7) / 8 * 8; }

template <std::size_t T, std::size_t N>
consteval auto Entry(const char (&type)[T], DWORD id, const std::array<BYTE, N>& data) {
    static_assert(T <= kTypeSize, "a resource type has at most 15 characters");
    std::array<BYTE, kHeaderSize + Padded(N)> out{};
    std::size_t at = 0;
    for (char c : {'C', 'V', 'R', 'S'}) out[at++] = static_cast<BYTE>(c);
    for (std::size_t i = 0; i < kTypeSize; ++i) out[at++] = i + 1 < T ? static_cast<BYTE>(type[i]) : 0;
    for (unsigned long v : {static_cast<unsigned long>(id), static_cast<unsigned long>(N)})
        for (int b = 0; b < 4; ++b) out[at++] = static_cast<BYTE>((v >> (8 * b)) & 0xFF);
    for (BYTE b : data) out[at++] = b;
    return out;
}

template <std::size_t T>
consteval auto TextBytes(const char (&text)[T]) {
    std::array<BYTE, T - 1> out{};
    for (std::size_t i = 0; i + 1 < T; ++i) out[i] = static_cast<BYTE>(text[i]);
    return out;
}

}  // namespace corvane::ole::rsrc

#define CORVANE_RSRC_CONCAT2(a, b) a##b
#define CORVANE_RSRC_CONCAT(a, b) CORVANE_RSRC_CONCAT2(a, b)

// Places a resource in the module: CORVANE_RESOURCE("TYPE", id, std::array<BYTE, N> expression).
#define CORVANE_RESOURCE(type, id, bytes)                                                             \
    [[gnu::used, gnu::section(".corvane_rsrc"), gnu::aligned(8)]] constexpr auto CORVANE_RSRC_CONCAT( \
        corvane_resource_, __LINE__) = ::corvane::ole::rsrc::Entry(type, id, bytes)

// The module's type library, TYPELIB 1, made from a TYPELIBINFO.
#define CORVANE_TYPELIB_RESOURCE(lib) \
    CORVANE_RESOURCE("TYPELIB", 1, ::corvane::ole::typelib::LibraryBytes<lib>())

// The version block's mark of a self-registering server (an empty OLESelfRegister entry).
#define CORVANE_SELFREGISTER_RESOURCE() \
    CORVANE_RESOURCE("VERSION", 1, ::corvane::ole::rsrc::TextBytes("OLESelfRegister=\n"))

// Reads resource type/id of the module file szFile into a new block (free it
// with CoTaskMemFree). TYPE_E_ELEMENTNOTFOUND when the module has no such
// resource, TYPE_E_CANTLOADLIBRARY when the file cannot be read,
// TYPE_E_INVDATAREAD when it is not a well-formed module.
STDAPI ReadModuleResource(LPCSTR szFile, LPCSTR type, DWORD id, BYTE** ppData, DWORD* pcbData);
