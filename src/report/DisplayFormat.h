#pragma once
// The display formats of report items, in the notation the product's layouts use.
#include "report/ReportModel.h"

#include <QDateTime>
#include <QString>

namespace DisplayFormat {

// A number through a picture of the layouts' notation: "0" a digit always shown, "#" a
// digit shown when significant, "." the decimal point, "," thousands grouping, text in
// quotes and other characters literal; up to three sections "positive;negative;zero".
// "$####.##" shows 12.5 as "$12.5", 0.05 as "$.05" and 0 as "$". An empty format gives
// the shortest exact form.
QString formatFloat(const QString& format, double value);

// A date-time: "ddddd" the short date, "dddddd" the long date, "t" the short time, "tt"
// the long time, "c" short date and long time; other text as Qt's date-time format.
QString formatDateTime(const QString& format, const QDateTime& value, const ReportDateFormats& formats);

} // namespace DisplayFormat
