/*
 * Edits one row of the module's cell table through a modal window: a RecordForm of the cell
 * fields, a grid of time edits for each weekday's visiting hours, and Save So Far, Save And Exit
 * and Cancel, all bound to the same data source. Leaving the cell number or hold capacity edit
 * goes through eventFilter, which zero-fills a numeric cell number or checks the capacity against
 * the inmates in the cell. save() repeats those steps in a fixed order before it posts: cell
 * number or pod present, typed values written, capacity checked, cell number filled. m_cancelled
 * and m_checkingHold are the flags that keep Cancel and a running capacity check from setting off
 * the other paths.
 */
#include "editors/fmCellEdit.h"

#include "app/dmVARDO.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "platform/SqlConnection.h"
#include "widgets/DbControls.h"
#include "widgets/RecordForm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shown by both save() and done(), which refuse alike when the cell number and the pod are both
// blank.
const QString kCellNoOrPod = QStringLiteral("You need to enter a Cell No or Pod first.");

// A null dataset counts as not editing, so callers need no separate null check.
bool inEditOrInsert(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

// Empty text is not counted as digits, so a blank cell number is never filled. QChar::isDigit
// accepts any Unicode decimal digit, not only ASCII ones.
bool allDigits(const QString& text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

// One weekday's row label and the names of the two cell fields its From and To edits bind to.
struct Weekday
{
    const char* name;
    const char* from;
    const char* to;
};
// The order here is the order of the rows in the Visiting Hours grid, with Sunday on row 1.
const Weekday kWeekdays[] = {{"Sunday", "SUN_FROM", "SUN_TO"},   {"Monday", "MON_FROM", "MON_TO"},
                             {"Tuesday", "TUE_FROM", "TUE_TO"},  {"Wednesday", "WED_FROM", "WED_TO"},
                             {"Thursday", "THU_FROM", "THU_TO"}, {"Friday", "FRI_FROM", "FRI_TO"},
                             {"Saturday", "SAT_FROM", "SAT_TO"}};

} // namespace

QString ZeroFilled(const QString& text)
{
    const QString t = text.trimmed();
    // Unchanged text is returned as it was given, untrimmed: " 12" becomes "012", but " 123" comes
    // back as " 123" and "1A" as "1A".
    if (t.isEmpty() || t.size() >= 3 || !allDigits(t)) return text;
    return t.rightJustified(3, QLatin1Char('0'));
}

TfrmCellEdit::TfrmCellEdit(const EditorContext& modules, QWidget* owner)
    : TOrvThemeForm(owner), m_modules(modules)
{
    // The table and its data source are read from the module once; the controls bind to m_source,
    // and the rules below read and write m_cells.
    TdtmVARDO& m = m_modules.vardoModule();
    m_cells = m.tblCFGCELL;
    m_source = m.dsCFGCELL;
    setObjectName(QStringLiteral("frmCellEdit"));
    setWindowTitle(QStringLiteral("Add/Edit Cell"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* info = new QGroupBox(QStringLiteral("Cell Info"), this);
    info->setObjectName(QStringLiteral("grpCellInfo"));
    auto* inInfo = new QVBoxLayout(info);
    RecordForm::Options options;
    options.captionOnCheckBox = true;
    // Fields given the same onLine number, such as TOWER, FLOOR and POD on 2, are grouped on one
    // line.
    m_info = new RecordForm(
        m_source,
        {RecordViewField::edit(QStringLiteral("FACILITY"), 45, QStringLiteral("Facility:"))
             .asReadOnly()
             .onLine(0),
         RecordViewField::edit(QStringLiteral("FACILITYID"), 10, QStringLiteral("Facility Code"))
             .asReadOnly()
             .onLine(1),
         RecordViewField::edit(QStringLiteral("ONCELL"), 5, QStringLiteral("Inmates In This Cell:"))
             .asReadOnly()
             .onLine(1),
         RecordViewField::edit(QStringLiteral("TOWER"), 2, QStringLiteral("Tower")).asUpperCase().onLine(2),
         RecordViewField::edit(QStringLiteral("FLOOR"), 2, QStringLiteral("Floor")).asUpperCase().onLine(2),
         RecordViewField::edit(QStringLiteral("POD"), 3, QStringLiteral("Pod")).asUpperCase().onLine(2),
         RecordViewField::edit(QStringLiteral("CELLNO"), 3, QStringLiteral("Cell No"))
             .asUpperCase()
             .onLine(3),
         RecordViewField::edit(QStringLiteral("CELLTYPE"), 3, QStringLiteral("Cell Type"))
             .asUpperCase()
             .onLine(3),
         RecordViewField::edit(QStringLiteral("ALLOW"), 4, QStringLiteral("Hold Capacity")).onLine(4),
         RecordViewField::checkBox(QStringLiteral("ALLOWMANY"), 0, QStringLiteral("Allows Many Inmates"))
             .onLine(4),
         RecordViewField::lookup(QStringLiteral("CfgCustodyLevelsFKey"), 20, QStringLiteral("Custody Level"),
                                 m.dsCfgCustodyLevels, QStringLiteral("LevelName"),
                                 QStringLiteral("UniqueKey"))
             .onLine(5)},
        options, info);
    m_info->setObjectName(QStringLiteral("pnlCellInfo"));
    inInfo->addWidget(m_info);
    auto* setAll = new QPushButton(QStringLiteral("Set &All Custody Levels"), info);
    setAll->setObjectName(QStringLiteral("btnSetAllCustodyLevels"));
    // A button that is not auto-default does not become the default when it takes focus, so Enter
    // in an edit does not press it.
    setAll->setAutoDefault(false);
    auto* setAllRow = new QHBoxLayout;
    setAllRow->addStretch(1);
    setAllRow->addWidget(setAll);
    inInfo->addLayout(setAllRow);
    outer->addWidget(info);

    // What the housing modules own is shown on the information colour.
    for (const char* field : {"FACILITY", "FACILITYID", "ONCELL"}) {
        // The three read-only fields take the tooltip base and text colours in place of the normal
        // edit colours.
        QWidget* c = m_info->control(QString::fromLatin1(field));
        QPalette p = c->palette();
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
        c->setPalette(p);
    }
    // Kept so the focus, capacity and Allow Many rules can reach these controls without looking
    // them up again.
    m_cellNo = qobject_cast<DbEdit*>(m_info->control(QStringLiteral("CELLNO")));
    m_pod = qobject_cast<DbEdit*>(m_info->control(QStringLiteral("POD")));
    m_hold = qobject_cast<DbEdit*>(m_info->control(QStringLiteral("ALLOW")));
    m_allowMany = qobject_cast<DbCheckBox*>(m_info->control(QStringLiteral("ALLOWMANY")));
    m_level = qobject_cast<DbLookupCombo*>(m_info->control(QStringLiteral("CfgCustodyLevelsFKey")));
    // The most each column of the other modules takes from here.
    const std::pair<const char*, int> limits[] = {{"TOWER", 2},  {"FLOOR", 1},    {"POD", 3},
                                                  {"CELLNO", 3}, {"CELLTYPE", 3}, {"ALLOW", 4}};
    // FLOOR is limited to one character although its edit is laid out two wide.
    for (const auto& [field, chars] : limits)
        if (auto* e = qobject_cast<DbEdit*>(m_info->control(QString::fromLatin1(field))))
            e->setMaxChars(chars);
    // Only these two edits are watched; eventFilter acts on their focus-out alone.
    m_cellNo->installEventFilter(this);
    m_hold->installEventFilter(this);

    auto* hours = new QGroupBox(QStringLiteral("Visiting Hours"), this);
    hours->setObjectName(QStringLiteral("grpVisitingHours"));
    auto* grid = new QGridLayout(hours);
    grid->addWidget(new QLabel(QStringLiteral("From"), hours), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("To"), hours), 0, 2, Qt::AlignHCenter);
    int row = 1;
    for (const Weekday& day : kWeekdays) {
        auto* label = new QLabel(QString::fromLatin1(day.name), hours);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        int column = 1;
        for (const char* field : {day.from, day.to}) {
            // Each time edit is named "ed" plus its field, for example edSUN_FROM, which is how
            // control() finds it.
            auto* edit = new DbDateTimeEdit(DbDateTimeEdit::Kind::Time, hours);
            edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
            edit->setDisplayFormat(QStringLiteral("hh:mm AP"));
            edit->setDataSource(m_source);
            edit->setDataField(QString::fromLatin1(field));
            grid->addWidget(edit, row, column++);
        }
        // Cell (1, 1) holds Sunday's From edit, added just above.
        if (row == 1) label->setBuddy(grid->itemAtPosition(row, 1)->widget());
        ++row;
    }
    // The empty fourth column takes the spare width, so the time edits keep their natural size.
    grid->setColumnStretch(3, 1);
    outer->addWidget(hours);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const std::pair<const char*, const char*> made[] = {
        {"btnSaveSoFar", "&Save So Far"}, {"btnSaveAndExit", "Save And E&xit"}, {"btnCancel", "&Cancel"}};
    // The buttons get their object names here and are found again by those names in the connects
    // below, so the two must match.
    for (const auto& [name, caption] : made) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    // button() returns the first child push button with that object name.
    connect(button(QStringLiteral("btnSaveSoFar")), &QPushButton::clicked, this,
            &TfrmCellEdit::btnSaveSoFarClick);
    connect(button(QStringLiteral("btnSaveAndExit")), &QPushButton::clicked, this,
            &TfrmCellEdit::btnSaveAndExitClick);
    connect(button(QStringLiteral("btnCancel")), &QPushButton::clicked, this, &TfrmCellEdit::btnCancelClick);
    connect(setAll, &QPushButton::clicked, this, &TfrmCellEdit::btnSetAllCustodyLevelsClick);
    connect(m_allowMany, &QCheckBox::clicked, this, &TfrmCellEdit::chkAllowManyClick);
    AfterConstruction();
}

TfrmCellEdit::~TfrmCellEdit() = default;

// The cell-info form is searched first; the visiting-hour edits are not in it and are found by
// "ed" plus the field name, so SUN_FROM gives edSUN_FROM. The result is null when neither has the
// field.
QWidget* TfrmCellEdit::control(const QString& fieldName) const
{
    if (QWidget* c = m_info->control(fieldName)) return c;
    return findChild<QWidget*>(QStringLiteral("ed") + fieldName);
}

QPushButton* TfrmCellEdit::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void TfrmCellEdit::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    setWindowTitle(QStringLiteral("Add/Edit Cell"));
    runGuarded([&] {
        // A row whose ONCELL is null is put into edit and given 0, so the capacity rules compare
        // against a number; the row then stays in edit state.
        if (m_cells->active() && m_cells->fieldByName(QStringLiteral("ONCELL"))->isNull()) {
            editRow();
            m_cells->fieldByName(QStringLiteral("ONCELL"))->setValue(0);
        }
    });
    // The capacity edit is enabled exactly when Allow Many is unchecked, matching the row as it
    // was loaded.
    showHoldCapacityEnabled(!m_allowMany->isChecked());
    control(QStringLiteral("TOWER"))->setFocus();
}

void TfrmCellEdit::editRow()
{
    // A row already in edit or insert is left as it is, so a row being added stays an insert.
    if (!inEditOrInsert(m_cells)) m_cells->edit();
}

void TfrmCellEdit::showHoldCapacityEnabled(bool enabled)
{
    QPalette p = m_hold->palette();
    // A disabled capacity edit takes the window colour as its base; an enabled one goes back to
    // white.
    p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : p.color(QPalette::Window));
    m_hold->setPalette(p);
    m_hold->setEnabled(enabled);
}

