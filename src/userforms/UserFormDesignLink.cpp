/*
 * Keeps a form document and the widgets built from it in step while a FormDesigner edits them.
 * m_objects maps each built widget to its FormObject, and m_known holds the geometry last
 * synchronised for that widget. m_contents maps container widgets (the body, scroll area contents)
 * to the object that receives their new children. attach installs callbacks the designer uses to
 * make, classify and copy controls, and connects designer signals that write geometry, order, tab
 * order, names and deletions back into the document. Pixels pass through m_scale both ways, so the
 * document holds unscaled values.
 */
#include "userforms/UserFormDesignLink.h"

#include "formstream/FormDocument.h"
#include "platform/DataSource.h"

#include <QScrollArea>
#include <QSet>
#include <climits>
#include <cmath>

namespace {

bool holdsControls(UserFormKind kind)
{
    // Only these kinds are reported to the designer as containers; containerObject accepts
    // GroupBox and Panel objects directly and scroll boxes through their content widget.
    return kind == UserFormKind::GroupBox || kind == UserFormKind::Panel || kind == UserFormKind::ScrollBox;
}

// A class a designer may place or paste: a registered one that is a control.
const UserFormClass* placeableClass(const QByteArray& className)
{
    const UserFormClass* cls = FindUserFormClass(className);
    // An unknown class, an unregistered one, or one of the Kept or MainMenu kinds yields null and
    // cannot be placed or pasted.
    if (!cls || !cls->registered || cls->kind == UserFormKind::Kept || cls->kind == UserFormKind::MainMenu)
        return nullptr;
    return cls;
}

// The size a new control of a kind starts with, in 96-based pixels.
QSize initialSize(UserFormKind kind)
{
    switch (kind) {
    case UserFormKind::Label:
    case UserFormKind::DbText:
        return {65, 17};
    case UserFormKind::GroupBox:
    case UserFormKind::DbRadioGroup:
        return {185, 105};
    case UserFormKind::Panel:
        return {185, 41};
    case UserFormKind::Image:
    case UserFormKind::DbImage:
        return {105, 105};
    case UserFormKind::Shape:
        return {65, 65};
    case UserFormKind::Bevel:
        return {50, 50};
    case UserFormKind::DbMemo:
        return {185, 89};
    case UserFormKind::DbCheckBox:
        return {97, 17};
    case UserFormKind::Button:
        return {75, 25};
    default:
        // Any kind not listed starts at 121 by 21.
        return {121, 21};
    }
}

bool hasCaption(UserFormKind kind)
{
    // makeControl gives kinds listed here their own name as the initial Caption.
    switch (kind) {
    case UserFormKind::Label:
    case UserFormKind::GroupBox:
    case UserFormKind::Panel:
    case UserFormKind::DbCheckBox:
    case UserFormKind::DbRadioGroup:
    case UserFormKind::Button:
        return true;
    default:
        return false;
    }
}

bool anyNamed(const FormObject& object, const QByteArray& name, const FormObject* except)
{
    // Searches depth-first; except itself is skipped, but its children are still searched.
    if (&object != except && object.name() == name) return true;
    for (int i = 0; i < object.childCount(); ++i)
        if (anyNamed(*object.child(i), name, except)) return true;
    return false;
}

template <typename F> void forEachObject(FormObject& object, F f)
{
    // Visits the object before its children, depth-first; f is passed by value, so the calls share
    // only what it captures by reference.
    f(object);
    for (int i = 0; i < object.childCount(); ++i)
        forEachObject(*object.child(i), f);
}

} // namespace

// A scale of zero or less is taken as 1.0, so unscaled never divides by zero or flips signs.
UserFormDesignLink::UserFormDesignLink(FormDocument& document, const UserFormBuild& build, QWidget* body,
                                       DataSource* source, const QString& dataSourceName, QObject* parent)
    : QObject(parent), m_document(document), m_body(body), m_source(source), m_sourceName(dataSourceName),
      m_scale(build.scale > 0 ? build.scale : 1.0)
{
    // The body stands for the document root as a container, so controls dropped on the form itself
    // go under the root.
    m_contents.insert(body, &document.root());
    mapBuilt(build, document.root());
}

