// The design surface over a live form: selecting, moving and sizing with the mouse and the
// keys, the rubber band, locks, the grid, the sibling order, deleting, placing, the align,
// size and tab-order dialogs, and cut, copy and paste through the clipboard.
#include "ModalHelper.h"
#include "Screenshot.h"
#include "formdesigner/DesignerDialogs.h"
#include "formdesigner/FormDesigner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace FormDesign;

namespace {

// The stored class names of the test form's widgets.
QString storedClass(const QWidget* w)
{
    // Checked one class at a time, none of the four deriving from another, so the order does not
    // matter; any other widget, a plain QWidget or the form itself, is named TPanel.
    if (qobject_cast<const QGroupBox*>(w)) return QStringLiteral("TGroupBox");
    if (qobject_cast<const QLabel*>(w)) return QStringLiteral("TLabel");
    if (qobject_cast<const QLineEdit*>(w)) return QStringLiteral("TDBEdit");
    if (qobject_cast<const QPushButton*>(w)) return QStringLiteral("TButton");
    return QStringLiteral("TPanel");
}

// The reverse of storedClass for its four named classes only; any other name, TPanel or TShape,
// gives nullptr, which placeOnClickCreatesNamedAndSelected relies on when an unknown class must
// place nothing.
QWidget* makeControl(const QString& className, QWidget* parent)
{
    if (className == QLatin1String("TGroupBox")) return new QGroupBox(parent);
    if (className == QLatin1String("TLabel")) return new QLabel(QStringLiteral("Label"), parent);
    if (className == QLatin1String("TDBEdit")) return new QLineEdit(parent);
    if (className == QLatin1String("TButton")) return new QPushButton(parent);
    return nullptr;
}

// Stands in for the stored form's stream: class, name, geometry and text of each control,
// and its children.
class TestCodec : public ComponentCodec
{
public:
    // Layout: the TESTFORM header, the count of top-level controls, then each control through
    // write, which nests its children after it.
    QByteArray serialise(const QList<QWidget*>& controls) override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QByteArray("TESTFORM") << qint32(controls.size());
        for (QWidget* w : controls)
            write(out, w);
        return bytes;
    }
    // Reads the header and count that serialise wrote; bytes without the TESTFORM header, such as
    // the foreign bytes in cutKeepsTheNameAndForeignBytesPasteNothing, give an empty list and so
    // paste nothing.
    QList<QWidget*> create(const QByteArray& bytes, QWidget* parent) override
    {
        QDataStream in(bytes);
        QByteArray magic;
        qint32 count = 0;
        in >> magic >> count;
        QList<QWidget*> made;
        if (magic != "TESTFORM") return made;
        // Only the top-level controls go into the result; each one's children are read and
        // parented inside read.
        for (int i = 0; i < count; ++i)
            made.append(read(in, parent));
        return made;
    }

private:
    // The caption saved for each control: a group box's title, a label's or line edit's text,
    // empty for anything else.
    static QString text(const QWidget* w)
    {
        if (auto* box = qobject_cast<const QGroupBox*>(w)) return box->title();
        if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
        if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
        return {};
    }
    static void write(QDataStream& out, QWidget* w)
    {
        // Direct children only, so each widget is written once; deeper levels come from the
        // recursion below, in the children's own order.
        const QList<QWidget*> children = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // The field order here (class, name, geometry, caption, child count) must match the order
        // read takes them back in.
        out << storedClass(w) << w->objectName() << w->geometry() << text(w) << qint32(children.size());
        for (QWidget* c : children)
            write(out, c);
    }
    // Builds one control and, recursively, all its children; the children are owned by their new
    // parent, so only the top widget is returned.
    static QWidget* read(QDataStream& in, QWidget* parent)
    {
        QString className, name, caption;
        QRect geometry;
        qint32 count = 0;
        in >> className >> name >> geometry >> caption >> count;
        // Made with its parent, so it is owned by the parent from the start.
        QWidget* w = makeControl(className, parent);
        w->setObjectName(name);
        w->setGeometry(geometry);
        // The caption goes back only into a group box or a label; a line edit's saved text is read
        // but not set.
        if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(caption);
        if (auto* label = qobject_cast<QLabel*>(w)) label->setText(caption);
        for (int i = 0; i < count; ++i)
            read(in, w);
        return w;
    }
};

// Adds a child of type T with a name and geometry; a group box gets the text as its title, a plain
// QWidget gets none, and any other T must have setText.
template <class T> T* add(QWidget* parent, const char* name, const QRect& geometry, const QString& text = {})
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    if constexpr (std::is_same_v<T, QGroupBox>)
        w->setTitle(text);
    else if constexpr (!std::is_same_v<T, QWidget>)
        w->setText(text);
    return w;
}

} // namespace

