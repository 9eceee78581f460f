/*
 * Creates preference storage for the report engine: always a new TppCustomIniNone, described by
 * its class description.
 */
#include "report/utRBStorageNone.h"

namespace ReportSettings {

std::unique_ptr<TppIniStorage> CreateStorage()
{
    return std::make_unique<TppCustomIniNone>();
}

QString ActiveClassDescription()
{
    return TppCustomIniNone::ClassDescription();
}

} // namespace ReportSettings