UserFormDesignLink::~UserFormDesignLink()
{
    // A surface that outlives the link must not call into it.
    if (m_designer) {
        // Empty functions replace the callbacks, which all capture this.
        m_designer->setComponentCodec(nullptr);
        m_designer->setControlFactory({});
        m_designer->setClassNameOf({});
        m_designer->setContainerTest({});
    }
}

void UserFormDesignLink::mapBuilt(const UserFormBuild& build, const FormObject& under)
{
    // Each built widget is matched by its name through under.findChild; widgets already gone or
    // names without an object are skipped, and a scroll area's inner widget is also registered as
    // a container for the area's object.
    for (auto it = build.widgets.cbegin(); it != build.widgets.cend(); ++it) {
        QWidget* w = it.value().data();
        if (!w) continue;
        FormObject* object = under.findChild(it.key().toLatin1());
        if (!object) continue;
        m_objects.insert(w, object);
        m_known.insert(w, w->geometry());
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
            m_contents.insert(area->widget(), object);
    }
}

void UserFormDesignLink::attach(FormDesign::FormDesigner* designer)
{
    m_designer = designer;
    // Every callback captures this, which is why the destructor clears them.
    designer->setControlFactory([this](const QString& c, QWidget* parent) { return makeControl(c, parent); });
    designer->setClassNameOf([this](const QWidget* w) {
        const FormObject* o = objectOf(w);
        // A widget the link does not map reports the class TControl.
        return o ? o->classNameText() : QStringLiteral("TControl");
    });
    designer->setContainerTest([this](const QWidget* w) {
        const FormObject* o = objectOf(w);
        const UserFormClass* cls = o ? FindUserFormClass(o->className()) : nullptr;
        return cls && holdsControls(cls->kind);
    });
    designer->setComponentCodec(this);
    // storeGeometry writes only the coordinates that differ from m_known, so a move alone updates
    // just Left and Top.
    connect(designer, &FormDesign::FormDesigner::controlsChanged, this, [this](const QList<QWidget*>& list) {
        for (QWidget* w : list)
            storeGeometry(w);
    });
    connect(designer, &FormDesign::FormDesigner::controlsAboutToBeDeleted, this,
            &UserFormDesignLink::deleted);
    connect(designer, &FormDesign::FormDesigner::orderChanged, this, &UserFormDesignLink::reorder);
    connect(designer, &FormDesign::FormDesigner::tabOrderChanged, this, &UserFormDesignLink::tabOrder);
    connect(designer, &FormDesign::FormDesigner::controlsPasted, this, &UserFormDesignLink::pasted);
    connect(designer, &FormDesign::FormDesigner::controlPlaced, this, &UserFormDesignLink::placed);
}

FormObject* UserFormDesignLink::objectOf(const QWidget* widget) const
{
    return m_objects.value(widget, nullptr);
}

QWidget* UserFormDesignLink::widgetOf(const QString& name) const
{
    // Linear search over every mapped widget, comparing names exactly; the first match wins.
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
        if (it.value()->nameText() == name) return const_cast<QWidget*>(it.key());
    return nullptr;
}

FormObject* UserFormDesignLink::containerObject(QWidget* widget) const
{
    // The body and scroll-area contents resolve through m_contents; otherwise only GroupBox and
    // Panel objects accept children, and any other widget gives null, which makes makeControl and
    // create refuse.
    if (FormObject* content = m_contents.value(widget, nullptr)) return content;
    FormObject* o = objectOf(widget);
    const UserFormClass* cls = o ? FindUserFormClass(o->className()) : nullptr;
    return cls && (cls->kind == UserFormKind::GroupBox || cls->kind == UserFormKind::Panel) ? o : nullptr;
}

