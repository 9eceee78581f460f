#pragma once
// Master/detail windows are one window kind (TfrmLinkedGrids) driven by a description:
// two to four levels over datasets of the configuration data module, each a grid (or, for
// a level that only picks the parent row, a lookup list), side by side or stacked. A level
// says its dataset and data source, its columns, how it follows the level above it (a
// local filter on a key column, or a query parameter set and the query reopened), the
// captions the Add, View/Edit and Delete buttons take while its grid has the focus, the
// record dialog of Add and View/Edit (laid out by RecordForm through RecordViewDialog),
// the values a new row takes from the parent row and fixed defaults, the empty-list
// messages, the delete question, and a delete rule that may refuse with a message or
// replace the delete itself (a cascade over the levels below).
//
//   const LinkedGridsDescription* d = FindLinkedGridsDescription("TfrmCFGIssueProp");
//   TfrmLinkedGrids* w = d->createWindow(modules, owner);   // the registry's modules
//
// A new window of this kind is a description, not a class.
#include "editors/CodeTableDescription.h"
#include "widgets/DbGrid.h"
#include "widgets/RecordForm.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class DataSet;
class DataSource;
class EditorRegistry;
class TdtmVARDO;
struct EditorContext;
class TfrmLinkedGrids;
class QWidget;

enum class LinkedGridLink
{
    None,        // the top level
    LocalFilter, // the rows whose linkField equals the parent's key (a filter in the client)
    QueryParam,  // the query's parameter linkField takes the parent's key; the query reopens
    // The dataset's own master/detail link (DataSet::setMasterFields): the parent's data
    // source becomes its master, parentKeyField the master fields and linkField the detail
    // fields (";"-separated, the first of the master fields the parent's key). Set when the
    // window is made, it stays on the dataset after the window closes.
    MasterFields,
};

struct LinkedGridLevel
{
    QString name;  // "Property": the grid's objectName is "grd" + name
    QString title; // heading above the grid ("Property"); empty: none
    std::function<DataSet*(TdtmVARDO&)> dataSet;
    std::function<DataSource*(TdtmVARDO&)> dataSource;
    QList<DbGridColumn> columns;
    QString orderFields; // a table closed when the window opens is opened in this order

    // A level shown as a lookup list instead of a grid (it only picks the parent row of
    // the level below): the label before it, the field shown, its width in characters and
    // the key field. Its list's objectName is "cbo" + name.
    bool lookupList = false;
    QString listLabel;
    QString listField;
    int listWidth = 0;
    QString listKeyField;

    LinkedGridLink link = LinkedGridLink::None;
    QString linkField;      // detail column (filter) or parameter name
    QString parentKeyField; // the parent level's key column
    // A local filter over more than one column: further (detail column, parent column)
    // pairs that must be equal as well.
    QList<QPair<QString, QString>> moreLinks;

    // Button captions while this level's grid has the focus.
    QString addCaption;
    QString viewCaption;
    QString deleteCaption;

    QString editCaption; // record dialog
    QList<RecordViewField> fields;
    bool dialogOnTop = false;
    // False: the dialog's OK leaves the row pending and the window's acceptPendingRow()
    // decides whether it is posted or dropped.
    bool postOnOk = true;
    // A new row: (field, parent field) copied from the parent row, then fixed values.
    QList<QPair<QString, QString>> parentDefaults;
    QList<QPair<QString, QVariant>> newRowDefaults;
    // Add with no parent row: this message (information) and nothing is added.
    QString noParentMessage;
    bool reopenAfterEdit = false; // reopen keeping the current row after an OK
    bool reopenAfterDelete = false;

    EmptyListMessage emptyOnView;
    EmptyListMessage emptyOnDelete;
    std::function<QString(DataSet*)> deleteQuestion;
    // When it gives a text, that warning (Yes/No) is asked instead of deleteQuestion
    // (a delete that takes rows of the levels below with it).
    std::function<QString(TdtmVARDO&, DataSet*)> deleteWarning;
    // After Yes: the text of a refusal (information), empty to go ahead.
    std::function<QString(TdtmVARDO&, DataSet*)> deleteRefusal;
    // Deletes the current row; empty: the dataset's own delete. A rule that writes more
    // than the row does it in one transaction.
    std::function<void(TdtmVARDO&, TfrmLinkedGrids&)> deleteRows;

    // The record dialog's rule before it posts, after the controls wrote their values: it
    // may change the row, or refuse the post (say why, then Abort()).
    std::function<void(TdtmVARDO&, DataSet*)> beforePost;

    bool isGrid() const { return !lookupList; }
};

struct LinkedGridsDescription
{
    QString name;
    QString windowClass; // "TfrmCFGIssueProp"; the objectName is it without the T
    QString caption;
    QString menuCommand;
    Qt::Orientation orientation = Qt::Horizontal; // grids side by side, or stacked
    QList<LinkedGridLevel> levels;                // parent first
    bool splitters = false;                       // the user may move the borders between grids
    // The buttons in a row under the grids, or in a column at their right.
    Qt::Orientation buttonLayout = Qt::Horizontal;
    QString note; // a text under the buttons; empty: none
    // Characters typed in a grid that do Add or Delete for it (null: none).
    QChar addKey;
    QChar deleteKey;
    // Makes the window (a class of its own); empty: a TfrmLinkedGrids.
    std::function<TfrmLinkedGrids*(const LinkedGridsDescription&, const EditorContext& modules,
                                   QWidget* owner)>
        window;

    TfrmLinkedGrids* createWindow(const EditorContext& modules, QWidget* owner = nullptr) const;

    // The window factory of a class of its own: d.window = d.windowOf<TfrmCFGIssueProp>();
    template <class Window> static auto windowOf()
    {
        return [](const LinkedGridsDescription& d, const EditorContext& modules,
                  QWidget* owner) -> TfrmLinkedGrids* { return new Window(d, modules, owner); };
    }
};

const QList<LinkedGridsDescription>& LinkedGridsDescriptions();
const LinkedGridsDescription* FindLinkedGridsDescription(const QString& windowClass);
void RegisterLinkedGridsEditors(EditorRegistry& registry);

// Deletes the current issuable item of the window and its sizes in one unit of work.
void DeleteIssuablePropertyWithSizes(TdtmVARDO& module, TfrmLinkedGrids& window);
