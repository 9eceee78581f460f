// The inmate status and disposition code frames in their host window, on a site of their
// own: the menu commands with their captions, the mandatory check box read and written at
// once as "1"/"0" (absent: clear), rows added, posted, cancelled and deleted through the
// navigator and the grid (Delete off while a row is added or edited, the grid's Delete key
// asking first), code lengths held to the columns, Close, and the tables left open and
// re-read at the next opening.
#include "editors_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/faDispoCodes.h"
#include "editors/faInmateStatus.h"
#include "editors/fmDetail.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "widgets/DbGrid.h"
#include "widgets/DbNavigator.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class TestDetailFrames : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;

    // The host with the command's frame placed, shown without a modal loop.
    std::unique_ptr<TfrmDetail> open(const QString& command)
    {
        auto w = std::make_unique<TfrmDetail>(publishedModules());
        if (command == QLatin1String(EditorCommand::InmateStatus))
            w->PlaceInmateStatusFrame();
        else
            w->PlaceDispoCodesFrame();
        w->show();
        return w;
    }

private slots:
    void initTestCase() { m_site = std::make_unique<EditorSite>(); }
    void cleanupTestCase() { m_site.reset(); }

    void commandsAndCaptions_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("frameClass");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("inmate status") << EditorCommand::InmateStatus << "Inmate Status Options"
                                       << "TfraInmateStatus"
                                       << "wwDBGrid1" << QStringList{"INMATESTATUS", "DESCRIPTION"};
        QTest::newRow("disposition codes") << EditorCommand::DispositionCodes << "Dispo Codes"
                                           << "TfraDispoCodes"
                                           << "dbgrdDispoCodes" << QStringList{"Code", "Description"};
    }
    void commandsAndCaptions()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(QString, frameClass);
        QFETCH(QString, gridName);
        QFETCH(QStringList, titles);
        EditorRegistry registry(publishedModules());
        RegisterDetailEditors(registry);
        DataSet* ds = nullptr;
        QStringList shown;
        QString shownCaption, shownClass, insertHint;
        bool firstShown = true;
        auto probe = onNextModal<TfrmDetail>([&](TfrmDetail* w) {
            shownCaption = w->windowTitle();
            shownClass = QString::fromLatin1(w->frame()->metaObject()->className());
            auto* grid = w->findChild<DbGrid*>(gridName);
            QVERIFY(grid);
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                shown << grid->model()->headerData(c, Qt::Horizontal).toString();
            ds = grid->dataSet();
            QVERIFY(ds->active());
            auto* nav = w->findChild<DbNavigator*>("navTable");
            insertHint = nav->button(DbNavigator::Insert)->toolTip();
            firstShown = nav->button(DbNavigator::First)->isVisibleTo(nav);
            w->findChild<QPushButton*>("btnClose")->click();
        });
        QVERIFY(registry.run(command));
        QVERIFY(probe->reached);
        QVERIFY(!probe->leftOpen); // Close closed the host
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownClass, frameClass);
        QCOMPARE(shown, titles); // DAILYRATE, not a column of the status table, is left out
        QCOMPARE(insertHint, QStringLiteral("Insert new record"));
        QVERIFY(!firstShown);
        // The table stays open for the next opening.
        QVERIFY(ds && ds->active());
    }

    void mandatoryCheckBox()
    {
        m_site->clearSettings();
        auto w = open(EditorCommand::InmateStatus);
        auto* box = w->findChild<QCheckBox*>("cbkInmateStatusMandatory");
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Inmate Status Mandatory on Inmate Record?"));
        QVERIFY(!box->isChecked()); // absent
        box->click();
        QCOMPARE(m_site->setting("Booking", "InmateStatusMandatory"), QStringLiteral("1"));
        box->click();
        QCOMPARE(m_site->setting("Booking", "InmateStatusMandatory"), QStringLiteral("0"));
        QCOMPARE(m_site->settingCount("Booking", "InmateStatusMandatory"), 1);
        m_site->setSetting("Booking", "InmateStatusMandatory", "1");
        auto again = open(EditorCommand::InmateStatus);
        QVERIFY(again->findChild<QCheckBox*>("cbkInmateStatusMandatory")->isChecked());
        // Reading it stores nothing.
        QCOMPARE(m_site->setting("Booking", "InmateStatusMandatory"), QStringLiteral("1"));
    }

    void rowsThroughNavigatorAndGrid_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("codeField");
        QTest::addColumn<int>("codeLength");
        QTest::newRow("inmate status") << EditorCommand::InmateStatus << "CFGINMATESTATUS"
                                       << "INMATESTATUS" << 2;
        QTest::newRow("disposition codes") << EditorCommand::DispositionCodes << "CFGDISPOcodes"
                                           << "DISPOCODE" << 5;
    }
    void rowsThroughNavigatorAndGrid()
    {
        QFETCH(QString, command);
        QFETCH(QString, table);
        QFETCH(QString, codeField);
        QFETCH(int, codeLength);
        m_site->exec("DELETE FROM " + table);
        auto w = open(command);
        auto* nav = w->findChild<DbNavigator*>("navTable");
        auto* frame = qobject_cast<CodeGridFrame*>(w->frame());
        DbGrid* grid = frame->grid();
        DataSet* ds = grid->dataSet();
        QCOMPARE(ds->rowCount(), 0);

        // Insert: Delete is off while the row is new; the key comes from the insert rule.
        QVERIFY(nav->doAction(DbNavigator::Insert));
        QVERIFY(!nav->button(DbNavigator::Delete)->isEnabled());
        QVERIFY(nav->button(DbNavigator::Post)->isEnabled());
        // The cell editor takes no more characters than the column holds.
        const QModelIndex codeCell = grid->model()->index(0, grid->gridModel()->columnOfField(codeField));
        grid->setCurrentIndex(codeCell);
        grid->edit(codeCell);
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), codeLength);
        QTest::keyClicks(editor, QStringLiteral("ABCDEFGH"));
        grid->commitOpenEditor();
        QVERIFY(nav->doAction(DbNavigator::Post));
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table + " WHERE " + codeField +
                                   " = ? AND UNIQUEKEY <> ''",
                               {QStringLiteral("ABCDEFGH").left(codeLength)}),
                 1);

        // Edit, then Cancel: nothing stored; Delete off meanwhile.
        QVERIFY(nav->doAction(DbNavigator::Edit));
        QVERIFY(!nav->button(DbNavigator::Delete)->isEnabled());
        ds->fieldByName(codeField)->setValue(QStringLiteral("Z"));
        QVERIFY(nav->doAction(DbNavigator::Cancel));
        QVERIFY(nav->button(DbNavigator::Delete)->isEnabled());

        // The grid's Delete key asks first; No keeps the row, Yes deletes it.
        MessageScript script;
        script.answer(MsgButton::No).answer(MsgButton::Yes);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 1);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM " + table), 0);
        QCOMPARE(script.shown().size(), 2);

        // A row stored elsewhere shows at the next opening (the open table is re-read).
        w->close();
        m_site->exec("INSERT INTO " + table + " (" + codeField +
                     ", UNIQUEKEY) VALUES ('X', 'detail-frame-key-0001')");
        auto again = open(command);
        QCOMPARE(qobject_cast<CodeGridFrame*>(again->frame())->grid()->dataSet()->rowCount(), 1);
    }
};

QTEST_MAIN(TestDetailFrames)
#include "tst_detailframes.moc"
