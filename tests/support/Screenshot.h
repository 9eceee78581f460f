#pragma once
// Saving a picture of a window for the documentation and for looking at it.
class QPixmap;
class QString;

// Saves a picture as file in the folder JAILCFG_SCREENSHOT_DIR names (nothing when unset).
void saveScreenshot(const QPixmap& picture, const QString& file);
