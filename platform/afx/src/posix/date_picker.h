// The date-time picker control (DATETIMEPICK_CLASS) as a toolkit widget.
#pragma once

#include <QWidget>

#include "afxres.h"
#include "afxtime.h"
#include "afxwnd.h"

// A picker with the template style dwStyle: DTS_LONGDATEFORMAT or the short
// format, a calendar pop-up unless DTS_UPDOWN.
QWidget* AfxCreateDatePicker(QWidget* pParent, DWORD dwStyle);

// Moves the picker's date into value (bSave) or value into the picker.
// FALSE when hCtrl is no date-time picker.
BOOL AfxExchangePickerDate(HWND hCtrl, BOOL bSave, CTime& value);
