/*
 * Builds the Scheduler Logging settings dialog on top of the generic settings dialog. Three number
 * boxes are bound to site settings. Each gets a tooltip built from its setting's default text and
 * a shared closing clause. The base's OK and Cancel are renamed, and "Save So Far" and "Defaults"
 * are added. The enabled state of the two added buttons is worked out at construction and again on
 * every Changed signal from the base. "Defaults" parses each setting's default text as a number,
 * both to compare it with the boxes and to fill them in.
 */
#include "operations/fmSchedulerLogging.h"

#include "platform/MessageService.h"
#include "widgets/NumberSpinBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace S = SiteSettings;

namespace {

// Pairs a bound setting with the end of its box's tooltip.
struct Box
{
    // Held by reference, so the site settings must outlive these file-level objects.
    const SiteSetting& setting;
    const char* tail; // the end of the box's hint
};

const Box kInterval{S::SchedulerRefreshInterval, " will cause the Jail Scheduler Monitor to run MORE often."};
const Box kMaxRecords{S::MaxRecordsInJailScheduleLog,
                      " will cause LESS records to be retained in the Jail Scheduler Log."};
const Box kRecordsToLog{S::SchedulerLoggingLevel, " will cause MORE records to be logged."};

// For a default text of "500" and kInterval this gives "Default is: 500." and, on the next line,
// "Setting this number lower, then 500, will cause the Jail Scheduler Monitor to run MORE often."
QString hint(const Box& box)
{
    const QString d = box.setting.DefaultText();
    return QStringLiteral("Default is: ") + d + QStringLiteral(".") + QStringLiteral("\n") +
           QStringLiteral("Setting this number lower, then ") + d + QStringLiteral(",") +
           QString::fromLatin1(box.tail);
}

} // namespace

TfrmSchedulerLogging::TfrmSchedulerLogging(QWidget* AOwner) : TSettingsDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSchedulerLogging"));
    setWindowTitle(QStringLiteral("Scheduler Logging"));
    btnOK->setText(QStringLiteral("Save And E&xit"));
    btnOK->setObjectName(QStringLiteral("btnSaveAndExit"));
    btnCancel->setText(QStringLiteral("&Close"));
    btnCancel->setObjectName(QStringLiteral("btnClose"));
    btnSaveSoFar = new QPushButton(QStringLiteral("&Save So Far"), this);
    btnSaveSoFar->setObjectName(QStringLiteral("btnSaveSoFar"));
    // With auto-default off, pressing Enter in a box does not trigger this button; Enter stays
    // with the dialog's default button.
    btnSaveSoFar->setAutoDefault(false);
    btnDefaults = new QPushButton(QStringLiteral("&Defaults"), this);
    btnDefaults->setObjectName(QStringLiteral("btnDefaults"));
    btnDefaults->setAutoDefault(false);
    // The Defaults button goes first in the row, and Save So Far goes just before Save And Exit,
    // whatever else the base put there.
    ButtonRow()->insertWidget(0, btnDefaults);
    ButtonRow()->insertWidget(ButtonRow()->indexOf(btnOK), btnSaveSoFar);
    connect(btnSaveSoFar, &QPushButton::clicked, this, &TfrmSchedulerLogging::actSaveSoFarExecute);
    connect(btnDefaults, &QPushButton::clicked, this, &TfrmSchedulerLogging::actDefaultsExecute);

    auto* form = new QFormLayout(Body());
    form->setContentsMargins(0, 0, 0, 0);
    auto newBox = [this](NumberSpinBox*& box, const char* name, const Box& b) {
        box = new NumberSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(hint(b));
        // The box is wide enough for "(000,000)" in its own font plus 40 pixels, so six-digit
        // values with separators stay readable.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("(000,000)")) + 40);
        Bind(box, b.setting);
    };
    newBox(rzMillisecs, "rzMillisecs", kInterval);
    newBox(rzMaxRec, "rzMaxRec", kMaxRecords);
    newBox(rzRecLog, "rzRecLog", kRecordsToLog);
    auto* interval = new QHBoxLayout;
    interval->addWidget(rzMillisecs);
    interval->addWidget(new QLabel(QStringLiteral("Milliseconds")));
    interval->addStretch(1);
    form->addRow(QStringLiteral("Run Every: "), interval);
    form->addRow(QStringLiteral("Max Records in Log:"), rzMaxRec);
    form->addRow(QStringLiteral("Number of Records to Log:"), rzRecLog);

    connect(this, &TSettingsDialog::Changed, this, &TfrmSchedulerLogging::UpdateActions);
    // Run once by hand so the buttons start out right before any Changed signal arrives.
    UpdateActions();
    // Called only after every box is bound and laid out.
    AfterConstruction();
}

void TfrmSchedulerLogging::UpdateActions()
{
    btnSaveSoFar->setEnabled(Loaded() && Modified());
    // A default text that is not a number parses to 0, so the comparison then treats 0 as the
    // default.
    btnDefaults->setEnabled(Loaded() && (rzMillisecs->value() != kInterval.setting.DefaultText().toInt() ||
                                         rzMaxRec->value() != kMaxRecords.setting.DefaultText().toInt() ||
                                         rzRecLog->value() != kRecordsToLog.setting.DefaultText().toInt()));
}

QString TfrmSchedulerLogging::DefaultsQuestion()
{
    const QString indent(15, QLatin1Char(' '));
    // Each default sits on its own line, indented by 15 spaces, between the opening sentence and
    // the final question.
    return QStringLiteral("You have choosen to reset the data to the DEFAULT VALUES: ") +
           QStringLiteral("\n\n") + indent + QStringLiteral("Run Every: ") + kInterval.setting.DefaultText() +
           QStringLiteral(" Milliseconds.") + QStringLiteral("\n") + indent +
           QStringLiteral("Max Records In Log: ") + kMaxRecords.setting.DefaultText() + QStringLiteral(".") +
           QStringLiteral("\n") + indent + QStringLiteral("Number of Records To Log: ") +
           kRecordsToLog.setting.DefaultText() + QStringLiteral(".") + QStringLiteral("\n\n") +
           QStringLiteral("Are you sure?");
}

void TfrmSchedulerLogging::actSaveSoFarExecute()
{
    Save();
}

void TfrmSchedulerLogging::actDefaultsExecute()
{
    // Answering no leaves the boxes and the stored values as they were.
    if (!MessageService::instance().confirm(DefaultsQuestion())) return;
    rzMillisecs->setValue(kInterval.setting.DefaultText().toInt());
    rzMaxRec->setValue(kMaxRecords.setting.DefaultText().toInt());
    rzRecLog->setValue(kRecordsToLog.setting.DefaultText().toInt());
    // The defaults are stored at once, without waiting for Save And Exit.
    Save();
}

void TfrmSchedulerLogging::showEvent(QShowEvent* event)
{
    TSettingsDialog::showEvent(event);
    // Focus is set after the base's show handling, so the first box takes the keyboard when the
    // dialog appears.
    rzMillisecs->setFocus();
}