bool UserFormDesignLink::nameTaken(const QString& name, const FormObject* except) const
{
    // A name is taken if any document object other than except bears it, if the window bears it,
    // or if any object under the window bears it other than the widget mapped to except.
    if (anyNamed(m_document.root(), name.toLatin1(), except)) return true;
    if (!m_body) return false;
    QWidget* form = m_body->window();
    if (form->objectName() == name) return true;
    for (QObject* o : form->findChildren<QObject*>(name)) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !except || objectOf(w) != except) return true;
    }
    return false;
}

QString UserFormDesignLink::freeName(const QByteArray& className) const
{
    // One leading T is dropped and a counter starts at 1: TButton gives Button1, or Button2 when
    // Button1 is taken; a class named just "T" keeps its T.
    QString base = QString::fromLatin1(className);
    if (base.size() > 1 && base.at(0) == QLatin1Char('T')) base.remove(0, 1);
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!nameTaken(name)) return name;
    }
}

int UserFormDesignLink::unscaled(int pixels) const
{
    // Divides by m_scale and rounds to the nearest integer: at scale 1.5, 150 pixels are stored as
    // 100.
    return int(std::lround(double(pixels) / m_scale));
}

void UserFormDesignLink::storeGeometry(QWidget* widget)
{
    FormObject* object = objectOf(widget);
    if (!object) return;
    const QRect now = widget->geometry();
    const auto was = m_known.constFind(widget);
    const bool known = was != m_known.cend();
    const std::pair<const char*, int> coords[] = {
        {"Left", now.x()}, {"Top", now.y()}, {"Width", now.width()}, {"Height", now.height()}};
    // A widget absent from m_known gets INT_MIN as every earlier value, so all four coordinates
    // are written.
    const int before[] = {known ? was->x() : INT_MIN, known ? was->y() : INT_MIN,
                          known ? was->width() : INT_MIN, known ? was->height() : INT_MIN};
    for (int i = 0; i < 4; ++i)
        if (coords[i].second != before[i])
            object->properties().setInteger(QByteArray(coords[i].first), unscaled(coords[i].second));
    // Recorded after writing, so the next call compares against this geometry.
    m_known.insert(widget, now);
}

void UserFormDesignLink::applyGeometry(QWidget* widget)
{
    const FormObject* object = objectOf(widget);
    if (!object) return;
    // A missing or non-integer property keeps the widget's current coordinate; values are
    // multiplied by m_scale, and width and height are clamped to at least zero.
    auto coord = [&](const char* name, int now) {
        const FormValue* v = object->value(name);
        bool ok = false;
        const qint64 n = v ? v->toInteger(&ok) : 0;
        return ok ? int(std::lround(double(n) * m_scale)) : now;
    };
    const QRect g = widget->geometry();
    const QRect to(coord("Left", g.x()), coord("Top", g.y()), qMax(0, coord("Width", g.width())),
                   qMax(0, coord("Height", g.height())));
    widget->setGeometry(to);
    // Setting m_known to the applied geometry makes the next storeGeometry write nothing unless
    // the widget moves.
    m_known.insert(widget, to);
    if (m_designer) m_designer->update();
}

bool UserFormDesignLink::rename(QWidget* widget, const QString& name)
{
    FormObject* object = objectOf(widget);
    // An invalid name fails; renaming to the current name succeeds unchanged; a name held
    // elsewhere fails without any change. Object and widget are renamed together, so widgetOf and
    // nameTaken stay in agreement.
    if (!object || !FormDesign::FormDesigner::isValidName(name)) return false;
    if (object->nameText() == name) return true;
    if (nameTaken(name, object)) return false;
    object->setName(name.toLatin1());
    widget->setObjectName(name);
    return true;
}

void UserFormDesignLink::bindToSource(FormObject& object)
{
    // Only classes having a DataSource property are bound, to m_sourceName written as an
    // identifier.
    if (UserFormClassHasProperty(object.className(), "DataSource") == true)
        object.properties().set("DataSource", FormValue::identifier(m_sourceName.toLatin1()));
}

