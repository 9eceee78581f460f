/*
 * Returns the one info object, created on the first call.
 */
#include "desktop/KvApplicationInfo.h"

TKvApplicationInfo& KvApplicationInfo()
{
    static TKvApplicationInfo info;
    return info;
}
