/*
 * Turns a live widget tree into an editable design surface. While the surface is active, an
 * application-wide event filter takes the mouse, wheel, context-menu and key events of every
 * widget under the root. It turns them into selecting, band selection, placing, dragging, sizing
 * and key commands. An Overlay child on top of the root paints the handles and the band. The
 * selection is a list of QPointers with m_current as its focus, and each edit ends in changed() or
 * a specific signal for the owner. Naming, clipboard and container decisions go through injected
 * helpers: the factory, codec, class-name and container tests. setDesignControl must provide a
 * root before setActive(true) has any effect.
 */
#include "formdesigner/FormDesigner.h"

#include "formdesigner/DesignerDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace FormDesign {

// Drawn above every control of the root: the handles and the rubber band. It takes no
// mouse input; the surface sees the controls' own events.
class FormDesigner::Overlay : public QWidget
{
public:
    Overlay(FormDesigner* designer, QWidget* root) : QWidget(root), m_designer(designer)
    {
        setObjectName(QStringLiteral("qt_formdesigner_overlay"));
        // Clicks fall through to the controls beneath, so the event filter sees them on the
        // control that was hit.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a system background, only what paintOverlay draws covers the controls.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(root->rect());
    }

protected:
    void paintEvent(QPaintEvent* event) override { m_designer->paintOverlay(event); }

private:
    FormDesigner* m_designer;
};

namespace {

bool isInternal(const QObject* object)
{
    // The overlay's own name also starts with "qt_", so it is filtered out here as well as Qt's
    // helper widgets.
    return object->objectName().startsWith(QLatin1String("qt_"));
}

} // namespace

FormDesigner::FormDesigner(QObject* parent) : QObject(parent)
{
}

FormDesigner::~FormDesigner()
{
    // The filter is removed first, so no event reaches the designer while it is being destroyed.
    setActive(false);
    delete m_overlay;
}

void FormDesigner::setDesignControl(QWidget* root)
{
    // The old root's selection, overlay and recorded tab orders are dropped. The active state
    // carries over to the new root.
    const bool wasActive = m_active;
    setActive(false);
    clearSelection();
    delete m_overlay;
    m_tabOrders.clear();
    m_root = root;
    if (wasActive) setActive(true);
}

QWidget* FormDesigner::parentForm() const
{
    return m_root ? m_root->window() : nullptr;
}

void FormDesigner::setActive(bool on)
{
    // Without a root the surface cannot turn on.
    if (on && !m_root) on = false;
    if (on == m_active) return;
    m_active = on;
    if (on) {
        // The overlay is created on first use as a child of the root. Its geometry is reset
        // because the root may have been resized while the surface was inactive, and it is raised
        // above the controls.
        if (!m_overlay) m_overlay = new Overlay(this, m_root);
        m_overlay->setGeometry(m_root->rect());
        m_overlay->show();
        m_overlay->raise();
        // The filter sees every event of the application before its receiver does. eventFilter
        // narrows this down to the design tree.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        // Turning off drops a pending placement and any drag in progress, so neither resumes when
        // the surface turns on again.
        cancelPlacing();
        m_drag = Drag::None;
        if (m_overlay) m_overlay->hide();
    }
    if (m_root) m_root->update();
}

void FormDesigner::setGridSize(int size)
{
    // A minimum of 2 keeps snap from dividing by zero and keeps Ctrl+arrow steps above zero.
    m_gridSize = std::max(2, size);
    if (m_root) m_root->update();
}

void FormDesigner::setDisplayGrid(bool on)
{
    m_displayGrid = on;
    if (m_root) m_root->update();
}

int FormDesigner::snap(int value) const
{
    const int g = m_gridSize;
    // Nearest multiple, also for negative values.
    const int down = (value >= 0 ? value / g : -((-value + g - 1) / g)) * g;
    return value - down >= (g + 1) / 2 ? down + g : down;
}

void FormDesigner::alignToGrid(QWidget* control)
{
    // A null, locked or already aligned control causes no move and no controlsChanged.
    if (!control || isLocked(control)) return;
    const QPoint to(snap(control->x()), snap(control->y()));
    if (to == control->pos()) return;
    control->move(to);
    changed({control});
}

void FormDesigner::setLockedControls(const QStringList& names)
{
    m_locked = names;
    refreshOverlay();
}

bool FormDesigner::isLocked(const QWidget* control) const
{
    // Locks go by object name. An unnamed control is never locked, and renaming a control drops
    // its lock.
    return control && !control->objectName().isEmpty() && m_locked.contains(control->objectName());
}

// ---- selection

void FormDesigner::pruneSelection()
{
    // This drops entries whose widget was destroyed elsewhere.
    m_selection.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
}

int FormDesigner::controlCount() const
{
    return int(selection().size());
}

