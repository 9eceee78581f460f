#pragma once
// Links a dataset to the controls that show it. Controls listen to the data source,
// never to the dataset directly, so that swapping or disabling the source reaches
// them all.
#include "platform/DataSet.h"

#include <QObject>
#include <QPointer>

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject* owner = nullptr);
    ~DataSource() override;

    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* dataSet);
    // A disabled source shows its controls an inactive dataset.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // When on, a control that the user changes puts a browsing dataset into edit.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    // The dataset's state as the controls see it (Inactive without dataset or disabled).
    DataSetState state() const;
    // Called by a control before it changes a value: edits a browsing dataset when
    // autoEdit is on. Returns whether the dataset is now in edit or insert state.
    bool edit();

signals:
    void dataSetChanged(); // another dataset was assigned
    void stateChanged(DataSetState state);
    void dataChanged(Field* field); // field null: the whole record (scroll, cancel, open)
    void updateData();              // write pending control values into the fields now

private:
    void connectDataSet();
    QPointer<DataSet> m_dataSet;
    bool m_enabled = true;
    bool m_autoEdit = true;
    QList<QMetaObject::Connection> m_connections;
};
