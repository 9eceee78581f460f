// Renders every code-table editor on the demonstration site, as a person sees it: the list
// window with the demo rows, then with a row whose texts fill their columns in capitals and
// digits, and the edit window or record dialog on that row. Each grab must show the window
// drawn, and nothing in it may be cut off: every column holds its title and its texts up
// to the column's width in characters, every text box holds the row's text up to its
// width. The demo rows fit their columns. When the environment variable
// JAILCFG_SCREENSHOT_DIR names a folder, the pictures are saved there (editor-judges.png
// and editor-courts.png are the ones of the documentation).
#include "editors_site.h"

#include "app/dmVARDO.h"
#include "editors/CodeGridFrame.h"
#include "editors/CodeTableEditors.h"
#include "editors/faDispoCodes.h"
#include "editors/faInmateStatus.h"
#include "editors/fmCFGSuicTestOptions.h"
#include "editors/fmCTQEdit.h"
#include "editors/fmCodeTableList.h"
#include "editors/fmDetail.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QtTest>

Q_DECLARE_METATYPE(CodeTableMember)

namespace {

// Capitals, digits and blanks, as codes and names are typed (no W: the one letter wider
// than the width unit).
QString capitals(int chars)
{
    static const QString pattern =
        QStringLiteral("MAGISTRATE P. OYELARAN 15 DAYS SEGREGATION ABCDEFGHIJKLMNOPQRSTUVXYZ 0123456789 ");
    QString s;
    while (s.size() < chars)
        s += pattern;
    return s.left(chars);
}

QPixmap drawn(QWidget* w)
{
    const QPixmap picture = w->grab();
    if (picture.isNull() || picture.size() != w->size() * picture.devicePixelRatio()) return {};
    // Not one flat colour: the window's contents were drawn.
    const QImage image = picture.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 3 ? picture : QPixmap();
}

// Every title fits its column, and every text column shows its rows' texts, up to the
// column's width in characters, whole.
void checkColumnsFit(TfrmCodeTableList& w)
{
    DbGrid* grid = w.grid();
    DbGridModel* model = grid->gridModel();
    // The window is as wide as its columns (up to a bound only the widest lists reach).
    if (w.width() < 1100) QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    const QFontMetrics fm = grid->fontMetrics();
    const QFontMetrics headerFm = grid->horizontalHeader()->fontMetrics();
    for (int c = 0; c < model->shownColumnCount(); ++c) {
        const DbGridColumn& col = model->shownColumn(c);
        const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QVERIFY2(headerFm.horizontalAdvance(title) + 8 <= grid->columnWidth(c), qPrintable(title));
        if (col.display == DbGridColumn::Display::CheckBox) continue;
        const Field* f = model->fieldAt(c);
        const int chars = col.width > 0 ? col.width : (f ? f->displayWidth() : 10);
        int swatch = col.display == DbGridColumn::Display::Colour ? grid->rowHeight(0) : 0;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString().left(chars);
            QVERIFY2(fm.horizontalAdvance(text) + swatch + 8 <= grid->columnWidth(c),
                     qPrintable(title + ": " + text));
        }
    }
}

// Every text box shows the record's text, up to the box's width in characters (the
// record dialog's field list gives it, edit windows are as wide as their fields), whole;
// every list shows its longest choice.
void checkControlsFit(QDialog* dlg, const CodeTableDescription& d)
{
    for (auto* e : dlg->findChildren<DbEdit*>()) {
        const Field* f = e->field();
        if (!f || f->dataType() != FieldType::String) continue;
        int chars = f->size();
        for (const RecordViewField& rf : d.fields)
            if (rf.fieldName.compare(f->fieldName(), Qt::CaseInsensitive) == 0 && rf.width > 0)
                chars = rf.width;
        const QString text = e->text().left(chars);
        const int inside = e->width() - 10; // frame and text margins
        QVERIFY2(e->fontMetrics().horizontalAdvance(text) <= inside,
                 qPrintable(QStringLiteral("%1: %2 (%3 of %4 pixels)")
                                .arg(e->objectName(), text)
                                .arg(e->fontMetrics().horizontalAdvance(text))
                                .arg(inside)));
    }
    for (auto* c : dlg->findChildren<QComboBox*>()) {
        for (int i = 0; i < c->count(); ++i)
            QVERIFY2(c->fontMetrics().horizontalAdvance(c->itemText(i)) + 30 <= c->width(),
                     qPrintable(c->objectName() + ": " + c->itemText(i)));
    }
}

} // namespace