QWidget* FormDesigner::controls(int index) const
{
    const QList<QWidget*> all = selection();
    // The index counts live selected controls in selection order. An index out of range gives
    // nullptr.
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

QList<QWidget*> FormDesigner::selection() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : m_selection)
        if (w) out.append(w);
    return out;
}

void FormDesigner::select(QWidget* control)
{
    setSelection(control ? QList<QWidget*>{control} : QList<QWidget*>{});
}

void FormDesigner::setSelection(const QList<QWidget*>& controls)
{
    // Only controls strictly below the root are kept, once each and in the given order. The last
    // one becomes current. selectionChanged is emitted even when nothing changed.
    m_selection.clear();
    for (QWidget* w : controls)
        if (w && w != m_root && m_root && m_root->isAncestorOf(w) && !m_selection.contains(w))
            m_selection.append(w);
    m_current = m_selection.isEmpty() ? nullptr : m_selection.last().data();
    refreshOverlay();
    emit selectionChanged(m_current);
}

void FormDesigner::addToSelection(QWidget* control)
{
    QList<QWidget*> all = selection();
    // Moving the control to the end makes it the current one.
    all.removeAll(control);
    all.append(control);
    setSelection(all);
}

void FormDesigner::clearSelection()
{
    // This avoids a redundant selectionChanged when nothing is selected.
    if (m_selection.isEmpty() && !m_current) return;
    setSelection({});
}

void FormDesigner::selectAll()
{
    if (!m_root) return;
    QList<QWidget*> all;
    // The walk is breadth-first: a level's children come before their own children. Only
    // containers are descended into.
    QList<QWidget*> parents{m_root};
    while (!parents.isEmpty()) {
        QWidget* parent = parents.takeFirst();
        for (QWidget* child : childOrder(parent)) {
            all.append(child);
            if (isContainer(child)) parents.append(child);
        }
    }
    setSelection(all);
}

// The selected controls none of whose parents is selected too (a selected group box
// carries its children along).
QList<QWidget*> FormDesigner::outermostSelected() const
{
    const QList<QWidget*> all = selection();
    QList<QWidget*> out;
    for (QWidget* w : all) {
        // The ancestor test covers any depth, so a control inside a panel within a selected box is
        // left out too.
        bool inner = false;
        for (QWidget* other : all)
            if (other != w && other->isAncestorOf(w)) inner = true;
        if (!inner) out.append(w);
    }
    return out;
}

// ---- structure

bool FormDesigner::isContainer(const QWidget* control) const
{
    if (!control) return false;
    if (control == m_root) return true;
    // The root always counts, so placing and pasting can target it. An injected test replaces the
    // default entirely. The default compares exact meta-objects, so it matches plain QFrame and
    // QWidget but not subclasses such as QLabel.
    if (m_containerTest) return m_containerTest(control);
    // Group boxes and plain frames (panels) hold controls; a label is a frame too but not one.
    return qobject_cast<const QGroupBox*>(control) || control->metaObject() == &QFrame::staticMetaObject ||
           control->metaObject() == &QWidget::staticMetaObject;
}

QList<QWidget*> FormDesigner::childOrder(QWidget* parent) const
{
    QList<QWidget*> out;
    if (!parent) return out;
    // children() follows the stacking order with raised widgets last, so later entries lie on top.
    // Top-level windows, the overlay and internal helpers are skipped.
    for (QObject* child : parent->children()) {
        if (!child->isWidgetType() || child == m_overlay || isInternal(child)) continue;
        auto* w = static_cast<QWidget*>(child);
        if (w->isWindow()) continue;
        out.append(w);
    }
    return out;
}

bool FormDesigner::inDesign(const QObject* object) const
{
    // The root itself counts as part of the design, so clicks on its background reach the filter.
    if (!m_root || !object->isWidgetType() || object == m_overlay) return false;
    auto* w = static_cast<const QWidget*>(object);
    return w == m_root || m_root->isAncestorOf(w);
}

// The control a widget belongs to: the outermost one below the root whose parents are all
// containers (the inner parts of a combo box belong to the combo box).
QWidget* FormDesigner::controlAt(QWidget* widget) const
{
    // The chain runs from the root's child down to the widget. It is empty when the widget is the
    // root, and then the result is nullptr.
    QList<QWidget*> chain;
    for (QWidget* w = widget; w && w != m_root; w = w->parentWidget())
        chain.prepend(w);
    QWidget* control = nullptr;
    for (QWidget* w : chain) {
        // Example: a press on a combo box's inner editor inside a group box gives the chain group
        // box, combo, editor. The group box is a container, so the combo is taken. The combo is
        // not a container, so the walk stops with it.
        if (control && !isContainer(control)) break;
        // An internal widget ends the walk at its nearest designable ancestor.
        if (isInternal(w)) break;
        control = w;
    }
    return control;
}

