#include "vardo_site.h"

#include "platform/KvExceptions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

QHash<QString, int> VardoSite::textWidths(const QString& table)
{
    QHash<QString, int> widths;
    QSqlQuery q(db());
    // Single quotes are removed from the table name because it is pasted inside a quoted SQL
    // string literal.
    if (!q.exec(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')")
                    .arg(QString(table).remove(QLatin1Char('\'')))))
        throw EKvException(q.lastError().text());
    // The pattern also matches inside VARCHAR, so "VARCHAR(30)" yields 30. Columns of other types,
    // such as INTEGER, are left out of the result.
    static const QRegularExpression re(QStringLiteral("CHAR\\((\\d+)\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    while (q.next()) {
        const auto m = re.match(q.value(1).toString());
        if (m.hasMatch()) widths.insert(q.value(0).toString().toUpper(), m.captured(1).toInt());
    }
    return widths;
}

void VardoSite::writeSiteFile(const QString& name, const QByteArray& content)
{
    const QDir dir(configFolder());
    for (const QString& e : dir.entryList(QDir::Files))
        if (e.compare(name, Qt::CaseInsensitive) == 0) QFile::remove(dir.filePath(e));
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) throw EKvException(QStringLiteral("cannot write ") + name);
    f.write(content);
}
