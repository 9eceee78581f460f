#pragma once
// Pieces shared by the embedded server's routines: keys, the server clock, settings.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace Routines {
// A new 22-character row key (the same form CreateUniqueKey gives).
QString newUniqueKey();
}  // namespace Routines
