// The date-time picker control (DATETIMEPICK_CLASS) as a toolkit widget.
#pragma once

#include <QWidget>

#include "afxres.h"

// A picker with the template style dwStyle: DTS_LONGDATEFORMAT or the short
// format, a calendar pop-up unless DTS_UPDOWN.
QWidget* AfxCreateDatePicker(QWidget* pParent, DWORD dwStyle);