// Each test gets a fresh form and designer from init; cleanup throws both away, so no selection,
// lock or grid setting carries over between tests.
class TestFormDesigner : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_form;
    // Declared after m_form, so if the fixture is destroyed without cleanup the designer still
    // goes before the form it designs.
    std::unique_ptr<FormDesigner> m_designer;
    // Passed by address to each designer in init; cleanup resets the designer each time, so the
    // codec outlives every designer holding it.
    TestCodec m_codec;
    // These pointers are owned by m_form through their parents; they are valid only between init
    // and cleanup, and a test that deletes a control must not use its pointer afterwards.
    QLabel* lblName = nullptr;
    QLineEdit* edtName = nullptr;
    QGroupBox* grpAddress = nullptr;
    QLabel* lblStreet = nullptr;
    QLineEdit* edtStreet = nullptr;
    QPushButton* btnOk = nullptr;

    // findChild searches the whole tree, so controls inside the group box are found too; a null
    // result is how the tests see that a control was deleted.
    QWidget* child(const QString& name) const { return m_form->findChild<QWidget*>(name); }
    // A press at a point of the form, a drag by delta and the release, as the mouse does it:
    // the press goes to the widget under the point, the rest to the form.
    void drag(const QPoint& from, const QPoint& delta, Qt::KeyboardModifiers mods = {})
    {
        // childAt returns the deepest visible widget at the point, so a press inside the group box
        // lands on its child when one is there.
        QWidget* under = m_form->childAt(from);
        if (!under) under = m_form.get();
        // The press point is mapped into the pressed widget's own coordinates; the later moves and
        // the release use the form's.
        QTest::mousePress(under, Qt::LeftButton, mods, under->mapFrom(m_form.get(), from));
        // A midway move first, so the drag arrives in two steps rather than one jump.
        QTest::mouseMove(m_form.get(), from + delta / 2);
        QTest::mouseMove(m_form.get(), from + delta);
        QTest::mouseRelease(m_form.get(), Qt::LeftButton, mods, from + delta);
    }
    // A null point makes QTest click at the widget's centre.
    void click(QWidget* w, Qt::KeyboardModifiers mods = {}, QPoint at = {})
    {
        QTest::mouseClick(w, Qt::LeftButton, mods, at);
    }

