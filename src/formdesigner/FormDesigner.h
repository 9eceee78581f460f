#pragma once
// The design surface of user-defined forms: laid over a live widget tree (the root), it
// selects, moves, sizes, orders, locks, places, deletes and copies the root's controls the
// way a form designer does, and tells its owner every change so that the owner can write
// it back into the stored form.
//
// Mouse (while active):
//   click                  selects the control under the pointer (the outermost control whose
//                          parents are all containers); Shift+click adds it or takes it out
//   drag a control         moves the selection (locked controls stay); with snapping on, the
//                          dragged control lands on a grid point and the others follow it
//   drag a handle          sizes that control (not when it is locked); the edge snaps
//   drag on the background of the root, or Ctrl+drag inside a container: a rubber band
//                          selecting the children of that parent it touches (Shift adds)
//   click while placing    the factory makes the chosen class there, named and selected
//   right button           the popup menu, if one is set
// Keys (while active):
//   arrows                 move the selection by one pixel (Ctrl: by one grid step)
//   Shift+arrows           size the selection by one pixel (Ctrl+Shift: by one grid step)
//   Delete                 deletes the selection; Shift+Delete cuts, Ctrl+Insert copies,
//                          Shift+Insert pastes; Ctrl+A selects all; Escape ends placing, or
//                          else selects the parent of the current control
// Every other key is passed on through keyDown().
//
// The form designer window drives it through: designControl, isActive/setActive, popupMenu,
// lockedControls, controlCount/controls(i)/control (the selection), isLocked, alignToGrid,
// cutToClipboard/copyToClipboard/pasteFromClipboard, selectAll, alignDialog, sizeDialog,
// tabOrderDialog, placeComponentClass/cancelPlacing, update, parentForm; and hears
// selectionChanged, keyDown and controlPlaced.
//
// The sibling order of a parent's controls (QWidget stacking, which is the order of
// QObject::children()) is the order the stored form keeps them in: childOrder() gives it,
// bringToFront() and sendToBack() change it.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>

class QMenu;
class QWidget;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace FormDesign {

// The MIME type under which controls travel on the clipboard.
inline constexpr char kComponentsMimeType[] = "application/x-jailcfg-form-components";

// What the clipboard commands use to turn controls into bytes and back: the owner's
// knowledge of the stored form.
class ComponentCodec
{
public:
    virtual ~ComponentCodec() = default;
    // The bytes of the given controls, each with everything below it.
    virtual QByteArray serialise(const QList<QWidget*>& controls) = 0;
    // Controls made from bytes, created with parent as their parent; empty when the bytes
    // cannot be read (nothing may then be left under parent).
    virtual QList<QWidget*> create(const QByteArray& bytes, QWidget* parent) = 0;
};

class FormDesigner : public QObject
{
    Q_OBJECT
public:
    // Makes a control of a class at the next click while placing; null when it cannot.
    using ControlFactory = std::function<QWidget*(const QString& className, QWidget* parent)>;
    // The class name a control is stored under (used for new names).
    using ClassNameOf = std::function<QString(const QWidget* control)>;
    // Whether a control holds other controls.
    using ContainerTest = std::function<bool(const QWidget* control)>;

    static constexpr int DefaultGridSize = 8;
    static constexpr int HandleSize = 6;

    explicit FormDesigner(QObject* parent = nullptr);
    ~FormDesigner() override;

    // The control being designed (the root); setting it clears the selection.
    QWidget* designControl() const { return m_root; }
    void setDesignControl(QWidget* root);
    // The window the root lives in.
    QWidget* parentForm() const;

    bool isActive() const { return m_active; }
    void setActive(bool on);

    QMenu* popupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    // Grid
    int gridSize() const { return m_gridSize; }
    void setGridSize(int size);
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on) { m_snapToGrid = on; }
    bool displayGrid() const { return m_displayGrid; }
    void setDisplayGrid(bool on);
    // Puts the control's top left corner on the nearest grid point (not when it is locked).
    void alignToGrid(QWidget* control);

    // Locks, by control name: a locked control is neither moved nor sized.
    QStringList lockedControls() const { return m_locked; }
    void setLockedControls(const QStringList& names);
    bool isLocked(const QWidget* control) const;

    // Selection, in the order it was made; the current control is the last one clicked.
    int controlCount() const;
    QWidget* controls(int index) const;
    QList<QWidget*> selection() const;
    QWidget* control() const { return m_current; }
    void select(QWidget* control);
    void setSelection(const QList<QWidget*>& controls);
    void addToSelection(QWidget* control);
    void clearSelection();
    // Every control of the root, outermost first.
    void selectAll();

    // The controls directly under parent (the root or a container), in sibling order.
    QList<QWidget*> childOrder(QWidget* parent) const;
    bool isContainer(const QWidget* control) const;
    // The selected controls, from the last to the first, moved to the top or the bottom of
    // their parents' order.
    void bringToFront();
    void sendToBack();