class TestScreenshots : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;

private slots:
    void initTestCase() { m_site = std::make_unique<EditorSite>(true); }
    void cleanupTestCase() { m_site.reset(); }

    void everyEditorShowsItsTextsWhole_data()
    {
        QTest::addColumn<CodeTableMember>("member");
        QTest::addColumn<QString>("file");
        for (const CodeTableDescription& d : CodeTableDescriptions()) {
            QString file =
                QStringLiteral("editor-") + d.name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
            if (d.member == CodeTableMember::Judge) file = QStringLiteral("editor-judges");
            if (d.member == CodeTableMember::Court) file = QStringLiteral("editor-courts");
            QTest::newRow(qPrintable(d.name)) << d.member.value() << file;
        }
    }
    void everyEditorShowsItsTextsWhole()
    {
        QFETCH(CodeTableMember, member);
        QFETCH(QString, file);
        const CodeTableDescription& d = CodeTableDescriptionOf(member);
        MessageScript script;
        script.setUnexpectedHandler(
            [](const MsgRecord& r) { qFatal("unexpected message: %s", qPrintable(r.text)); });
        std::unique_ptr<TfrmCodeTableList> w(CodeTableDescriptionOf(member).createWindow(publishedModules()));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->windowTitle(), d.caption);

        // The demo rows as they are.
        DataSet* ds = w->dataSet();
        QVERIFY(ds->active());
        checkColumnsFit(*w);
        QPixmap picture = drawn(w.get());
        QVERIFY(!picture.isNull());
        saveScreenshot(picture, file + QStringLiteral(".png"));

        // A row whose texts fill their fields in capitals and digits.
        ds->append();
        for (Field* f : ds->fields()) {
            if (f->kind() != FieldKind::Data) continue; // looked up or calculated: not typed
            if (f->dataType() == FieldType::String && f->size() > 0 && f->isNull() && !f->readOnly())
                f->setValue(capitals(f->size()));
            else if (f->dataType() == FieldType::Boolean && f->isNull())
                f->setValue(false);
        }
        ds->post();
        QVERIFY(!ds->isEmpty());
        QCoreApplication::processEvents();
        checkColumnsFit(*w);
        picture = drawn(w.get());
        QVERIFY(!picture.isNull());
        saveScreenshot(picture, file + QStringLiteral("-full.png"));

        // Its edit window or record dialog.
        QString caption;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            caption = dlg->windowTitle();
            QVERIFY(QTest::qWaitForWindowExposed(dlg));
            checkControlsFit(dlg, d);
            const QPixmap p = drawn(dlg);
            QVERIFY(!p.isNull());
            saveScreenshot(p, file + QStringLiteral("-edit.png"));
            dlg->reject();
        });
        w->btnViewEditClick();
        QVERIFY(found->reached);
        QCOMPARE(caption, d.editCaption);
        QCOMPARE(script.shown().size(), 0);
        w->btnCloseClick();
    }

    // The demonstration data fits the columns it is stored in.
    void demoRowsFitTheirColumns()
    {
        for (const CodeTableDescription& d : CodeTableDescriptions()) {
            DataSet* ds = d.dataSet(*dtmVARDO);
            const bool wasActive = ds->active();
            if (!wasActive) ds->open();
            ds->fetchAll();
            for (int r = 0; r < ds->rowCount(); ++r)
                for (Field* f : ds->fields())
                    if (f->dataType() == FieldType::String && f->size() > 0) {
                        const QString v = ds->value(r, f).toString();
                        if (v == capitals(f->size())) continue; // the rows added above
                        QVERIFY2(v.size() <= f->size(), qPrintable(d.name + ": " + v));
                    }
            if (!wasActive) ds->close();
        }
    }

    // The frames in their host: drawn, every grid column and the bottom panel's texts whole.
    void detailFramesShowTheirTextsWhole_data()
    {
        QTest::addColumn<bool>("inmateStatus");
        QTest::addColumn<QString>("file");
        QTest::newRow("inmate status") << true << "inmate-status.png";
        QTest::newRow("disposition codes") << false << "disposition-codes.png";
    }
    void detailFramesShowTheirTextsWhole()
    {
        QFETCH(bool, inmateStatus);
        QFETCH(QString, file);
        TfrmDetail w(publishedModules());
        auto* frame = inmateStatus ? static_cast<CodeGridFrame*>(w.PlaceInmateStatusFrame())
                                   : static_cast<CodeGridFrame*>(w.PlaceDispoCodesFrame());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DbGrid* grid = frame->grid();
        QVERIFY(grid->dataSet()->rowCount() > 0);
        const QFontMetrics fm = grid->fontMetrics();
        for (int c = 0; c < grid->gridModel()->shownColumnCount(); ++c)
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QString text = grid->model()->index(r, c).data().toString();
                QVERIFY2(fm.horizontalAdvance(text) + 8 <= grid->columnWidth(c), qPrintable(text));
            }
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        for (auto* b : w.findChildren<QAbstractButton*>())
            if (b->isVisible())
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text().remove(u'&')) <= b->width(),
                         qPrintable(b->text()));
        const QPixmap picture = drawn(&w);
        QVERIFY(!picture.isNull());
        saveScreenshot(picture, file);
    }

    // The suicide test templates and the questions of each demo template: drawn, texts of
    // buttons, labels and grid cells whole.
    void suicideTestWindows()
    {
        auto checkTexts = [](QWidget* w) {
            for (auto* b : w->findChildren<QAbstractButton*>())
                if (b->isVisibleTo(w) && !b->text().isEmpty())
                    QVERIFY2(b->fontMetrics().horizontalAdvance(b->text().remove(u'&')) <= b->width(),
                             qPrintable(b->text()));
            for (auto* l : w->findChildren<QLabel*>())
                if (l->isVisibleTo(w) && !l->wordWrap())
                    QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                             qPrintable(l->text()));
            for (auto* g : w->findChildren<QGroupBox*>())
                if (g->isVisibleTo(w))
                    QVERIFY2(g->fontMetrics().horizontalAdvance(g->title()) + 12 <= g->width(),
                             qPrintable(g->title()));
        };
        TfrmCFGSuicTestOptions list(publishedModules());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.dgrSuicideTests->model()->rowCount() >= 2);
        QCOMPARE(list.dgrSuicideTests->horizontalScrollBar()->maximum(), 0);
        checkTexts(&list);
        QPixmap picture = drawn(&list);
        QVERIFY(!picture.isNull());
        saveScreenshot(picture, QStringLiteral("suicide-tests.png"));
        DataSet* tests = list.dgrSuicideTests->dataSet();
        for (tests->first(); !tests->eof(); tests->next()) {
            const bool highRisk = tests->fieldByName("HIGHRISK")->asBoolean();
            TfrmCTQEdit q(publishedModules(), tests->fieldByName("SUIC_ID")->asInteger(), highRisk,
                          tests->fieldByName("SUIC_TEST_DESC")->asString(), &list);
            q.show();
            QVERIFY(QTest::qWaitForWindowExposed(&q));
            QVERIFY(q.dgrdSuiQuestion->model()->rowCount() > 0);
            QCOMPARE(q.dgrdSuiQuestion->horizontalScrollBar()->maximum(), 0);
            checkTexts(&q);
            picture = drawn(&q);
            QVERIFY(!picture.isNull());
            saveScreenshot(picture, highRisk ? QStringLiteral("suicide-questions-high-risk.png")
                                             : QStringLiteral("suicide-questions-points.png"));
            q.close();
        }
    }

    // A demo program with its supervisors, as the edit window shows it over the list.
    void programWindow()
    {
        std::unique_ptr<TfrmCodeTableList> list(
            CodeTableDescriptionOf(CodeTableMember::InmatePrograms).createWindow(publishedModules()));
        list->show();
        QVERIFY(list->dataSet()->locate(QStringLiteral("TRUSTY_STATUS"), QStringLiteral("KITCH")));
        QPixmap picture;
        int assigned = 0, scroll = -1;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            QVERIFY(QTest::qWaitForWindowExposed(dlg));
            auto* grid = dlg->findChild<DbGrid*>(QStringLiteral("dbgrdSelectedEmployees"));
            assigned = grid->model()->rowCount();
            scroll = grid->horizontalScrollBar()->maximum();
            picture = drawn(dlg);
            dlg->close();
        });
        list->button(QStringLiteral("btnViewEdit"))->click();
        QVERIFY(found->reached);
        QCOMPARE(assigned, 2);
        QCOMPARE(scroll, 0);
        QVERIFY(!picture.isNull());
        saveScreenshot(picture, QStringLiteral("inmate-program.png"));
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
