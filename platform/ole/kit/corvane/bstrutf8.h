// BSTRs from and to UTF-8, the text of files, the registry and programs here
// (the narrow side of _bstr_t uses them).
//
// Part of the OLE layer's own kit.
#pragma once

#include <oleauto.h>

// A new BSTR of utf8; cb is its byte count, or -1 when it ends at a NUL.
// Ill-formed UTF-8 and unpaired surrogates become U+FFFD.
WINOLEAUTAPI_(BSTR) SysAllocStringFromUTF8(LPCSTR utf8, INT cb);
// Writes the UTF-8 form of bstr (all SysStringLen characters) and a NUL into
// buf of size cb; answers the bytes needed including the NUL. With cb too
// small (or buf null) nothing is written.
WINOLEAUTAPI_(UINT) SysStringToUTF8(BSTR bstr, LPSTR buf, UINT cb);
