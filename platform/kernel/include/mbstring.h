// Multibyte string search in the ANSI code page.
#pragma once

// The last occurrence of the single-byte character c in the NUL-terminated
// multibyte text str, or nullptr. The text is walked character by character,
// so the second byte of a double-byte character never matches c. A lead byte
// right before the terminating NUL counts as a character of its own.
unsigned char* _mbsrchr(const unsigned char* str, unsigned int c);
