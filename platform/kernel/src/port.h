// What each platform provides to the kernel layer: the one list a port works
// through. The layer keeps one set of headers and puts each platform's part in
// its own source folder (src/posix/, src/win32/), chosen by the build; what
// every platform shares is in src/.
//
// A platform provides:
//  1. The SDK's functions that include/ declares (windows.h and the headers
//     it includes, fileapi.h, mbstring.h), with the contracts the layer's
//     README gives. On Windows they are the SDK itself; on POSIX src/posix/
//     implements them. The shared code below relies on _mbsrchr from them.
//  2. The functions of this header, which the layer's own kit (kit/corvane/,
//     implemented in src/) is built on.
#pragma once

namespace corvane::kernel::port {

// The separator of directories in the platform's paths: '\\' on Windows, '/'
// on POSIX. It is a single byte below 0x80, so it is never the lead byte of
// a double-byte character of the ANSI code page.
char PathSeparator();

}  // namespace corvane::kernel::port
