#include "operations/fmCFGCheckInOutReasons.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/CodeTableEditors.h"
#include "operations/fmCFGCheckInOutReasonsEdit.h"
#include "operations/fmCfgOptionalTimeIntervalOptions.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/MessageService.h"

#include <QLayout>
#include <QShowEvent>
#include <QTimer>

TfrmCFGCheckInOutReasons::TfrmCFGCheckInOutReasons(const CodeTableDescription& description,
                                                   const EditorContext& modules, QWidget* owner)
    : TfrmCodeTableList(description, modules, owner)
{
    resize(1024, 400);
}

void TfrmCFGCheckInOutReasons::showEvent(QShowEvent* event)
{
    TfrmCodeTableList::showEvent(event);
    if (m_sized) return;
    m_sized = true;
    // Measured once the grid shows its rows (its row header grows with them), while the
    // window is still narrower than its columns (a last column stretched to the window
    // would count as needed).
    QTimer::singleShot(0, this, &TfrmCFGCheckInOutReasons::fitWidth);
}

// At least 1024 wide, and wider when the columns need more than the lists' usual bound:
// the code, last, stays in sight.
void TfrmCFGCheckInOutReasons::fitWidth()
{
    const QMargins margins = layout()->contentsMargins();
    const int wanted = qMax(1024, grid()->widthForAllColumns() + margins.left() + margins.right());
    resize(qMax(width(), wanted), height());
}

std::optional<int> TfrmCFGCheckInOutReasons::NewReasonCode(TdtmVARDO& module)
{
    try {
        return NextCheckInOutReasonCode(module.MaxCheckInOutReasonCode());
    } catch (const std::exception& e) {
        MessageService::instance().error(TdtmVARDO::ErrorText(e) +
                                         QStringLiteral(" On TfrmCFGCheckInOutReasons.GetMaxNo") +
                                         QStringLiteral("\n\n") + NotAddedText);
        return std::nullopt;
    }
}

int NextCheckInOutReasonCode(std::optional<int> highest)
{
    // Built-in reasons are negative: a site's own reasons start at 1 (a code below -1 as
    // the highest would otherwise give a new reason a built-in's negative code).
    return highest ? qMax(1, *highest + 1) : 1;
}

QString CheckInOutReasonDeleteQuestion(const QString& description)
{
    return QStringLiteral("Are you sure you want to Delete Reason Code [") + description +
           QStringLiteral("] ?");
}

CodeTableDescription CheckInOutReasonsDescription()
{
    CodeTableDescription d;
    d.name = QStringLiteral("Check-In/Check-Out Reasons");
    d.windowClass = QStringLiteral("TfrmCFGCheckInOutReasons");
    d.listWindow = [](const CodeTableDescription& desc, const EditorContext& modules,
                      QWidget* owner) -> TfrmCodeTableList* {
        return new TfrmCFGCheckInOutReasons(desc, modules, owner);
    };
    d.caption = QStringLiteral("Configuration of Check-In/Check-Out Reasons");
    d.menuCommand = QString::fromLatin1(EditorCommand::CheckInOutReasons);
    d.menuCaption = QStringLiteral("Check In/Out Reasons");
    d.dataSetName = QStringLiteral("tblCFGCHECKINOUTREASONS");
    d.dataSourceName = QStringLiteral("dtsCFGCHECKINOUTREASONS");
    d.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGCHECKINOUTREASONS; };
    d.dataSource = [](TdtmVARDO& m) { return m.dtsCFGCHECKINOUTREASONS; };
    // The group headings keep their trailing blanks. A check box column is as wide as its
    // title: in characters as wide as capitals, the widths the reasons were first given
    // (27 and 21) pushed half the columns out of the window.
    d.columns = {
        DbGridColumn::text(QStringLiteral("CheckInOutReasonStringTranslation"), 27, QStringLiteral("Reason")),
        DbGridColumn::checkBox(QStringLiteral("ReasonIsForCheckIn"), 7, QStringLiteral("Check-In")),
        DbGridColumn::checkBox(QStringLiteral("KeepCell"), 7, QStringLiteral("Keep Cell")),
        DbGridColumn::checkBox(QStringLiteral("UseOptionalTimeIntervalToDefineDays"), 5,
                               QStringLiteral("Define Sentencing Days"))
            .inGroup(QStringLiteral("Time Interval To ")),
        DbGridColumn::checkBox(QStringLiteral("BilledStopsOnCheckOut"), 5, QStringLiteral("On Check-Out"))
            .inGroup(QStringLiteral("Billing Stops")),
        DbGridColumn::checkBox(QStringLiteral("ClockStopsOnCheckOutFlag"), 5, QStringLiteral("On Check-Out"))
            .inGroup(QStringLiteral("Clock Stops ")),
        DbGridColumn::checkBox(QStringLiteral("IncludeOnAverageDailyPopulationReport"), 5,
                               QStringLiteral("Average Daily Population Report"))
            .inGroup(QStringLiteral("Include On ")),
        DbGridColumn::text(QStringLiteral("CheckInOutReasonCode"), 4, QStringLiteral("Code"))};
    d.editClass = QStringLiteral("TfrmCFGCheckInOutReasonsEdit");
    d.editCaption = TfrmCFGCheckInOutReasonsEdit::CaptionText;
    d.editWindow = [](const CodeTableDescription&, const EditorContext& modules, QWidget* owner) -> QDialog* {
        return new TfrmCFGCheckInOutReasonsEdit(modules, owner);
    };
    d.emptyOnDelete = EmptyListMessage::warning(QStringLiteral("There are no records to delete."));
    d.deleteGuard = [](DataSet* ds, const EditorContext&) -> std::optional<CodeTableRefusal> {
        if (ds->fieldByName(QStringLiteral("CheckInOutReasonCode"))->asInteger() < 0)
            return CodeTableRefusal{MsgKind::Warning, QStringLiteral("This record cannot be deleted.")};
        return std::nullopt;
    };
    d.deleteQuestion = [](DataSet* ds) {
        return CheckInOutReasonDeleteQuestion(
            ds->fieldByName(QStringLiteral("CheckInOutReasonString"))->asString());
    };
    d.newRowValues = [](DataSet* ds, const EditorContext& modules) {
        const std::optional<int> code = TfrmCFGCheckInOutReasons::NewReasonCode(modules.vardoModule());
        if (!code) Abort(); // said why; the list drops the row
        ds->fieldByName(QStringLiteral("CheckInOutReasonCode"))->setValue(*code);
    };
    d.cancelPendingAfterAdd = true;
    d.refreshAfterAdd = true;
    d.refreshAfterEdit = true;
    return d;
}

void RegisterCheckInOutWindows(EditorRegistry& registry)
{
    RegisterCodeTableEditor(registry, CheckInOutReasonsDescription());
    registry.registerEditor(EditorCommand::OptionalTimeIntervals,
                            [](const EditorContext&, QWidget* owner) -> QWidget* {
                                return new TfrmCfgOptionalTimeIntervalOptions(owner);
                            });
}