// The innermost container (or the root) under a point of the root.
QWidget* FormDesigner::containerAt(const QPoint& rootPos) const
{
    QWidget* parent = m_root;
    for (;;) {
        QWidget* next = nullptr;
        const QList<QWidget*> children = childOrder(parent);
        // The topmost sibling under the point wins.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            QWidget* c = *it;
            // A visible container under the point is entered. A visible non-container over the
            // point ends the search at this level, so a control lying over a group box keeps drops
            // in the current parent.
            if (c->isVisible() && isContainer(c) && c->rect().contains(c->mapFrom(m_root, rootPos))) {
                next = c;
                break;
            }
            if (c->isVisible() && c->geometry().contains(parent->mapFrom(m_root, rootPos))) break;
        }
        // With no container under the point, the current level is the answer.
        if (!next) return parent;
        parent = next;
    }
}

void FormDesigner::bringToFront()
{
    const QList<QWidget*> all = selection();
    QSet<QWidget*> parents;
    // Raising in reverse order leaves the first selected control on top. Raising also lifts
    // controls above the overlay, so the overlay is raised again. orderChanged goes once to each
    // affected parent.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        (*it)->raise();
        parents.insert((*it)->parentWidget());
    }
    if (m_overlay) m_overlay->raise();
    for (QWidget* p : parents)
        emit orderChanged(p);
    refreshOverlay();
}

void FormDesigner::sendToBack()
{
    const QList<QWidget*> all = selection();
    QSet<QWidget*> parents;
    // Lowering in reverse order leaves the first selected control lowest. The overlay stays on
    // top, so it needs no raise.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        (*it)->lower();
        parents.insert((*it)->parentWidget());
    }
    for (QWidget* p : parents)
        emit orderChanged(p);
    refreshOverlay();
}

// ---- moving, sizing, deleting

void FormDesigner::changed(const QList<QWidget*>& controls)
{
    // The overlay is always repainted. The signal goes out only when something actually changed.
    refreshOverlay();
    if (!controls.isEmpty()) emit controlsChanged(controls);
}

void FormDesigner::moveSelection(int dx, int dy)
{
    QList<QWidget*> moved;
    // Only outermost controls move, so children of a moved container are not moved twice. Locked
    // controls stay.
    for (QWidget* w : outermostSelected()) {
        if (isLocked(w)) continue;
        w->move(w->pos() + QPoint(dx, dy));
        moved.append(w);
    }
    changed(moved);
}

void FormDesigner::sizeSelection(int dw, int dh)
{
    QList<QWidget*> sized;
    // Every selected control is sized, nested ones too, and each stays at least 1 by 1.
    for (QWidget* w : selection()) {
        if (isLocked(w)) continue;
        w->resize(std::max(1, w->width() + dw), std::max(1, w->height() + dh));
        sized.append(w);
    }
    changed(sized);
}

void FormDesigner::deleteSelection()
{
    const QList<QWidget*> doomed = outermostSelected();
    if (doomed.isEmpty()) return;
    // Listeners get the controls before they go, and the selection is emptied so nothing points at
    // them. Hiding and unparenting take them out of view and out of childOrder at once.
    // Destruction waits for the event loop, because this can run inside an event delivered to one
    // of these very controls.
    emit controlsAboutToBeDeleted(doomed);
    m_selection.clear();
    m_current = nullptr;
    for (QWidget* w : doomed) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    refreshOverlay();
    emit selectionChanged(nullptr);
}

// ---- placing and names

void FormDesigner::placeComponentClass(const QString& className)
{
    // The next left press on the surface creates a control of this class through placeAt. Escape
    // or cancelPlacing ends this mode.
    m_placingClass = className;
}

void FormDesigner::cancelPlacing()
{
    m_placingClass.clear();
}

QString FormDesigner::classNameOf(const QWidget* control) const
{
    if (m_classNameOf) return m_classNameOf(control);
    // Without an injected mapper, the Qt class name is used.
    return QString::fromLatin1(control->metaObject()->className());
}

bool FormDesigner::isValidName(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

QString FormDesigner::uniqueName(const QString& className) const
{
    // Examples: "TButton" gives "Button1", or "Button2" if that is taken. "T" keeps its T and
    // gives "T1". "3D" gives "Component3D1". Taken names come from the form window and all of its
    // QObject descendants.
    QString base = className;
    if (base.size() > 1 && base.at(0) == QLatin1Char('T')) base.remove(0, 1);
    base.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
    if (base.isEmpty() || base.at(0).isDigit()) base.prepend(QStringLiteral("Component"));
    QSet<QString> taken;
    if (QWidget* form = parentForm()) {
        taken.insert(form->objectName());
        for (QObject* o : form->findChildren<QObject*>())
            taken.insert(o->objectName());
    }
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!taken.contains(name)) return name;
    }
}

