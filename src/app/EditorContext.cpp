/*
 * Returns the data module a window was given, raising EKvException with a message naming the
 * module instead of handing back a null pointer.
 */
#include "app/EditorContext.h"

#include "platform/KvExceptions.h"

TdtmVARDO& EditorContext::vardoModule() const
{
    if (!vardo) throw EKvException(QStringLiteral("The configuration data module has not been created."));
    return *vardo;
}

TdtmSharedINI& EditorContext::sharedIniModule() const
{
    if (!sharedIni) throw EKvException(QStringLiteral("The shared settings module has not been created."));
    return *sharedIni;
}
