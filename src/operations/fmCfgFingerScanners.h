#pragma once
// Fingerprint Scanner Options: whether inmates' fingerprints are captured for
// verification, the fewest prints a capture takes (at least one) and the lowest match
// percentage a verification accepts (0 to 100).
#include "desktop/SettingsDialog.h"

class NumberSpinBox;
class QComboBox;

class TfrmCfgFingerScanners : public TSettingsDialog
{
    Q_OBJECT
public:
    explicit TfrmCfgFingerScanners(QWidget* AOwner = nullptr);

    QComboBox* cbCaptureFingers = nullptr;
    NumberSpinBox* edMinPrintCapture = nullptr;
    NumberSpinBox* edMinMatchPercent = nullptr;
};