// Gives every control in these subtrees that has no valid name, or one another object of
// the form also has, a new one.
void FormDesigner::nameNewControls(const QList<QWidget*>& controls)
{
    QWidget* form = parentForm();
    // The walk covers the given controls and the children of containers. owners counts the form
    // itself and any other object with the same name. Example: a pasted "Button1" where a Button1
    // already exists gets owners 1 and a new name. This needs a root, since it uses the form.
    QList<QWidget*> pending = controls;
    while (!pending.isEmpty()) {
        QWidget* w = pending.takeFirst();
        const QString name = w->objectName();
        int owners = 0;
        if (isValidName(name)) {
            owners = form->objectName() == name ? 1 : 0;
            for (QObject* o : form->findChildren<QObject*>(name))
                if (o != w) ++owners;
        }
        if (!isValidName(name) || owners > 0) w->setObjectName(uniqueName(classNameOf(w)));
        if (isContainer(w)) pending.append(childOrder(w));
    }
}

void FormDesigner::placeAt(const QPoint& rootPos)
{
    // Placing mode ends whatever happens next, even without a factory or when creation fails.
    const QString className = m_placingClass;
    m_placingClass.clear();
    if (!m_factory) return;
    QWidget* parent = containerAt(rootPos);
    // The factory may choose another parent. The control is moved into the container under the
    // point.
    QWidget* made = m_factory(className, parent);
    if (!made) return;
    if (made->parentWidget() != parent) made->setParent(parent);
    // An unusable name is replaced from the class. A valid name is still checked for clashes,
    // together with its subtree.
    if (!isValidName(made->objectName()) || made->objectName().isEmpty())
        made->setObjectName(uniqueName(className));
    else
        nameNewControls({made});
    // The point is mapped from root to parent coordinates and snapped when snapping is on. A child
    // added to a visible parent stays hidden until it is shown. The overlay is raised back above
    // it.
    QPoint at = parent->mapFrom(m_root, rootPos);
    if (m_snapToGrid) at = QPoint(snap(at.x()), snap(at.y()));
    made->move(at);
    made->show();
    if (m_overlay) m_overlay->raise();
    select(made);
    emit controlPlaced(made);
}

// ---- clipboard

bool FormDesigner::canPaste() const
{
    // Pasting needs a codec to decode the data and clipboard data in the components format.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return m_codec && data && data->hasFormat(QString::fromLatin1(kComponentsMimeType));
}

bool FormDesigner::copyToClipboard()
{
    const QList<QWidget*> controls = outermostSelected();
    // Only outermost controls are serialised. The clipboard takes ownership of the QMimeData.
    if (!m_codec || controls.isEmpty()) return false;
    const QByteArray bytes = m_codec->serialise(controls);
    if (bytes.isEmpty()) return false;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kComponentsMimeType), bytes);
    QApplication::clipboard()->setMimeData(data);
    return true;
}

bool FormDesigner::cutToClipboard()
{
    // The selection is deleted only after the copy succeeded.
    if (!copyToClipboard()) return false;
    deleteSelection();
    return true;
}

bool FormDesigner::pasteFromClipboard()
{
    if (!canPaste() || !m_root) return false;
    const QByteArray bytes =
        QApplication::clipboard()->mimeData()->data(QString::fromLatin1(kComponentsMimeType));
    QWidget* parent = m_root;
    // A single selected container takes the paste inside it. Otherwise the paste goes beside the
    // current control, or into the root when nothing is current.
    if (m_current && controlCount() == 1 && isContainer(m_current))
        parent = m_current;
    else if (m_current)
        parent = m_current->parentWidget();
    // The snapshot is taken before creation, so pasted controls are compared only with controls
    // that were already there.
    const QList<QWidget*> before = childOrder(parent);
    const QList<QWidget*> pasted = m_codec->create(bytes, parent);
    if (pasted.isEmpty()) return false;
    nameNewControls(pasted);
    // A copy pasted where its original lies is moved off it by a grid step, so both show.
    for (QWidget* w : pasted) {
        if (w->parentWidget() != parent) w->setParent(parent);
        // Example with grid 8: an original at (16,16) and an earlier copy at (24,24) make the
        // paste move to (24,24) and then to (32,32). The guard limits this to 64 steps.
        for (int guard = 0; guard < 64; ++guard) {
            const bool covers = std::any_of(before.begin(), before.end(),
                                            [w](QWidget* other) { return other->pos() == w->pos(); });
            if (!covers) break;
            w->move(w->pos() + QPoint(m_gridSize, m_gridSize));
        }
        w->show();
    }
    if (m_overlay) m_overlay->raise();
    // The pasted controls become the selection, and the last of them is current.
    setSelection(pasted);
    emit controlsPasted(pasted);
    return true;
}

