// The list-and-edit round trip of the window kit on locking datasets, with a second
// station (another process) holding a record lock: the grid and the record-view dialog
// share one data source; editing a locked record shows the lock error and changes
// nothing; once the lock is gone the dialog edits, posts, releases the lock and the
// grid shows the new value.
#include "datasetfixture.h"
#include "foundation/KvMSAccess.h"
#include "lockholder.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"
#include "widgets/RecordViewDialog.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

class TestWindowKitLocks : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;

    // Another station editing record `key`; returns once it holds the lock.
    std::unique_ptr<QProcess> startHolder(const QString& key)
    {
        return startLockHolder(m_db, key, QStringLiteral("alice"), QStringLiteral("station-a"),
                               QStringLiteral("Vardo.exe"));
    }
    static void finish(QProcess& p)
    {
        p.write("exit\n");
        p.closeWriteChannel();
        p.waitForFinished(10000);
    }
    QString stored(SqlConnection& c, const QString& key)
    {
        QSqlQuery q = c.execute(QStringLiteral("SELECT JUDGE FROM CFGJUDGE WHERE UNIQUEKEY = ?"), {key});
        return q.next() ? q.value(0).toString() : QString();
    }
    static void typeInto(QWidget* w, const QString& text)
    {
        auto* e = qobject_cast<QLineEdit*>(w);
        QVERIFY(e);
        e->selectAll();
        QTest::keyClicks(e, text);
    }

private slots:
    void init()
    {
        static int n = 0;
        m_db = createScratchDatabase(
            m_dir.filePath(QStringLiteral("windowkit%1.db").arg(++n)),
            {QStringLiteral("PRAGMA journal_mode=WAL"),
             QStringLiteral("CREATE TABLE CFGJUDGE (UNIQUEKEY VARCHAR(22) PRIMARY KEY, JUDGE VARCHAR(30), "
                            "PHONE VARCHAR(20))"),
             QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k1', 'Adams', NULL), ('k2', 'Baker', NULL)")});
        KvSetLockIdentity({QStringLiteral("station-b"), QStringLiteral("bob"), QStringLiteral("jailcfg")});
    }
    void cleanup() { KvResetLockIdentity(); }

    void gridAndDialogRoundTripAgainstAnotherStation()
    {
        auto conn = connectScratch(m_db);
        TKvMSQuery q;
        q.setConnection(conn.get());
        q.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY JUDGE"));
        q.open();
        DataSource ds;
        ds.setDataSet(&q);
        DbGrid grid;
        grid.setColumns({DbGridColumn::text(QStringLiteral("JUDGE"), 30, QStringLiteral("Judge"))});
        grid.setDataSource(&ds);
        grid.show();
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("Adams"));

        auto holder = startHolder(QStringLiteral("k1"));
        QVERIFY(holder);

        // Adams is locked by the other station: typing in the dialog is refused.
        {
            QCOMPARE(grid.currentIndex().row(), 0);
            RecordViewDialog dlg(
                &ds, {RecordViewField::edit(QStringLiteral("JUDGE"), 30, QStringLiteral("Judge"))});
            dlg.show();
            MessageScript script;
            script.answer(MsgButton::Ok);
            // Each refused key reports the lock; one key is enough here.
            typeInto(dlg.control(QStringLiteral("JUDGE")), QStringLiteral("X"));
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
            QVERIFY(script.shown().at(0).text.contains(QStringLiteral("User Name: alice")));
            QCOMPARE(q.state(), DataSetState::Browse);
            QCOMPARE(qobject_cast<QLineEdit*>(dlg.control(QStringLiteral("JUDGE")))->text(),
                     QStringLiteral("Adams"));
            dlg.button(QStringLiteral("btnCancel"))->click(); // nothing pending: no question
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }

        // Another record of the same table is free meanwhile: edit it through the grid row.
        grid.setCurrentIndex(grid.model()->index(1, 0));
        {
            RecordViewDialog dlg(
                &ds, {RecordViewField::edit(QStringLiteral("JUDGE"), 30, QStringLiteral("Judge"))});
            dlg.show();
            typeInto(dlg.control(QStringLiteral("JUDGE")), QStringLiteral("Baker-Young"));
            QCOMPARE(q.state(), DataSetState::Edit);
            dlg.button(QStringLiteral("btnOK"))->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(stored(*conn, QStringLiteral("k2")), QStringLiteral("Baker-Young"));
        QCOMPARE(grid.model()->index(1, 0).data().toString(), QStringLiteral("Baker-Young"));

        // The other station lets go; now Adams can be edited and posted.
        QVERIFY(lockHolderCommand(*holder, "cancel"));
        finish(*holder);
        grid.setCurrentIndex(grid.model()->index(0, 0));
        {
            RecordViewDialog dlg(
                &ds, {RecordViewField::edit(QStringLiteral("JUDGE"), 30, QStringLiteral("Judge"))});
            dlg.show();
            typeInto(dlg.control(QStringLiteral("JUDGE")), QStringLiteral("Adams-Clark"));
            QCOMPARE(q.state(), DataSetState::Edit);
            QVERIFY(q.IsLocked());
            // While this station holds it, the other one is refused.
            QProcess refused;
            refused.start(lockHolderProgram(),
                          {QStringLiteral("hold"), m_db, QStringLiteral("k1"), QStringLiteral("alice"),
                           QStringLiteral("station-a"), QStringLiteral("Vardo.exe")});
            QVERIFY(refused.waitForFinished(20000));
            QCOMPARE(refused.readAllStandardOutput().trimmed(), QByteArray("REFUSED"));
            dlg.button(QStringLiteral("btnOK"))->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(q.state(), DataSetState::Browse);
        QCOMPARE(stored(*conn, QStringLiteral("k1")), QStringLiteral("Adams-Clark"));
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("Adams-Clark"));
        QCOMPARE(grid.currentIndex().row(), 0);

        // Posting released the lock: the other station gets it at once.
        auto again = startHolder(QStringLiteral("k1"));
        QVERIFY(again);
        QVERIFY(lockHolderCommand(*again, "post"));
        finish(*again);
    }
};

QTEST_MAIN(TestWindowKitLocks)
#include "tst_windowkit_locks.moc"