QList<QWidget*> UserFormDesignLink::buildInto(const QList<FormObject*>& objects, QWidget* parent)
{
    // The run time builds the children of a root: a root holding copies of the objects,
    // at the document's pixels per inch so that they are scaled as the rest of the form.
    FormObject root("TForm", "");
    if (const FormValue* ppi = m_document.root().value("PixelsPerInch"))
        root.properties().set("PixelsPerInch", *ppi);
    // root holds copies; the built widgets are matched back to the caller's objects by name, so
    // each name must be unique within the build.
    for (const FormObject* o : objects)
        root.appendChild(*o);
    const UserFormBuild built = BuildUserForm(root, parent, m_source, m_sourceName);
    QList<QWidget*> made;
    for (FormObject* o : objects) {
        // Every descendant is mapped to its own object, but only the widgets of the top objects
        // are returned.
        forEachObject(*o, [&](FormObject& d) {
            QWidget* w = built.widgets.value(d.nameText()).data();
            if (!w) return;
            m_objects.insert(w, &d);
            m_known.insert(w, w->geometry());
            if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
                m_contents.insert(area->widget(), &d);
        });
        if (QWidget* w = built.widgets.value(o->nameText()).data()) made << w;
    }
    return made;
}

QWidget* UserFormDesignLink::makeControl(const QString& className, QWidget* parent)
{
    const UserFormClass* cls = placeableClass(className.toLatin1());
    FormObject* into = containerObject(parent);
    if (!cls || !into) return nullptr;
    FormObject object(cls->className, freeName(cls->className).toLatin1());
    const QSize size = initialSize(cls->kind);
    object.properties().setInteger("Left", 0);
    object.properties().setInteger("Top", 0);
    // The size is scaled and then unscaled, so rounding matches what the surface shows: 75 at
    // scale 1.25 becomes 94 pixels, stored back as 75.
    object.properties().setInteger("Width", unscaled(int(std::lround(size.width() * m_scale))));
    object.properties().setInteger("Height", unscaled(int(std::lround(size.height() * m_scale))));
    if (hasCaption(cls->kind)) object.properties().setText("Caption", object.nameText());
    bindToSource(object);
    // Added to the document before building, because buildInto maps widgets onto the objects it is
    // given.
    FormObject* added = into->appendChild(std::move(object));
    const QList<QWidget*> made = buildInto({added}, parent);
    // When nothing was built the object is taken back out, so the document holds no object without
    // a widget.
    if (made.isEmpty()) {
        into->takeChild(into->indexOfChild(added));
        return nullptr;
    }
    // Its position is where the surface puts it: written when it is placed.
    m_known.remove(made.first());
    return made.first();
}

void UserFormDesignLink::placed(QWidget* control)
{
    FormObject* object = objectOf(control);
    if (!object) return;
    // The surface may have renamed the control while placing it; its widget name is copied into
    // the document before the geometry is stored.
    if (object->nameText() != control->objectName()) object->setName(control->objectName().toLatin1());
    storeGeometry(control);
}

QByteArray UserFormDesignLink::serialise(const QList<QWidget*>& controls)
{
    // Geometry is stored first so each copy carries the current position and size; widgets without
    // an object are left out, and when none remain empty bytes are returned.
    FormObject holder(ClipboardClass, "");
    for (QWidget* w : controls) {
        if (!objectOf(w)) continue;
        storeGeometry(w);
        holder.appendChild(*objectOf(w));
    }
    if (holder.childCount() == 0) return {};
    return FormDocument(std::move(holder)).write();
}

QList<QWidget*> UserFormDesignLink::create(const QByteArray& bytes, QWidget* parent)
{
    FormObject* into = containerObject(parent);
    std::optional<FormDocument> clip = FormDocument::read(bytes);
    // Unparsable bytes, a root of another class, or a parent that accepts no children all give an
    // empty list and add nothing.
    if (!into || !clip || clip->root().className() != ClipboardClass) return {};
    QList<FormObject*> added;
    for (int i = 0; i < clip->root().childCount(); ++i) {
        const FormObject& o = *clip->root().child(i);
        // Only the top objects' classes are checked; an unplaceable one is dropped with its
        // children.
        if (!placeableClass(o.className())) continue;
        added << into->appendChild(o);
    }
    // Every copied object whose name another object has (its original, most often) takes
    // a new one, so that the form stays readable and binding by name stays unambiguous.
    for (FormObject* top : added)
        forEachObject(*top, [&](FormObject& d) {
            // isValidName also renames copies whose names are empty or malformed.
            if (!FormDesign::FormDesigner::isValidName(d.nameText()) || nameTaken(d.nameText(), &d))
                d.setName(freeName(d.className()).toLatin1());
        });
    return buildInto(added, parent);
}

