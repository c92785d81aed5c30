/*
 * GBK's lead-byte test, and a reverse byte search that steps over whole two-byte characters, used
 * by the shared path code.
 */
#include "mbstring.h"
#include "winnls.h"

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return TestChar >= 0x81 && TestChar <= 0xFE; }

unsigned char* _mbsrchr(const unsigned char* str, unsigned int c) {
    const unsigned char* found = nullptr;
    if (c == 0) {
        while (*str != 0) ++str;
        return const_cast<unsigned char*>(str);
    }
    for (const unsigned char* p = str; *p != 0;) {
        // A lead byte just before the NUL is taken as a single byte and compared with c.
        if (IsDBCSLeadByte(*p) && p[1] != 0) {
            p += 2;  // a double-byte character: neither byte is a match
            continue;
        }
        if (*p == c) found = p;
        ++p;
    }
    return const_cast<unsigned char*>(found);
}
