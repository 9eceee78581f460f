#pragma once
// The data-aware navigator: a bar of buttons acting on a data source's dataset, each
// enabled only while its action can run on the dataset as it is now.
//
//   auto* nav = new DbNavigator(this);
//   nav->setButtons({DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Edit,
//                    DbNavigator::Post, DbNavigator::Cancel, DbNavigator::Refresh});
//   nav->setDataSource(dtsInmateStatus);
//
// | button  | does                                   | enabled while                                  |
// |---------|----------------------------------------|------------------------------------------------|
// | First, Prior, Next, Last | moves (a pending change is posted first) | open, with a record to move to |
// | Insert  | inserts a new record                   | open and changeable                             |
// | Delete  | asks "Delete record?", deletes         | open, changeable, not empty (and, with
// deleteWhileEditing off, browsing) | | Edit    | puts the record into edit              | browsing a
// changeable, non-empty dataset        | | Post    | posts the pending change               | editing or
// inserting                            | | Cancel  | cancels it                             | editing or
// inserting                            | | Refresh | re-reads the dataset                   | browsing |
//
// Errors of an action are shown (runGuarded) and leave the dataset as it was. Each button
// carries its hint ("Insert new record", ...) as its tool tip; beforeAction may veto an
// action (return false). Object names: "btnFirst", "btnPrior", "btnNext", "btnLast",
// "btnInsert", "btnDelete", "btnEdit", "btnPost", "btnCancel", "btnRefresh".
#include <QPointer>
#include <QWidget>
#include <functional>

class DataSet;
class DataSource;
class QToolButton;

class DbNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button
    {
        First,
        Prior,
        Next,
        Last,
        Insert,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
        ButtonCount
    };

    explicit DbNavigator(QWidget* parent = nullptr);
    ~DbNavigator() override;

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);
    // The buttons shown, in this order (default: all).
    void setButtons(const QList<Button>& buttons);
    QToolButton* button(Button which) const { return m_buttons[which]; }
    static QString hint(Button which);

    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    // Off: Delete is disabled while the record is being added or edited.
    bool deleteWhileEditing() const { return m_deleteWhileEditing; }
    void setDeleteWhileEditing(bool on);

    // Runs an action as its button does (when the button is enabled); false when it did
    // not run or failed.
    bool doAction(Button which);
    // Called before every action; false stops it.
    std::function<bool(Button)> beforeAction;

    static inline const QString DeleteQuestion = QStringLiteral("Delete record?");

public slots:
    // Re-applies the enabled states (the dataset's signals do this by themselves).
    void updateButtons();

private:
    void bindDataSet();
    DataSet* dataSet() const;
    bool canRun(Button which) const;

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_dataSetConnections;
    QToolButton* m_buttons[ButtonCount] = {};
    bool m_confirmDelete = true;
    bool m_deleteWhileEditing = true;
};
