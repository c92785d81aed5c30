// The base types of COM and OLE Automation: wide text, BSTR, VARIANT_BOOL,
// DATE, DECIMAL, the variant kinds, and the calling-convention macros.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windef.h"
#include "winerror.h"
#include "guiddef.h"

#include <corvane/dllexport.h>

typedef std::uint32_t ULONG;
typedef std::uint16_t USHORT;
typedef std::int16_t SHORT;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef ULONG* PULONG;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef void* PVOID;
typedef std::uintptr_t ULONG_PTR;
typedef DWORD LCID;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD HREFTYPE;

#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400

// Wide text of COM is UTF-16 in char16_t units (the platform's wchar_t is
// 16 bits; here it is not, so wide literals are written u"...").
typedef char16_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
#define OLESTR(str) u##str

// A BSTR points at the first character of a length-prefixed UTF-16 text: the
// 4 bytes before it hold the byte length, a NUL follows the text, and the text
// itself may hold NULs. A null BSTR is the empty text.
typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;

// Automation's Boolean: True is -1, False is 0.
typedef SHORT VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// A date as days since 30 December 1899, the fraction being the time of day.
typedef double DATE;

// A 96-bit unsigned integer with a sign and a power-of-ten scale (0 to 28):
// value = (-1)^sign * (Hi32:Mid32:Lo32) / 10^scale. wReserved overlaps the
// variant kind when a DECIMAL lives in a VARIANT.
struct DECIMAL {
    USHORT wReserved;
    union {
        struct {
            BYTE scale;
            BYTE sign;
        };
        USHORT signscale;
    };
    ULONG Hi32;
    union {
        struct {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
};
typedef DECIMAL* LPDECIMAL;
#define DECIMAL_NEG ((BYTE)0x80)

// The kinds of value a VARIANT holds.
typedef unsigned short VARTYPE;
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_USERDEFINED = 29,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// Calling conventions and declaration helpers of COM.
#define STDMETHODCALLTYPE WINAPI
#define STDAPICALLTYPE WINAPI
#define STDAPI extern "C" CORVANE_DLLEXPORT HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" CORVANE_DLLEXPORT type STDAPICALLTYPE
#define WINOLEAPI STDAPI
#define WINOLEAPI_(type) STDAPI_(type)
#define WINOLEAUTAPI STDAPI
#define WINOLEAUTAPI_(type) STDAPI_(type)
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define PURE = 0
