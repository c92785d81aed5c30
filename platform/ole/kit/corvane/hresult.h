// A readable text for every HRESULT, for messages and logs.
//
// Part of the OLE layer's own kit.
#pragma once

#include <winerror.h>

#include <corvane/dllexport.h>

// A readable, one-line English description of hr, as UTF-8 text that lives as
// long as the process: "Class not registered" for REGDB_E_CLASSNOTREG, and
// "Unknown error 0x8004xxxx" for codes this layer does not know. Win32 codes
// wrapped by HRESULT_FROM_WIN32 are described as the error they carry.
extern "C" CORVANE_DLLEXPORT LPCSTR WINAPI HResultDescription(HRESULT hr);
