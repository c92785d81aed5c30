// Texts of the ANSI code page that the class library works in, GBK (936),
// as the window manager's UTF-16 texts.
#pragma once

#include <string>

// lpsz converted from GBK; an empty text for nullptr.
std::wstring AfxWideFromAnsi(const char* lpsz);
