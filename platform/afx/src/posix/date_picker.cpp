// The date-time picker and the exchange of its date with CTime.
#include <QDateTimeEdit>
#include <QLocale>

#include "afxtime.h"
#include "date_picker.h"
#include "widgets.h"

namespace {

// The platform's date formats. Its long date for Chinese is "yyyy年M月d日",
// without the weekday that the toolkit's long format adds: a picker sized in
// the template for the platform's text could not show the toolkit's.
QString PlatformDateFormat(const QLocale& locale, QLocale::FormatType format) {
    if (format == QLocale::LongFormat && locale.language() == QLocale::Chinese)
        return QString::fromUtf8("yyyy年M月d日");
    return locale.dateFormat(format);
}

}  // namespace

QWidget* AfxCreateDatePicker(QWidget* pParent, DWORD dwStyle) {
    auto* picker = new QDateTimeEdit(pParent);
    // The picker holds the local date and time as plain fields: no time zone
    // of the toolkit's own shifts them on the way in or out.
    picker->setTimeSpec(Qt::UTC);
    // The platform control's range: the years 1601 to 9999. A date outside
    // it is shown and given back as the nearest end of the range.
    picker->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    QLocale::FormatType format = (dwStyle & DTS_LONGDATEFORMAT) ? QLocale::LongFormat : QLocale::ShortFormat;
    picker->setDisplayFormat(PlatformDateFormat(QLocale(), format));
    picker->setCalendarPopup(!(dwStyle & DTS_UPDOWN));
    return picker;
}

BOOL AfxExchangePickerDate(HWND hCtrl, BOOL bSave, CTime& value) {
    auto* picker = qobject_cast<QDateTimeEdit*>(AfxWidgetFromHandle(hCtrl));
    if (picker == nullptr) return FALSE;
    if (bSave) {
        QDateTime shown = picker->dateTime();
        QDate date = shown.date();
        QTime time = shown.time();
        value = CTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
    } else {
        QDate date(value.GetYear(), value.GetMonth(), value.GetDay());
        QTime time(value.GetHour(), value.GetMinute(), value.GetSecond());
        // A date the picker cannot hold (the calendar has no year 0) shows as
        // its first day; others outside its range as the nearest end.
        if (!date.isValid()) date = picker->minimumDate();
        picker->setDateTime(QDateTime(date, time, Qt::UTC));
    }
    return TRUE;
}
