// The template of the invoice-date dialog IDD_KPRQ, the one description of
// its contents. The resource script (Corvane.rc, compiled by the resource
// compiler into the Windows DLL) and the resource table (Corvane.rc.cpp, the
// same template as data where there is no resource compiler) both expand it.
//
// The includer defines the two macros it passes in:
//   FRAME(primary language, sublanguage, style, x, y, cx, cy, caption,
//         point size, face name)
//   CONTROL(text, id, window class, style, x, y, cx, cy)
// Texts and class names are plain string literals in UTF-8; positions and
// sizes are in dialog units. No include guard: the resource script and the
// table each include it once.
//
// Chinese (PRC), MS Sans Serif 10 points. A pop-up window with a title bar
// and a modal frame but no system menu, so no close box. The controls in tab
// order: OK, the start and end pickers, their two labels, the group box.

#define IDD_KPRQ_FRAME(FRAME)                                                                              \
    FRAME(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, \
          0, 214, 65, "请选择", 10, "MS Sans Serif")

#define IDD_KPRQ_CONTROLS(CONTROL)                                                                          \
    CONTROL("确定", IDOK, "Button", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 164, 42, 43, 16) \
    CONTROL("DateTimePicker2", IDC_KPRQ_START, "SysDateTimePick32",                                         \
            WS_CHILD | WS_VISIBLE | DTS_LONGDATEFORMAT | WS_TABSTOP, 34, 20, 70, 11)                        \
    CONTROL("DateTimePicker2", IDC_KPRQ_END, "SysDateTimePick32",                                           \
            WS_CHILD | WS_VISIBLE | DTS_LONGDATEFORMAT | WS_TABSTOP, 134, 20, 70, 11)                       \
    CONTROL("开始:", IDC_STATIC, "Static", WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP, 13, 21, 19, 8)       \
    CONTROL("截止:", IDC_STATIC, "Static", WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP, 115, 21, 19, 8)      \
    CONTROL("开票日期", IDC_STATIC, "Button", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 7, 201, 31)