    // Moves (dx, dy) and sizes (dw, dh) every selected control that is not locked.
    void moveSelection(int dx, int dy);
    void sizeSelection(int dw, int dh);
    // Deletes the selected controls; nothing when nothing is selected. They leave the form
    // at once and are destroyed when control returns to the event loop (the key that
    // deleted them may be on its way to one of them).
    void deleteSelection();

    // Placing: the next click on the root makes a control of this class through the factory.
    void setControlFactory(ControlFactory factory) { m_factory = std::move(factory); }
    void placeComponentClass(const QString& className);
    void cancelPlacing();
    QString placingClass() const { return m_placingClass; }

    // Names: a new control gets the class name without its leading "T" and the first number
    // that makes it unique in the form.
    void setClassNameOf(ClassNameOf classNameOf) { m_classNameOf = std::move(classNameOf); }
    void setContainerTest(ContainerTest test) { m_containerTest = std::move(test); }
    QString classNameOf(const QWidget* control) const;
    QString uniqueName(const QString& className) const;
    static bool isValidName(const QString& name);

    // Clipboard
    void setComponentCodec(ComponentCodec* codec) { m_codec = codec; }
    bool canPaste() const;
    bool copyToClipboard();
    bool cutToClipboard();
    // Pastes into the selected container, else beside the current control, else into the
    // root; the pasted controls get new names where theirs are taken and become the selection.
    bool pasteFromClipboard();

    // Tab order of a parent's stops (its containers and the controls that take focus): the
    // order recorded (by the owner from the stored form, or by the dialog), the rest after
    // it in focus chain order. The stored form keeps it; the live focus chain follows it
    // as far as Qt lets it.
    QList<QWidget*> tabOrder(QWidget* parent) const;
    void setTabOrder(QWidget* parent, const QList<QWidget*>& order);

    // The dialogs, over the selection (tab order: the current control's parent, or the root).
    void alignDialog();
    void sizeDialog();
    void tabOrderDialog();

    // Redraws the handles after the owner changed controls itself.
    void update();

    // Handles of a control in root coordinates, in the order: top left, top, top right,
    // right, bottom right, bottom, bottom left, left.
    QList<QRect> handleRects(const QWidget* control) const;

signals:
    void selectionChanged(QWidget* current);
    void controlPlaced(QWidget* control);
    // Geometry of these controls changed (moved, sized, aligned).
    void controlsChanged(const QList<QWidget*>& controls);
    // These controls are about to be deleted (still alive while connected slots run).
    void controlsAboutToBeDeleted(const QList<QWidget*>& controls);
    // The sibling order under parent changed.
    void orderChanged(QWidget* parent);
    // The tab order under parent changed to this order.
    void tabOrderChanged(QWidget* parent, const QList<QWidget*>& order);
    void controlsPasted(const QList<QWidget*>& controls);
    // A key the surface does not handle itself.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Drag
    {
        None,
        Move,
        Size,
        Band
    };
    class Overlay;
    friend class Overlay;

    bool inDesign(const QObject* object) const;
    QWidget* controlAt(QWidget* widget) const;
    QWidget* containerAt(const QPoint& rootPos) const;
    QPoint toRoot(const QMouseEvent* event) const;
    int snap(int value) const;
    bool mousePress(QWidget* widget, QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseRelease();
    // Handles a key; false when it is not one of the surface's.
    bool keyPress(QKeyEvent* event);
    static bool isSurfaceKey(const QKeyEvent* event);
    void paintGrid(QWidget* widget);
    void placeAt(const QPoint& rootPos);
    void pruneSelection();
    QList<QWidget*> outermostSelected() const;
    void nameNewControls(const QList<QWidget*>& controls);
    void changed(const QList<QWidget*>& controls);
    void refreshOverlay();
    QRect rubberBand() const;
    void paintOverlay(QPaintEvent* event);

    QPointer<QWidget> m_root;
    // Owned by the root (gone with it).
    QPointer<QWidget> m_overlay;
    bool m_active = false;
    QPointer<QMenu> m_popupMenu;
    int m_gridSize = DefaultGridSize;
    bool m_snapToGrid = true;
    bool m_displayGrid = true;
    QStringList m_locked;
    QList<QPointer<QWidget>> m_selection;
    QPointer<QWidget> m_current;
    ControlFactory m_factory;
    ClassNameOf m_classNameOf;
    ContainerTest m_containerTest;
    QString m_placingClass;
    ComponentCodec* m_codec = nullptr;

    // The drag under way: its kind, where it started (root coordinates), the control and
    // handle being sized, the geometries at the start, the band's parent.
    Drag m_drag = Drag::None;
    QPoint m_dragStart;
    QPoint m_dragNow;
    QPointer<QWidget> m_dragControl;
    int m_dragHandle = -1;
    QList<QPair<QPointer<QWidget>, QRect>> m_startGeometry;
    QPointer<QWidget> m_bandParent;
    bool m_bandAdds = false;
    bool m_dragChanged = false;
    QHash<QWidget*, QList<QPointer<QWidget>>> m_tabOrders;
};

} // namespace FormDesign
