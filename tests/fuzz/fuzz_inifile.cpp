// The ini reader on any bytes: decoding, parsing, the lookups and the number rule.
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini;
    if (!ini.parse(IniFile::decode(bytes))) return 0;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section)) {
            (void)ini.readString(section, key);
            (void)ini.readInteger(section, key, 7);
            (void)ini.readBool(section, key, true);
        }
    (void)ini.readString(QStringLiteral("DataProvider"), QStringLiteral("ConnStr"));
    return 0;
}
