// The eighteen code-table editors over a real site: one data row per member gives the
// member's table, a fixture row, the delete question expected for it, the empty-list
// messages with their box kinds, the editor's caption and the member's departures; the
// same steps then run for every member (add, cancel, view/edit, delete, empty lists, a
// database refusal). Rules of single members (system movements, duplicate charge codes,
// the single consulate code, a record lock held by another process) and the search box and
// column sort, the question asked when a list closes over a change typed into its grid,
// and the windows working on the data modules they are given (a second site's, from a
// registry) rather than the globals, have tests of their own.
#include "editors_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/CodeTableEditors.h"
#include "editors/fmCodeTableEdit.h"
#include "editors/fmCodeTableList.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSource.h"
#include "platform/DsTable.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "settings/dmMastCfg.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"
#include "widgets/RecordViewDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Registering the enum as a metatype lets it serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(CodeTableMember)

namespace {

// The delete questions built below separate their lines with a bare carriage return, so this is
// needed to match them exactly.
const QString CR = QStringLiteral("\r");
// NoCheck sits in the kind columns in place of a message kind. It marks members whose View/Edit or
// Delete on an empty list opens the editor or asks the question instead of showing a message.
constexpr int NoCheck = -1;
// The kinds are kept as int in the data rows and compared as int(script.shown().at(i).kind).
const int Info = int(MsgKind::Information);
const int Warn = int(MsgKind::Warning);
// This is the text the test triggers abort with. The error box of a refused insert or delete must
// contain it.
const QString Refused = QStringLiteral("refused by the database");

// The window comes from the member's description over the published modules. It is shown with
// show(), not executed, so the test goes on while the window is up.
std::unique_ptr<TfrmCodeTableList> openWindow(CodeTableMember member)
{
    std::unique_ptr<TfrmCodeTableList> w(CodeTableDescriptionOf(member).createWindow(publishedModules()));
    w->show();
    return w;
}

// Boxes with only an OK button need no answer queued (they are still recorded); a
// question nobody expected stops the test.
int rowsShown(TfrmCodeTableList& w)
{
    // The row count of the grid's model. It follows the search box, so it counts the rows shown,
    // not the rows stored.
    return w.grid()->model()->rowCount();
}

QString cell(TfrmCodeTableList& w, int row, int column = 0)
{
    return w.grid()->model()->index(row, column).data().toString();
}

} // namespace

