// What the layer's window code shares: HWND as a widget, texts for the toolkit.
#pragma once

#include <QString>
#include <QWidget>

#include "afxwnd.h"

// An HWND of this layer is the address of its widget.
inline QWidget* AfxWidgetFromHandle(HWND hWnd) { return reinterpret_cast<QWidget*>(hWnd); }
inline HWND AfxHandleFromWidget(QWidget* pWidget) { return reinterpret_cast<HWND>(pWidget); }

// The dynamic property of a child widget that holds its control id.
inline constexpr const char* kAfxControlIdProperty = "afxControlId";

// A text in the ANSI code page (GBK) as the toolkit's text. Bytes that do not
// form a character of the code page become U+FFFD.
QString AfxTextFromAnsi(const char* lpsz);

// A UTF-16 text of a resource as the toolkit's text.
inline QString AfxTextFromResource(const char16_t* lpsz) {
    return lpsz != nullptr ? QString::fromUtf16(lpsz) : QString();
}
