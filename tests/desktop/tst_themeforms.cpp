// The theme base windows: the desktop font rule (clamping, the design face moving with its
// size offset, other faces and inheriting controls left alone), its re-application when the
// desktop font changes, the main-window variant with its menu refresh, and the calendar
// colour rule on date pickers and on controls a record view creates.
#include "desktop/utThemeSupport.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenuBar>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString SystemFace = QStringLiteral("DejaVu Sans");
const QString OtherFace = QStringLiteral("Courier New");

QFont makeFont(const QString& family, int points)
{
    QFont f(family);
    f.setPointSize(points);
    return f;
}

// A window as every window of the program is built: controls in the design face, one in
// another face, one inheriting its parent's font, one nested in a container.
class ThemeFixtureForm : public TOrvThemeForm
{
public:
    explicit ThemeFixtureForm(const QFont& childFont)
    {
        designChild = new QLabel(QStringLiteral("design"), this);
        designChild->setFont(childFont);
        otherFace = new QLabel(QStringLiteral("other"), this);
        otherFace->setFont(makeFont(OtherFace, 10));
        inherits = new QLabel(QStringLiteral("inherits"), this);
        auto* container = new QWidget(this);
        nestedChild = new QLabel(QStringLiteral("nested"), container);
        nestedChild->setFont(childFont);
        richEdit = new QTextEdit(this);
        richEdit->setFont(childFont);
        AfterConstruction();
    }
    QLabel* designChild;
    QLabel* otherFace;
    QLabel* inherits;
    QLabel* nestedChild;
    QTextEdit* richEdit;
};

// A record view: it creates its controls at run time and announces each one.
class FakeRecordView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QFont labelFont READ labelFont WRITE setLabelFont)
public:
    using QWidget::QWidget;
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont& f) { m_labelFont = f; }

    QDateTimeEdit* createDatePicker()
    {
        auto* edit = new QDateTimeEdit(this);
        edit->setCalendarPopup(true);
        QPalette white = edit->calendarWidget()->palette();
        white.setColor(QPalette::Base, Qt::white);
        edit->calendarWidget()->setPalette(white);
        emit afterCreateControl(edit);
        return edit;
    }

signals:
    void afterCreateControl(QWidget* control);

private:
    QFont m_labelFont = makeFont(TOrvThemeSupport::DesignFontFamily(), 8);
};

QDateTimeEdit* whiteCalendarPicker(QWidget* parent, const QColor& base)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setCalendarPopup(true);
    QPalette palette = edit->calendarWidget()->palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    edit->calendarWidget()->setPalette(palette);
    return edit;
}

} // namespace

class TstThemeForms : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void fontRule_data();
    void fontRule();
    void reappliedWhenDesktopFontChanges();
    void mainWindow_data();
    void mainWindow();
    void calendarColours();
    void recordViewControls();
};

void TstThemeForms::cleanup()
{
    TOrvThemeSupport::SetSystemFontOverride(std::nullopt);
}

void TstThemeForms::fontRule_data()
{
    QTest::addColumn<int>("systemPoints");
    QTest::addColumn<QFont>("childFont");
    QTest::addColumn<int>("formPoints");
    QTest::addColumn<int>("childPoints");

    const QString design = TOrvThemeSupport::DesignFontFamily();
    QTest::newRow("system 7 -> 8, child 7") << 7 << makeFont(design, 7) << 8 << 7;
    QTest::newRow("system 8, child 12") << 8 << makeFont(design, 12) << 8 << 12;
    QTest::newRow("system 9, child 7") << 9 << makeFont(design, 7) << 9 << 8;
    QTest::newRow("system 10 -> 9, child 10") << 10 << makeFont(design, 10) << 9 << 11;
    QTest::newRow("system 11 -> 9, child 12") << 11 << makeFont(design, 12) << 9 << 13;
    QTest::newRow("system 12 -> 9, child 8") << 12 << makeFont(design, 8) << 9 << 9;
    QTest::newRow("face in other letter case") << 9 << makeFont(design.toUpper(), 11) << 9 << 12;
    QFont pixels(design);
    pixels.setPixelSize(24); // 18 points at 96 dots per inch
    QTest::newRow("size in pixels") << 9 << pixels << 9 << 19;
}

void TstThemeForms::fontRule()
{
    QFETCH(int, systemPoints);
    QFETCH(QFont, childFont);
    QFETCH(int, formPoints);
    QFETCH(int, childPoints);

    TOrvThemeSupport::SetSystemFontOverride(makeFont(SystemFace, systemPoints));
    ThemeFixtureForm form(childFont);

    QCOMPARE(form.font().family(), SystemFace);
    QCOMPARE(form.font().pointSize(), formPoints);
    for (QLabel* moved : {form.designChild, form.nestedChild}) {
        QCOMPARE(moved->font().family(), SystemFace);
        QCOMPARE(moved->font().pointSize(), childPoints);
    }
    // A rich-text editor keeps its font.
    QCOMPARE(form.richEdit->font().family(), childFont.family());
    QCOMPARE(TOrvThemeSupport::PointSizeOf(form.richEdit->font()), TOrvThemeSupport::PointSizeOf(childFont));
    // Another face keeps face and size; an inheriting control follows the window.
    QCOMPARE(form.otherFace->font().family(), OtherFace);
    QCOMPARE(form.otherFace->font().pointSize(), 10);
    QVERIFY(!form.inherits->testAttribute(Qt::WA_SetFont));
    QCOMPARE(form.inherits->font().family(), SystemFace);
    QCOMPARE(form.inherits->font().pointSize(), formPoints);
}