// ---- dialogs

void FormDesigner::alignDialog()
{
    // Locked controls are not moved, but the first selected control still serves as the reference.
    if (selection().isEmpty()) return;
    AlignDialog dialog(parentForm());
    if (dialog.exec() != QDialog::Accepted) return;
    changed(alignControls(selection(), dialog.horizontal(), dialog.vertical(),
                          [this](const QWidget* w) { return !isLocked(w); }));
}

void FormDesigner::sizeDialog()
{
    if (!m_current) return;
    // The current control's size is offered as the exact values.
    SizeDialog dialog(m_current->width(), m_current->height(), parentForm());
    if (dialog.exec() != QDialog::Accepted) return;
    changed(sizeControls(selection(), dialog.widthRule(), dialog.width(), dialog.heightRule(),
                         dialog.height(), [this](const QWidget* w) { return !isLocked(w); }));
}

QList<QWidget*> FormDesigner::tabOrder(QWidget* parent) const
{
    QList<QWidget*> stops;
    if (!parent) return stops;
    const QList<QWidget*> children = childOrder(parent);
    // The stops are tab-focusable children plus containers, which hold stops of their own.
    for (QWidget* w : children)
        if (isContainer(w) || (w->focusPolicy() & Qt::TabFocus)) stops.append(w);
    // Stops without a recorded place come after the recorded ones, in focus chain order.
    QHash<QWidget*, int> chain;
    int i = 0;
    QWidget* w = parent->window();
    // The walk goes once round the focus ring, starting at the window, and stops on returning to
    // it or at null.
    do {
        chain.insert(w, i++);
        w = w->nextInFocusChain();
    } while (w && w != parent->window());
    const QList<QPointer<QWidget>> recorded = m_tabOrders.value(parent);
    // A recorded stop ranks by its recorded index. Any other stop ranks by the recorded count plus
    // its focus chain position. Example: recorded [B, A] and C at chain position 5 give B 0, A 1,
    // C 7. The stable sort keeps child order among ties.
    auto place = [&](QWidget* c) {
        for (int r = 0; r < recorded.size(); ++r)
            if (recorded.at(r) == c) return r;
        return int(recorded.size()) + chain.value(c);
    };
    std::stable_sort(stops.begin(), stops.end(), [&](QWidget* a, QWidget* b) { return place(a) < place(b); });
    return stops;
}

