// Window styles, control classes and command ids: what a module's dialog
// resources are made of.
#pragma once

#include "afxver_.h"

// The window manager's constants. On Windows they are windows.h's (included
// before this header), and those definitions stand.
#ifndef WS_POPUP
// Window styles.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

// Dialog styles.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L

// Button styles.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_GROUPBOX 0x00000007L
#define BS_TYPEMASK 0x0000000FL

// Static text styles.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_TYPEMASK 0x0000001FL
#endif

// The common controls' constants (commctrl.h on Windows).
#ifndef DTS_LONGDATEFORMAT
// Date-time picker styles.
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_UPDOWN 0x0001
#define DTS_LONGDATEFORMAT 0x0004
#endif

// The window classes a template names.
#define WC_BUTTON u"Button"
#define WC_STATIC u"Static"
#define DATETIMEPICK_CLASS u"SysDateTimePick32"

// Command ids and dialog results, and languages of resources (windows.h on
// Windows).
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Languages of resources.
#define LANG_CHINESE 0x04
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#endif

// The id of a control that needs none.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