private slots:
    // Form layout used by the expected numbers below: lblName 16,16 80x20; edtName 16,48 120x24;
    // grpAddress 160,16 200x150 holding lblStreet 16,24 60x20 and edtStreet 16,56 100x24; btnOk
    // 16,200 80x28.
    void init()
    {
        m_form = std::make_unique<QWidget>();
        m_form->setObjectName(QStringLiteral("frmTest"));
        m_form->resize(400, 300);
        lblName = add<QLabel>(m_form.get(), "lblName", QRect(16, 16, 80, 20), QStringLiteral("Name"));
        edtName = add<QLineEdit>(m_form.get(), "edtName", QRect(16, 48, 120, 24));
        grpAddress =
            add<QGroupBox>(m_form.get(), "grpAddress", QRect(160, 16, 200, 150), QStringLiteral("Address"));
        lblStreet = add<QLabel>(grpAddress, "lblStreet", QRect(16, 24, 60, 20), QStringLiteral("Street"));
        edtStreet = add<QLineEdit>(grpAddress, "edtStreet", QRect(16, 56, 100, 24));
        btnOk = add<QPushButton>(m_form.get(), "btnOk", QRect(16, 200, 80, 28), QStringLiteral("OK"));
        m_form->show();
        // Waits until the window is exposed so that mouse and key events reach the widgets and
        // grabs show what was painted.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // The class-name, factory and codec hooks are set before the form is handed over and
        // design is switched on.
        m_designer = std::make_unique<FormDesigner>();
        m_designer->setClassNameOf(storedClass);
        m_designer->setControlFactory(makeControl);
        m_designer->setComponentCodec(&m_codec);
        m_designer->setDesignControl(m_form.get());
        m_designer->setActive(true);
    }
    // The designer goes first so it never holds a destroyed form; theFormMayCloseFirst covers the
    // other order.
    void cleanup()
    {
        m_designer.reset();
        m_form.reset();
        // Objects queued for deleteLater during the test are destroyed now rather than in the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void clickSelectsShiftAddsAndControlsGetNoClicks()
    {
        QSignalSpy changed(m_designer.get(), &FormDesigner::selectionChanged);
        QSignalSpy pressed(btnOk, &QPushButton::clicked);
        click(edtName);
        QCOMPARE(m_designer->selection(), QList<QWidget*>{edtName});
        // The signal's first argument is the control just made current.
        QCOMPARE(changed.last().at(0).value<QWidget*>(), edtName);
        click(lblStreet, Qt::ShiftModifier);
        QCOMPARE(m_designer->selection(), (QList<QWidget*>{edtName, lblStreet}));
        // The current control is the last one clicked, the end of the selection list.
        QCOMPARE(m_designer->control(), lblStreet);
        QCOMPARE(m_designer->controlCount(), 2);
        QCOMPARE(m_designer->controls(1), lblStreet);
        // Shift on a control already selected takes it out again.
        click(edtName, Qt::ShiftModifier);
        QCOMPARE(m_designer->selection(), QList<QWidget*>{lblStreet});
        click(btnOk);
        QCOMPARE(m_designer->control(), btnOk);
        // While designing, the click is taken by the surface, so the button's clicked signal never
        // fires.
        QCOMPARE(pressed.count(), 0);
        // The background of the form clears the selection.
        click(m_form.get(), {}, QPoint(390, 290));
        QCOMPARE(m_designer->controlCount(), 0);
        // Not active: the form is an ordinary form again.
        m_designer->setActive(false);
        click(btnOk);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(m_designer->controlCount(), 0);
    }

    // With no snap, both controls move by the drag's (30,17): edtName (16,48) to (46,65), lblName
    // (16,16) to (46,33). With snap each position goes to the nearest multiple of 8: 46 to 48, 65
    // to 64, 33 to 32.
    void dragMoves_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QPoint>("edtTo");
        QTest::addColumn<QPoint>("lblTo");
        // lblName rides along with the dragged edtName by the same distance.
        QTest::newRow("free") << false << QPoint(46, 65) << QPoint(46, 33);
        QTest::newRow("snapped to the grid") << true << QPoint(48, 64) << QPoint(48, 32);
    }
    void dragMoves()
    {
        QFETCH(bool, snap);
        QFETCH(QPoint, edtTo);
        QFETCH(QPoint, lblTo);
        m_designer->setSnapToGrid(snap);
        QSignalSpy changed(m_designer.get(), &FormDesigner::controlsChanged);
        click(lblName);
        click(edtName, Qt::ShiftModifier);
        // The start (20,52) lies inside edtName, so it is the dragged control and the other
        // selected one follows.
        drag(QPoint(20, 52), QPoint(30, 17));
        QCOMPARE(edtName->pos(), edtTo);
        QCOMPARE(lblName->pos(), lblTo);
        QCOMPARE(edtName->size(), QSize(120, 24));
        // One move of two controls is reported once, with both in the list.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QList<QWidget*>>().size(), 2);
    }

    // Plain arrows move by one pixel, Ctrl moves by a grid step of 8 (x 16 to 8), Shift sizes by
    // one pixel (height 24 to 25) and Ctrl+Shift sizes by a step (width 120 to 112).
    void keysMoveAndSize_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << QRect(17, 48, 120, 24);
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << QRect(16, 47, 120, 24);
        QTest::newRow("ctrl left, a grid step")
            << int(Qt::Key_Left) << int(Qt::ControlModifier) << QRect(8, 48, 120, 24);
        QTest::newRow("shift down, taller")
            << int(Qt::Key_Down) << int(Qt::ShiftModifier) << QRect(16, 48, 120, 25);
        QTest::newRow("ctrl shift left, narrower by a step")
            << int(Qt::Key_Left) << int(Qt::ControlModifier | Qt::ShiftModifier) << QRect(16, 48, 112, 24);
    }
    void keysMoveAndSize()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QRect, geometry);
        click(edtName);
        QTest::keyClick(m_form.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edtName->geometry(), geometry);
    }

    // Handle 4 (bottom right) adds the whole delta: 120+21 = 141 wide, 24+9 = 33 high. Handle 7
    // (left) ignores y: the left edge 16-13 = 3 snaps to 0, and the right edge stays at 136, so
    // the width becomes 136. Handle 1 (top) ignores x: y 48-10 = 38 and height 24+10 = 34.
    void handlesSize_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("bottom right") << 4 << false << QPoint(21, 9) << QRect(16, 48, 141, 33);
        QTest::newRow("left, edge snapped") << 7 << true << QPoint(-13, 40) << QRect(0, 48, 136, 24);
        QTest::newRow("top") << 1 << false << QPoint(5, -10) << QRect(16, 38, 120, 34);
    }
    void handlesSize()
    {
        QFETCH(int, handle);
        QFETCH(bool, snap);
        QFETCH(QPoint, delta);
        QFETCH(QRect, geometry);
        m_designer->setSnapToGrid(snap);
        click(edtName);
        QSignalSpy changed(m_designer.get(), &FormDesigner::controlsChanged);
        // The handle rectangles are in the form's coordinates, so the press goes to the form at
        // the handle's centre rather than to edtName.
        const QPoint at = m_designer->handleRects(edtName).at(handle).center();
        QTest::mousePress(m_form.get(), Qt::LeftButton, {}, at);
        QTest::mouseMove(m_form.get(), at + delta);
        QTest::mouseRelease(m_form.get(), Qt::LeftButton, {}, at + delta);
        QCOMPARE(edtName->geometry(), geometry);
        QCOMPARE(changed.count(), 1);
        // Sizing leaves the selection as it was.
        QCOMPARE(m_designer->selection(), QList<QWidget*>{edtName});
    }

    // The band (4,4)-(140,80) touches lblName and edtName but ends before the group box at x 160.
    void rubberBandSelectsWithinItsParent()
    {
        // On the form: the controls it touches, not the group box beside them.
        drag(QPoint(4, 4), QPoint(136, 76));
        QCOMPARE(m_designer->selection(), (QList<QWidget*>{lblName, edtName}));
        // Ctrl inside the group box: its own children only.
        const QPoint inBox = grpAddress->mapTo(m_form.get(), QPoint(8, 20));
        // inBox is the group box's (8,20), the form's (168,36); the band reaches the box's (68,70)
        // and touches both lblStreet and edtStreet, not the box itself.
        drag(inBox, QPoint(60, 50), Qt::ControlModifier);
        QCOMPARE(m_designer->selection(), (QList<QWidget*>{lblStreet, edtStreet}));
        // Shift keeps what was selected.
        drag(QPoint(4, 190), QPoint(30, 30), Qt::ShiftModifier);
        QCOMPARE(m_designer->selection(), (QList<QWidget*>{lblStreet, edtStreet, btnOk}));
    }

    void lockedControlsStay()
    {
        // Locks are given by object name.
        m_designer->setLockedControls({QStringLiteral("edtName")});
        m_designer->setSnapToGrid(false);
        QVERIFY(m_designer->isLocked(edtName));
        QVERIFY(!m_designer->isLocked(lblName));
        click(lblName);
        click(edtName, Qt::ShiftModifier);
        // Only lblName moves, by the full (30,17); the locked edtName does not move and does not
        // hold the other back.
        drag(QPoint(20, 52), QPoint(30, 17));
        QCOMPARE(edtName->geometry(), QRect(16, 48, 120, 24));
        QCOMPARE(lblName->pos(), QPoint(46, 33));
        // The key moves lblName x from 46 to 47 and Shift+Right widens it from 80 to 81, while
        // edtName stays.
        QTest::keyClick(m_form.get(), Qt::Key_Right);
        QTest::keyClick(m_form.get(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(edtName->geometry(), QRect(16, 48, 120, 24));
        QCOMPARE(lblName->geometry(), QRect(47, 33, 81, 20));
        // Its handles do not size it.
        click(edtName);
        const QPoint at = m_designer->handleRects(edtName).at(4).center();
        QTest::mousePress(m_form.get(), Qt::LeftButton, {}, at);
        QTest::mouseMove(m_form.get(), at + QPoint(20, 20));
        QTest::mouseRelease(m_form.get(), Qt::LeftButton, {}, at + QPoint(20, 20));
        QCOMPARE(edtName->geometry(), QRect(16, 48, 120, 24));
        // A direct move bypasses the designer; alignToGrid then leaves the locked control where it
        // is, (13,21) rather than (16,24).
        edtName->move(13, 21);
        m_designer->alignToGrid(edtName);
        QCOMPARE(edtName->pos(), QPoint(13, 21));
    }

    void alignToGridAndGridDrawn()
    {
        QSignalSpy changed(m_designer.get(), &FormDesigner::controlsChanged);
        lblName->move(13, 21);
        // To the nearest grid point of 8: 13 is nearer 16 than 8 and 21 nearer 24 than 16.
        m_designer->alignToGrid(lblName);
        QCOMPARE(lblName->pos(), QPoint(16, 24));
        QCOMPARE(changed.count(), 1);
        m_designer->alignToGrid(lblName);
        QCOMPARE(changed.count(), 1); // already on the grid: no change reported
        // The grid's dots on the free background, and none between them.
        QImage shot = m_form->grab().toImage();
        // (384,280) is a multiple of 8 on both axes and clear of every control, so a grid dot is
        // drawn there; (388,283) lies between dots.
        QCOMPARE(shot.pixelColor(384, 280), QColor(Qt::black));
        QVERIFY(shot.pixelColor(388, 283) != QColor(Qt::black));
        m_designer->setDisplayGrid(false);
        shot = m_form->grab().toImage();
        QVERIFY(shot.pixelColor(384, 280) != QColor(Qt::black));
    }

    // Worked values: a's centre x is 30, so centred b goes to 30-30 = 0 and c to 30-10 = 20. Right
    // sides at a's 50 give b -10 and c 30. Space equally keeps the outer a and b and splits the
    // free 150-120 = 30 into gaps of 15, so c goes to 50+15 = 65. Centre in window moves the group
    // (x 10..160, 150 wide) to (300-150)/2 = 75, a shift of 65 for all three.
    void alignControls_data()
    {
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<bool>("thirdLocked");
        QTest::addColumn<QList<QPoint>>("positions");
        // a (10,10 40x20) is the reference; b (100,30 60x20), c (50,60 20x30); parent 300x200.
        QTest::newRow("left sides") << int(HorizontalAlign::LeftSides) << 0 << false
                                    << QList<QPoint>{{10, 10}, {10, 30}, {10, 60}};
        QTest::newRow("centres") << int(HorizontalAlign::Centres) << 0 << false
                                 << QList<QPoint>{{10, 10}, {0, 30}, {20, 60}};
        QTest::newRow("right sides") << int(HorizontalAlign::RightSides) << 0 << false
                                     << QList<QPoint>{{10, 10}, {-10, 30}, {30, 60}};
        QTest::newRow("space equally") << int(HorizontalAlign::SpaceEqually) << 0 << false
                                       << QList<QPoint>{{10, 10}, {100, 30}, {65, 60}};
        QTest::newRow("centre in window") << int(HorizontalAlign::CentreInWindow) << 0 << false
                                          << QList<QPoint>{{75, 10}, {165, 30}, {115, 60}};
        // a's bottom is 30, so b goes to y 30-20 = 10 and c to 30-30 = 0. Vertical space equally
        // splits the free 80-70 = 10 into two gaps of 5, so b goes to 30+5 = 35.
        QTest::newRow("bottoms") << 0 << int(VerticalAlign::Bottoms) << false
                                 << QList<QPoint>{{10, 10}, {100, 10}, {50, 0}};
        QTest::newRow("vertical space equally")
            << 0 << int(VerticalAlign::SpaceEqually) << false << QList<QPoint>{{10, 10}, {100, 35}, {50, 60}};
        // With c locked, only b goes to a's left and top; a is the reference and stays.
        QTest::newRow("locked one stays") << int(HorizontalAlign::LeftSides) << int(VerticalAlign::Tops)
                                          << true << QList<QPoint>{{10, 10}, {10, 10}, {50, 60}};
    }
    void alignControls()
    {
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        QFETCH(bool, thirdLocked);
        QFETCH(QList<QPoint>, positions);
        QWidget parent;
        parent.resize(300, 200);
        QList<QWidget*> controls{add<QWidget>(&parent, "a", QRect(10, 10, 40, 20)),
                                 add<QWidget>(&parent, "b", QRect(100, 30, 60, 20)),
                                 add<QWidget>(&parent, "c", QRect(50, 60, 20, 30))};
        QWidget* c = controls.at(2);
        QList<QPoint> before;
        for (QWidget* w : controls)
            before.append(w->pos());
        const QList<QWidget*> moved =
            FormDesign::alignControls(controls, HorizontalAlign(horizontal), VerticalAlign(vertical),
                                      [&](const QWidget* w) { return !thirdLocked || w != c; });
        for (int i = 0; i < 3; ++i)
            QCOMPARE(controls.at(i)->pos(), positions.at(i));
        // Exactly the controls that moved are reported.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(moved.contains(controls.at(i)), positions.at(i) != before.at(i));
    }

    void sizeControls_data()
    {
        QTest::addColumn<int>("widthRule");
        QTest::addColumn<int>("heightRule");
        QTest::addColumn<QList<QSize>>("sizes");
        // (40x20), (60x20), (20x30); exact: 50x45.
        QTest::newRow("shrink width")
            << int(SizeRule::ShrinkToSmallest) << 0 << QList<QSize>{{20, 20}, {20, 20}, {20, 30}};
        QTest::newRow("grow height") << 0 << int(SizeRule::GrowToLargest)
                                     << QList<QSize>{{40, 30}, {60, 30}, {20, 30}};
        QTest::newRow("exactly") << int(SizeRule::Exactly) << int(SizeRule::Exactly)
                                 << QList<QSize>{{50, 45}, {50, 45}, {50, 45}};
    }
    void sizeControls()
    {
        QFETCH(int, widthRule);
        QFETCH(int, heightRule);
        QFETCH(QList<QSize>, sizes);
        QWidget parent;
        QList<QWidget*> controls{add<QWidget>(&parent, "a", QRect(10, 10, 40, 20)),
                                 add<QWidget>(&parent, "b", QRect(100, 30, 60, 20)),
                                 add<QWidget>(&parent, "c", QRect(50, 60, 20, 30))};
        // The sizes come from the arguments; positions are not checked.
        FormDesign::sizeControls(controls, SizeRule(widthRule), 50, SizeRule(heightRule), 45, {});
        for (int i = 0; i < 3; ++i)
            QCOMPARE(controls.at(i)->size(), sizes.at(i));
    }

    // edtName, clicked first, is the reference; btnOk, clicked last, is the current control.
    void alignAndSizeDialogsApplyToTheSelection()
    {
        QSignalSpy changed(m_designer.get(), &FormDesigner::controlsChanged);
        click(edtName);
        click(btnOk, Qt::ShiftModifier);
        // The first selected control is the reference.
        auto aligned = onNextModal<AlignDialog>([](AlignDialog* dialog) {
            dialog->setChoice(HorizontalAlign::RightSides, VerticalAlign::NoChange);
            saveScreenshot(dialog->grab(), QStringLiteral("formdesigner-align.png"));
            dialog->accept();
        });
        m_designer->alignDialog();
        QVERIFY(aligned->reached);
        // Right sides at edtName's 136 put btnOk's left at 136-80 = 56.
        QCOMPARE(btnOk->geometry(), QRect(56, 200, 80, 28));
        QCOMPARE(edtName->geometry(), QRect(16, 48, 120, 24));
        QCOMPARE(changed.count(), 1);
        auto sized = onNextModal<SizeDialog>([](SizeDialog* dialog) {
            // btnOk is the current control, so its width of 80 is offered.
            QCOMPARE(dialog->width(), 80); // the current control's size is offered
            dialog->setChoice(SizeRule::GrowToLargest, 80, SizeRule::Exactly, 30);
            saveScreenshot(dialog->grab(), QStringLiteral("formdesigner-size.png"));
            dialog->accept();
        });
        m_designer->sizeDialog();
        QVERIFY(sized->reached);
        // Grow to largest takes edtName's width 120 for both; Exactly sets both heights to 30.
        QCOMPARE(btnOk->size(), QSize(120, 30));
        QCOMPARE(edtName->size(), QSize(120, 30));
        // Cancelled: nothing changes.
        auto cancelled = onNextModal<AlignDialog>([](AlignDialog* dialog) {
            dialog->setChoice(HorizontalAlign::LeftSides, VerticalAlign::Tops);
            dialog->reject();
        });
        m_designer->alignDialog();
        QVERIFY(cancelled->reached);
        QCOMPARE(btnOk->pos(), QPoint(56, 200));
        // One change for the align and one for the size; the rejected dialog added none.
        QCOMPARE(changed.count(), 2);
    }

    void tabOrderDialogReordersTheParentsStops()
    {
        QSignalSpy changed(m_designer.get(), &FormDesigner::tabOrderChanged);
        click(btnOk);
        auto probe = onNextModal<TabOrderDialog>([](TabOrderDialog* dialog) {
            // Labels take no focus; the group box is a container and is listed.
            QCOMPARE(dialog->order(),
                     (QList<QWidget*>{dialog->parentWidget()->findChild<QWidget*>("edtName"),
                                      dialog->parentWidget()->findChild<QWidget*>("grpAddress"),
                                      dialog->parentWidget()->findChild<QWidget*>("btnOk")}));
            // Row 2 is btnOk; two moves up bring it to the top, giving btnOk, edtName, grpAddress.
            dialog->list()->setCurrentRow(2);
            dialog->moveCurrent(-1);
            dialog->moveCurrent(-1);
            saveScreenshot(dialog->grab(), QStringLiteral("formdesigner-taborder.png"));
            dialog->accept();
        });
        m_designer->tabOrderDialog();
        QVERIFY(probe->reached);
        QCOMPARE(changed.count(), 1);
        // The signal's arguments are the parent whose stops changed and its new order.
        QCOMPARE(changed.at(0).at(0).value<QWidget*>(), m_form.get());
        const QList<QWidget*> order{btnOk, edtName, grpAddress};
        QCOMPARE(changed.at(0).at(1).value<QList<QWidget*>>(), order);
        QCOMPARE(m_designer->tabOrder(m_form.get()), order);
        // Shown again: the new order; unchanged on OK, no change reported.
        auto again = onNextModal<TabOrderDialog>([&order](TabOrderDialog* dialog) {
            QCOMPARE(dialog->order(), order);
            dialog->accept();
        });
        m_designer->tabOrderDialog();
        QVERIFY(again->reached);
        QCOMPARE(changed.count(), 1);
        // The group box's own stops are its own list.
        QCOMPARE(m_designer->tabOrder(grpAddress), QList<QWidget*>{edtStreet});
    }

    // The form's child order starts in creation order, lblName, edtName, grpAddress, btnOk.
    void bringToFrontAndSendToBackSetTheChildOrder()
    {
        QSignalSpy reordered(m_designer.get(), &FormDesigner::orderChanged);
        QCOMPARE(m_designer->childOrder(m_form.get()),
                 (QList<QWidget*>{lblName, edtName, grpAddress, btnOk}));
        click(lblName);
        click(edtName, Qt::ShiftModifier);
        // Raising edtName and then lblName leaves lblName last, on top, with the unselected
        // controls before them.
        m_designer->bringToFront();
        // From the last selected to the first: the first ends on top.
        QCOMPARE(m_designer->childOrder(m_form.get()),
                 (QList<QWidget*>{grpAddress, btnOk, edtName, lblName}));
        QCOMPARE(reordered.count(), 1);
        QCOMPARE(reordered.at(0).at(0).value<QWidget*>(), m_form.get());
        // The handles stay above every control.
        QCOMPARE(m_form->children().last()->objectName(), QStringLiteral("qt_formdesigner_overlay"));
        click(edtStreet);
        // Within the group box, lblStreet, edtStreet becomes edtStreet, lblStreet, and the
        // reordered parent reported is the group box.
        m_designer->sendToBack();
        QCOMPARE(m_designer->childOrder(grpAddress), (QList<QWidget*>{edtStreet, lblStreet}));
        QCOMPARE(reordered.last().at(0).value<QWidget*>(), grpAddress);
    }

    void deleteRemovesOnlyTheSelection()
    {
        QSignalSpy deleting(m_designer.get(), &FormDesigner::controlsAboutToBeDeleted);
        const int before = int(m_form->findChildren<QWidget*>().size());
        // With nothing selected, Delete removes nothing and reports nothing.
        QTest::keyClick(m_form.get(), Qt::Key_Delete);
        QCOMPARE(int(m_form->findChildren<QWidget*>().size()), before);
        QCOMPARE(deleting.count(), 0);
        // (150,120) of the group box lies right of and below both its children, so the box itself
        // is selected.
        click(grpAddress, {}, QPoint(150, 120));
        click(lblStreet, Qt::ShiftModifier);
        QTest::keyClick(m_form.get(), Qt::Key_Delete);
        QCOMPARE(deleting.count(), 1);
        // The group box goes with its children; its selected child is not deleted twice.
        QCOMPARE(deleting.at(0).at(0).value<QList<QWidget*>>().size(), 1);
        QVERIFY(!child(QStringLiteral("grpAddress")));
        QVERIFY(!child(QStringLiteral("lblStreet")));
        QVERIFY(child(QStringLiteral("edtName")));
        QCOMPARE(m_designer->controlCount(), 0);
    }

    // Names take the class without its leading T plus the first free number.
    void placeOnClickCreatesNamedAndSelected()
    {
        QSignalSpy placed(m_designer.get(), &FormDesigner::controlPlaced);
        // A non-widget object holding DBEdit1 shows that names are checked against every child
        // object; the edit placed later therefore becomes DBEdit2.
        auto* taken = new QObject(m_form.get());
        taken->setObjectName(QStringLiteral("DBEdit1"));
        m_designer->placeComponentClass(QStringLiteral("TLabel"));
        click(m_form.get(), {}, QPoint(203, 250));
        QCOMPARE(placed.count(), 1);
        auto* label = placed.at(0).at(0).value<QWidget*>();
        QCOMPARE(label->objectName(), QStringLiteral("Label1"));
        QCOMPARE(label->parentWidget(), m_form.get());
        // The click point snaps to the grid: (203,250) gives (200,248), 248 being nearer than 256.
        QCOMPARE(label->pos(), QPoint(200, 248));
        QVERIFY(label->isVisible());
        QCOMPARE(m_designer->selection(), QList<QWidget*>{label});
        // Placing ends after one control, so the next click only selects.
        QVERIFY(m_designer->placingClass().isEmpty());
        // A second click selects, it places nothing.
        click(btnOk);
        QCOMPARE(placed.count(), 1);
        // Into the group box under the click, with the next free numbers.
        m_designer->placeComponentClass(QStringLiteral("TDBEdit"));
        click(grpAddress, {}, QPoint(121, 98));
        m_designer->placeComponentClass(QStringLiteral("TLabel"));
        click(grpAddress, {}, QPoint(20, 120));
        QCOMPARE(placed.count(), 3);
        auto* edit = placed.at(1).at(0).value<QWidget*>();
        QCOMPARE(edit->objectName(), QStringLiteral("DBEdit2"));
        QCOMPARE(edit->parentWidget(), grpAddress);
        // (121,98) in the group box's coordinates snaps to (120,96), and the group box becomes the
        // parent.
        QCOMPARE(edit->pos(), QPoint(120, 96));
        QCOMPARE(placed.at(2).at(0).value<QWidget*>()->objectName(), QStringLiteral("Label2"));
        // A class the factory cannot make places nothing.
        m_designer->placeComponentClass(QStringLiteral("TShape"));
        click(m_form.get(), {}, QPoint(300, 250));
        QCOMPARE(placed.count(), 3);
        QVERIFY(m_designer->placingClass().isEmpty());
    }

    void copyAndPasteDuplicateAGroupBoxUnderNewNames()
    {
        QSignalSpy pasted(m_designer.get(), &FormDesigner::controlsPasted);
        click(grpAddress, {}, QPoint(150, 120));
        // Ctrl+Insert copies and Shift+Insert pastes; the clipboard holds the codec's bytes under
        // the designer's own format.
        QTest::keyClick(m_form.get(), Qt::Key_Insert, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(
            QStringLiteral("application/x-jailcfg-form-components")));
        click(m_form.get(), {}, QPoint(390, 290));
        QTest::keyClick(m_form.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(pasted.count(), 1);
        auto* copy = qobject_cast<QGroupBox*>(child(QStringLiteral("GroupBox1")));
        QVERIFY(copy);
        QCOMPARE(copy->parentWidget(), m_form.get());
        QCOMPARE(copy->title(), QStringLiteral("Address"));
        // Moved off the original by a grid step so both show.
        QCOMPARE(copy->geometry(), QRect(168, 24, 200, 150));
        QCOMPARE(m_designer->selection(), QList<QWidget*>{copy});
        const QList<QWidget*> inner = m_designer->childOrder(copy);
        QCOMPARE(inner.size(), 2);
        // The pasted children are renamed Label1 and DBEdit1, free on this form, and keep their
        // captions and geometry.
        QCOMPARE(inner.at(0)->objectName(), QStringLiteral("Label1"));
        QCOMPARE(qobject_cast<QLabel*>(inner.at(0))->text(), QStringLiteral("Street"));
        QCOMPARE(inner.at(0)->geometry(), lblStreet->geometry());
        QCOMPARE(inner.at(1)->objectName(), QStringLiteral("DBEdit1"));
        // The originals are untouched.
        QCOMPARE(lblStreet->objectName(), QStringLiteral("lblStreet"));
        QCOMPARE(m_designer->childOrder(grpAddress).size(), 2);
        // Pasted with the copy selected: into it.
        QTest::keyClick(m_form.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(child(QStringLiteral("GroupBox2"))->parentWidget(), copy);
        QVERIFY(child(QStringLiteral("Label2")) && child(QStringLiteral("DBEdit2")));
    }

    void cutKeepsTheNameAndForeignBytesPasteNothing()
    {
        click(lblName);
        // Shift+Delete cuts: the label leaves the form and goes to the clipboard.
        QTest::keyClick(m_form.get(), Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(!child(QStringLiteral("lblName")));
        QTest::keyClick(m_form.get(), Qt::Key_Insert, Qt::ShiftModifier);
        // The name is free again, so the pasted label keeps it.
        QWidget* back = child(QStringLiteral("lblName"));
        QVERIFY(back);
        // The cut label comes back at its old geometry, with no grid-step offset.
        QCOMPARE(back->geometry(), QRect(16, 16, 80, 20));
        const int before = int(m_form->findChildren<QWidget*>().size());
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("application/x-jailcfg-form-components"), QByteArray("not a form"));
        QApplication::clipboard()->setMimeData(data);
        // Bytes under the right format but without the codec's header paste nothing and report
        // failure.
        QVERIFY(!m_designer->pasteFromClipboard());
        QCOMPARE(int(m_form->findChildren<QWidget*>().size()), before);
        QApplication::clipboard()->setText(QStringLiteral("plain text"));
        // Plain text carries none of the designer's format, so nothing can be pasted.
        QVERIFY(!m_designer->canPaste());
    }

    void keysAndMenuStayWithTheSurface()
    {
        QSignalSpy passed(m_designer.get(), &FormDesigner::keyDown);
        // A form-wide Delete shortcut checks that the designer, while active, keeps the key from
        // it.
        auto* deleteAction = new QAction(m_form.get());
        deleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
        m_form->addAction(deleteAction);
        QSignalSpy triggered(deleteAction, &QAction::triggered);
        m_form->activateWindow();
        btnOk->setFocus();
        // Not designing, the form's own shortcut has the key.
        m_designer->setActive(false);
        QTest::keyClick(btnOk, Qt::Key_Delete);
        QCOMPARE(triggered.count(), 1);
        m_designer->setActive(true);
        // Typing reaches neither the control nor a shortcut of the form; the owner hears it.
        click(edtName);
        // The keys are taken before the line edit sees them and reported through keyDown, one
        // signal per key.
        QTest::keyClicks(edtName, QStringLiteral("ab"));
        QVERIFY(edtName->text().isEmpty());
        QCOMPARE(passed.count(), 2);
        QCOMPARE(passed.at(0).at(0).toInt(), int(Qt::Key_A));
        // Delete on the focused control deletes it, not the shortcut.
        click(btnOk);
        // Delete deletes the focused control, and the form's shortcut count stays at 1.
        QTest::keyClick(btnOk, Qt::Key_Delete);
        QVERIFY(!child(QStringLiteral("btnOk")));
        QCOMPARE(triggered.count(), 1);
        // Escape: from a control in a group box to the group box; while placing, it ends placing.
        click(lblStreet);
        // Escape makes the parent of the current control current, here the group box.
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QCOMPARE(m_designer->control(), grpAddress);
        m_designer->placeComponentClass(QStringLiteral("TLabel"));
        // While placing, Escape only ends placing and leaves the current control unchanged.
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QVERIFY(m_designer->placingClass().isEmpty());
        QCOMPARE(m_designer->control(), grpAddress);
        // The right button selects what it is on and opens the surface's menu there.
        QMenu menu;
        menu.addAction(QStringLiteral("Bring to &Front"));
        m_designer->setPopupMenu(&menu);
        // (40,12) lies inside edtName (120x24), which the right button selects before the menu
        // opens.
        QTest::mouseClick(edtName, Qt::RightButton, {}, QPoint(40, 12));
        QCOMPARE(m_designer->selection(), QList<QWidget*>{edtName});
        QVERIFY(menu.isVisible());
        menu.close();
    }

    // Copies first so that the clipboard holds components when the form is gone.
    void theFormMayCloseFirst()
    {
        click(grpAddress, {}, QPoint(150, 120));
        QTest::keyClick(m_form.get(), Qt::Key_Insert, Qt::ControlModifier);
        // The form is destroyed under the live designer, which then holds no controls and no form.
        m_form.reset();
        QCOMPARE(m_designer->controlCount(), 0);
        QVERIFY(!m_designer->designControl());
        // Each call below runs with no form to design; none of them may crash, and the paste must
        // fail.
        m_designer->update();
        m_designer->selectAll();
        m_designer->deleteSelection();
        m_designer->moveSelection(1, 1);
        QVERIFY(!m_designer->pasteFromClipboard());
        // Another form can be designed with the same surface.
        QWidget other;
        auto* label = add<QLabel>(&other, "Label1", QRect(8, 8, 40, 16), QStringLiteral("x"));
        other.show();
        // Handing over a new form keeps the designer active without a call to setActive.
        m_designer->setDesignControl(&other);
        QVERIFY(m_designer->isActive());
        m_designer->selectAll();
        QCOMPARE(m_designer->selection(), QList<QWidget*>{label});
    }

    void selectAllTakesEveryControl()
    {
        m_designer->selectAll();
        // Every control at any depth counts, the group box's two children included, six in all;
        // the overlay is not counted.
        QCOMPARE(m_designer->controlCount(), 6);
        QVERIFY(m_designer->selection().contains(edtStreet));
    }

    void handlesAreDrawn()
    {
        click(grpAddress, {}, QPoint(150, 120));
        click(edtName, Qt::ShiftModifier);
        // The lock is set after selecting, so the locked group box is still selected and its
        // handles are drawn hollow.
        m_designer->setLockedControls({QStringLiteral("grpAddress")});
        const QImage shot = m_form->grab().toImage();
        // The current control's handles are solid; a locked one's are hollow.
        QCOMPARE(shot.pixelColor(m_designer->handleRects(edtName).at(4).center()), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(m_designer->handleRects(grpAddress).at(4).center()), QColor(Qt::white));
        saveScreenshot(m_form->grab(), QStringLiteral("form-designer-surface.png"));
    }
};

// QTEST_MAIN, not the GUI-less form, because the tests build and show widgets.
QTEST_MAIN(TestFormDesigner)
#include "tst_formdesigner.moc"