bool TfrmCellEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_cellNo || watched == m_hold)) {
        // The cast holds because only FocusOut events reach this line.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box or menu taking the focus for a moment is no leaving of the edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_cellNo) {
                leaveCellNo();
            } else {
                // Allows Many decides the capacity itself; the buttons check it when they save.
                QWidget* next = QApplication::focusWidget();
                // Focus moving to Allow Many or to any push button of this window skips the check
                // here; chkAllowManyClick resets ALLOW itself and save() runs leaveHoldCapacity.
                // m_checkingHold keeps a focus change made during the check from starting a second
                // one.
                const bool checkedElsewhere =
                    next == m_allowMany || (qobject_cast<QPushButton*>(next) && next->window() == this);
                if (!checkedElsewhere && !m_checkingHold) leaveHoldCapacity();
            }
        }
    }
    // The filter never consumes the event, so the edits still receive their own focus-out.
    return TOrvThemeForm::eventFilter(watched, event);
}

void TfrmCellEdit::leaveCellNo()
{
    // Acts only while the row is pending and the typed text is all digits. updateRecord writes the
    // typed text into the field first, so it is the field that is filled, and the edit then shows
    // the filled value: "5" becomes "005", while "5A" and "1234" stay as typed.
    if (!inEditOrInsert(m_cells) || !allDigits(m_cellNo->text().trimmed())) return;
    runGuarded([&] {
        m_cells->updateRecord();
        Field* f = m_cells->fieldByName(QStringLiteral("CELLNO"));
        const QString filled = ZeroFilled(f->asString());
        if (filled != f->asString()) f->setValue(filled);
    });
}

