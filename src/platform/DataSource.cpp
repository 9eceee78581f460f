/*
 * Relays one dataset's signals to the controls bound to this source, each passed on only while the
 * source is enabled. setDataSet drops the connections kept in m_connections, connects the new
 * dataset and tells controls to redraw everything. Because m_dataSet is a QPointer, it becomes
 * null when the dataset is destroyed; the destroyed handler then clears the connection handles and
 * reports Inactive. state() and edit() treat a disabled source or a missing dataset as inactive.
 */
#include "platform/DataSource.h"

DataSource::DataSource(QObject* owner) : QObject(owner)
{
}

DataSource::~DataSource()
{
    for (const auto& c : m_connections)
        QObject::disconnect(c);
}

void DataSource::setDataSet(DataSet* dataSet)
{
    // Assigning the same dataset again emits nothing.
    if (m_dataSet == dataSet) return;
    for (const auto& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    connectDataSet();
    emit dataSetChanged();
    emit stateChanged(state());
    emit dataChanged(nullptr);
}

void DataSource::setEnabled(bool on)
{
    // Both signals are re-sent so controls switch between showing the data and showing an inactive
    // dataset.
    if (m_enabled == on) return;
    m_enabled = on;
    emit stateChanged(state());
    emit dataChanged(nullptr);
}

DataSetState DataSource::state() const
{
    if (!m_dataSet || !m_enabled) return DataSetState::Inactive;
    return m_dataSet->state();
}

bool DataSource::edit()
{
    if (!m_dataSet || !m_enabled) return false;
    const DataSetState s = m_dataSet->state();
    // Already editing or inserting counts as success without touching the dataset.
    if (s == DataSetState::Edit || s == DataSetState::Insert) return true;
    if (s == DataSetState::Browse && m_autoEdit) {
        m_dataSet->edit();
        // The state is read again instead of assumed, since edit() may leave the dataset in
        // Browse.
        return m_dataSet->state() == DataSetState::Edit || m_dataSet->state() == DataSetState::Insert;
    }
    return false;
}

void DataSource::connectDataSet()
{
    if (!m_dataSet) return;
    DataSet* ds = m_dataSet;
    m_connections << connect(ds, &DataSet::stateChanged, this, [this](DataSetState) {
        if (m_enabled) emit stateChanged(state());
    });
    m_connections << connect(ds, &DataSet::currentRowChanged, this, [this](int) {
        if (m_enabled) emit dataChanged(nullptr);
    });
    m_connections << connect(ds, &DataSet::recordChanged, this, [this]() {
        if (m_enabled) emit dataChanged(nullptr);
    });
    m_connections << connect(ds, &DataSet::reset, this, [this]() {
        if (m_enabled) emit dataChanged(nullptr);
    });
    m_connections << connect(ds, &DataSet::fieldChanged, this, [this](Field* f) {
        if (m_enabled) emit dataChanged(f);
    });
    m_connections << connect(ds, &DataSet::updateRecordRequested, this, [this]() {
        if (m_enabled) emit updateData();
    });
    // Not gated by m_enabled: controls must learn of the loss even while the source is disabled.
    m_connections << connect(ds, &QObject::destroyed, this, [this]() {
        m_connections.clear();
        emit dataSetChanged();
        emit stateChanged(DataSetState::Inactive);
    });
}