// A single site serves the whole test case, built in initTestCase. Each test therefore empties and
// refills the tables it uses instead of relying on earlier tests.
class TestCodeTables : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;

    // Empties a member's table (and closes its dataset so the window reads it anew), then
    // stores the given row when there is one.
    void resetTable(CodeTableMember member, const QString& table, const QStringList& columns = {},
                    const QVariantList& values = {})
    {
        // The dataset is closed before the rows are removed, so the window that opens next reads
        // the table anew instead of showing rows it read earlier.
        CodeTableDescriptionOf(member).dataSet(*dtmVARDO)->close();
        m_site->exec(QStringLiteral("DELETE FROM ") + table);
        if (columns.isEmpty()) return;
        QStringList marks;
        // The loop runs columns.size() + 1 times, giving one placeholder per column plus one for
        // UNIQUEKEY. For example, COURT,ADDRESS1 gives "?, ?, ?".
        for (int i = 0; i <= columns.size(); ++i)
            marks << QStringLiteral("?");
        QVariantList params = values;
        // The fixture row always gets this key. The lock test hands the same key to the helper
        // process to lock exactly this row.
        params << QStringLiteral("fixture-row-key-00001");
        m_site->exec(QStringLiteral("INSERT INTO %1 (%2, UNIQUEKEY) VALUES (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     params);
    }
    int rowsWith(const QString& table, const QString& field, const QString& value)
    {
        // RTRIM makes a value stored with trailing padding match the plain text that was typed.
        return m_site->count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RTRIM(%2) = ?").arg(table, field),
                             {value});
    }

    // Four tests share these rows, so every member runs the same steps with its own texts, kinds
    // and flags.
    void membersData()
    {
        QTest::addColumn<CodeTableMember>("member");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("typeField");     // the field the steps type into
        QTest::addColumn<QString>("question");      // delete question for the fixture row
        QTest::addColumn<QString>("emptyQuestion"); // asked on an empty list (no check)
        QTest::addColumn<QString>("editCaption");
        QTest::addColumn<int>("viewKind");
        QTest::addColumn<QString>("viewText");
        QTest::addColumn<int>("deleteKind");
        QTest::addColumn<QString>("deleteText");
        // Words read with contains: dblclick (a double click opens the editor), top (the record
        // dialog stays on top), below (labels sit below the fields), nav (the navigator is shown),
        // keepopen (the dataset stays open after the list closes), editfirst (the dataset is in
        // Edit when View/Edit opens), noconfirm (the record dialog cancels without asking).
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("defaultField"); // starts false on a new row

        using M = CodeTableMember;
        const QString toDelete = QStringLiteral("There are no records to delete.");
        const QString toView = QStringLiteral("There are no records to view.");
        const QString toViewOrEdit = QStringLiteral("There are no records to view or edit.");
        const QString sure = QStringLiteral("Are you sure you want to delete this record?");
        // Splits a comma list of column names. For example, "COURT,ADDRESS1" gives {"COURT",
        // "ADDRESS1"}.
        auto cols = [](const char* names) { return QString::fromLatin1(names).split(QLatin1Char(',')); };

        // Column order: member, table, columns, values, typeField, question, emptyQuestion,
        // editCaption, viewKind, viewText, deleteKind, deleteText, flags, defaultField.
        // emptyQuestion is only read when deleteKind is NoCheck, so it is empty in rows like this
        // one.
        QTest::newRow("Court") << M::Court << "CFGCOURT" << cols("COURT,ADDRESS1")
                               << QVariantList{"Circuit", "1 Main St"} << "COURT"
                               << "Delete Court: <Circuit> ?"
                               << ""
                               << "Add/Edit Court" << NoCheck << "" << Warn << toDelete << "dblclick"
                               << "";
        // For the judges, both View/Edit and Delete on an empty list go further than a message.
        // The editor opens on no row, and the question is asked with an empty name.
        QTest::newRow("Judge") << M::Judge << "CFGJUDGE" << cols("JUDGE") << QVariantList{"Adams"} << "JUDGE"
                               << "Delete Judge:" + CR + CR + "Judge: Adams?" + CR + CR
                               << "Delete Judge:" + CR + CR + "Judge: ?" + CR + CR << "Add or Edit Judge"
                               << NoCheck << "" << NoCheck << ""
                               << "dblclick"
                               << "";
        QTest::newRow("Classification")
            << M::Classification << "CFGCLASS" << cols("CODE,CLASSDESC") << QVariantList{"MAX", "MAXIMUM"}
            << "CODE"
            << "Delete Classification:" + CR + CR + "Code: MAX" + CR + CR + " - MAXIMUM?" + CR + CR << ""
            << "Add/Edit Classification" << Info << "There are no records available to view." << Info
            << "There are no records available to view."
            << "dblclick"
            << "";
        // Relationship has no dblclick in its flags, so a double click on its row must not open
        // the editor.
        QTest::newRow("Relationship") << M::Relationship << "CFGRELATIONSHIP" << cols("RELATIONSHIP")
                                      << QVariantList{"MOTHER"} << "RELATIONSHIP"
                                      << "Delete relationship: MOTHER"
                                      << "Delete relationship: "
                                      << "Enter Relationship to Inmate" << NoCheck << "" << NoCheck << ""
                                      << ""
                                      << "";
        QTest::newRow("Country Codes")
            << M::CountryCodes << "CFGINSCOUNTRYCODE" << cols("COUNTRY,COUNTRYCODE")
            << QVariantList{"Mexico", "MX"} << "COUNTRY"
            << "Delete Code: <MX> ?"
            << ""
            << "Add/Edit ICE Country Codes" << NoCheck << "" << Warn << toDelete << "editable"
            << "";
        // IsMovement names the field that must be false on a freshly added movement.
        QTest::newRow("Movement") << M::Movement << "CFGMOVE" << cols("MOVEMENT,DESCRIPT")
                                  << QVariantList{"COURT", "To court"} << "MOVEMENT"
                                  << "Delete Movement Record for: " + CR + CR + "Movement:  COURT" + CR + CR +
                                         "Description:  To court?" + CR
                                  << ""
                                  << "Movement Type" << Info << toView << Warn << toDelete << "dblclick"
                                  << "IsMovement";
        QTest::newRow("Vehicle") << M::Vehicle << "CFGVEH" << cols("VEHICLE,DESCRIPT")
                                 << QVariantList{"VAN1", "Blue van"} << "VEHICLE"
                                 << "Delete Vehicle Code?" + CR + CR + "VEHICLE: VAN1" + CR + CR +
                                        "DESCRIPTION: Blue van"
                                 << ""
                                 << "Transaction Type" << Info << toView << Info << toDelete << "dblclick"
                                 << "";
        // "top" asks for a record dialog that stays on top, and it is checked against
        // RecordViewDialog::stayOnTop.
        QTest::newRow("Institutional Charges")
            << M::InstitutionalCharges << "CFGINCHG" << cols("CHARGECODE,CHARGEDESC")
            << QVariantList{"C1", "Fighting"} << "CHARGECODE" << sure << ""
            << "Institutional Charges" << NoCheck << "" << Info << toDelete << "dblclick top"
            << "";
        // "below" puts the labels below the fields, and it is checked against the record dialog's
        // label position.
        QTest::newRow("Log Codes") << M::LogCodes << "CFGLOG" << cols("LOGCODE,CODEDESC")
                                   << QVariantList{"HC", "Head count"} << "LOGCODE"
                                   << "Delete Log Code:" + CR + CR + "Code: HC" + CR + CR + " - Head count?" +
                                          CR + CR
                                   << ""
                                   << "Log Code Info" << Warn << toView << Warn << toDelete
                                   << "dblclick below"
                                   << "";
        // keepopen: this list leaves its dataset open after it closes, so the next opening finds
        // it active.
        QTest::newRow("Medical Service Codes")
            << M::MedicalServiceCodes << "CFGMEDSVC" << cols("MEDSVCCODE") << QVariantList{"DENT"}
            << "MEDSVCCODE" << sure << ""
            << "Medical Service" << Info << toViewOrEdit << Info << toDelete << "keepopen"
            << "";
        QTest::newRow("Work Release")
            << M::WorkRelease << "CFGWORKREL" << cols("WORKRELTYPE") << QVariantList{"DAY"} << "WORKRELTYPE"
            << sure << ""
            << "Transaction Type" << Info << toViewOrEdit << Info << toDelete << "dblclick keepopen"
            << "";
        QTest::newRow("Medical Labs")
            << M::MedicalLabs << "CFGMEDLAB" << cols("MEDLABCODE") << QVariantList{"BLD"} << "MEDLABCODE"
            << sure << ""
            << "Record View" << Info << toViewOrEdit << Info << toDelete << "keepopen editable"
            << "";
        QTest::newRow("Education Level")
            << M::EducationLevel << "CFGEDUCATIONLEVEL" << cols("LEVEL") << QVariantList{"High school"}
            << "LEVEL"
            << "Delete Education Level:" + CR + CR + "Level: High school?" + CR + CR << ""
            << "Record View" << Info << toViewOrEdit << Info << toDelete << "dblclick nav editfirst"
            << "";
        QTest::newRow("Incident Types")
            << M::IncidentTypes << "CFGIncidentTypes" << cols("Description") << QVariantList{"Fight"}
            << "Description"
            << "Delete Incident Type:" + CR + CR + "Code: Fight?" + CR + CR << ""
            << "Incident Types" << Warn << toView << Warn << toDelete << "dblclick nav"
            << "";
        QTest::newRow("Keep From Types")
            << M::KeepFromTypes << "cfgKeepFromTypes" << cols("Description") << QVariantList{"Gang"}
            << "Description"
            << "Delete Keep From Type:" + CR + CR + "Description: Gang?" + CR + CR << ""
            << "Keep From Types" << Warn << toView << Warn << toDelete << "dblclick nav"
            << "";
        QTest::newRow("Special Requirements")
            << M::SpecialRequirements << "CfgSpecialRequirements" << cols("Description")
            << QVariantList{"Kosher"} << "Description"
            << "Delete Special Requirement:" + CR + CR + "Description: Kosher?" + CR + CR << ""
            << "Special Requirements" << Warn << toView << Warn << toDelete << "dblclick"
            << "MealService";
        QTest::newRow("Condition and Attitude")
            << M::ConditionAttitude << "CfgConditionAttitude" << cols("Description") << QVariantList{"Calm"}
            << "Description"
            << "Delete Condition/Attitude Type:" + CR + CR + "Code: Calm?" + CR + CR << ""
            << "Conditions and Attitudes" << Warn << toView << Warn << toDelete << "dblclick nav"
            << "";
        QTest::newRow("Watch Types") << M::WatchTypes << "CfgWatchType" << cols("Description,Code")
                                     << QVariantList{"Suicide", "SW"} << "Description"
                                     << "Delete Watch Type:" + CR + CR + "Description: Suicide?" + CR + CR
                                     << ""
                                     << "Watch Type" << Warn << toView << Warn << toDelete
                                     << "dblclick nav noconfirm"
                                     << "";
        QTest::newRow("Case Level") << M::CaseLevel << "CFGCASST" << cols("CASE_STATUS_CODE,CASE_STATUS_DESC")
                                    << QVariantList{"F1", "FELONY"} << "CASE_STATUS_CODE"
                                    << "Delete Case Status:" + CR + CR + "F1" + CR + CR + " - FELONY?" + CR +
                                           CR
                                    << ""
                                    << "Case Level" << Info << toViewOrEdit << Warn << toDelete
                                    << "dblclick editfirst noconfirm"
                                    << "";
        // The CPR ranges have a window but no menu command, so they are the description that must
        // stay out of the registry.
        QTest::newRow("CPR Ranges") << M::CprRanges << "CFGCPR" << cols("CLASS,CODE")
                                    << QVariantList{"MAXIMUM", "MAX"} << "CLASS"
                                    << "Delete CPR:" + CR + CR + "CLASS: MAXIMUM" + CR + CR + "CODE: MAX?" +
                                           CR + CR
                                    << ""
                                    << "Add/Edit CPR" << NoCheck << "" << Warn << toDelete << "dblclick"
                                    << "";
        QTest::newRow("Charge Status")
            << M::ChargeStatus << "CFGCHRST" << cols("CHARGE_STATUS_CODE,CHARGE_STATUS_DESC")
            << QVariantList{"PEND", "PENDING"} << "CHARGE_STATUS_CODE"
            << "Delete Charge Status:" + CR + CR + "Code: PEND" + CR + CR + " - PENDING?" + CR + CR << ""
            << "Add/Edit Charge Code" << NoCheck << "" << Warn << toDelete << "dblclick"
            << "";
    }

private slots:
    // The site is built once for the whole class and freed after the last test.
    void initTestCase() { m_site = std::make_unique<EditorSite>(); }
    void cleanupTestCase() { m_site.reset(); }

    void everyMemberIsRegisteredUnderItsMenuCommand()
    {
        EditorRegistry registry;
        RegisterCodeTableEditors(registry);
        // The count covers every command the registry holds. An empty name must not be registered.
        QCOMPARE(registry.commands().size(), 21); // the CPR ranges have no menu item
        QVERIFY(!registry.contains(QString()));
        for (const CodeTableDescription& d : CodeTableDescriptions()) {
            // The != holds only when a description with a menu command is registered and a
            // description without one is not. For the CPR ranges, the empty command is not
            // contained, so false != true holds.
            QVERIFY2(registry.contains(d.menuCommand) != d.menuCommand.isEmpty(), qPrintable(d.name));
            std::unique_ptr<TfrmCodeTableList> w(d.createWindow(publishedModules()));
            // Each window class must be the class named in its description, and its object name
            // drops the leading "T". For example, "TfrmCFGJUDGE" gives "frmCFGJUDGE".
            QCOMPARE(QString::fromLatin1(w->metaObject()->className()), d.windowClass);
            QCOMPARE(w->objectName(), d.windowClass.mid(1)); // "frmCFGJUDGE"
        }
    }

    void emptyListAddAndCancel_data() { membersData(); }
    void emptyListAddAndCancel()
    {
        QFETCH(CodeTableMember, member);
        QFETCH(QString, table);
        QFETCH(QString, typeField);
        QFETCH(QString, emptyQuestion);
        QFETCH(QString, editCaption);
        QFETCH(int, viewKind);
        QFETCH(QString, viewText);
        QFETCH(int, deleteKind);
        QFETCH(QString, deleteText);
        QFETCH(QString, flags);
        QFETCH(QString, defaultField);
        const CodeTableDescription& d = CodeTableDescriptionOf(member);
        DataSet* ds = d.dataSet(*dtmVARDO);
        // Every member starts empty, so the empty-list messages and questions can be checked
        // first.
        resetTable(member, table);

        {
            auto w = openWindow(member);
            // Opening the list opens its dataset, even when the table is empty.
            QVERIFY(ds->active());
            MessageScript script;
            okBoxesNeedNoAnswer(script);

            // View/Edit on the empty list: the member's message, or its editor on no row.
            if (viewKind == NoCheck) {
                // The editor is rejected at once; reached alone shows that View/Edit opened it and
                // showed no message.
                auto found = onNextEditorDialog([](QDialog* dlg) { dlg->reject(); });
                clickButton(w.get(), "btnViewEdit");
                QVERIFY(found->reached);
                QCOMPARE(script.shown().size(), 0);
            } else {
                clickButton(w.get(), "btnViewEdit");
                QCOMPARE(script.shown().size(), 1);
                QCOMPARE(int(script.shown().at(0).kind), viewKind);
                QCOMPARE(script.shown().at(0).text, viewText);
            }

            // Delete on the empty list: the member's message, or the question without a name.
            script.clearShown();
            if (deleteKind == NoCheck) {
                // No keeps the empty table untouched. Only the question's text and kind matter
                // here.
                script.answer(MsgButton::No);
                clickButton(w.get(), "btnDelete");
                QCOMPARE(script.shown().size(), 1);
                QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
                QCOMPARE(script.shown().at(0).text, emptyQuestion);
            } else {
                clickButton(w.get(), "btnDelete");
                QCOMPARE(script.shown().size(), 1);
                QCOMPARE(int(script.shown().at(0).kind), deleteKind);
                QCOMPARE(script.shown().at(0).text, deleteText);
            }
            QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 0);

            // Add, type, OK: the row is stored with its key.
            script.clearShown();
            QString caption, editorClass;
            QVariant defaultValue;
            bool navigator = false, onTop = false, labelsBelow = false;
            // The action runs inside the dialog's own loop, while the dataset is in its new-row
            // state. What it reads is captured by reference and compared after clickButton
            // returns.
            auto found = onNextEditorDialog([&](QDialog* dlg) {
                caption = dlg->windowTitle();
                editorClass = QString::fromLatin1(dlg->metaObject()->className());
                // An edit window's object name is its class without the leading "T", in the same
                // way as the list windows.
                if (d.usesEditWindow()) QCOMPARE(dlg->objectName(), d.editClass.mid(1)); // "frmJudgeEdit"
                if (auto* rv = qobject_cast<RecordViewDialog*>(dlg)) {
                    navigator = rv->navigatorVisible();
                    onTop = rv->stayOnTop();
                    labelsBelow = rv->labelPosition() == RecordViewDialog::LabelPosition::Below;
                }
                // The default is read before anything is typed. It is later compared with false.
                if (!defaultField.isEmpty()) defaultValue = ds->fieldByName(defaultField)->value();
                // Add must put the dataset into Insert before the dialog appears.
                QCOMPARE(ds->state(), DataSetState::Insert);
                typeInto(fieldControl(dlg, typeField), QStringLiteral("ZULU"));
                clickButton(dlg, "btnOK");
                // OK closes the dialog once the row is stored.
                QVERIFY(!dlg->isVisible());
            });
            clickButton(w.get(), "btnAdd");
            QVERIFY(found->reached);
            QCOMPARE(caption, editCaption);
            QCOMPARE(editorClass, d.usesEditWindow() ? d.editClass : QStringLiteral("RecordViewDialog"));
            QCOMPARE(navigator, flags.contains("nav"));
            QCOMPARE(onTop, flags.contains("top"));
            QCOMPARE(labelsBelow, flags.contains("below"));
            if (!defaultField.isEmpty()) QCOMPARE(defaultValue, QVariant(false));
            QCOMPARE(script.shown().size(), 0);
            QCOMPARE(rowsWith(table, typeField, QStringLiteral("ZULU")), 1);
            // The table holds only the new row, so the scalar reads its key. The key must be
            // filled in with 22 characters without anyone typing it.
            QCOMPARE(m_site->scalar("SELECT LENGTH(UNIQUEKEY) FROM " + table).toInt(), 22);
            QCOMPARE(ds->state(), DataSetState::Browse);

            // Add, type, Cancel: nothing is left behind. Record dialogs ask first unless the
            // member says otherwise.
            const bool asks = !d.usesEditWindow() && !flags.contains("noconfirm");
            if (asks) script.answer(MsgButton::Yes);
            found = onNextEditorDialog([&](QDialog* dlg) {
                typeInto(fieldControl(dlg, typeField), QStringLiteral("YANK"));
                clickButton(dlg, "btnCancel");
            });
            clickButton(w.get(), "btnAdd");
            QVERIFY(found->reached);
            QCOMPARE(script.shownTexts(),
                     asks ? QStringList{QStringLiteral("Cancel changes?")} : QStringList{});
            // The cancelled row left nothing behind: only ZULU is stored, and the list still shows
            // just that one row.
            QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 1);
            QCOMPARE(ds->state(), DataSetState::Browse);
            QCOMPARE(rowsShown(*w), 1);

            // Adding and closing the dialog by its close box leaves nothing either. The new
            // row already holds its key, so record dialogs ask here too.
            script.clearShown();
            if (asks) script.answer(MsgButton::Yes);
            // close() takes the close-box path, which must drop the new row just as Cancel does.
            found = onNextEditorDialog([&](QDialog* dlg) { dlg->close(); });
            clickButton(w.get(), "btnAdd");
            QVERIFY(found->reached);
            QCOMPARE(script.shownTexts(),
                     asks ? QStringList{QStringLiteral("Cancel changes?")} : QStringList{});
            QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 1);
            QCOMPARE(ds->state(), DataSetState::Browse);
            clickButton(w.get(), "btnClose");
        }
        // Some lists leave their dataset open for the next opening.
        QCOMPARE(ds->active(), flags.contains("keepopen"));
    }

    void viewEditAndDelete_data() { membersData(); }
    void viewEditAndDelete()
    {
        QFETCH(CodeTableMember, member);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, values);
        QFETCH(QString, typeField);
        QFETCH(QString, question);
        QFETCH(QString, flags);
        const CodeTableDescription& d = CodeTableDescriptionOf(member);
        DataSet* ds = d.dataSet(*dtmVARDO);
        resetTable(member, table, columns, values);
        auto w = openWindow(member);
        // The fixture row is the only row shown.
        QCOMPARE(rowsShown(*w), 1);
        MessageScript script;
        okBoxesNeedNoAnswer(script);

        // A double click opens the editor where the member allows it.
        auto found = onNextEditorDialog([](QDialog* dlg) { dlg->reject(); });
        // Double-clicks the centre of the first row's first cell.
        QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {},
                           w->grid()->visualRect(w->grid()->model()->index(0, 0)).center());
        // Processing events lets any handling queued by the double click run before reached is
        // read.
        QCoreApplication::processEvents();
        // For members without dblclick, no editor may open, so the probe must stay unreached.
        QCOMPARE(found->reached, flags.contains("dblclick"));
        if (ds->state() != DataSetState::Browse) ds->cancel(); // an in-place editor of an editable grid

        // Delete answered No: the exact question, the row stays.
        script.answer(MsgButton::No);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
        // The exact text of the question is checked, carriage returns included. It is built from
        // the fixture row's values.
        QCOMPARE(script.shown().at(0).text, question);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 1);

        // View/Edit: type, OK.
        script.clearShown();
        // The initial value is a sentinel: if the action never ran, the comparison after it fails.
        DataSetState stateAtOpen = DataSetState::Inactive;
        found = onNextEditorDialog([&](QDialog* dlg) {
            stateAtOpen = ds->state();
            typeInto(fieldControl(dlg, typeField), QStringLiteral("XRAY"));
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(found->reached);
        // editfirst members put the dataset into Edit before the dialog shows. The others open on
        // a browsing dataset.
        QCOMPARE(stateAtOpen, flags.contains("editfirst") ? DataSetState::Edit : DataSetState::Browse);
        QCOMPARE(script.shown().size(), 0);
        // Selecting everything before typing replaced the whole value, so exactly one row now
        // holds XRAY.
        QCOMPARE(rowsWith(table, typeField, QStringLiteral("XRAY")), 1);
        QCOMPARE(ds->state(), DataSetState::Browse);

        // Delete answered Yes: gone from the table and the list.
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 0);
        // A Yes removes the row from the table and from the list at once.
        QCOMPARE(rowsShown(*w), 0);
    }

    // The database refuses every insert and delete: the refusal is shown, the editor stays
    // open with the typed value in the pending row, and a refused delete keeps the row.
    void databaseRefusalLosesNothing_data() { membersData(); }
    void databaseRefusalLosesNothing()
    {
        QFETCH(CodeTableMember, member);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, values);
        QFETCH(QString, typeField);
        QFETCH(QString, flags);
        const CodeTableDescription& d = CodeTableDescriptionOf(member);
        DataSet* ds = d.dataSet(*dtmVARDO);
        resetTable(member, table, columns, values);
        // Two triggers abort every INSERT and every DELETE on the member's table with the Refused
        // text. For CFGCOURT, the first is "CREATE TRIGGER refuse_INSERT BEFORE INSERT ON CFGCOURT
        // ...".
        for (const char* when : {"INSERT", "DELETE"})
            m_site->exec(QStringLiteral(
                             "CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                             .arg(QString::fromLatin1(when), table, Refused));
        // The trigger names do not include the table. The guard drops them by name even when a
        // check returns early, so the next member's row can create them again.
        auto dropTriggers = qScopeGuard([&] {
            m_site->exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_INSERT"));
            m_site->exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_DELETE"));
        });

        auto w = openWindow(member);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // Ok answers the error box of the refused insert.
        script.answer(MsgButton::Ok);
        const bool asks = !d.usesEditWindow() && !flags.contains("noconfirm");
        bool stayedOpen = false;
        QString pendingValue;
        DataSetState pendingState = DataSetState::Inactive;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            typeInto(fieldControl(dlg, typeField), QStringLiteral("ZULU"));
            clickButton(dlg, "btnOK");
            // A refused insert leaves the dialog open and the dataset in Insert with the typed
            // value. These are captured before Cancel is pressed.
            stayedOpen = dlg->isVisible();
            pendingState = ds->state();
            pendingValue = ds->fieldByName(typeField)->asString();
            // Yes is queued here, after the refusal's box has taken the Ok, so that it goes to the
            // question Cancel asks.
            if (asks) script.answer(MsgButton::Yes);
            clickButton(dlg, "btnCancel");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(found->reached);
        QVERIFY(stayedOpen);
        QCOMPARE(pendingState, DataSetState::Insert);
        QCOMPARE(pendingValue, QStringLiteral("ZULU"));
        QVERIFY(!script.shown().isEmpty());
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains(Refused), qPrintable(script.shown().at(0).text));
        // Only the fixture row is stored.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 1);

        script.clearShown();
        // Yes answers the delete question and Ok answers the refusal that follows it, in that
        // order.
        script.answer(MsgButton::Yes).answer(MsgButton::Ok);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        QVERIFY(script.shown().at(1).text.contains(Refused));
        // A refused delete keeps the row in the table and in the list.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 1);
        QCOMPARE(rowsShown(*w), 1);
    }

    // A description's own hooks: a button before "&Close", a caption in place of the
    // standard one, values computed for a new row, a delete guard with its message, a check
    // before every post (refusing, or refusing because it could not run) that goes with the
    // window, and Enter left alone.
    void listHooks()
    {
        using M = CodeTableMember;
        resetTable(M::Vehicle, "CFGVEH", {"VEHICLE", "DESCRIPT"}, {"VAN1", "Blue van"});
        // d is a copy, so the hooks set below apply only to the window built from it, not to the
        // registered Vehicle description.
        CodeTableDescription d = CodeTableDescriptionOf(M::Vehicle);
        int extraClicks = 0;
        bool checkFails = false;
        // Each extra button is given as an object name, a caption and the action run on click.
        d.extraButtons = {{"btnExtra", "E&xtra", [&](TfrmCodeTableList&) { ++extraClicks; }}};
        // A caption replaces the standard one of the button with that object name.
        d.buttonCaptions = {{"btnAdd", "&New Vehicle"}};
        // Runs on each new row before its dialog opens, so DESCRIPT arrives filled in.
        d.newRowValues = [](DataSet* ds, const EditorContext&) {
            ds->fieldByName("DESCRIPT")->setValue(QStringLiteral("computed"));
        };
        // A returned refusal stops the delete with its kind and text, before any question.
        // std::nullopt lets the delete go on.
        d.deleteGuard = [](DataSet* ds, const EditorContext&) -> std::optional<CodeTableRefusal> {
            if (ds->fieldByName("VEHICLE")->asString() == "VAN1")
                return CodeTableRefusal{MsgKind::Warning, QStringLiteral("This van is in use.")};
            return std::nullopt;
        };
        // Runs before every post. A throw stands for a check that could not run, and its message
        // becomes the refusal.
        d.postCheck = [&](DataSet* ds, const EditorContext&) -> std::optional<CodeTableRefusal> {
            if (checkFails) throw EKvException(QStringLiteral("the check could not run"));
            if (ds->fieldByName("DESCRIPT")->asString() == "bad")
                return CodeTableRefusal{MsgKind::Information, QStringLiteral("Bad description.")};
            return std::nullopt;
        };
        // With this off, Enter in the grid opens nothing.
        d.gridEnterViews = false;
        DataSet* ds = d.dataSet(*dtmVARDO);
        {
            std::unique_ptr<TfrmCodeTableList> w(d.createWindow(publishedModules()));
            w->show();
            MessageScript script;
            okBoxesNeedNoAnswer(script);

            // The layout is activated first so the buttons have their positions before x() is
            // compared.
            w->layout()->activate();
            QCOMPARE(w->button("btnAdd")->text(), QStringLiteral("&New Vehicle"));
            QCOMPARE(w->button("btnExtra")->text(), QStringLiteral("E&xtra"));
            // Between the standard buttons and "&Close".
            QVERIFY(w->button("btnDelete")->x() < w->button("btnExtra")->x());
            QVERIFY(w->button("btnExtra")->x() < w->button("btnClose")->x());
            w->button("btnExtra")->click();
            QCOMPARE(extraClicks, 1);

            // The guard's message, no question, the row kept.
            clickButton(w.get(), "btnDelete");
            // Only the guard's message appears; the confirmation question is never reached.
            QCOMPARE(script.shownTexts(), QStringList{"This van is in use."});
            QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
            QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGVEH"), 1);

            // Add: the computed value is there; a refused post keeps the dialog open on the row.
            script.clearShown();
            bool stayedOpen = false;
            auto found = onNextEditorDialog([&](QDialog* dlg) {
                // The value from newRowValues is shown as soon as the dialog opens.
                QCOMPARE(qobject_cast<QLineEdit*>(fieldControl(dlg, "DESCRIPT"))->text(),
                         QStringLiteral("computed"));
                typeInto(fieldControl(dlg, "VEHICLE"), "CAR2");
                typeInto(fieldControl(dlg, "DESCRIPT"), "bad");
                clickButton(dlg, "btnOK");
                // The refused post leaves the dialog open on the same row. Typing "good" and
                // pressing OK then stores it.
                stayedOpen = dlg->isVisible();
                typeInto(fieldControl(dlg, "DESCRIPT"), "good");
                clickButton(dlg, "btnOK");
            });
            clickButton(w.get(), "btnAdd");
            QVERIFY(found->reached);
            QVERIFY(stayedOpen);
            QCOMPARE(script.shownTexts(), QStringList{"Bad description."});
            QCOMPARE(script.shown().at(0).kind, MsgKind::Information);
            QCOMPARE(rowsWith("CFGVEH", "DESCRIPT", "good"), 1);
            // The refused value was never written.
            QCOMPARE(rowsWith("CFGVEH", "DESCRIPT", "bad"), 0);

            // A check that cannot run refuses with its error; the row stays in edit.
            script.clearShown();
            // The post is made on the dataset directly, under runGuarded, which returns false when
            // the post throws. The check's exception must refuse the post and show its message.
            checkFails = true;
            ds->edit();
            ds->fieldByName("DESCRIPT")->setValue(QStringLiteral("unchecked"));
            QVERIFY(!runGuarded([&] { ds->post(); }));
            QCOMPARE(ds->state(), DataSetState::Edit);
            QCOMPARE(script.shownTexts(), QStringList{"the check could not run"});
            // Cancel returns the dataset to Browse, and resetting checkFails keeps the next post
            // from throwing.
            ds->cancel();
            checkFails = false;

            // Enter in the grid does nothing here (on an empty list it would say so).
            resetTable(M::Vehicle, "CFGVEH");
            // resetTable closed the dataset, so it is reopened to read the now empty table.
            ds->open();
            script.clearShown();
            // The grid's signal is emitted directly, so only the window's handling of Enter is
            // tested.
            emit w->grid()->enterPressed();
            QCOMPARE(script.shown().size(), 0);
            clickButton(w.get(), "btnViewEdit");
            // The same empty list does give a message for View/Edit. This shows that Enter's
            // silence comes from gridEnterViews and not from an empty-list rule.
            QCOMPARE(script.shownTexts(), QStringList{"There are no records to view."});
            clickButton(w.get(), "btnClose");
        }
        // The check went with the window.
        ds->open();
        // The window is gone, so this post must not be refused. A "bad" description is stored
        // because the check went with the window.
        ds->append();
        ds->fieldByName("VEHICLE")->setValue(QStringLiteral("BUS"));
        ds->fieldByName("DESCRIPT")->setValue(QStringLiteral("bad"));
        ds->post();
        QCOMPARE(rowsWith("CFGVEH", "DESCRIPT", "bad"), 1);
        ds->close();
    }

    void movementsRequiredBySystem_data()
    {
        QTest::addColumn<QString>("movement");
        QTest::addColumn<bool>("required");
        // Every spelling that matches "MOVE TO CELL" or "REMOVE FROM CELL" regardless of case is
        // protected. "MOVE TO CELLS" is not an exact match, so it may be deleted.
        QTest::newRow("MOVE TO CELL") << "MOVE TO CELL" << true;
        QTest::newRow("Move to Cell") << "Move to Cell" << true;
        QTest::newRow("REMOVE FROM CELL") << "REMOVE FROM CELL" << true;
        QTest::newRow("remove from cell") << "remove from cell" << true;
        QTest::newRow("MOVE TO CELLS") << "MOVE TO CELLS" << false;
    }
    void movementsRequiredBySystem()
    {
        QFETCH(QString, movement);
        QFETCH(bool, required);
        resetTable(CodeTableMember::Movement, "CFGMOVE", {"MOVEMENT", "DESCRIPT", "IsMovement"},
                   {movement, "system", 1});
        auto w = openWindow(CodeTableMember::Movement);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // Ok answers the warning of a required movement, and Yes answers the delete question of an
        // ordinary one.
        script.answer(required ? MsgButton::Ok : MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 1);
        if (required) {
            QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
            QCOMPARE(script.shown().at(0).text,
                     QStringLiteral("This record may not be deleted.  It is required by the system."));
        } else {
            QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
        }
        // A required movement stays, and an ordinary one is deleted.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGMOVE"), required ? 1 : 0);
    }

    void duplicateChargeCodeIsRefused()
    {
        resetTable(CodeTableMember::InstitutionalCharges, "CFGINCHG", {"CHARGECODE", "CHARGEDESC"},
                   {"C1", "Fighting"});
        auto w = openWindow(CodeTableMember::InstitutionalCharges);
        DataSet* ds = dtmVARDO->tblCFGINCHG;
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // Ok answers the duplicate message, and Yes is queued for the question Cancel may ask.
        script.answer(MsgButton::Ok).answer(MsgButton::Yes);
        bool stayedOpen = false;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            // "c1" is refused although the stored code is "C1", so the duplicate check ignores
            // case.
            typeInto(fieldControl(dlg, "CHARGECODE"), "c1");
            clickButton(dlg, "btnOK");
            // The refusal must leave the dialog open and the dataset still in Insert.
            stayedOpen = dlg->isVisible() && ds->state() == DataSetState::Insert;
            clickButton(dlg, "btnCancel");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(found->reached);
        QVERIFY(stayedOpen);
        QCOMPARE(script.shown().at(0).text, QStringLiteral("Duplicate Charge Codes are not allowed!"));
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGINCHG"), 1);

        // The row itself keeps its code.
        script.clearShown();
        found = onNextEditorDialog([&](QDialog* dlg) {
            // Saving a row under its own code is not a duplicate, so only the description changes.
            typeInto(fieldControl(dlg, "CHARGECODE"), "C1");
            typeInto(fieldControl(dlg, "CHARGEDESC"), "Fighting in a cell");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(found->reached);
        QCOMPARE(script.shown().size(), 0);
        QCOMPARE(m_site->scalar("SELECT CHARGEDESC FROM CFGINCHG").toString(),
                 QStringLiteral("Fighting in a cell"));
    }

    // The single consulate code rule cancels the log code's pending record. The dialog
    // never goes on with another record: adding, it closes (the new row is gone); in
    // View/Edit it stays on the row it opened, shows it as stored (the box included), and
    // typing a code and OK then changes that row only.
    void consulateRuleCancelsTheRecord_data()
    {
        QTest::addColumn<QString>("opened"); // View/Edit of this code; empty: Add
        QTest::addColumn<int>("ticks");      // clicks on "Notify Consulate"
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<bool>("boxTicked");    // what the box shows after the rule (open dialogs)
        QTest::addColumn<QStringList>("codes"); // stored afterwards
        QTest::addColumn<QString>("flagged");   // the code holding the flag afterwards
        // Adding a second consulate code cancels the new row and closes the dialog, so only CN and
        // HC stay stored and CN keeps the flag.
        QTest::newRow("add a second consulate code")
            << "" << 1 << false << false << QStringList{"CN", "HC"} << "CN";
        QTest::newRow("view/edit another code")
            << "HC" << 1 << true << false << QStringList{"CN", "NEW1"} << "CN";
        // CN is ticked in storage, so the first click unticks it and the second ticks it again,
        // setting off the rule. The dialog then shows CN as stored, ticked, and OK with NEW1
        // renames that row, which keeps the flag.
        QTest::newRow("view/edit the consulate code: untick, tick again")
            << "CN" << 2 << true << true << QStringList{"HC", "NEW1"} << "NEW1";
    }
    void consulateRuleCancelsTheRecord()
    {
        QFETCH(QString, opened);
        QFETCH(int, ticks);
        QFETCH(bool, staysOpen);
        QFETCH(bool, boxTicked);
        QFETCH(QStringList, codes);
        QFETCH(QString, flagged);
        // CN is the consulate code, and HC is added next without the flag under a fixed key.
        resetTable(CodeTableMember::LogCodes, "CFGLOG",
                   {"LOGCODE", "CODEDESC", "ConsulateNotificationLogCode"}, {"CN", "Consulate", 1});
        m_site->exec("INSERT INTO CFGLOG (LOGCODE, CODEDESC, ConsulateNotificationLogCode, UNIQUEKEY) "
                     "VALUES ('HC', 'Head count', 0, 'second-log-code-key-01')");
        auto w = openWindow(CodeTableMember::LogCodes);
        DataSet* ds = dtmVARDO->tblCFGLOGCODE;
        // View/Edit opens the current row, so the dataset is positioned on the opened code first.
        if (!opened.isEmpty()) QVERIFY(ds->locate("LOGCODE", opened));
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        bool open = false, ticked = false;
        QString shownCode, shownDesc;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            typeInto(fieldControl(dlg, "LOGCODE"), "NEW1");
            typeInto(fieldControl(dlg, "CODEDESC"), "Typed first");
            auto* box = qobject_cast<QCheckBox*>(fieldControl(dlg, "ConsulateNotificationLogCode"));
            // The rule fires on the click that ticks the box while another row already holds the
            // flag.
            for (int i = 0; i < ticks; ++i)
                box->click();
            open = dlg->isVisible();
            ticked = box->isChecked();
            shownCode = qobject_cast<QLineEdit*>(fieldControl(dlg, "LOGCODE"))->text().trimmed();
            shownDesc = qobject_cast<QLineEdit*>(fieldControl(dlg, "CODEDESC"))->text().trimmed();
            // When adding, the rule has already closed the dialog, so nothing is left to type.
            if (!open) return;
            typeInto(fieldControl(dlg, "LOGCODE"), "NEW1");
            clickButton(dlg, "btnOK");
            QVERIFY(!dlg->isVisible());
        });
        clickButton(w.get(), opened.isEmpty() ? "btnAdd" : "btnViewEdit");
        QVERIFY(found->reached);
        QCOMPARE(script.shownTexts(), QStringList{"There can only be one Consulate Notification Log Code"});
        QCOMPARE(open, staysOpen);
        if (staysOpen) {
            QCOMPARE(ticked, boxTicked);
            // The typed "NEW1" was dropped with the cancelled record, so the field shows the
            // opened row's stored code again.
            QCOMPARE(shownCode, opened);
            // The description shown must equal the one stored for that row's key, not "Typed
            // first".
            QCOMPARE(shownDesc, m_site
                                    ->scalar("SELECT CODEDESC FROM CFGLOG WHERE UNIQUEKEY = ?",
                                             {ds->fieldByName("UNIQUEKEY")->asString()})
                                    .toString());
        }
        QCOMPARE(ds->state(), DataSetState::Browse);
        QStringList stored;
        // Collects which of the three codes are stored, in a fixed order, for comparison with the
        // row's list.
        for (const QString& code : {QStringLiteral("CN"), QStringLiteral("HC"), QStringLiteral("NEW1")})
            if (rowsWith("CFGLOG", "LOGCODE", code) == 1) stored << code;
        QCOMPARE(stored, codes);
        // In every case exactly two rows remain and exactly one holds the flag, and the typed
        // description was never stored.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGLOG"), 2);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGLOG WHERE ConsulateNotificationLogCode = 1"), 1);
        QCOMPARE(rowsWith("CFGLOG", "LOGCODE", flagged), 1);
        QCOMPARE(m_site->scalar("SELECT RTRIM(LOGCODE) FROM CFGLOG WHERE ConsulateNotificationLogCode = 1")
                     .toString(),
                 flagged);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGLOG WHERE CODEDESC = 'Typed first'"), 0);
    }

    // The edit windows follow the same rule: a rule of the data module that cancels the
    // row being added closes the window, which then writes nothing.
    void editWindowClosesWhenARuleDropsTheNewRow()
    {
        resetTable(CodeTableMember::Judge, "CFGJUDGE", {"JUDGE"}, {"Adams"});
        auto w = openWindow(CodeTableMember::Judge);
        Field* judge = dtmVARDO->tblCFGJUDGE->fieldByName("JUDGE");
        // The field's change handler cancels the dataset when the judge is "REFUSED". This stands
        // in for a data-module rule that drops the row being added.
        judge->onChange = [](Field* f) {
            if (f->asString() == QLatin1String("REFUSED")) f->dataSet()->cancel();
        };
        bool open = true;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            typeInto(fieldControl(dlg, "JUDGE"), "REFUSED");
            // Pushing the typed text into the field sets off onChange, and the window must close
            // once its row is gone.
            dtmVARDO->tblCFGJUDGE->updateRecord(); // the typed name goes into the field
            open = dlg->isVisible();
        });
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        clickButton(w.get(), "btnAdd");
        // The handler is removed right after the dialog returns so it does not reach later tests
        // that share this module.
        judge->onChange = nullptr;
        QVERIFY(found->reached);
        QVERIFY(!open);
        // Only the fixture judge is stored.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGJUDGE"), 1);
        QCOMPARE(rowsWith("CFGJUDGE", "JUDGE", "Adams"), 1);
    }

    // Enter on a grid row opens it as View/Edit does, in every list.
    void enterOpensTheRow_data() { membersData(); }
    void enterOpensTheRow()
    {
        QFETCH(CodeTableMember, member);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, values);
        QFETCH(QString, editCaption);
        resetTable(member, table, columns, values);
        auto w = openWindow(member);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        QString caption;
        DataSetState state = DataSetState::Inactive;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            caption = dlg->windowTitle();
            state = w->dataSet()->state();
        });
        // The key press goes to the grid, so the grid needs focus.
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), Qt::Key_Return);
        QVERIFY(found->reached);
        QCOMPARE(caption, editCaption);
        // Enter opens the shown row, unlike Add, which puts the dataset into Insert.
        QVERIFY(state != DataSetState::Insert); // the row shown, not a new one
        QCOMPARE(script.shown().size(), 0);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 1);
    }

    // The log type column shows the type's name.
    void logTypeShownByName()
    {
        // Three rows carry the log types A, B and W. The grid's fifth column must show their
        // names.
        resetTable(CodeTableMember::LogCodes, "CFGLOG", {"LOGCODE", "LogTypeUse"}, {"A1", "A"});
        m_site->exec("INSERT INTO CFGLOG (LOGCODE, LogTypeUse, UNIQUEKEY) VALUES "
                     "('B1', 'B', 'log-type-key-000000001'), ('W1', 'W', 'log-type-key-000000002')");
        auto w = openWindow(CodeTableMember::LogCodes);
        QCOMPARE(w->grid()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Log Type"));
        QCOMPARE(rowsShown(*w), 3);
        // The rows come back in this order: A is shown as "Activity", B as "Activity/Watch" and W
        // as "Watch".
        QCOMPARE(cell(*w, 0, 4), QStringLiteral("Activity"));
        QCOMPARE(cell(*w, 1, 4), QStringLiteral("Activity/Watch"));
        QCOMPARE(cell(*w, 2, 4), QStringLiteral("Watch"));
    }

    // A court's masked fields: a value the mask refuses is reported once, when OK is
    // pressed (leaving the box says nothing), and Cancel closes at its first press.
    void courtMaskedFieldReportedOnce_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::newRow("ZIP") << "ZIP"
                             << "3230"
                             << "ZIP";
        QTest::newRow("phone") << "PHONE"
                               << "55501"
                               << "PHONE";
        QTest::newRow("fax") << "FAX"
                             << "555-0"
                             << "FAX";
    }
    void courtMaskedFieldReportedOnce()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, label);
        resetTable(CodeTableMember::Court, "CFGCOURT", {"COURT"}, {"CIRCUIT"});
        auto w = openWindow(CodeTableMember::Court);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        QStringList afterOk, afterCancel;
        bool openAfterOk = false, openAfterCancel = true;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            // The dialog must be the active window before the key and mouse events sent to it are
            // handled.
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            typeInto(fieldControl(dlg, "COURT"), "DISTRICT");
            typeInto(fieldControl(dlg, field), typed);
            // A mouse click on OK, unlike clickButton's click(), gives the button focus first, so
            // the field is left as a user would leave it.
            QTest::mouseClick(dlg->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            afterOk = script.shownTexts();
            openAfterOk = dlg->isVisible();
            script.clearShown();
            QTest::mouseClick(dlg->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
            afterCancel = script.shownTexts();
            openAfterCancel = dlg->isVisible();
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(found->reached);
        // Exactly one message, naming the field's label, is expected, with none when the field was
        // left.
        QCOMPARE(afterOk, QStringList{"Invalid input value for " + label + "."});
        QVERIFY(openAfterOk);
        // The first press of Cancel closes the dialog without a message.
        QCOMPARE(afterCancel, QStringList{});
        QVERIFY(!openAfterCancel);
        // Only the fixture court is stored.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGCOURT"), 1);
    }

    void judgeDeleteOnEmptyListChangesNothing()
    {
        resetTable(CodeTableMember::Judge, "CFGJUDGE");
        auto w = openWindow(CodeTableMember::Judge);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // Yes answers the question that Delete still asks on the empty judges list. Ok answers the
        // error that follows.
        script.answer(MsgButton::Yes).answer(MsgButton::Ok);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        // After the failed delete, the dataset is back in Browse and the list is still empty.
        QCOMPARE(dtmVARDO->tblCFGJUDGE->state(), DataSetState::Browse);
        QCOMPARE(rowsShown(*w), 0);
    }

    // Typing narrows the rows; a column title sorts by that column and a second click
    // reverses it; closing the window leaves the dataset's own order and no filter, and
    // nothing stored changed.
    void searchAndSort_data()
    {
        QTest::addColumn<CodeTableMember>("member");
        // One row uses a table dataset and the other a search query, because the order is kept
        // differently on each.
        QTest::newRow("table dataset") << CodeTableMember::Vehicle;
        QTest::newRow("search query") << CodeTableMember::Classification;
    }
    void searchAndSort()
    {
        QFETCH(CodeTableMember, member);
        const CodeTableDescription& d = CodeTableDescriptionOf(member);
        DataSet* ds = d.dataSet(*dtmVARDO);
        const QString table = member == CodeTableMember::Vehicle ? "CFGVEH" : "CFGCLASS";
        const QStringList cols = member == CodeTableMember::Vehicle ? QStringList{"VEHICLE", "DESCRIPT"}
                                                                    : QStringList{"CODE", "CLASSDESC"};
        resetTable(member, table);
        const QList<QStringList> rows{{"BUS", "Prison bus"}, {"CAR", "Patrol car"}, {"VAN", "Blue van"}};
        int n = 0;
        for (const QStringList& r : rows)
            m_site->exec(QStringLiteral("INSERT INTO %1 (%2, %3, UNIQUEKEY) VALUES (?, ?, ?)")
                             .arg(table, cols[0], cols[1]),
                         {r[0], r[1], QStringLiteral("search-key-%1").arg(++n)});
        // The dataset's own order is recorded before the window opens, so it can be compared once
        // the window has closed.
        const QString ownOrder =
            qobject_cast<TableDataSet*>(ds) ? qobject_cast<TableDataSet*>(ds)->orderFields() : ds->orderBy();
        {
            auto w = openWindow(member);
            QCOMPARE(rowsShown(*w), 3);
            // The search matches code and description regardless of case. "VAN" finds the code VAN
            // and "Blue van", both in the same row.
            QTest::keyClicks(w->searchBox(), "VAN"); // the code and the description of one row
            QCOMPARE(rowsShown(*w), 1);
            QCOMPARE(cell(*w, 0), QStringLiteral("VAN"));
            w->searchBox()->clear();
            // A lowercase "p" finds "Prison bus" and "Patrol car", so the case of the search text
            // does not matter.
            QTest::keyClicks(w->searchBox(), "p"); // "Prison bus", "Patrol car"
            QCOMPARE(rowsShown(*w), 2);
            w->searchBox()->clear();
            QCOMPARE(rowsShown(*w), 3);

            const int codeColumn = 0;
            auto* header = w->grid()->horizontalHeader();
            // The click lands 5 px into the first column's title, half-way down the header.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(codeColumn) + 5, header->height() / 2));
            // The first click sorts ascending by code: BUS, CAR, VAN.
            QCOMPARE(w->sortField(), cols[0]);
            QCOMPARE(cell(*w, 0), QStringLiteral("BUS"));
            QCOMPARE(cell(*w, 2), QStringLiteral("VAN"));
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(codeColumn) + 5, header->height() / 2));
            // A second click on the same title reverses the order, so VAN comes first.
            QVERIFY(w->sortDescending());
            QCOMPARE(cell(*w, 0), QStringLiteral("VAN"));
            w->sortByColumn(cols[1]);
            QCOMPARE(cell(*w, 0), QStringLiteral("VAN")); // "Blue van" sorts first
            // Sorting and searching together, and the order survives a new search.
            QTest::keyClicks(w->searchBox(), "a"); // "CAR", "VAN"
            QCOMPARE(rowsShown(*w), 2);
            // The order by description survives the new search.
            QCOMPARE(cell(*w, 0), QStringLiteral("VAN"));
            QTest::keyClicks(w->searchBox(), "r"); // "ar": "Patrol car"
            QCOMPARE(rowsShown(*w), 1);
            clickButton(w.get(), "btnClose");
        }
        // Closing the window restored the dataset's own order and removed the filter.
        QCOMPARE(qobject_cast<TableDataSet*>(ds) ? qobject_cast<TableDataSet*>(ds)->orderFields()
                                                 : ds->orderBy(),
                 ownOrder);
        QVERIFY(!ds->filtered());
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 3);
        // Sorting and searching changed nothing that is stored.
        QCOMPARE(
            m_site
                ->scalar(
                    QStringLiteral("SELECT %1 FROM %2 WHERE UNIQUEKEY = 'search-key-1'").arg(cols[1], table))
                .toString(),
            QStringLiteral("Prison bus"));
    }

    // A code list the program does not know yet, described by one row over a table made in
    // the site: the menu command opens its list window through the registry, and a row is
    // added, edited and deleted through that window and its record dialog.
    void aNewFlatListIsOneDescriptionRow()
    {
        // This table exists only for this test and is dropped by the guard below.
        m_site->exec(
            QStringLiteral("CREATE TABLE CFGESCORTTYPE (CODE VARCHAR(5), DESCRIPT VARCHAR(35), ARMED BIT, "
                           "UNIQUEKEY VARCHAR(22) NOT NULL PRIMARY KEY)"));
        // The data module's dataset and data source for it, as the module makes its own.
        auto* table = new TKvMSTable(dtmVARDO);
        table->setObjectName(QStringLiteral("tblCfgEscortType"));
        table->setConnection(dtmVARDO->dbJail);
        table->setTableName(QStringLiteral("CFGESCORTTYPE"));
        // The module's shared after-insert handler fills in the new row's key. The 22-character
        // check below depends on it.
        table->setEvent(DataSetEvent::AfterInsert, [](DataSet* ds) { dtmVARDO->AllDataSetsAfterInsert(ds); });
        auto* source = new DataSource(dtmVARDO);
        source->setObjectName(QStringLiteral("dtsCfgEscortType"));
        source->setDataSet(table);
        // Deleting the source before its dataset, and dropping the table, runs even when a check
        // fails part-way.
        auto dropAll = qScopeGuard([&] {
            delete source;
            delete table;
            m_site->exec(QStringLiteral("DROP TABLE CFGESCORTTYPE"));
        });

        EditorRegistry registry(publishedModules());
        // The arguments are the name, window class, window caption, menu command, dataset name,
        // data source name, record dialog caption and fields. Typed "arm" becomes "ARM" because of
        // asUpperCase.
        RegisterCodeTableEditor(
            registry, CodeTableDescription::flatList("Escort Types", "TfrmCFGEscortType", "Escort Type List",
                                                     "mmiEscortTypes", "tblCfgEscortType", "dtsCfgEscortType",
                                                     "Escort Type",
                                                     {RecordViewField::edit("CODE", 5, "Code").asUpperCase(),
                                                      RecordViewField::edit("DESCRIPT", 35, "Description"),
                                                      RecordViewField::checkBox("ARMED", 5, "Armed")}));

        MessageScript script;
        okBoxesNeedNoAnswer(script);
        const auto stored = [&](const char* column) {
            return m_site->scalar(
                QStringLiteral("SELECT %1 FROM CFGESCORTTYPE").arg(QString::fromLatin1(column)));
        };
        bool driven = false;
        // registry.run does not return while the list's modal loop runs. The steps are queued with
        // a zero timer so they run inside that loop.
        QTimer::singleShot(0, qApp, [&] {
            auto* w = qobject_cast<TfrmCodeTableList*>(QApplication::activeModalWidget());
            QVERIFY(w);
            // If a check returns early, the guard still rejects the list so that registry.run can
            // return.
            auto closeList = qScopeGuard([&] {
                if (w->isVisible()) w->reject();
            });
            QCOMPARE(w->windowTitle(), QStringLiteral("Escort Type List"));
            QCOMPARE(w->objectName(), QStringLiteral("frmCFGEscortType"));
            QCOMPARE(w->grid()->model()->headerData(1, Qt::Horizontal).toString(),
                     QStringLiteral("Description"));
            // The list opened its dataset before the first step.
            QVERIFY(table->active());

            clickButton(w, "btnViewEdit");
            QCOMPARE(script.shownTexts(), QStringList{"There are no records to view."});

            // Add: the record dialog on a new row with its key; OK stores it.
            QString caption;
            auto found = onNextEditorDialog([&](QDialog* dlg) {
                caption = dlg->windowTitle();
                typeInto(fieldControl(dlg, "CODE"), "arm");
                typeInto(fieldControl(dlg, "DESCRIPT"), "ARMED ESCORT");
                qobject_cast<QCheckBox*>(fieldControl(dlg, "ARMED"))->click();
                clickButton(dlg, "btnOK");
            });
            clickButton(w, "btnAdd");
            QVERIFY(found->reached);
            QCOMPARE(caption, QStringLiteral("Escort Type"));
            QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGESCORTTYPE"), 1);
            QCOMPARE(stored("CODE").toString(), QStringLiteral("ARM"));
            QCOMPARE(stored("ARMED").toInt(), 1);
            // The key was filled in by the after-insert handler with 22 characters.
            QCOMPARE(stored("UNIQUEKEY").toString().size(), 22);
            QCOMPARE(rowsShown(*w), 1);

            // View/Edit: the dialog on that row; OK stores the change.
            found = onNextEditorDialog([&](QDialog* dlg) {
                QCOMPARE(qobject_cast<QLineEdit*>(fieldControl(dlg, "CODE"))->text(), QStringLiteral("ARM"));
                typeInto(fieldControl(dlg, "DESCRIPT"), "TWO OFFICERS");
                clickButton(dlg, "btnOK");
            });
            clickButton(w, "btnViewEdit");
            QVERIFY(found->reached);
            QCOMPARE(stored("DESCRIPT").toString(), QStringLiteral("TWO OFFICERS"));
            QCOMPARE(cell(*w, 0, 1), QStringLiteral("TWO OFFICERS"));

            // Delete: the plain question, then the row is gone from the table and the list.
            script.clearShown();
            script.answer(MsgButton::Yes);
            clickButton(w, "btnDelete");
            QCOMPARE(script.shownTexts(), QStringList{"Are you sure you want to delete this record?"});
            QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGESCORTTYPE"), 0);
            QCOMPARE(rowsShown(*w), 0);
            clickButton(w, "btnClose");
            // driven is set only after every step has run.
            driven = true;
        });
        QVERIFY(registry.run(QStringLiteral("mmiEscortTypes")));
        QVERIFY(driven);
        // Closing the list closed the dataset it had opened.
        QVERIFY(!table->active()); // the list closed its dataset
    }

    // A registry given another site's configuration data module opens its windows over that
    // module: the list shows and edits the second site's rows while the global module
    // (over the first site) is not touched.
    void registryModulesReachTheWindows()
    {
        resetTable(CodeTableMember::Judge, "CFGJUDGE", {"JUDGE"}, {"Adams"});
        // A second site with its own judges table. Its one row, "Baker", distinguishes it from the
        // first site's "Adams".
        TestSite otherSite({.pointEnvironment = false});
        otherSite.exec(QStringLiteral("INSERT INTO CFGJUDGE (JUDGE, UNIQUEKEY) VALUES (?, ?)"),
                       {QStringLiteral("Baker"), QStringLiteral("other-site-key-000001")});
        // This module is opened over the second site's settings file, so its datasets read that
        // site.
        TdtmVARDO otherModule(nullptr, otherSite.iniFile());
        QVERIFY(dtmVARDO && dtmVARDO != &otherModule);

        // The registry is given only this configuration data module, not the global one.
        EditorRegistry registry(EditorContext{.vardo = &otherModule});
        RegisterCodeTableEditors(registry);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        QStringList shown;
        bool editedOtherModule = false;
        std::shared_ptr<ModalProbe> edit;
        auto list = onNextModal<TfrmCodeTableList>([&](TfrmCodeTableList* w) {
            // The list must be built over the given module and its judges dataset.
            QCOMPARE(w->modules().vardo, &otherModule);
            QCOMPARE(w->dataSet(), static_cast<DataSet*>(otherModule.tblCFGJUDGE));
            for (int row = 0; row < rowsShown(*w); ++row)
                shown << cell(*w, row).trimmed();
            // The edit dialog is opened from inside the list's loop, so its probe is armed there,
            // before View/Edit is clicked.
            edit = onNextEditorDialog([&](QDialog* dlg) {
                auto* editWindow = qobject_cast<TfrmCodeTableEdit*>(dlg);
                QVERIFY(editWindow);
                editedOtherModule = editWindow->modules().vardo == &otherModule &&
                                    editWindow->dataSource() == otherModule.dsCFGJUDGE;
                typeInto(fieldControl(dlg, "JUDGE"), "Baker Jr");
                clickButton(dlg, "btnOK");
            });
            clickButton(w, "btnViewEdit");
            // Rejecting the list ends its loop so that registry.run can return.
            w->reject();
        });
        QVERIFY(registry.run(QString::fromLatin1(EditorCommand::JudgeList)));
        QVERIFY(list->reached);
        QVERIFY(edit && edit->reached);
        // The edit dialog was closed by its OK before the probe finished.
        QVERIFY(!edit->leftOpen);
        QCOMPARE(shown, QStringList{"Baker"});
        QVERIFY(editedOtherModule);
        QCOMPARE(otherSite.count("SELECT COUNT(*) FROM CFGJUDGE WHERE RTRIM(JUDGE) = 'Baker Jr'"), 1);
        QCOMPARE(otherSite.count("SELECT COUNT(*) FROM CFGJUDGE"), 1);
        // The first site and its module are as they were.
        QCOMPARE(rowsWith("CFGJUDGE", "JUDGE", "Adams"), 1);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGJUDGE"), 1);
        // The global module's judges dataset was never opened.
        QVERIFY(!dtmVARDO->tblCFGJUDGE->active());
        QVERIFY(script.shown().isEmpty());

        // Without a configuration data module no window is made.
        EditorRegistry bare;
        RegisterCodeTableEditors(bare);
        // A registry without modules registers the windows but throws when one is run.
        QVERIFY_THROWS_EXCEPTION(EKvException, bare.run(QString::fromLatin1(EditorCommand::JudgeList)));
    }

    // The court's State list is the state codes of the master configuration module the
    // window was given; without one it is typed, whatever module the global holds.
    void courtStateListFollowsTheGivenMasterModule_data()
    {
        QTest::addColumn<bool>("masterGiven");
        QTest::newRow("master module given") << true;
        QTest::newRow("no master module") << false;
    }
    void courtStateListFollowsTheGivenMasterModule()
    {
        QFETCH(bool, masterGiven);
        resetTable(CodeTableMember::Court, "CFGCOURT", {"COURT"}, {"County Court"});
        QVERIFY(dtmMastCfg);
        // The global master module exists (see the check above). Giving nullptr here shows that
        // the window uses only the module it is handed.
        const EditorContext modules{.vardo = dtmVARDO, .mastCfg = masterGiven ? dtmMastCfg : nullptr};
        std::unique_ptr<TfrmCodeTableList> w(
            CodeTableDescriptionOf(CodeTableMember::Court).createWindow(modules));
        w->show();
        QString stateControl;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            QWidget* state = fieldControl(dlg, "STATE");
            // Records the state control as "class/objectName", or leaves it empty when the control
            // is missing.
            stateControl = state ? QString::fromLatin1(state->metaObject()->className()) + QLatin1Char('/') +
                                       state->objectName()
                                 : QString();
            dlg->reject();
        });
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(found->reached);
        // A given master module yields the combo box cboSTATE. Without one, the field is the typed
        // edSTATE.
        QVERIFY2(masterGiven ? stateControl.endsWith("/cboSTATE") : stateControl.endsWith("/edSTATE"),
                 qPrintable(stateControl));
    }

    // Another station holds the record lock of a judge: editing shows the lock message and
    // changes nothing; deleting shows it and keeps the row.
    void lockedRowShowsTheLockMessage()
    {
        resetTable(CodeTableMember::Judge, "CFGJUDGE", {"JUDGE"}, {"Adams"});
        // The helper opens this site and edits the fixture row by its key, holding the lock until
        // holder goes out of scope.
        EditorLockHolder holder({m_site->iniFile(), QStringLiteral("fixture-row-key-00001")});
        QVERIFY(holder.locked());

        auto w = openWindow(CodeTableMember::Judge);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // Ok answers the lock error shown when the edit is saved.
        script.answer(MsgButton::Ok);
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            typeInto(fieldControl(dlg, "JUDGE"), "X");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(found->reached);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        // The lock message names the user the helper process registers as its lock identity.
        QVERIFY2(script.shown().at(0).text.contains("alice"), qPrintable(script.shown().at(0).text));
        QCOMPARE(m_site->scalar("SELECT JUDGE FROM CFGJUDGE").toString(), QStringLiteral("Adams"));

        script.clearShown();
        // Yes answers the delete question, and Ok answers the lock error that follows it.
        script.answer(MsgButton::Yes).answer(MsgButton::Ok);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        QVERIFY(script.shown().at(1).text.contains("alice"));
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGJUDGE"), 1);
        QCOMPARE(rowsShown(*w), 1);
    }

    // A country typed into the list's own grid and not posted yet is not lost on Close:
    // the window asks; Yes stores it, No drops it, Cancel keeps the window open with the
    // change. The close box asks the same, also while the cell editor is still open.
    void closeAsksAboutPendingGridEdit_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Close, Yes") << int(MsgButton::Yes) << false << "MEXICO CITY";
        QTest::newRow("Close, No") << int(MsgButton::No) << false << "Mexico";
        QTest::newRow("Close, Cancel") << int(MsgButton::Cancel) << false << "Mexico";
        QTest::newRow("close box, Yes") << int(MsgButton::Yes) << true << "MEXICO CITY";
        QTest::newRow("close box, Cancel") << int(MsgButton::Cancel) << true << "Mexico";
    }
    void closeAsksAboutPendingGridEdit()
    {
        QFETCH(int, answer);
        QFETCH(bool, closeBox);
        QFETCH(QString, stored);
        resetTable(CodeTableMember::CountryCodes, "CFGINSCOUNTRYCODE", {"COUNTRY", "COUNTRYCODE"},
                   {"Mexico", "MX"});
        auto w = openWindow(CodeTableMember::CountryCodes);
        DbGrid* grid = w->grid();
        // The column is looked up by field name instead of a fixed index.
        const int country = grid->gridModel()->columnOfField("COUNTRY");
        grid->setCurrentIndex(grid->model()->index(0, country));
        // F2 opens the cell editor on the current cell, and the editor is found as a child of the
        // viewport.
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        // Ctrl+A selects the cell's text so that the typing replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "MEXICO CITY");

        MessageScript script;
        script.answer(MsgButton(answer));
        // The close-box rows close while the cell editor is still open. The Close rows go through
        // the button.
        if (closeBox)
            w->close();
        else
            clickButton(w.get(), "btnClose");
        QCOMPARE(script.shownTexts(), QStringList{DbGrid::SavePendingEditQuestion});
        // The question offers Yes, No and Cancel.
        QCOMPARE(script.shown().at(0).buttons, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
        // Only Cancel keeps the window open with the change. Yes stores the change and No drops
        // it.
        const bool kept = MsgButton(answer) == MsgButton::Cancel;
        QCOMPARE(w->isVisible(), kept);
        QCOMPARE(m_site->scalar("SELECT COUNTRY FROM CFGINSCOUNTRYCODE").toString(), stored);
        if (kept) {
            QCOMPARE(cell(*w, 0, country), QStringLiteral("MEXICO CITY"));
            // The row still carries the Edit marker, so the change is pending, not stored.
            QCOMPARE(w->grid()->rowMarker(0), DbGrid::RowMarker::Edit);
            // The second Close, answered No, drops the change and closes.
            script.answer(MsgButton::No);
            clickButton(w.get(), "btnClose");
            QVERIFY(!w->isVisible());
            QCOMPARE(m_site->scalar("SELECT COUNTRY FROM CFGINSCOUNTRYCODE").toString(),
                     QStringLiteral("Mexico"));
        }
        // In every row, the list's dataset is closed once the window has closed.
        QVERIFY(!CodeTableDescriptionOf(CodeTableMember::CountryCodes).dataSet(*dtmVARDO)->active());
    }
};

// Expands to the test program's main, which runs every private slot of TestCodeTables in order.
QTEST_MAIN(TestCodeTables)
#include "tst_codetables.moc"