// The hold capacity rules; false (after saying why, the focus back on the edit) when the
// value breaks one.
bool TfrmCellEdit::leaveHoldCapacity()
{
    // A cell that allows many inmates has no fixed capacity to check.
    if (m_allowMany->isChecked()) return true;
    m_checkingHold = true;
    // The scope guard clears the flag on every return from here.
    const auto done = qScopeGuard([&] { m_checkingHold = false; });
    bool ok = true;
    const QString text = m_hold->text().trimmed();
    // toInt gives 0 for empty or non-numeric text, so "", "abc" and "0" all meet the zero warning.
    const int hold = text.toInt();
    MessageService& ms = MessageService::instance();
    if (hold == 0) {
        ms.warning(QStringLiteral("Hold number can't be set to [ 0 ] "));
        ok = false;
    } else {
        // With ONCELL 3, a capacity of 2 is warned about, and both the edit and ALLOW are raised
        // to 3; a capacity of 3 or more passes.
        const int inCell = m_cells->fieldByName(QStringLiteral("ONCELL"))->asInteger();
        if (hold < inCell) {
            ms.warning(QStringLiteral("Hold amount can't be less than actual number in the cell."));
            runGuarded([&] {
                editRow();
                // Both the edit's text and the field are set, so the control and the row agree
                // without waiting for the edit to write its text back.
                m_hold->setText(QString::number(inCell));
                m_cells->fieldByName(QStringLiteral("ALLOW"))->setValue(inCell);
            });
            ok = false;
        }
    }
    // The zero-delay timer gives focus back after the current focus change has finished; with
    // m_hold as the context object, the call is dropped if the edit is destroyed first.
    if (!ok) QTimer::singleShot(0, m_hold, [hold = m_hold] { hold->setFocus(Qt::OtherFocusReason); });
    return ok;
}

