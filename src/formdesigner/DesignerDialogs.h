#pragma once
// The alignment, size and tab-order dialogs of the design surface, and the arrangements they
// apply (usable without the dialogs).
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QListWidget;
class QSpinBox;

namespace FormDesign {

enum class HorizontalAlign
{
    NoChange,
    LeftSides,
    Centres,
    RightSides,
    SpaceEqually,
    CentreInWindow
};
enum class VerticalAlign
{
    NoChange,
    Tops,
    Centres,
    Bottoms,
    SpaceEqually,
    CentreInWindow
};
enum class SizeRule
{
    NoChange,
    ShrinkToSmallest,
    GrowToLargest,
    Exactly
};

using MovableTest = std::function<bool(const QWidget* control)>;

// Lines the controls up: sides and centres on the first control; "space equally" keeps the
// outermost two and makes the gaps between neighbours equal; "centre in window" moves the
// group as a whole to the middle of its parent. Controls that are not movable stay (they
// still serve as reference). Returns the controls that moved.
QList<QWidget*> alignControls(const QList<QWidget*>& controls, HorizontalAlign horizontal,
                              VerticalAlign vertical, const MovableTest& movable);
// Sizes the controls to the smallest, the largest or the given width and height.
QList<QWidget*> sizeControls(const QList<QWidget*>& controls, SizeRule widthRule, int width,
                             SizeRule heightRule, int height, const MovableTest& movable);

class AlignDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AlignDialog(QWidget* parent = nullptr);
    HorizontalAlign horizontal() const;
    VerticalAlign vertical() const;
    void setChoice(HorizontalAlign horizontal, VerticalAlign vertical);

private:
    QButtonGroup* m_horizontal;
    QButtonGroup* m_vertical;
};

class SizeDialog : public QDialog
{
    Q_OBJECT
public:
    // width and height: the current control's, offered for "Width"/"Height".
    SizeDialog(int width, int height, QWidget* parent = nullptr);
    SizeRule widthRule() const;
    SizeRule heightRule() const;
    int width() const;
    int height() const;
    void setChoice(SizeRule widthRule, int width, SizeRule heightRule, int height);

private:
    QButtonGroup* m_width;
    QButtonGroup* m_height;
    QSpinBox* m_widthValue;
    QSpinBox* m_heightValue;
};

// The order in which Tab visits the controls of one parent: a list with Up and Down.
class TabOrderDialog : public QDialog
{
    Q_OBJECT
public:
    // classNames: what each control is shown as (its stored class), by the order's index.
    TabOrderDialog(const QList<QWidget*>& order, const QStringList& classNames, QWidget* parent = nullptr);
    QList<QWidget*> order() const;
    // Moves the selected row one up (-1) or down (+1).
    void moveCurrent(int step);
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list;
    QList<QWidget*> m_controls;
};

} // namespace FormDesign
