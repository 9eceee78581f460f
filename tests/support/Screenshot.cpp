/*
 * Writes a PNG into the named folder, creating the folder first; if either step fails, the calling
 * test fails.
 */
#include "Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

void saveScreenshot(const QPixmap& picture, const QString& file)
{
    const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(picture.save(QDir(folder).filePath(file), "PNG"));
}