void TfrmCellEdit::chkAllowManyClick()
{
    // Clicks are ignored once Cancel has been pressed, so nothing puts the cancelled row back into
    // edit.
    if (m_cancelled) return;
    const bool many = m_allowMany->isChecked();
    runGuarded([&] {
        editRow();
        Field* allow = m_cells->fieldByName(QStringLiteral("ALLOW"));
        // Checking sets ALLOW to 0. Unchecking sets it to the inmates in the cell, so an empty
        // cell (ONCELL 0) gets 0, which leaveHoldCapacity refuses until a number is typed.
        if (many)
            allow->setValue(0);
        else
            allow->setValue(m_cells->fieldByName(QStringLiteral("ONCELL"))->asInteger());
    });
    showHoldCapacityEnabled(!many);
}

bool TfrmCellEdit::cellNoOrPodMissing() const
{
    // Reads the edits' text rather than the fields, so a value typed but not yet written counts;
    // either value alone is enough.
    return m_cellNo->text().trimmed().isEmpty() && m_pod->text().trimmed().isEmpty();
}

bool TfrmCellEdit::save()
{
    if (cellNoOrPodMissing()) {
        MessageService::instance().warning(kCellNoOrPod);
        return false;
    }
    // A row in browse state has nothing pending, so this counts as saved without posting.
    if (!inEditOrInsert(m_cells)) return true;
    // updateRecord comes first, so the capacity check and the filling see the values as typed. Any
    // failure returns false before the post and leaves the row pending.
    if (!runGuarded([&] { m_cells->updateRecord(); }) || !leaveHoldCapacity()) return false;
    if (!runGuarded([&] {
            Field* f = m_cells->fieldByName(QStringLiteral("CELLNO"));
            const QString filled = ZeroFilled(f->asString());
            if (allDigits(f->asString().trimmed()) && filled != f->asString()) f->setValue(filled);
        }))
        return false;
    // save() returns whatever postPendingRecord returns.
    return postPendingRecord(m_cells);
}

