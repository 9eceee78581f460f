#pragma once
// Optional Time Interval Options: whether sentencing days are defined by an optional time
// interval, and its length in whole minutes (1 to 1440), both site settings of the group
// "Sentencing". The interval is shown again as hours and minutes beside the box. OK
// stores both and is enabled only while something differs from what is stored; Cancel
// stores nothing.
#include "desktop/SettingsDialog.h"

#include <QString>

class QCheckBox;
class QLabel;
class QSpinBox;

class TfrmCfgOptionalTimeIntervalOptions : public TSettingsDialog
{
    Q_OBJECT
public:
    explicit TfrmCfgOptionalTimeIntervalOptions(QWidget* AOwner = nullptr);

    QCheckBox* cbUseOptionalTimeInterval = nullptr;
    QSpinBox* seTimeIntervalMinutes = nullptr;
    QLabel* lblHourAndMinutes = nullptr;

    // "(1 hours 30 minutes)" for 90; a value of 0 or less shows 0 and 0.
    static QString HoursAndMinutes(int minutes);

private:
    void ShowHoursAndMinutes();
};
