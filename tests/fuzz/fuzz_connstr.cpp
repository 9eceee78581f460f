// Connection strings on any text: parsing, provider, masking and scrubbing of passwords,
// and the ODBC form a SQL Server string becomes.
#include "platform/KvExceptions.h"
#include "platform/OleDbConnectionString.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const OleDbConnectionString cs(text);
    (void)cs.providerKind();
    (void)cs.value({u"Data Source", u"Server"});
    const QString masked = OleDbConnectionString::maskPasswords(text);
    (void)OleDbConnectionString::scrub(text + masked, text);
    try {
        (void)cs.toFreeTds(QStringLiteral("FreeTDS"));
    } catch (const EKvException&) {
        // a string that names no server or a bad port is refused: that is the point
    }
    return 0;
}
