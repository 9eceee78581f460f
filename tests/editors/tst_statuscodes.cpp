// The case level and charge status code lists on a site of their own (each test empties
// the tables and stores its own rows, national charge codes included). Covered: a case
// level code already in the table is refused before it is stored (letter case ignored),
// on add and on edit, while a row stored again with its own code passes; "Custom" sets
// the level to -1 and a later type keeps it; the charge status edit window in capitals;
// linking a charge status to a national charge code, cancelling the link, relinking, and
// the grid showing the linked code after the list is opened again.
#include "editors_site.h"

#include "app/dmVARDO.h"
#include "editors/CodeTableDescription.h"
#include "editors/fmCfgChargeStatus.h"
#include "editors/fmCodeTableList.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "widgets/DbGrid.h"
#include "widgets/LookupDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString Duplicate =
    QStringLiteral("This Class Code already exists in the table.  This operation will be cancelled. ");

std::unique_ptr<TfrmCodeTableList> openWindow(CodeTableMember member)
{
    std::unique_ptr<TfrmCodeTableList> w(CodeTableDescriptionOf(member).createWindow(publishedModules()));
    w->show();
    return w;
}

// Chooses the item of a value-list control as the user does.
void choose(QWidget* control, const QString& item)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    QVERIFY(combo);
    const int i = combo->findText(item);
    QVERIFY(i >= 0);
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

QString cell(TfrmCodeTableList& w, int row, const char* field)
{
    const int column = w.grid()->gridModel()->columnOfField(QString::fromLatin1(field));
    return w.grid()->model()->index(row, column).data().toString();
}

} // namespace

class TestStatusCodes : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;

    void caseLevels()
    {
        dtmVARDO->tblCFGCASST->close();
        m_site->exec("DELETE FROM CFGCASST");
        m_site->exec(
            "INSERT INTO CFGCASST (CASE_STATUS_CODE, CASE_STATUS_DESC, LEVEL, CASE_LEVEL_TYPE, UNIQUEKEY) "
            "VALUES ('F1', 'FELONY 1', 1, 1, 'case-level-key-000001'), "
            "('M1', 'MISDEMEANOR 1', 5, 2, 'case-level-key-000002')");
    }
    int casesWith(const QString& code)
    {
        return m_site->count("SELECT COUNT(*) FROM CFGCASST WHERE UPPER(RTRIM(CASE_STATUS_CODE)) = ?",
                             {code.toUpper()});
    }

