#include "RoutinesCommon.h"

#include <QUuid>

namespace Routines {

QString newUniqueKey()
{
    // Temporary: the 128 bits of a fresh GUID in 22 symbols of the key alphabet.
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|";
    const QString hex = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    QString key;
    int end = hex.size();
    QStringList groups;
    while (end > 0) {
        const int start = qMax(0, end - 3);
        groups.prepend(hex.mid(start, end - start));
        end = start;
    }
    for (const QString& g : groups) {
        const int v = g.toInt(nullptr, 16);
        key += QLatin1Char(alphabet[v / 64]);
        key += QLatin1Char(alphabet[v % 64]);
    }
    return key;
}

}  // namespace Routines
