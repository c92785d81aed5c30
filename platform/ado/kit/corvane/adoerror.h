// The HRESULT that ADO raises for one of its own error numbers (ErrorValueEnum):
// the control facility's 0x800A0000 plus the number.
//
// Part of the ADO layer's own kit.
#pragma once

#include <adodef.h>

constexpr HRESULT AdoErrorHResult(LONG error) {
    return static_cast<HRESULT>(0x800A0000UL | static_cast<unsigned long>(error));
}
