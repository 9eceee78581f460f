#pragma once
// The run time of user-defined forms: widgets built from a stored form's object tree,
// one description row per class the streaming knows (UserFormClasses). A row says which
// widget stands for the class and which of its properties the widget takes; everything
// else of the stored form (classes without a row, the component holder, tables, the
// designer component, properties no row reads) stays in the tree as it was read, so that
// writing the tree back gives the stream back.
//
//   UserFormBuild build = BuildUserForm(doc.root(), window, dataSource);
//   build.widgets["dbeInterviewer"]   -> the DbEdit bound to dsDataSource's INTERVIEWER
//
// Geometry is scaled from the stream's PixelsPerInch to this screen's 96-based logical
// pixels; colours are BGR numbers, "cl" names or system colours; a control whose
// ParentFont (ParentColor) is false takes its own Font.* (Color), else its parent's.
#include "formstream/FormObject.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class DataSource;
class QMenuBar;

// What a registered class becomes.
enum class UserFormKind
{
    Label,
    GroupBox,
    Panel,
    Image,
    Shape,
    Bevel,
    DbText,
    DbEdit,
    DbMemo,
    DbImage,
    DbComboBox,
    DbCheckBox,
    DbRadioGroup,
    Button,
    ScrollBox,
    MainMenu,
    DbDateTime,
    DbLookup,
    Kept, // non-visual parts the run time leaves to the tree: holders, tables, the designer
};

struct UserFormClass
{
    const char* className;
    UserFormKind kind;
    bool registered; // one of the classes registered with the streaming before a read
};

// The classes the run time knows: the registered ones in their order, then the parts of
// the base interview form (scroll box, data source, menu items, designer component).
const QList<UserFormClass>& UserFormClasses();
// The registered classes' names, in registration order.
QStringList RegisteredUserFormClasses();
const UserFormClass* FindUserFormClass(const QByteArray& className);

// What a published property holds, which decides how it is edited.
enum class UserFormPropertyType
{
    Text,
    Integer,
    Boolean,
    Enumeration, // one of values
    Set,         // any of values
    Colour,
    Font,      // the nested Font.* properties
    Strings,   // a list of lines (Items.Strings)
    Component, // the name of another component of the form
    Event,     // the name of a method of the form class
};

struct UserFormProperty
{
    QByteArray name; // nested ones by their first part ("Font", "Items")
    UserFormPropertyType type;
    QStringList values; // Enumeration and Set
};

// The published properties of a class, in name order; empty for the kept classes.
QList<UserFormProperty> UserFormClassProperties(UserFormKind kind);
// Whether a class has a property (a dotted name by its first part); nothing for a class
// the run time does not know. Usable as a FormPropertyCheck.
std::optional<bool> UserFormClassHasProperty(QByteArrayView className, QByteArrayView property);

// A colour of a stored form: a "cl" name (identifier) or an integer (BGR; the high byte
// 0x80 marks a system colour). Nothing for another value.
std::optional<QColor> UserFormColour(const FormValue& value);

struct UserFormBuild
{
    QHash<QString, QPointer<QWidget>> widgets; // by component name
    QMenuBar* menuBar = nullptr;
    QWidget* scrollBox = nullptr;
    double scale = 1.0;
    // Menu items by component name, with the method name their OnClick names.
    QHash<QString, QPointer<QAction>> menuItems;
    QHash<QString, QString> menuHandlers;
};

// Builds the children of root into window (the form's own properties: caption, client
// size, colour and font go to window itself). Data-aware controls are bound to source
// when their DataSource names dataSourceName.
UserFormBuild BuildUserForm(const FormObject& root, QWidget* window, DataSource* source,
                            const QString& dataSourceName);
