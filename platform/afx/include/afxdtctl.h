// Data exchange with the date-time picker control (class DATETIMEPICK_CLASS).
#pragma once

#include "afxtime.h"
#include "afxwnd.h"

// Loads the picker nIDC with value's local date and time, or stores the
// picker's date and time in value.
CORVANE_AFX_API void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