private slots:
    void initTestCase() { m_site = std::make_unique<EditorSite>(); }
    void cleanupTestCase() { m_site.reset(); }

    void caseLevelCodeMustBeNew_data()
    {
        QTest::addColumn<bool>("add");      // add a row, else edit the first (F1)
        QTest::addColumn<QString>("code");  // typed into the dialog
        QTest::addColumn<bool>("accepted"); // stored, else refused with the message
        QTest::newRow("add a new code") << true << "F2" << true;
        QTest::newRow("add an existing code") << true << "F1" << false;
        QTest::newRow("add it in other letters") << true << "m1" << false;
        QTest::newRow("edit to another row's code") << false << "M1" << false;
        QTest::newRow("edit keeping its own code") << false << "F1" << true;
        QTest::newRow("edit to a new code") << false << "F9" << true;
    }
    void caseLevelCodeMustBeNew()
    {
        QFETCH(bool, add);
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        caseLevels();
        auto w = openWindow(CodeTableMember::CaseLevel);
        MessageScript script;
        script.setUnexpectedHandler([](const MsgRecord& r) {
            if (r.buttons != MsgButtons(MsgButton::Ok)) qFatal("unexpected question: %s", qPrintable(r.text));
        });
        bool stayedOpen = false;
        QString caption;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            caption = dlg->windowTitle();
            typeInto(fieldControl(dlg, "CASE_STATUS_CODE"), code);
            typeInto(fieldControl(dlg, "CASE_STATUS_DESC"), "TYPED");
            clickButton(dlg, "btnOK");
            stayedOpen = dlg->isVisible();
            if (stayedOpen) clickButton(dlg, "btnCancel"); // no question: the dialog does not ask
        });
        clickButton(w.get(), add ? "btnAdd" : "btnViewEdit");
        QVERIFY(found->reached);
        QCOMPARE(caption, QStringLiteral("Case Level"));
        QCOMPARE(stayedOpen, !accepted);
        QCOMPARE(script.shownTexts(), accepted ? QStringList{} : QStringList{Duplicate});
        if (!accepted) QCOMPARE(script.shown().at(0).kind, MsgKind::Information);
        // Never two rows of one code; a refused edit leaves the row as it was.
        QCOMPARE(casesWith(code), 1);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGCASST"), add && accepted ? 3 : 2);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGCASST WHERE CASE_STATUS_DESC = 'TYPED'"),
                 accepted ? 1 : 0);
        QCOMPARE(dtmVARDO->tblCFGCASST->state(), DataSetState::Browse);
    }

    // "Custom" sets the level to -1, also over a typed level; another type afterwards keeps
    // it until the level is typed again. The grid names the types.
    void customLevelType()
    {
        caseLevels();
        auto w = openWindow(CodeTableMember::CaseLevel);
        QCOMPARE(cell(*w, 0, "CASE_LEVEL_TYPE"), QStringLiteral("Felony"));
        QCOMPARE(cell(*w, 1, "CASE_LEVEL_TYPE"), QStringLiteral("Misdemeanor"));
        QString afterCustom, afterFelony;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            typeInto(fieldControl(dlg, "CASE_STATUS_CODE"), "C1");
            typeInto(fieldControl(dlg, "LEVEL"), "7");
            choose(fieldControl(dlg, "CASE_LEVEL_TYPE"), "Custom");
            afterCustom = qobject_cast<QLineEdit*>(fieldControl(dlg, "LEVEL"))->text();
            choose(fieldControl(dlg, "CASE_LEVEL_TYPE"), "Felony");
            afterFelony = qobject_cast<QLineEdit*>(fieldControl(dlg, "LEVEL"))->text();
            choose(fieldControl(dlg, "CASE_LEVEL_TYPE"), "Custom");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(found->reached);
        QCOMPARE(afterCustom, QStringLiteral("-1"));
        QCOMPARE(afterFelony, QStringLiteral("-1"));
        QCOMPARE(m_site->scalar("SELECT LEVEL FROM CFGCASST WHERE CASE_STATUS_CODE = 'C1'").toInt(), -1);
        QCOMPARE(m_site->scalar("SELECT CASE_LEVEL_TYPE FROM CFGCASST WHERE CASE_STATUS_CODE = 'C1'").toInt(),
                 4);
    }

    void chargeStatusEditWindow()
    {
        dtmVARDO->tblCFGCHRST->close();
        m_site->exec("DELETE FROM CFGCHRST");
        auto w = openWindow(CodeTableMember::ChargeStatus);
        QCOMPARE(w->windowTitle(), QStringLiteral("Charge Status Code List"));
        QCOMPARE(w->button("btnLinkToFBI")->text(), QStringLiteral("&Link To FBI Code"));
        QString checkText;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            QCOMPARE(QString::fromLatin1(dlg->metaObject()->className()),
                     QStringLiteral("TfrmCFGCHARGESTATUSedit"));
            typeInto(fieldControl(dlg, "CHARGE_STATUS_CODE"), "sent");
            typeInto(fieldControl(dlg, "CHARGE_STATUS_DESC"), "sentenced");
            auto* box = qobject_cast<QAbstractButton*>(fieldControl(dlg, "IncludeOnPriorCharges"));
            checkText = box->text();
            box->click();
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(found->reached);
        QCOMPARE(checkText, QStringLiteral("Include on Classification Prior Charges?"));
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGCHRST WHERE CHARGE_STATUS_CODE = 'SENT' AND "
                               "CHARGE_STATUS_DESC = 'SENTENCED' AND IncludeOnPriorCharges = 1"),
                 1);
    }

    void linkToFbiCode()
    {
        dtmVARDO->tblCFGCHRST->close();
        dtmVARDO->tblCFGCHARGECODES_FBI->close();
        m_site->exec("DELETE FROM CFGCHRST");
        m_site->exec("DELETE FROM CFGCHARGECODES_FBI");
        m_site->exec(
            "INSERT INTO CFGCHARGECODES_FBI (FBI_CHARGECODE, FBI_CHARGEDESCRIPT, CHARGE_ID, UNIQUEKEY) "
            "VALUES ('13A', 'Aggravated Assault', 101, 'fbi-code-key-00000001'), "
            "('220', 'Burglary', 102, 'fbi-code-key-00000002')");
        m_site->exec("INSERT INTO CFGCHRST (CHARGE_STATUS_CODE, CHARGE_STATUS_DESC, IncludeOnPriorCharges, "
                     "UNIQUEKEY) VALUES ('PEND', 'PENDING', 0, 'charge-status-key-001')");
        auto linked = [&] {
            return m_site->scalar("SELECT FBI_ID_LINK FROM CFGCHRST WHERE CHARGE_STATUS_CODE = 'PEND'");
        };
        {
            auto w = openWindow(CodeTableMember::ChargeStatus);
            QCOMPARE(cell(*w, 0, "lkpFBI_CODE"), QString());

            // Cancelled: nothing changes.
            QString caption;
            auto found = onNextModal<LookupDialog>(
                [&](LookupDialog* dlg) {
                    caption = dlg->windowTitle();
                    dlg->reject();
                },
                {.skipClass = "TfrmCodeTableList"});
            clickButton(w.get(), "btnLinkToFBI");
            QVERIFY(found->reached);
            QCOMPARE(caption, QStringLiteral("Link To FBI Charge Code"));
            QVERIFY(linked().isNull());

            // Chosen by its code: linked and posted at once.
            for (const char* code : {"220", "13A"}) {
                found = onNextModal<LookupDialog>(
                    [&](LookupDialog* dlg) {
                        QTest::keyClicks(dlg->searchEdit(), QString::fromLatin1(code));
                        dlg->accept();
                    },
                    {.skipClass = "TfrmCodeTableList"});
                clickButton(w.get(), "btnLinkToFBI");
                QVERIFY(found->reached);
                QCOMPARE(dtmVARDO->tblCFGCHRST->state(), DataSetState::Browse);
                QCOMPARE(linked().toInt(), QString::fromLatin1(code) == "220" ? 102 : 101);
                QCOMPARE(cell(*w, 0, "lkpFBI_CODE"), QString::fromLatin1(code));
            }
        }
        // Opened again, the list shows the linked code and its description.
        auto w = openWindow(CodeTableMember::ChargeStatus);
        QCOMPARE(cell(*w, 0, "lkpFBI_CODE"), QStringLiteral("13A"));
        QCOMPARE(cell(*w, 0, "lkpFBI_DESCRIPT"), QStringLiteral("Aggravated Assault"));
    }
};

QTEST_MAIN(TestStatusCodes)
#include "tst_statuscodes.moc"
