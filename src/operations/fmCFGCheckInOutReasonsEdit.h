#pragma once
// Add/Edit CheckIn/Out Reasons: one reason of the list's dataset (tblCFGCHECKINOUTREASONS),
// its description and six choices, each a radio group bound to the reason: the reason
// type, then what a check-out does to the sentence clock, the cell, billing, the optional
// time interval and the average daily population count.
//
// The reason's code decides what may be changed (UpdateControls, run whenever the reason
// changes): the built-in weekender reasons (-3, -4) their cell and billing policies while
// they are not check-in reasons, the clock policy only for -4, and the interval and
// population options; "Booked" and "Released" (-1, -2) only the population option; a site
// reason (0 to 999) everything, the three check-out policies only while it is not a
// check-in reason. A built-in reason shows its built-in name and keeps its type.
//
// OK is enabled by the first change. It refuses, with a warning and the reason still
// being edited, a reason without a description, without a type or without an interval
// option, and a check-out reason until all four of its policies are chosen; otherwise it
// stores the reason and closes. When another station stored a reason with the same new
// code in the meantime, the reason is numbered again and stored, once. Cancel, Esc and
// the close box drop the changes.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

#include <QString>

class DataSet;
class DataSource;
class DbEdit;
class DbRadioGroup;
class EditedRecordGuard;
class QLabel;
class QPushButton;

class TfrmCFGCheckInOutReasonsEdit : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmCFGCheckInOutReasonsEdit(const EditorContext& modules, QWidget* owner = nullptr);
    ~TfrmCFGCheckInOutReasonsEdit() override;

    DbEdit* dbeReasonName = nullptr;
    DbRadioGroup* dbrgCheckInOut = nullptr;
    DbRadioGroup* rgClockStops = nullptr;
    DbRadioGroup* rgKeepCell = nullptr;
    DbRadioGroup* rgJurisdictionBilling = nullptr;
    DbRadioGroup* rgOptionalTimeIntervalOptions = nullptr;
    DbRadioGroup* dbrgDailyPopulation = nullptr;
    QLabel* lblReasonEditWarning = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    static inline const QString CaptionText = QStringLiteral("Add/Edit CheckIn/Out Reasons");
    static inline const QString WeekenderWarningText = QStringLiteral(
        "Only certain options are editable on Weekender Reasons,  other options are set by default.");
    static inline const QString BookedReleasedWarningText =
        QStringLiteral("Released and Booked Reasons are not editable, they are already set by default.");
    static inline const QString DescriptionRequiredText =
        QStringLiteral("The reason description must be entered.");
    static inline const QString TypeRequiredText = QStringLiteral("Check-In or Check-Out must be selected.");
    static inline const QString IntervalRequiredText =
        QStringLiteral("The type of Time interval must be selected.");
    static inline const QString PoliciesRequiredText =
        QStringLiteral("Choose CHECK OUT policies before closing the form.");

public slots:
    void btnOKClick();
    void btnCancelClick();
    void reject() override;
    // Enables the groups the reason's code and type allow and shows the warning of a
    // built-in reason.
    void UpdateControls();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ReasonComplete();
    bool PostReason();
    bool CodeTakenMeanwhile(int code);
    void Changed();
    DbRadioGroup* NewGroup(const char* name, const QString& title,
                           const QList<QPair<QString, QVariant>>& items);

    const EditorContext m_modules;
    DataSet* m_reasons = nullptr;
    DataSource* m_source = nullptr;
    EditedRecordGuard* m_guard = nullptr;
    bool m_shown = false;
};
