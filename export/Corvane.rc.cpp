// The export library's resources, as its resource script declares them.
// Texts of dialog resources are UTF-16.
#include "Corvane.rc.h"

#include "resource.h"

namespace {

// IDD_KPRQ: the invoice-date dialog, Chinese (PRC), MS Sans Serif 10 points.
// A pop-up window with a title bar and a modal frame but no system menu, so
// no close box. The controls in tab order; positions in dialog units.
const AFX_DLGITEMTEMPLATE g_kprqItems[] = {
    {WC_BUTTON, IDOK, u"确定", 164, 42, 43, 16, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {DATETIMEPICK_CLASS, IDC_KPRQ_START, u"DateTimePicker2", 34, 20, 70, 11,
     WS_CHILD | WS_VISIBLE | DTS_LONGDATEFORMAT | WS_TABSTOP},
    {DATETIMEPICK_CLASS, IDC_KPRQ_END, u"DateTimePicker2", 134, 20, 70, 11,
     WS_CHILD | WS_VISIBLE | DTS_LONGDATEFORMAT | WS_TABSTOP},
    {WC_STATIC, IDC_STATIC, u"开始:", 13, 21, 19, 8, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP},
    {WC_STATIC, IDC_STATIC, u"截止:", 115, 21, 19, 8, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP},
    {WC_BUTTON, IDC_STATIC, u"开票日期", 7, 7, 201, 31, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
};

const AFX_DLGTEMPLATE g_dialogs[] = {
    {IDD_KPRQ, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
     DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 214, 65, u"请选择", u"MS Sans Serif", 10,
     g_kprqItems, static_cast<int>(sizeof g_kprqItems / sizeof g_kprqItems[0])},
};

}  // namespace

const AFX_RESOURCE_TABLE g_CorvaneResources = {g_dialogs,
                                               static_cast<int>(sizeof g_dialogs / sizeof g_dialogs[0])};
