#pragma once
// Scheduler Logging: how often the jail scheduler monitor polls for due events, how many
// records its log keeps and how much it logs.
//
// The save buttons are enabled while a box differs from what is stored ("&Save So Far"
// stores and stays, "Save And E&xit" stores and closes, "&Close" closes without storing);
// "&Defaults" is enabled while a box differs from its default, and after a confirmation
// puts the defaults into the boxes and stores them at once.
#include "desktop/SettingsDialog.h"

class NumberSpinBox;
class QPushButton;

class TfrmSchedulerLogging : public TSettingsDialog
{
    Q_OBJECT
public:
    explicit TfrmSchedulerLogging(QWidget* AOwner = nullptr);

    NumberSpinBox* rzMillisecs = nullptr;
    NumberSpinBox* rzMaxRec = nullptr;
    NumberSpinBox* rzRecLog = nullptr;
    QPushButton* btnSaveSoFar = nullptr;
    QPushButton* btnDefaults = nullptr;
    // The base's OK and Cancel, captioned "Save And E&xit" and "&Close".
    QPushButton* btnSaveAndExit() const { return btnOK; }
    QPushButton* btnClose() const { return btnCancel; }

    // The question of "&Defaults".
    static QString DefaultsQuestion();

public slots:
    void actSaveSoFarExecute();
    void actDefaultsExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateActions();
};