void TstThemeForms::reappliedWhenDesktopFontChanges()
{
    TOrvThemeSupport::SetSystemFontOverride(makeFont(SystemFace, 9));
    ThemeFixtureForm form(makeFont(TOrvThemeSupport::DesignFontFamily(), 10));
    QCOMPARE(form.designChild->font().pointSize(), 11);

    // The desktop font becomes an 8-point serif face; the application is told so.
    const QString serif = QStringLiteral("DejaVu Serif");
    TOrvThemeSupport::SetSystemFontOverride(makeFont(serif, 8));
    const QFont appFont = QApplication::font();
    QApplication::setFont(makeFont(serif, 8));
    QCoreApplication::sendPostedEvents(); // Qt posts the change to every widget

    QCOMPARE(form.font().family(), serif);
    QCOMPARE(form.font().pointSize(), 8);
    QCOMPARE(form.designChild->font().family(), serif);
    QCOMPARE(form.designChild->font().pointSize(), 10);
    QCOMPARE(form.otherFace->font().family(), OtherFace);
    QCOMPARE(form.otherFace->font().pointSize(), 10);
    QCOMPARE(form.inherits->font().family(), serif);
    QApplication::setFont(appFont);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(form.designChild->font().pointSize(), 10); // nothing moves twice
}

void TstThemeForms::mainWindow_data()
{
    QTest::addColumn<bool>("firstItemVisible");
    QTest::newRow("visible first item") << true;
    QTest::newRow("hidden first item") << false;
}

void TstThemeForms::mainWindow()
{
    QFETCH(bool, firstItemVisible);
    TOrvThemeSupport::SetSystemFontOverride(makeFont(SystemFace, 11));

    // Built without an explicit AfterConstruction: themed before it is first shown.
    TOrvMainThemeForm window;
    auto* designLabel = new QLabel(QStringLiteral("menu"), &window);
    designLabel->setFont(makeFont(TOrvThemeSupport::DesignFontFamily(), 8));
    window.setCentralWidget(designLabel);
    QAction* first = window.menuBar()->addMenu(QStringLiteral("&File"))->menuAction();
    window.menuBar()->addMenu(QStringLiteral("&Settings"));
    first->setVisible(firstItemVisible);

    int changes = 0;
    connect(first, &QAction::changed, this, [&changes] { ++changes; });
    window.show();

    QVERIFY(window.IsConstructed());
    QCOMPARE(window.font().family(), SystemFace);
    QCOMPARE(window.font().pointSize(), 9);
    QCOMPARE(designLabel->font().pointSize(), 9);
    // The menu bar was rebuilt (its first item toggled) and the item is as it was.
    QVERIFY(changes >= 2);
    QCOMPARE(first->isVisible(), firstItemVisible);
}

void TstThemeForms::calendarColours()
{
    const QPalette appPalette = QApplication::palette();
    QPalette desktop = appPalette;
    desktop.setColor(QPalette::Base, QColor(236, 233, 216));
    desktop.setColor(QPalette::HighlightedText, QColor(250, 250, 200));
    QApplication::setPalette(desktop);

    QDateTimeEdit* white = nullptr;
    QDateTimeEdit* yellow = nullptr;
    {
        TOrvThemeForm form;
        white = whiteCalendarPicker(&form, Qt::white);
        yellow = whiteCalendarPicker(&form, Qt::yellow);
        form.AfterConstruction();

        const QPalette fixed = white->calendarWidget()->palette();
        QCOMPARE(fixed.color(QPalette::Base), QColor(236, 233, 216));
        QCOMPARE(fixed.color(QPalette::HighlightedText), QColor(250, 250, 200));
        const QPalette kept = yellow->calendarWidget()->palette();
        QCOMPARE(kept.color(QPalette::Base), QColor(Qt::yellow));
        QCOMPARE(kept.color(QPalette::HighlightedText), QColor(250, 250, 200));
    }
    QApplication::setPalette(appPalette);
}

void TstThemeForms::recordViewControls()
{
    TOrvThemeSupport::SetSystemFontOverride(makeFont(SystemFace, 9));
    const QPalette appPalette = QApplication::palette();
    QPalette desktop = appPalette;
    desktop.setColor(QPalette::Base, QColor(236, 233, 216));
    QApplication::setPalette(desktop);

    TOrvThemeForm form;
    auto* view = new FakeRecordView(&form);
    QList<QWidget*> ownHandlerSaw;
    connect(view, &FakeRecordView::afterCreateControl, this,
            [&ownHandlerSaw](QWidget* control) { ownHandlerSaw.append(control); });
    form.AfterConstruction();

    // The record view's label font followed the window's design face.
    QCOMPARE(view->labelFont().family(), SystemFace);
    QCOMPARE(view->labelFont().pointSize(), 9);

    QDateTimeEdit* created = view->createDatePicker();
    QCOMPARE(created->calendarWidget()->palette().color(QPalette::Base), QColor(236, 233, 216));
    QCOMPARE(ownHandlerSaw, QList<QWidget*>{created}); // its own handler still runs

    // Hooking again leaves one hook: the view's children are its two pickers and the hook.
    form.HookRecordViews(&form);
    view->createDatePicker();
    QCOMPARE(ownHandlerSaw.size(), 2);
    const QList<QObject*> children = view->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(children.size(), 3);
    QApplication::setPalette(appPalette);
}

QTEST_MAIN(TstThemeForms)
#include "tst_themeforms.moc"
