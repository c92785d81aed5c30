// The system's ANSI code page: which bytes begin a double-byte character.
#pragma once

#include "windef.h"

// The ANSI code page: here always that of the systems that run the tax-card
// software, GBK (936).
#define CP_ACP 0

// TRUE when TestChar is the first byte of a double-byte character in the ANSI
// code page (GBK: 0x81 to 0xFE).
BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
