/*
 * Arranges groups of form controls and provides the dialogs that choose how. alignControls makes
 * one pass per axis through alignAxis. alignAxis moves a control through place only when the
 * movable test allows it and the position really changes, and it records each moved control once.
 * sizeControls works the same way on sizes. AlignDialog and SizeDialog keep their choices in
 * button groups whose ids equal the enum values, so the accessors turn a checked id straight into
 * the enum. TabOrderDialog lets the user reorder a list and maps its rows back to the controls it
 * was given.
 */
#include "formdesigner/DesignerDialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace FormDesign {

namespace {

// Moves a control to x (horizontal) or y along one axis when it may move.
bool place(QWidget* w, bool horizontal, int value, const MovableTest& movable)
{
    // An empty MovableTest lets every control move. A rejected or unmoved control returns false,
    // so callers record only real moves.
    if (movable && !movable(w)) return false;
    const QPoint to = horizontal ? QPoint(value, w->y()) : QPoint(w->x(), value);
    if (to == w->pos()) return false;
    w->move(to);
    return true;
}

// One axis of the alignment; kind: 0 none, 1 start, 2 centre, 3 end, 4 space, 5 centre in window.
void alignAxis(const QList<QWidget*>& controls, bool horizontal, int kind, const MovableTest& movable,
               QList<QWidget*>& moved)
{
    // An empty list or kind 0 leaves every control in place. start and length read x/width or
    // y/height, so every case below serves both axes.
    if (controls.isEmpty() || kind == 0) return;
    auto start = [horizontal](const QWidget* w) { return horizontal ? w->x() : w->y(); };
    auto length = [horizontal](const QWidget* w) { return horizontal ? w->width() : w->height(); };
    // A control moved on both axes still appears once in the shared list.
    auto note = [&moved](QWidget* w) {
        if (!moved.contains(w)) moved.append(w);
    };
    // The first control is the reference for cases 1 to 3 even when it may not move itself. Its
    // parent is the window for case 5.
    const QWidget* ref = controls.first();
    switch (kind) {
    case 1:
        for (QWidget* w : controls)
            if (place(w, horizontal, start(ref), movable)) note(w);
        break;
    case 2:
        // Centre example: a reference at 10 with length 100 and a control of length 40 give 10 +
        // (100 - 40) / 2 = 40. An odd difference rounds toward zero.
        for (QWidget* w : controls)
            if (place(w, horizontal, start(ref) + (length(ref) - length(w)) / 2, movable)) note(w);
        break;
    case 3:
        // The control's far edge meets the reference's far edge: reference start plus reference
        // length minus the control's own length.
        for (QWidget* w : controls)
            if (place(w, horizontal, start(ref) + length(ref) - length(w), movable)) note(w);
        break;
    case 4: {
        // With fewer than three controls nothing lies between the outer two, so nothing moves.
        if (controls.size() < 3) break;
        QList<QWidget*> sorted = controls;
        // The stable sort keeps the list order among controls with equal starts, so the outer two
        // are well defined.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const QWidget* a, const QWidget* b) { return start(a) < start(b); });
        const QWidget* first = sorted.first();
        const QWidget* last = sorted.last();
        int total = 0;
        for (const QWidget* w : sorted)
            total += length(w);
        // free is the span from the first control's start to the last one's end, less all lengths,
        // which is the total gap space. Only the inner controls move.
        const int free = start(last) + length(last) - start(first) - total;
        const int gaps = int(sorted.size()) - 1;
        int pos = start(first) + length(first);
        // Example: starts 0, 30 and 100, each of length 10. free = 110 - 30 = 80 and gaps = 2, so
        // the middle control goes to 10 + 40 = 50, leaving gaps of 40 and 40.
        for (int i = 1; i < gaps; ++i) {
            // Spread the remainder over the first gaps so the last one still fits exactly.
            pos += free / gaps + (i <= free % gaps ? 1 : 0);
            if (place(sorted.at(i), horizontal, pos, movable)) note(sorted.at(i));
            pos += length(sorted.at(i));
        }
        break;
    }
    case 5: {
        QWidget* parent = ref->parentWidget();
        if (!parent) break;
        // low and high become the bounding span of all the controls along the axis.
        int low = start(ref), high = start(ref) + length(ref);
        for (const QWidget* w : controls) {
            low = std::min(low, start(w));
            high = std::max(high, start(w) + length(w));
        }
        const int room = horizontal ? parent->width() : parent->height();
        // Example: parent width 400 and span 50..150 give shift = (400 - 100) / 2 - 50 = 100. The
        // group then spans 150..250, and each control keeps its offset within it.
        const int shift = (room - (high - low)) / 2 - low;
        for (QWidget* w : controls)
            if (place(w, horizontal, start(w) + shift, movable)) note(w);
        break;
    }
    default:
        break;
    }
}

// The button with id 0 starts checked, so each group opens on its first choice, "no change".
QRadioButton* addChoice(QButtonGroup* group, QVBoxLayout* layout, const QString& text, int id)
{
    auto* button = new QRadioButton(text);
    group->addButton(button, id);
    layout->addWidget(button);
    if (id == 0) button->setChecked(true);
    return button;
}

// OK accepts and Cancel rejects, so the result of exec() tells the caller whether to apply the
// choice.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

QList<QWidget*> alignControls(const QList<QWidget*>& controls, HorizontalAlign horizontal,
                              VerticalAlign vertical, const MovableTest& movable)
{
    // Both passes share one list, so a control moved on both axes is reported once. The horizontal
    // pass runs first.
    QList<QWidget*> moved;
    alignAxis(controls, true, int(horizontal), movable, moved);
    alignAxis(controls, false, int(vertical), movable, moved);
    return moved;
}

QList<QWidget*> sizeControls(const QList<QWidget*>& controls, SizeRule widthRule, int width,
                             SizeRule heightRule, int height, const MovableTest& movable)
{
    QList<QWidget*> sized;
    // An empty list resizes nothing and returns an empty list.
    if (controls.isEmpty()) return sized;
    // ShrinkToSmallest and GrowToLargest start from the first control and keep the minimum or
    // maximum. Exactly and NoChange keep the given value, and the result is at least 1. Example:
    // widths 80, 50 and 120 give 50 to shrink and 120 to grow.
    auto target = [&controls](SizeRule rule, int given, bool horizontal) {
        int value = given;
        for (const QWidget* w : controls) {
            const int v = horizontal ? w->width() : w->height();
            if (rule == SizeRule::ShrinkToSmallest && (w == controls.first() || v < value)) value = v;
            if (rule == SizeRule::GrowToLargest && (w == controls.first() || v > value)) value = v;
        }
        return std::max(1, value);
    };
    const int newWidth = target(widthRule, width, true);
    const int newHeight = target(heightRule, height, false);
    for (QWidget* w : controls) {
        // A control that may not move is not resized either. NoChange keeps each control's own
        // dimension on that axis.
        if (movable && !movable(w)) continue;
        const QSize to(widthRule == SizeRule::NoChange ? w->width() : newWidth,
                       heightRule == SizeRule::NoChange ? w->height() : newHeight);
        // Only controls whose size really changed are returned.
        if (to == w->size()) continue;
        w->resize(to);
        sized.append(w);
    }
    return sized;
}

AlignDialog::AlignDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AlignDialog"));
    setWindowTitle(tr("Alignment"));
    auto* horizontalBox = new QGroupBox(tr("Horizontal"));
    auto* verticalBox = new QGroupBox(tr("Vertical"));
    auto* h = new QVBoxLayout(horizontalBox);
    auto* v = new QVBoxLayout(verticalBox);
    // The groups belong to the dialog. Ids 0 to 5 follow the order of the HorizontalAlign and
    // VerticalAlign enumerators.
    m_horizontal = new QButtonGroup(this);
    m_vertical = new QButtonGroup(this);
    addChoice(m_horizontal, h, tr("&No change"), 0);
    addChoice(m_horizontal, h, tr("&Left sides"), 1);
    addChoice(m_horizontal, h, tr("&Centers"), 2);
    addChoice(m_horizontal, h, tr("&Right sides"), 3);
    addChoice(m_horizontal, h, tr("&Space equally"), 4);
    addChoice(m_horizontal, h, tr("Center in &window"), 5);
    // The vertical mnemonics differ from the horizontal ones, so each letter reaches a single
    // button.
    addChoice(m_vertical, v, tr("No chan&ge"), 0);
    addChoice(m_vertical, v, tr("&Tops"), 1);
    addChoice(m_vertical, v, tr("C&enters"), 2);
    addChoice(m_vertical, v, tr("&Bottoms"), 3);
    addChoice(m_vertical, v, tr("Space e&qually"), 4);
    addChoice(m_vertical, v, tr("Center in w&indow"), 5);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(horizontalBox);
    boxes->addWidget(verticalBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(okCancel(this));
}

HorizontalAlign AlignDialog::horizontal() const
{
    // checkedId is -1 when nothing is checked, and that becomes 0, NoChange.
    return HorizontalAlign(std::max(0, m_horizontal->checkedId()));
}

VerticalAlign AlignDialog::vertical() const
{
    return VerticalAlign(std::max(0, m_vertical->checkedId()));
}

void AlignDialog::setChoice(HorizontalAlign horizontal, VerticalAlign vertical)
{
    // The enum value is the id given in the constructor. Checking one button of an exclusive group
    // unchecks the others.
    m_horizontal->button(int(horizontal))->setChecked(true);
    m_vertical->button(int(vertical))->setChecked(true);
}

SizeDialog::SizeDialog(int width, int height, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SizeDialog"));
    setWindowTitle(tr("Size"));
    m_width = new QButtonGroup(this);
    m_height = new QButtonGroup(this);
    m_widthValue = new QSpinBox;
    m_heightValue = new QSpinBox;
    // With this range, setValue clamps an incoming width or height of 0 or less up to 1.
    for (QSpinBox* spin : {m_widthValue, m_heightValue})
        spin->setRange(1, 32767);
    m_widthValue->setValue(width);
    m_heightValue->setValue(height);
    // texts: the box's title and its four choices (each box has mnemonics of its own).
    auto makeBox = [](const QStringList& texts, QButtonGroup* group, QSpinBox* value) {
        auto* box = new QGroupBox(texts.at(0));
        auto* column = new QVBoxLayout(box);
        addChoice(group, column, texts.at(1), 0);
        addChoice(group, column, texts.at(2), 1);
        addChoice(group, column, texts.at(3), 2);
        const QString exactly = texts.at(4);
        auto* row = new QHBoxLayout;
        auto* exact = new QRadioButton(exactly);
        // Id 3 is SizeRule::Exactly.
        group->addButton(exact, 3);
        row->addWidget(exact);
        row->addWidget(value);
        column->addLayout(row);
        // The spin box is editable only while "exactly" is checked, because toggled carries the
        // checked state both ways.
        value->setEnabled(false);
        QObject::connect(exact, &QRadioButton::toggled, value, &QSpinBox::setEnabled);
        return box;
    };
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(makeBox(
        {tr("Width"), tr("&No change"), tr("&Shrink to smallest"), tr("&Grow to largest"), tr("&Width:")},
        m_width, m_widthValue));
    boxes->addWidget(makeBox(
        {tr("Height"), tr("N&o change"), tr("Shr&ink to smallest"), tr("G&row to largest"), tr("&Height:")},
        m_height, m_heightValue));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(okCancel(this));
}

SizeRule SizeDialog::widthRule() const
{
    // The same mapping applies here: no checked button gives NoChange.
    return SizeRule(std::max(0, m_width->checkedId()));
}

SizeRule SizeDialog::heightRule() const
{
    return SizeRule(std::max(0, m_height->checkedId()));
}

// This returns the spin value whatever the rule is. sizeControls applies it only for Exactly.
int SizeDialog::width() const
{
    return m_widthValue->value();
}

int SizeDialog::height() const
{
    return m_heightValue->value();
}

void SizeDialog::setChoice(SizeRule widthRule, int width, SizeRule heightRule, int height)
{
    // Checking the "exactly" button enables its spin box through the toggled connection.
    m_width->button(int(widthRule))->setChecked(true);
    m_height->button(int(heightRule))->setChecked(true);
    m_widthValue->setValue(width);
    m_heightValue->setValue(height);
}

TabOrderDialog::TabOrderDialog(const QList<QWidget*>& order, const QStringList& classNames, QWidget* parent)
    : QDialog(parent), m_controls(order)
{
    setObjectName(QStringLiteral("TabOrderDialog"));
    setWindowTitle(tr("Edit Tab Order"));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lstControls"));
    // Each row reads "name: class". The class comes from classNames by index, falling back to the
    // Qt class name. UserRole keeps the row's index into m_controls, so reordering never loses the
    // mapping.
    for (int i = 0; i < order.size(); ++i) {
        QWidget* w = order.at(i);
        auto* item = new QListWidgetItem(QStringLiteral("%1: %2").arg(
            w->objectName(),
            i < classNames.size() ? classNames.at(i) : QString::fromLatin1(w->metaObject()->className())));
        item->setData(Qt::UserRole, i);
        m_list->addItem(item);
    }
    // The first row is made current so that Up and Down work at once.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    auto* up = new QPushButton(tr("&Up"));
    auto* down = new QPushButton(tr("&Down"));
    up->setObjectName(QStringLiteral("btnUp"));
    down->setObjectName(QStringLiteral("btnDown"));
    connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_list);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Controls listed in tab order:")));
    layout->addLayout(row);
    layout->addWidget(okCancel(this));
}

void TabOrderDialog::moveCurrent(int step)
{
    const int row = m_list->currentRow();
    const int to = row + step;
    // Nothing moves without a current row, at the top going up, or at the bottom going down.
    if (row < 0 || to < 0 || to >= m_list->count()) return;
    // The item moves together with its stored index. The current row follows it, so repeated
    // clicks keep moving the same control.
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
}

QList<QWidget*> TabOrderDialog::order() const
{
    QList<QWidget*> out;
    // Each row's stored index picks its widget from the constructor's list, so the result holds
    // the same controls in the new order.
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_controls.at(m_list->item(i)->data(Qt::UserRole).toInt()));
    return out;
}

} // namespace FormDesign
