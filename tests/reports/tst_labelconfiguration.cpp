// Label printer types: the editor's column positions (stored with "." in any language,
// short lists read as zeros), paper sizes, the name rule and the sample sheet, and the
// list window that writes a new type only when its editor is confirmed.
#include "DataModules.h"
#include "TestSite.h"
#include "app/EditorContext.h"
#include "app/dmVARDO.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "report/ReportLayout.h"
#include "reports/faReportPreviewer.h"
#include "reports/fmCfgRBLabelConfiguration.h"
#include "reports/fmRBLabelConfiguration.h"
#include "session/dmAccess.h"
#include "settings/dmMastCfg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QtTest>

class TestLabelConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void columnPositionsAreSaved_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("storedColumns");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("saved");
        // Going from three columns to two keeps the first two stored positions and writes each
        // with two decimals, so "0.25,3,5.75" becomes "0.25,3.00".
        QTest::newRow("three columns to two") << "C"
                                              << "0.25,3,5.75" << 3 << 2 << "0.25,3.00";
        // German uses a decimal comma, yet the positions are read and written with a point, so
        // "0.25,4.25" comes back unchanged.
        QTest::newRow("german locale keeps the point") << "de_DE"
                                                       << "0.25,4.25" << 2 << 2 << "0.25,4.25";
        // With a single column no positions are kept; the saved string is empty even though two
        // were loaded.
        QTest::newRow("one column stores nothing") << "C"
                                                   << "0.25,4.25" << 2 << 1 << "";
        // Missing entries count as zero: "1.5" with three columns saves as "1.50,0.00,0.00".
        QTest::newRow("short list reads zeros") << "C"
                                                << "1.5" << 3 << 3 << "1.50,0.00,0.00";
        // An entry that isn't a number reads as zero; its neighbours keep their values, so
        // "0.5,x,2" saves as "0.50,0.00,2.00".
        QTest::newRow("not a number reads zero") << "C"
                                                 << "0.5,x,2" << 3 << 3 << "0.50,0.00,2.00";
    }
    void columnPositionsAreSaved()
    {
        QFETCH(QString, locale);
        QFETCH(QString, stored);
        QFETCH(int, storedColumns);
        QFETCH(int, columns);
        QFETCH(QString, saved);
        // The default locale is set before the editor is built, so its controls are created under
        // that locale; cleanup puts it back to C after every row.
        QLocale::setDefault(QLocale(locale));
        TfrmRBLabelConfiguration editor;
        TLabelConfiguration config;
        config.Description = QStringLiteral("Arm bands");
        config.ColumnCount = qint16(storedColumns);
        config.ColumnPositions = stored;
        editor.LoadFromRecord(config);
        // The column count changes after loading, so saving has to cut or pad the loaded list to
        // the new count.
        editor.edColumns->setValue(columns);
        TLabelConfiguration out;
        editor.SaveToRecord(out);
        QCOMPARE(out.ColumnCount, qint16(columns));
        QCOMPARE(out.ColumnPositions, saved);
        // Only the columns in use take a position; one column takes the left margin.
        QCOMPARE(editor.edMarginLeft->isEnabled(), columns == 1);
        // Four column-position controls are checked. With two columns, indexes 0 and 1 are enabled
        // and 2 and 3 are not; with one column none are, and the left margin is enabled instead.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(editor.edColumnLeft[i]->isEnabled(), columns > 1 && i < columns);
    }

    void choosingAPaperTakesItsSize()
    {
        TfrmRBLabelConfiguration editor;
        // A default record is enough here; only the paper choice matters.
        editor.LoadFromRecord({});
        // Width starts at 3.3 so the comparison below shows that choosing a paper overwrote it.
        editor.edWidth->setValue(3.3);
        // Qt's own name for Legal is looked up in the list; findText gives -1 when it is absent.
        const int legal = editor.cbxPaperName->findText(QPageSize::name(QPageSize::Legal));
        QVERIFY(legal >= 0);
        editor.cbxPaperName->setCurrentIndex(legal);
        // setCurrentIndex does not emit textActivated, which Qt sends only on a user's choice, so
        // the signal is emitted by hand to act as that choice.
        emit editor.cbxPaperName->textActivated(editor.cbxPaperName->currentText());
        // Legal is 8.5 by 14 inches, so width and height are read in inches.
        QCOMPARE(editor.edWidth->value(), 8.5);
        QCOMPARE(editor.edHeight->value(), 14.0);
    }

    void blankNameIsRefused()
    {
        TfrmRBLabelConfiguration editor;
        TLabelConfiguration config;
        // A name of only blanks counts as no name.
        config.Description = QStringLiteral("   ");
        editor.LoadFromRecord(config);
        // The script answers the one expected message with OK and records every text that is
        // shown.
        MessageScript script;
        script.answer(MsgButton::Ok);
        editor.btnOKClick();
        QCOMPARE(script.shownTexts(),
                 QStringList{QStringLiteral("The configuration name must have a value entered.")});
        // The dialog was never accepted, so its result stays Rejected.
        QCOMPARE(editor.result(), int(QDialog::Rejected));
    }

    // The sample sheet: one page of label outlines, numbered, placed in the columns.
    void sampleSheetFollowsTheValues()
    {
        TfrmRBLabelConfiguration editor;
        TLabelConfiguration config;
        config.ColumnCount = 2;
        config.ColumnPositions = QStringLiteral("0.25,4.25");
        editor.LoadFromRecord(config);
        // The sample is built when the record loads; nothing else has to be called first.
        const ReportLayout* layout = editor.fraReportPreviewer->Layout();
        QVERIFY(layout);
        QCOMPARE(layout->pageCount(), 1);
        // 11 inches less the margins hold ten rows of one-inch labels in each column.
        QCOMPARE(layout->recordCount(), 20);
        // Each distinct left edge of a detail band on page 0 is one column. They are in
        // millimetres: 0.25 in is 6.35 mm and 4.25 in is 107.95 mm.
        QList<double> lefts;
        for (const ReportLayout::PlacedBand& b : layout->placedBands(0))
            if (b.kind == BandKind::Detail && !lefts.contains(b.rect.left())) lefts << b.rect.left();
        QCOMPARE(lefts, (QList<double>{0.25 * 25.4, 4.25 * 25.4}));
        editor.edRowSpacing->setValue(0.5);
        // With half an inch between rows only seven one-inch rows fit in each column, so the sheet
        // holds 14 labels instead of 20.
        QCOMPARE(editor.fraReportPreviewer->Layout()->recordCount(), 14);
    }

    // Add writes the row only on OK: while the editor is open no station sees it.
    void addWritesTheRowOnlyOnOk()
    {
        // The site supplies the scratch database that count and scalar query.
        TestSite site;
        DataModules modules(dtmAccess, dtmMastCfg, dtmVARDO);
        TfrmCfgRBLabelConfiguration list(EditorContext{dtmVARDO, dtmMastCfg, nullptr});
        list.show();
        const QString count = QStringLiteral("SELECT COUNT(*) FROM CfgLabelPrinters");
        // It starts at -1 so a callback that never runs fails the comparison with 0.
        int rowsWhileEditing = -1;
        // The callback stands in for the modal editor: returning false acts as Cancel. It counts
        // the rows while the editor would still be open.
        list.editLabelConfiguration = [&](TLabelConfiguration& config, QWidget*) {
            rowsWhileEditing = site.count(count);
            return false;
        };
        list.btnAddClick();
        QCOMPARE(rowsWhileEditing, 0);
        // A cancelled add leaves the table empty.
        QCOMPARE(site.count(count), 0);

        // This editor fills in the record and returns true, acting as OK.
        list.editLabelConfiguration = [&](TLabelConfiguration& config, QWidget*) {
            rowsWhileEditing = site.count(count);
            config.Description = QStringLiteral("Arm bands");
            config.ColumnCount = 2;
            config.ColumnPositions = QStringLiteral("0.25,4.25");
            return true;
        };
        list.btnAddClick();
        QCOMPARE(rowsWhileEditing, 0);
        QCOMPARE(site.count(count), 1);
        QCOMPARE(site.scalar(QStringLiteral("SELECT ColumnPositions FROM CfgLabelPrinters")).toString(),
                 QStringLiteral("0.25,4.25"));
        // The new row's UNIQUEKEY is 22 characters long.
        QCOMPARE(site.scalar(QStringLiteral("SELECT UNIQUEKEY FROM CfgLabelPrinters")).toString().size(), 22);

        // View/Edit reads the row back as it was stored.
        TLabelConfiguration seen;
        // The callback copies the record it is given and cancels, so the row is not changed.
        list.editLabelConfiguration = [&](TLabelConfiguration& config, QWidget*) {
            seen = config;
            return false;
        };
        list.btnViewEditClick();
        QCOMPARE(seen.Description, QStringLiteral("Arm bands"));
        QCOMPARE(seen.ColumnCount, qint16(2));
        // The add callback never set CfgDetailWidth, so this 3.0 came from the new record or the
        // table, not from the editor.
        QCOMPARE(seen.CfgDetailWidth, 3.0);

        MessageScript script;
        // Answering Yes confirms the delete. The prompt names the description in parentheses.
        script.answer(MsgButton::Yes);
        list.btnDeleteClick();
        QCOMPARE(script.shownTexts(),
                 QStringList{QStringLiteral("Delete Label Printer Type ( Arm bands )?")});
        QCOMPARE(site.count(count), 0);
    }
    // The editor and the list as a person sees them: drawn at their size, every control
    // given the room it asks for. Saved when JAILCFG_SCREENSHOT_DIR names a folder.
    void screenshots()
    {
        TestSite site;
        DataModules modules(dtmAccess, dtmMastCfg, dtmVARDO);
        TfrmCfgRBLabelConfiguration list(EditorContext{dtmVARDO, dtmMastCfg, nullptr});
        TfrmRBLabelConfiguration editor;
        TLabelConfiguration config;
        config.Description = QStringLiteral("Arm bands, two across");
        config.ColumnCount = 2;
        config.ColumnPositions = QStringLiteral("0.25,4.25");
        editor.LoadFromRecord(config);
        const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
        // The editor is checked first, then the list.
        for (QWidget* w : {static_cast<QWidget*>(&editor), static_cast<QWidget*>(&list)}) {
            w->show();
            // Sizes are read only once the window is exposed, when its layout has settled.
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QVERIFY(w->width() >= w->minimumSizeHint().width() &&
                    w->height() >= w->minimumSizeHint().height());
            // Every visible button, label, combo box and spin box must be at least its minimum
            // width. A failure names the control's class and object name.
            for (QWidget* child : w->findChildren<QWidget*>())
                if (child->isVisible() &&
                    (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLabel*>(child) ||
                     qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractSpinBox*>(child)))
                    QVERIFY2(child->width() >= child->minimumSizeHint().width(),
                             qPrintable(QString::fromLatin1(child->metaObject()->className()) +
                                        QLatin1Char(' ') + child->objectName()));
            // The tool bar of the sample's preview shows every command (no overflow).
            for (QToolBar* bar : w->findChildren<QToolBar*>())
                QVERIFY(bar->width() >= bar->sizeHint().width());
            const QImage picture = w->grab().toImage();
            QVERIFY(!picture.isNull());
            // Each picture is named after its window's object name.
            if (!folder.isEmpty())
                QVERIFY(picture.save(QDir(folder).filePath(w->objectName() + QStringLiteral(".png"))));
        }
    }
};

QTEST_MAIN(TestLabelConfiguration)
#include "tst_labelconfiguration.moc"
