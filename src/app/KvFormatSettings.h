#pragma once
// The process-wide date and time formats. The site's date-format file ("JAILCONFIG.ini",
// read by the configuration data module) may replace any of them; the module's display
// rules and the windows that show dates and times use them.
#include <QString>

// Formats are Qt date/time format strings; the values read from the site file are
// converted from the platform's notation ("mm/dd/yyyy", "hh:nn:ss ampm").
struct TKvFormatSettings
{
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
};
// The current formats (initially the system locale's).
TKvFormatSettings& KvFormatSettings();
// Restores the system locale's formats (tests).
void KvResetFormatSettings();
// Converts a date/time format of the platform's notation to Qt's: d/dd/ddd/dddd day,
// m/mm/mmm/mmmm month (minutes right after an hour), n/nn minutes, yy/yyyy year,
// h/hh hour, s/ss seconds, z/zzz milliseconds, am/pm and ampm markers, quoted text kept.
QString KvFormatToQt(const QString& format);
