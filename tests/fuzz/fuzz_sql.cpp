// Statement texts on any input: the scanner (parameters, macros, first table, ORDER BY)
// and the SQLite dialect's translation.
#include "platform/DsSqlText.h"
#include "platform/SqliteDialect.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList names;
    (void)DsSqlText::positional(sql, names);
    (void)DsSqlText::macros(sql);
    (void)DsSqlText::firstTable(sql);
    (void)DsSqlText::withOrderBy(sql, QStringLiteral("A, B DESC"));
    static const auto dialect = makeSqliteDialect();
    (void)dialect->translate(sql);
    return 0;
}
