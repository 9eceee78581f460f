/*
 * Builds the jail log options dialog: three log-code boxes, two alert check boxes with a minutes
 * box, and a sound chooser with a test button, each bound to a site setting. OpenLogCodes fills
 * the log-code boxes from the module's log code table after limiting that table to watch codes,
 * and saves the filter it had before. CloseLogCodes closes the table and restores that filter
 * once, called from done or the destructor. The sound list comes from the folders in m_folders,
 * which the play button also uses. Validate refuses an alert when no sound is chosen.
 */
#include "operations/fmCfgJailLog.h"

#include "app/dmVARDO.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace S = SiteSettings;

namespace {

// A combo box bound to a setting whose stored text is the data of the item chosen; no
// item chosen stores an empty text.
void bindByItemData(TSettingsDialog& dialog, QComboBox* box, const SiteSetting& setting)
{
    dialog.Bind(
        setting,
        [box](const QString& text) { box->setCurrentIndex(text.isEmpty() ? -1 : box->findData(text)); },
        [box] { return box->currentIndex() < 0 ? QString() : box->currentData().toString(); },
        [box, &dialog](std::function<void()> changed) {
            // The notifier is called on every index change, including changes made when the stored
            // value is loaded into the box.
            QObject::connect(box, &QComboBox::currentIndexChanged, &dialog, [changed] { changed(); });
        });
}

} // namespace

TfrmCfgJailLog::TfrmCfgJailLog(const EditorContext& modules, QWidget* AOwner)
    : TSettingsDialog(AOwner), m_modules(modules)
{
    TdtmVARDO& vardo = m_modules.vardoModule();
    setObjectName(QStringLiteral("frmCfgJailLog"));
    setWindowTitle(QStringLiteral("Jail Log Options"));
    btnOK->setText(QStringLiteral("&OK"));
    btnCancel->setText(QStringLiteral("&Cancel"));
    // The site folder is listed first, then the application folder.
    m_folders = WaveFolders{vardo.SiteFolder(), QCoreApplication::applicationDirPath()};

    dcbWatchLogReleaseCode = NewLogCodeBox("dcbWatchLogReleaseCode");
    dcbWatchLogSuspendCode = NewLogCodeBox("dcbWatchLogSuspendCode");
    dcbWatchLogUnsuspendCode = NewLogCodeBox("dcbWatchLogUnsuspendCode");
    ckAudibleExpire = new QCheckBox(QStringLiteral("Play audible alert when check interval expires?"));
    ckAudibleExpire->setObjectName(QStringLiteral("ckAudibleExpire"));
    ckAudibleBeforeExpire =
        new QCheckBox(QStringLiteral("Play audible alert before check interval expires?"));
    ckAudibleBeforeExpire->setObjectName(QStringLiteral("ckAudibleBeforeExpire"));
    edMinutes = new QSpinBox;
    edMinutes->setObjectName(QStringLiteral("edMinutes"));
    cbWavFiles = new QComboBox;
    cbWavFiles->setObjectName(QStringLiteral("cbWavFiles"));
    cbWavFiles->setMinimumContentsLength(30);
    cbWavFiles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pbTestPlay = new QPushButton(QStringLiteral("&Play"));
    pbTestPlay->setObjectName(QStringLiteral("pbTestPlay"));
    pbTestPlay->setAutoDefault(false);
    connect(pbTestPlay, &QPushButton::clicked, this, &TfrmCfgJailLog::pbTestPlayClick);

    auto* codes = new QGroupBox(QStringLiteral("Watch Log Codes"));
    auto* codeGrid = new QGridLayout(codes);
    const std::pair<const char*, QComboBox*> codeRows[] = {
        {"Log code for auto log entry for active watches on release", dcbWatchLogReleaseCode},
        {"Log code for log entry when a watch is set to suspended", dcbWatchLogSuspendCode},
        {"Log code for log entry when a watch is set to unsuspended", dcbWatchLogUnsuspendCode}};
    int row = 0;
    // Each caption takes its own row above its box, so row goes up by two for each pair: rows 0
    // and 1, 2 and 3, 4 and 5.
    for (const auto& [caption, box] : codeRows) {
        auto* label = new QLabel(QString::fromLatin1(caption));
        label->setBuddy(box);
        codeGrid->addWidget(label, row++, 0);
        codeGrid->addWidget(box, row++, 0);
    }

    auto* alerts = new QGroupBox(QStringLiteral("Watch Alerts"));
    auto* alertLayout = new QVBoxLayout(alerts);
    alertLayout->addWidget(ckAudibleExpire);
    auto* before = new QHBoxLayout;
    before->addWidget(ckAudibleBeforeExpire);
    before->addWidget(edMinutes);
    before->addWidget(new QLabel(QStringLiteral("minutes before")));
    before->addStretch(1);
    alertLayout->addLayout(before);
    auto* soundsLabel = new QLabel(QStringLiteral("Sounds found in WardLINE folder:"));
    soundsLabel->setBuddy(cbWavFiles);
    alertLayout->addWidget(soundsLabel);
    auto* sound = new QHBoxLayout;
    sound->addWidget(cbWavFiles, 1);
    sound->addWidget(pbTestPlay);
    alertLayout->addLayout(sound);

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(codes);
    layout->addWidget(alerts);

    // The boxes are filled before the binds below, so a stored code or file name can be found
    // among the items.
    OpenLogCodes();
    for (const QString& file : m_folders.files())
        cbWavFiles->addItem(file, file);

    // Stored in this order.
    bindByItemData(*this, dcbWatchLogReleaseCode, S::WatchReleaseCompleteLogCodeKey);
    bindByItemData(*this, dcbWatchLogSuspendCode, S::WatchSuspendLogCodeKey);
    bindByItemData(*this, dcbWatchLogUnsuspendCode, S::WatchUnsuspendLogCodeKey);
    Bind(ckAudibleExpire, S::UseWatchExpiredSound);
    Bind(ckAudibleBeforeExpire, S::UseWatchBeforeExpireSound);
    // The file names are matched in any letter case, as the folders are searched.
    Bind(
        S::WatchExpireWarningSound,
        [this](const QString& text) {
            // Example: a stored "Alarm.WAV" selects the item "alarm.wav"; a name found in no
            // folder shows no choice.
            cbWavFiles->setCurrentIndex(text.isEmpty() ? -1
                                                       : cbWavFiles->findText(text, Qt::MatchFixedString));
        },
        [this] { return cbWavFiles->currentText(); },
        [this](std::function<void()> changed) {
            connect(cbWavFiles, &QComboBox::currentIndexChanged, this, [changed] { changed(); });
        });
    Bind(edMinutes, S::WatchBeforeExpireMinutes);
    AfterConstruction();
}