void FormDesigner::setTabOrder(QWidget* parent, const QList<QWidget*>& order)
{
    if (!parent) return;
    // The order is kept as QPointers, so a destroyed control no longer matches any stop.
    QList<QPointer<QWidget>> recorded;
    for (QWidget* w : order)
        recorded.append(w);
    m_tabOrders.insert(parent, recorded);
    // The live focus chain follows for the controls that take focus (it is the form's own
    // business when it is run; Qt leaves some of these moves undone).
    QWidget* previous = nullptr;
    // Stops without tab focus, such as containers, are skipped, but the chain still links the
    // stops on either side of them.
    for (QWidget* w : order) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void FormDesigner::tabOrderDialog()
{
    if (!m_root) return;
    // The stops edited are those of the current control's parent, or of the root when nothing is
    // current.
    QWidget* parent = m_current ? m_current->parentWidget() : m_root.data();
    const QList<QWidget*> order = tabOrder(parent);
    QStringList classNames;
    for (const QWidget* w : order)
        classNames.append(classNameOf(w));
    TabOrderDialog dialog(order, classNames, parentForm());
    if (dialog.exec() != QDialog::Accepted) return;
    const QList<QWidget*> chosen = dialog.order();
    // An unchanged order is neither recorded nor signalled.
    if (chosen == tabOrder(parent)) return;
    setTabOrder(parent, chosen);
    emit tabOrderChanged(parent, chosen);
}

// ---- drawing

void FormDesigner::update()
{
    // Destroyed controls leave the selection. If the current control is gone, the last remaining
    // selected one takes its place.
    pruneSelection();
    if (m_current.isNull() && !m_selection.isEmpty()) m_current = m_selection.last();
    if (m_overlay && m_root) {
        m_overlay->setGeometry(m_root->rect());
        m_overlay->raise();
    }
    if (m_root) m_root->update();
    refreshOverlay();
}

void FormDesigner::refreshOverlay()
{
    if (m_overlay) m_overlay->update();
}

QList<QRect> FormDesigner::handleRects(const QWidget* control) const
{
    QList<QRect> out;
    if (!control || !m_root) return out;
    // The control's rectangle in root coordinates, which are the overlay's coordinates.
    const QRect r(control->mapTo(m_root, QPoint(0, 0)), control->size());
    const int h = HandleSize;
    const int left = r.x() - h / 2, right = r.x() + r.width() - h / 2;
    const int top = r.y() - h / 2, bottom = r.y() + r.height() - h / 2;
    const int midX = r.x() + r.width() / 2 - h / 2, midY = r.y() + r.height() / 2 - h / 2;
    // The handles run clockwise: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5
    // bottom, 6 bottom-left, 7 left. Each square is centred on its point, and mouseMove maps these
    // indices to edges.
    for (const QPoint& p :
         {QPoint(left, top), QPoint(midX, top), QPoint(right, top), QPoint(right, midY),
          QPoint(right, bottom), QPoint(midX, bottom), QPoint(left, bottom), QPoint(left, midY)})
        out.append(QRect(p, QSize(h, h)));
    return out;
}

QRect FormDesigner::rubberBand() const
{
    // Normalising keeps the size positive when the drag goes up or left.
    return QRect(m_dragStart, m_dragNow).normalized();
}

void FormDesigner::paintOverlay(QPaintEvent*)
{
    QPainter painter(m_overlay);
    const QList<QWidget*> all = selection();
    for (QWidget* w : all) {
        // Hidden controls get no handles. A lone selected control is always drawn in black.
        if (!w->isVisible()) continue;
        const bool locked = isLocked(w);
        // The current control's handles are solid black, the other selected controls' grey;
        // a locked control's handles are hollow.
        const QColor colour = (w == m_current || all.size() == 1) ? Qt::black : Qt::darkGray;
        painter.setPen(colour);
        for (const QRect& h : handleRects(w)) {
            if (locked) {
                painter.fillRect(h, Qt::white);
                painter.drawRect(h.adjusted(0, 0, -1, -1));
            } else {
                painter.fillRect(h, colour);
            }
        }
    }
    if (m_drag == Drag::Band) {
        QPen pen(Qt::black);
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        // The one-pixel shrink keeps the outline inside the band's rectangle.
        painter.drawRect(rubberBand().adjusted(0, 0, -1, -1));
    }
}

void FormDesigner::paintGrid(QWidget* widget)
{
    QPainter painter(widget);
    painter.setPen(Qt::black);
    QPolygon points;
    // Dots sit at each grid multiple from the widget's own origin. They are drawn after the widget
    // has painted itself, so they show on top.
    for (int y = 0; y < widget->height(); y += m_gridSize)
        for (int x = 0; x < widget->width(); x += m_gridSize)
            points.append(QPoint(x, y));
    painter.drawPoints(points);
}

// ---- events

QPoint FormDesigner::toRoot(const QMouseEvent* event) const
{
    // Going through the global position gives every event root coordinates, whichever nested
    // widget received it.
    return m_root->mapFromGlobal(event->globalPosition().toPoint());
}

bool FormDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_active || !m_root) return false;
    // The overlay follows the root's size. A newly added child would cover it, so it is raised
    // again.
    if (watched == m_root && event->type() == QEvent::Resize && m_overlay)
        m_overlay->setGeometry(m_root->rect());
    if (watched == m_root && event->type() == QEvent::ChildAdded && m_overlay) m_overlay->raise();
    const bool inside = inDesign(watched);
    // Outside the design tree, only keys aimed at the form window are handled, and only while
    // focus is nowhere or inside the design tree. An accepted ShortcutOverride makes Qt deliver
    // the key as a KeyPress instead of firing a shortcut.
    if (!inside) {
        // Keys typed while the form itself has the focus: the surface's own keys are taken,
        // the rest keep their meaning for the form.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
            watched == parentForm() &&
            (!parentForm()->focusWidget() || inDesign(parentForm()->focusWidget()))) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::ShortcutOverride) {
                if (!isSurfaceKey(key)) return false;
                event->accept();
                return true;
            }
            return keyPress(key);
        }
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Paint:
        // The widget paints itself first through the public QObject::event, since QWidget::event
        // is protected. Returning true then stops it painting a second time over the dots.
        if (m_displayGrid && isContainer(widget)) {
            static_cast<QObject*>(widget)->event(event);
            paintGrid(widget);
            return true;
        }
        return false;
    // Mouse events taken are accepted too, or they would travel on to the parents.
    case QEvent::MouseButtonPress:
        // mousePress always returns true, so no press reaches a designed control.
        event->accept();
        return mousePress(widget, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        // The press before it has done the work (a second Shift+click would undo it).
        event->accept();
        return true;
    case QEvent::MouseMove:
        event->accept();
        mouseMove(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        event->accept();
        mouseRelease();
        return true;
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        event->accept();
        return true;
    // Keys never reach the controls being designed.
    case QEvent::ShortcutOverride:
        // Only the surface's own keys are claimed, so other shortcuts still work.
        if (!isSurfaceKey(static_cast<QKeyEvent*>(event))) return false;
        event->accept();
        return true;
    // Keys are consumed whatever keyPress returns. Unhandled ones are reported through keyDown.
    case QEvent::KeyPress:
        event->accept();
        keyPress(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::KeyRelease:
        event->accept();
        return true;
    case QEvent::Move:
    case QEvent::Resize:
        // Handles follow a moved or resized control. The root's own resize is handled above.
        if (widget != m_root) refreshOverlay();
        return false;
    default:
        return false;
    }
}

bool FormDesigner::mousePress(QWidget* widget, QMouseEvent* event)
{
    const QPoint at = toRoot(event);
    if (event->button() == Qt::RightButton) {
        // A right-click on an unselected control selects it alone. On a selected control, the
        // multiple selection is kept for the menu.
        if (QWidget* c = controlAt(widget); c && !selection().contains(c)) select(c);
        if (m_popupMenu) m_popupMenu->popup(event->globalPosition().toPoint());
        return true;
    }
    // Other buttons are swallowed without effect.
    if (event->button() != Qt::LeftButton) return true;
    // The drag starts from the press point. A pending placement takes precedence over selecting.
    m_dragStart = m_dragNow = at;
    m_dragChanged = false;
    if (!m_placingClass.isEmpty()) {
        placeAt(at);
        return true;
    }
    // A handle of a selected control that is not locked: sizing.
    for (QWidget* w : selection()) {
        if (isLocked(w)) continue;
        const QList<QRect> handles = handleRects(w);
        for (int i = 0; i < handles.size(); ++i) {
            // Handles are hit with one pixel of tolerance, and the first hit wins. Sizing keeps a
            // single geometry entry.
            if (handles.at(i).adjusted(-1, -1, 1, 1).contains(at)) {
                m_drag = Drag::Size;
                m_dragControl = w;
                m_dragHandle = i;
                m_startGeometry = {{w, w->geometry()}};
                return true;
            }
        }
    }
    QWidget* control = controlAt(widget);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (!control || (isContainer(control) && (event->modifiers() & Qt::ControlModifier))) {
        // The background of the root, or Ctrl inside a container: a rubber band.
        m_drag = Drag::Band;
        m_bandParent = control ? control : m_root.data();
        m_bandAdds = shift;
        // Without Shift, the band replaces the selection. With Shift, the band's controls are
        // added on release.
        if (!shift) clearSelection();
        refreshOverlay();
        return true;
    }
    if (shift) {
        // Shift-clicking a selected control removes it and starts no drag.
        if (selection().contains(control)) {
            QList<QWidget*> rest = selection();
            rest.removeAll(control);
            setSelection(rest);
            m_drag = Drag::None;
            return true;
        }
        addToSelection(control);
    } else if (!selection().contains(control)) {
        select(control);
    } else if (m_current != control) {
        m_current = control;
        refreshOverlay();
        emit selectionChanged(control);
    }
    m_drag = Drag::Move;
    m_dragControl = control;
    m_startGeometry.clear();
    // Only the outermost unlocked controls move, from the geometries recorded here.
    for (QWidget* w : outermostSelected())
        if (!isLocked(w)) m_startGeometry.append({w, w->geometry()});
    return true;
}

void FormDesigner::mouseMove(QMouseEvent* event)
{
    if (m_drag == Drag::None) return;
    m_dragNow = toRoot(event);
    // The delta is measured from the press point and applied to the start geometries, so movement
    // never accumulates drift.
    QPoint delta = m_dragNow - m_dragStart;
    if (m_drag == Drag::Band) {
        refreshOverlay();
        return;
    }
    if (m_drag == Drag::Move) {
        if (m_startGeometry.isEmpty()) return;
        // The dragged control (or the first movable one) lands on the grid; the rest follow.
        QRect lead = m_startGeometry.first().second;
        // The first entry stands in when the dragged control is locked or nested and so has no
        // entry.
        for (const auto& [w, r] : m_startGeometry)
            if (w == m_dragControl) lead = r;
        if (m_snapToGrid) {
            const QPoint to = lead.topLeft() + delta;
            // Example with grid 8: a lead at (10,10) and delta (5,3) reach (15,13), which snaps to
            // (16,16). The delta becomes (6,6) for every control.
            delta = QPoint(snap(to.x()), snap(to.y())) - lead.topLeft();
        }
        for (const auto& [w, r] : m_startGeometry) {
            // Destroyed controls and controls already in place are skipped.
            if (!w || w->pos() == r.topLeft() + delta) continue;
            w->move(r.topLeft() + delta);
            m_dragChanged = true;
        }
        refreshOverlay();
        return;
    }
    // Sizing: the handle's edges follow the pointer.
    if (m_startGeometry.isEmpty() || !m_startGeometry.first().first) return;
    QWidget* w = m_startGeometry.first().first;
    const QRect start = m_startGeometry.first().second;
    int left = start.x(), top = start.y(), right = start.x() + start.width(),
        bottom = start.y() + start.height();
    auto edge = [this](int value) { return m_snapToGrid ? snap(value) : value; };
    const int h = m_dragHandle;
    // Left edge for handles 0, 6 and 7; right for 2, 3 and 4; top for 0, 1 and 2; bottom for 4, 5
    // and 6. Each edge stays at least one pixel from the opposite one.
    if (h == 0 || h == 6 || h == 7) left = std::min(edge(left + delta.x()), right - 1);
    if (h == 2 || h == 3 || h == 4) right = std::max(edge(right + delta.x()), left + 1);
    if (h == 0 || h == 1 || h == 2) top = std::min(edge(top + delta.y()), bottom - 1);
    if (h == 4 || h == 5 || h == 6) bottom = std::max(edge(bottom + delta.y()), top + 1);
    const QRect to(left, top, right - left, bottom - top);
    if (to != w->geometry()) {
        w->setGeometry(to);
        m_dragChanged = true;
    }
    refreshOverlay();
}

void FormDesigner::mouseRelease()
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (drag == Drag::Band && m_bandParent) {
        // Only the corner is mapped into the band parent's coordinates. The size needs no change,
        // since mapping only shifts.
        const QRect band(m_bandParent->mapFrom(m_root, rubberBand().topLeft()), rubberBand().size());
        QList<QWidget*> chosen = m_bandAdds ? selection() : QList<QWidget*>{};
        // Only visible direct children of the band parent that intersect the band are taken. With
        // Shift, the earlier selection stays first.
        for (QWidget* c : childOrder(m_bandParent))
            if (c->isVisible() && c->geometry().intersects(band) && !chosen.contains(c)) chosen.append(c);
        setSelection(chosen);
    } else if ((drag == Drag::Move || drag == Drag::Size) && m_dragChanged) {
        // Only controls whose geometry really differs from the start are reported.
        QList<QWidget*> touched;
        for (const auto& [w, r] : m_startGeometry)
            if (w && w->geometry() != r) touched.append(w);
        changed(touched);
    }
    // Clearing here makes the next gesture start fresh.
    m_startGeometry.clear();
    m_dragChanged = false;
    refreshOverlay();
}