void UserFormDesignLink::pasted(const QList<QWidget*>& controls)
{
    for (QWidget* w : controls) {
        // The surface's name for a pasted widget is adopted only when no other object holds it.
        if (FormObject* o = objectOf(w);
            o && o->nameText() != w->objectName() && !nameTaken(w->objectName(), o))
            o->setName(w->objectName().toLatin1());
        storeGeometry(w);
    }
}

void UserFormDesignLink::forget(QWidget* widget)
{
    m_objects.remove(widget);
    m_known.remove(widget);
    m_contents.remove(widget);
    // Descendant widgets leave every map too, so a deleted container leaves no stale entries; the
    // document is not changed here.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        m_objects.remove(child);
        m_known.remove(child);
        m_contents.remove(child);
    }
}

void UserFormDesignLink::deleted(const QList<QWidget*>& controls)
{
    for (QWidget* w : controls) {
        FormObject* object = objectOf(w);
        if (!object) continue; // gone with a deleted container already
        forget(w);
        // Taking the object from its parent removes its whole subtree from the document, and the
        // returned pointer is discarded.
        if (FormObject* parent = object->parent()) parent->takeChild(parent->indexOfChild(object));
    }
}

void UserFormDesignLink::reorder(QWidget* parent)
{
    // The designer's child order is filtered to widgets whose objects are direct children of this
    // container.
    FormObject* into = containerObject(parent);
    if (!into || !m_designer) return;
    QList<QWidget*> order;
    for (QWidget* w : m_designer->childOrder(parent))
        if (FormObject* o = objectOf(w); o && o->parent() == into) order << w;
    // The controls take the places the controls had among the children, in their new
    // order; the other objects (menus, tables, holders) stay where they are.
    QList<int> places;
    for (QWidget* w : order)
        places << into->indexOfChild(objectOf(w));
    // Example: controls at child indexes 1, 3 and 4 with the new order C, A, B give places 1, 3
    // and 4, so C goes to 1, A to 3, B to 4, and the object at 2 stays put.
    std::sort(places.begin(), places.end());
    std::vector<std::unique_ptr<FormObject>> taken(size_t(order.size()));
    QHash<FormObject*, int> position;
    for (int i = 0; i < order.size(); ++i)
        position.insert(objectOf(order[i]), i);
    // Taken from the highest index down so the lower indexes stay valid; each object lands in
    // taken at its new position in order.
    for (int k = int(places.size()) - 1; k >= 0; --k) {
        std::unique_ptr<FormObject> o = into->takeChild(places[k]);
        const int i = position.value(o.get());
        taken[size_t(i)] = std::move(o);
    }
    for (int k = 0; k < places.size(); ++k) {
        // insertChild moves the object into a new FormObject, so the maps are pointed at the
        // returned object; the old pointers go with taken.
        FormObject* now = into->insertChild(places[k], std::move(*taken[size_t(k)]));
        QWidget* w = order[k];
        m_objects.insert(w, now);
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
            m_contents.insert(area->widget(), now);
    }
}

void UserFormDesignLink::tabOrder(QWidget* parent, const QList<QWidget*>& order)
{
    // Only the list order matters: each control with a TabOrder property gets 0, 1, 2 and so on,
    // written only when it differs, and controls without the property use up no index.
    Q_UNUSED(parent);
    int index = 0;
    for (QWidget* w : order) {
        FormObject* o = objectOf(w);
        if (!o || UserFormClassHasProperty(o->className(), "TabOrder") != true) continue;
        const FormValue* v = o->value("TabOrder");
        if (!v || v->toInteger() != index) o->properties().setInteger("TabOrder", index);
        ++index;
    }
}