TfrmCfgJailLog::~TfrmCfgJailLog()
{
    // Covers a dialog destroyed without done; CloseLogCodes does its work only once.
    CloseLogCodes();
}

QComboBox* TfrmCfgJailLog::NewLogCodeBox(const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumContentsLength(40);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setToolTip(QStringLiteral("CODE DESC"));
    return box;
}

void TfrmCfgJailLog::OpenLogCodes()
{
    TdtmVARDO& vardo = m_modules.vardoModule();
    m_logCodes = vardo.tblCFGLOGCODE;
    try {
        // The table is closed whatever state it was in, so it opens again under the watch filter.
        m_logCodes->close();
        m_previousFilter = m_logCodes->onFilterRecord;
        m_previousFiltered = m_logCodes->filtered();
        // Keeps only log codes whose LogTypeUse, with spaces trimmed, is W or B.
        m_logCodes->onFilterRecord = [](DataSet* ds) {
            const QString use = ds->fieldByName(QStringLiteral("LogTypeUse"))->asString().trimmed();
            return use == QLatin1String("W") || use == QLatin1String("B");
        };
        m_logCodes->setFiltered(true);
        // The flag is set before open, so if opening fails CloseLogCodes still restores the
        // earlier filter.
        m_logCodesFiltered = true;
        m_logCodes->open();
        for (QComboBox* box : {dcbWatchLogReleaseCode, dcbWatchLogSuspendCode, dcbWatchLogUnsuspendCode})
            box->clear();
        // Each code goes into all three boxes in table order, with CODEDESC shown and UNIQUEKEY
        // kept as the item data.
        for (m_logCodes->first(); !m_logCodes->eof(); m_logCodes->next()) {
            const QString text = m_logCodes->fieldByName(QStringLiteral("CODEDESC"))->asString();
            const QString key = m_logCodes->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
            for (QComboBox* box : {dcbWatchLogReleaseCode, dcbWatchLogSuspendCode, dcbWatchLogUnsuspendCode})
                box->addItem(text, key);
        }
    } catch (const std::exception& error) {
        // On an error the message is shown and the boxes keep whatever items were added before it.
        TKvDataModule::ShowError(MsgKind::Error, error,
                                 QStringLiteral(" / Procedure : TfrmCfgJailLog.FormCreate"));
    }
}

void TfrmCfgJailLog::CloseLogCodes() noexcept
{
    if (!m_logCodes || !m_logCodesFiltered) return;
    m_logCodesFiltered = false;
    // The table is closed whether or not it was open before OpenLogCodes.
    TKvDataModule::CloseQuietly(m_logCodes);
    try {
        m_logCodes->onFilterRecord = m_previousFilter;
        m_logCodes->setFiltered(m_previousFiltered);
    } catch (...) {
        // The dataset is closed: lifting its filter reads nothing.
    }
}

WaveFolders TfrmCfgJailLog::SoundFolders() const
{
    return m_folders;
}

void TfrmCfgJailLog::pbTestPlayClick()
{
    const QString file = cbWavFiles->currentText();
    // Nothing plays when no item is chosen or the name is empty.
    if (cbWavFiles->currentIndex() < 0 || file.isEmpty()) return;
    PlayWaveFile(m_folders, file);
}

bool TfrmCfgJailLog::Validate()
{
    // A sound is needed only when at least one alert is on; with both boxes unchecked, having no
    // sound chosen passes.
    if ((ckAudibleExpire->isChecked() || ckAudibleBeforeExpire->isChecked()) &&
        cbWavFiles->currentIndex() < 0) {
        MessageService::instance().information(SoundRequiredText);
        return false;
    }
    return true;
}

void TfrmCfgJailLog::done(int result)
{
    // The table is released before the base done, so it is restored whether the dialog was
    // accepted or cancelled.
    CloseLogCodes();
    TSettingsDialog::done(result);
}