bool FormDesigner::isSurfaceKey(const QKeyEvent* event)
{
    // Only Shift, Ctrl and Alt are compared. These are the keys keyPress acts on, except Escape,
    // which is left unclaimed so its shortcuts still work.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return !(mods & Qt::AltModifier);
    case Qt::Key_Delete:
        return mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    case Qt::Key_Insert:
        return mods == Qt::ShiftModifier || mods == Qt::ControlModifier;
    case Qt::Key_A:
        return mods == Qt::ControlModifier;
    default:
        return false;
    }
}

bool FormDesigner::keyPress(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // With Ctrl a step is one grid cell. Example with grid 8: Ctrl+Right moves by 8, and
    // Ctrl+Shift+Right widens by 8.
    const int step = (mods & Qt::ControlModifier) ? m_gridSize : 1;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        break;
    }
    // Alt with an arrow is not handled here and ends up in keyDown.
    if ((dx || dy) && !(mods & Qt::AltModifier)) {
        if (mods & Qt::ShiftModifier)
            sizeSelection(dx, dy);
        else
            moveSelection(dx, dy);
        return true;
    }
    if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
        deleteSelection();
        return true;
    }
    if (event->key() == Qt::Key_Delete && mods == Qt::ShiftModifier) {
        cutToClipboard();
        return true;
    }
    if (event->key() == Qt::Key_Insert && mods == Qt::ControlModifier) {
        copyToClipboard();
        return true;
    }
    if (event->key() == Qt::Key_Insert && mods == Qt::ShiftModifier) {
        pasteFromClipboard();
        return true;
    }
    if (event->key() == Qt::Key_A && mods == Qt::ControlModifier) {
        selectAll();
        return true;
    }
    // Escape first cancels placing. Otherwise it selects the current control's parent, climbing
    // one level per press until the root's children.
    if (event->key() == Qt::Key_Escape) {
        if (!m_placingClass.isEmpty()) {
            cancelPlacing();
            return true;
        }
        if (m_current && m_current->parentWidget() != m_root) {
            select(m_current->parentWidget());
            return true;
        }
    }
    // Unhandled keys are reported, and false lets a key aimed at the form keep its meaning there.
    emit keyDown(event->key(), event->modifiers());
    return false;
}

} // namespace FormDesign
