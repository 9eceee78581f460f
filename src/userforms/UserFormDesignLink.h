#pragma once
// What ties a live user-defined form to its stored object tree while it is designed: for
// every widget the run time built, the object it was built from; every change the design
// surface makes is written back into that object, so that writing the document gives the
// edited form, with untouched objects and untouched properties keeping their bytes.
//
//   UserFormDesignLink link(form.Document(), form.Built(), body, form.dsDataSource,
//                           "dsDataSource");
//   link.attach(designer);                 // factory, names, codec, signals
//   ... the user moves, places, deletes, pastes ...
//   QByteArray stream = form.Document().write();
//
// Geometry goes back in the stream's own pixels (the run time scaled it by PixelsPerInch),
// and only the coordinates that changed are written. A placed control gets only properties
// its class has; a data-aware one is bound to the form's data source. The clipboard holds
// the selected objects with everything below them as a form stream, so nothing is lost.
#include "formdesigner/FormDesigner.h"
#include "platform/DataSource.h"
#include "userforms/UserFormRuntime.h"

#include <QHash>
#include <QPointer>
#include <QRect>

class FormDocument;

class UserFormDesignLink : public QObject, public FormDesign::ComponentCodec
{
    Q_OBJECT
public:
    // body: the widget the run time built the form's root into; source: the data source
    // data-aware controls are bound to, stored under dataSourceName.
    UserFormDesignLink(FormDocument& document, const UserFormBuild& build, QWidget* body, DataSource* source,
                       const QString& dataSourceName, QObject* parent = nullptr);
    ~UserFormDesignLink() override;

    // Gives the surface the factory, the class names, the container test and the codec,
    // and listens to its changes.
    void attach(FormDesign::FormDesigner* designer);

    // The object a widget stands for (null for widgets of no stored object).
    FormObject* objectOf(const QWidget* widget) const;
    // The widget of a component name (null when none).
    QWidget* widgetOf(const QString& name) const;
    // The object controls placed inside this widget become children of (null when the
    // widget holds no stored controls).
    FormObject* containerObject(QWidget* widget) const;
    // A component name of the document and the form that nothing else has yet: the class
    // name without its leading "T" and the first free number.
    QString freeName(const QByteArray& className) const;
    // Whether some object of the document or the form has that name.
    bool nameTaken(const QString& name, const FormObject* except = nullptr) const;
    // The stream's pixels of the run time's scaled ones.
    int unscaled(int pixels) const;

    // Writes a widget's geometry back: only the coordinates that differ from what was last
    // written (or built).
    void storeGeometry(QWidget* widget);
    // Puts the widget where its object's stored geometry says (after the inspector changed
    // it), scaled as the run time does.
    void applyGeometry(QWidget* widget);
    double scale() const { return m_scale; }
    // Renames a component: the widget and its object. False for a name that is invalid
    // or taken.
    bool rename(QWidget* widget, const QString& name);

    // Makes a control of a registered class inside parent (the factory of the surface):
    // its object, with only properties the class has, is added to the document.
    QWidget* makeControl(const QString& className, QWidget* parent);

    // ComponentCodec
    QByteArray serialise(const QList<QWidget*>& controls) override;
    QList<QWidget*> create(const QByteArray& bytes, QWidget* parent) override;

    // The class name of the clipboard's holder object.
    static constexpr char ClipboardClass[] = "TUserFormComponents";

private:
    void mapBuilt(const UserFormBuild& build, const FormObject& under);
    // Builds the objects' widgets inside parent through the run time and maps them.
    QList<QWidget*> buildInto(const QList<FormObject*>& objects, QWidget* parent);
    void forget(QWidget* widget);
    void deleted(const QList<QWidget*>& controls);
    void reorder(QWidget* parent);
    void tabOrder(QWidget* parent, const QList<QWidget*>& order);
    void pasted(const QList<QWidget*>& controls);
    void placed(QWidget* control);
    void bindToSource(FormObject& object);

    FormDocument& m_document;
    QPointer<QWidget> m_body;
    QPointer<DataSource> m_source;
    QString m_sourceName;
    double m_scale = 1.0;
    QHash<const QWidget*, FormObject*> m_objects;
    // Containers whose stored children live in another widget (a scroll box's content).
    QHash<const QWidget*, FormObject*> m_contents;
    QHash<const QWidget*, QRect> m_known;
    QPointer<FormDesign::FormDesigner> m_designer;
};