void TfrmCellEdit::btnSaveSoFarClick()
{
    save();
}

void TfrmCellEdit::btnSaveAndExitClick()
{
    // The window closes only after a successful save; done() then finds the row in browse state
    // and has nothing to cancel.
    if (save()) accept();
}

void TfrmCellEdit::btnCancelClick()
{
    // The flag is set first, so done() skips the cell-number check and chkAllowManyClick ignores
    // any later clicks.
    m_cancelled = true;
    if (inEditOrInsert(m_cells)) runGuarded([&] { m_cells->cancel(); });
    reject();
}

// Every way of closing but Cancel (the close box, Esc, Save And Exit) needs a cell number
// or a pod first. A change not saved is not kept.
void TfrmCellEdit::done(int result)
{
    // m_cancelled is set only by Cancel; for any other close with both values blank, the warning
    // is shown and the window stays open.
    if (!m_cancelled && cellNoOrPodMissing()) {
        MessageService::instance().warning(kCellNoOrPod);
        return;
    }
    // Whatever is still pending at this point is cancelled, not posted.
    if (inEditOrInsert(m_cells)) runGuarded([&] { m_cells->cancel(); });
    TOrvThemeForm::done(result);
}

void TfrmCellEdit::btnSetAllCustodyLevelsClick()
{
    MessageService& ms = MessageService::instance();
    // With no item chosen, currentIndex is -1 and the level stays null.
    const QVariant level = m_level->currentIndex() >= 0 ? m_level->storedValue() : QVariant();
    if (level.isNull() || level.toString().trimmed().isEmpty()) {
        ms.information(QStringLiteral("Please select a custody level for this cell."));
        m_level->setFocus();
        return;
    }
    DataSet* dorms = m_modules.vardoModule().tblCFGDOORMS;
    // Reads the current row of the dorm table; a closed or empty table gives null values.
    const auto dormField = [&](const char* name) {
        return dorms->active() && !dorms->isEmpty() ? dorms->fieldByName(QString::fromLatin1(name))->value()
                                                    : QVariant();
    };
    // The question names the dorm's description and the level as the combo shows it; answering no
    // changes nothing.
    if (!ms.confirm(
            QStringLiteral("Are you sure you want to set all custody levels for all cells for dorm [") +
            dormField("DORMDESC").toString() + QStringLiteral("] to [") + m_level->currentText() +
            QStringLiteral("]?")))
        return;
    runGuarded([&] {
        // The current cell is left out by its UNIQUEKEY. Null dorm values compare as unknown in
        // SQL, so the statement then matches no rows.
        m_cells->connection()->execute(
            QStringLiteral("UPDATE CfgCell SET CfgCustodyLevelsFKey = ?\n"
                           "WHERE FACILITYID = ? AND DORMCODE = ? AND UNIQUEKEY <> ?"),
            {level, dormField("FACILITYID"), dormField("DORMCODE"),
             m_cells->fieldByName(QStringLiteral("UNIQUEKEY"))->value()});
    });
}
