#pragma once
// Jail Log Options: the log codes of the watch entries other modules write by themselves
// (watch still active at release, suspended, unsuspended), whether the watch alerts sound
// when a check interval expires and some minutes before, and the sound they play.
//
// The log code boxes offer the watch codes only (a CFGLOG row whose LogTypeUse is "W" or
// "B"): the window filters the module's tblCFGLOGCODE while it is open, and closes it and
// lifts the filter as it closes, so the other windows see every log code again. A code is
// stored as its row's UNIQUEKEY; a stored key of a code that is gone shows nothing and is
// stored empty when the window saves.
//
// The sounds are the wave files of the site folder and of the program's folder
// (WaveFolders); the setting keeps the bare file name. A stored sound that is in neither
// folder is not chosen. OK with an alert ticked and no sound chosen says so and keeps the
// window open with nothing stored.
#include "app/EditorContext.h"
#include "desktop/SettingsDialog.h"
#include "sound/WavePlayer.h"

class QComboBox;
class QCheckBox;
class QSpinBox;
class QPushButton;
class DataSet;

class TfrmCfgJailLog : public TSettingsDialog
{
    Q_OBJECT
public:
    explicit TfrmCfgJailLog(const EditorContext& modules, QWidget* AOwner = nullptr);
    ~TfrmCfgJailLog() override;

    QComboBox* dcbWatchLogReleaseCode = nullptr;
    QComboBox* dcbWatchLogSuspendCode = nullptr;
    QComboBox* dcbWatchLogUnsuspendCode = nullptr;
    QCheckBox* ckAudibleExpire = nullptr;
    QCheckBox* ckAudibleBeforeExpire = nullptr;
    QSpinBox* edMinutes = nullptr;
    QComboBox* cbWavFiles = nullptr;
    QPushButton* pbTestPlay = nullptr;

    // Where the sounds are looked for: the site folder, then the program's folder.
    WaveFolders SoundFolders() const;

    static inline const QString SoundRequiredText = QStringLiteral(
        "A sound file must be selected when the option(s) to play audible alerts are selected.");

public slots:
    void pbTestPlayClick();
    void done(int result) override;

protected:
    bool Validate() override;

private:
    void OpenLogCodes();
    void CloseLogCodes() noexcept;
    QComboBox* NewLogCodeBox(const char* name);

    const EditorContext m_modules;
    DataSet* m_logCodes = nullptr;
    WaveFolders m_folders;
    bool m_logCodesFiltered = false;
    std::function<bool(DataSet*)> m_previousFilter;
    bool m_previousFiltered = false;
};
