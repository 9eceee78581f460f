// Local filters and master/detail links of the dataset.
#include "platform/DataSet.h"
#include "platform/DataSetInternal.h"
#include "platform/DataSource.h"

using namespace DataSetInternal;

// --- filters --------------------------------------------------------------------------------------------

bool DataSet::acceptRow(const Values& values)
{
    // Conditions are combined with AND: the first one that fails rejects the row, and
    // onFilterRecord runs only for rows that every condition accepts.
    for (const FilterCondition& c : std::as_const(m_filter)) {
        const Field* f = fieldByName(c.fieldName);
        // lookupValue computes a lookup field's value from the row; any other field is read from
        // values at the field's index.
        const QVariant have = f->kind() == FieldKind::Lookup ? lookupValue(f, values) : values.at(f->index());
        bool ok = false;
        switch (c.op) {
        case FilterCondition::IsNull:
            ok = have.isNull();
            break;
        case FilterCondition::NotNull:
            ok = !have.isNull();
            break;
        case FilterCondition::Equal:
            ok = matches(f, have, c.value, c.caseInsensitive, c.partial);
            break;
        case FilterCondition::NotEqual:
            ok = !matches(f, have, c.value, c.caseInsensitive, c.partial);
            break;
        // These are the ordering operators. A null on either side never satisfies them, and the
        // field coerces the filter value before the comparison.
        default: {
            if (have.isNull() || c.value.isNull()) break;
            const int cmp = compareValues(have, f->coerce(c.value), c.caseInsensitive);
            ok = (c.op == FilterCondition::Less && cmp < 0) ||
                 (c.op == FilterCondition::LessOrEqual && cmp <= 0) ||
                 (c.op == FilterCondition::Greater && cmp > 0) ||
                 (c.op == FilterCondition::GreaterOrEqual && cmp >= 0);
        }
        }
        if (!ok) return false;
    }
    if (onFilterRecord) {
        // The handler reads the row through m_context, so m_context points at a read-only copy of
        // the candidate row for the call. The previous context is restored after the call, and
        // also before a thrown exception propagates.
        Values* const saved = m_context;
        const bool savedWritable = m_contextWritable;
        Values row = values;
        m_context = &row;
        m_contextWritable = false;
        bool ok = false;
        try {
            ok = onFilterRecord(this);
        } catch (...) {
            m_context = saved;
            m_contextWritable = savedWritable;
            throw;
        }
        m_context = saved;
        m_contextWritable = savedWritable;
        return ok;
    }
    return true;
}

void DataSet::rebuildView()
{
    if (!active()) return;
    checkBrowseMode();
    // Names are checked before any state changes, so an unknown field raises an error and leaves
    // the current view untouched.
    for (const FilterCondition& c : std::as_const(m_filter))
        fieldByName(c.fieldName); // unknown names raise
    // The current row is remembered by its store row so that it can be found again after the view
    // is rebuilt.
    const int current = m_current >= 0 ? storeRow(m_current) : -1;
    const bool notify = !quiet();
    if (notify) emit aboutToReset();
    // m_view is refilled from m_order only while filtering is on and there is a condition or a
    // handler to filter by.
    m_filterActive = m_filtered && (!m_filter.isEmpty() || onFilterRecord);
    m_view.clear();
    if (m_filterActive) {
        Values values;
        for (const int r : m_order) {
            m_store.read(r, values);
            if (acceptRow(values)) m_view.push_back(r);
        }
    }
    // a filter that hides everything fetched so far reads on until it shows a page
    while (m_filterActive && int(m_view.size()) < m_pageSize && m_reader.hasMore())
        fetchRows(m_pageSize, false);
    const auto& v = view();
    auto it = std::find(v.begin(), v.end(), current);
    // If the old current store row is now at view position 3, current becomes 3. If that row was
    // filtered out, the first row becomes current. An empty view gives -1.
    m_current = it != v.end() ? int(it - v.begin()) : (v.empty() ? -1 : 0);
    m_bof = m_current <= 0;
    m_eof = v.empty();
    if (notify) {
        emit reset();
        emit currentRowChanged(m_current);
    }
}

void DataSet::setFilter(const QList<FilterCondition>& conditions)
{
    m_filter = conditions;
    // Conditions are stored even while filtering is off, and they take effect when
    // setFiltered(true) rebuilds the view.
    if (m_filtered) rebuildView();
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on) return;
    m_filtered = on;
    rebuildView();
}

// --- master/detail ---------------------------------------------------------------------------------------

DataSource* DataSet::masterSource() const
{
    return m_masterSource.data();
}

void DataSet::setMasterSource(DataSource* source)
{
    if (m_masterSource == source) return;
    // Only a source whose dataset is this same dataset is rejected here.
    if (source && source->dataSet() == this) raiseError(QStringLiteral("Circular datalinks are not allowed"));
    m_masterSource = source;
    connectMaster();
    if (active()) masterChanged();
}

void DataSet::setMasterFields(const QString& fields)
{
    m_masterFields = fields;
    // Clearing the applied values makes masterChanged reopen the dataset even when the master's
    // values have not changed.
    m_appliedMaster.clear();
    if (active()) masterChanged();
}

void DataSet::setDetailFields(const QString& fields)
{
    m_detailFields = fields;
    m_appliedMaster.clear();
    if (active()) masterChanged();
}

void DataSet::connectMaster()
{
    for (const auto& c : m_masterConnections)
        QObject::disconnect(c);
    m_masterConnections.clear();
    if (!m_masterSource) return;
    // A field change reopens the detail only when that field is listed in m_masterFields, compared
    // case-insensitively. A change reported without a field always reopens it.
    m_masterConnections << connect(m_masterSource, &DataSource::dataChanged, this, [this](Field* f) {
        if (f && !splitNames(m_masterFields).contains(f->fieldName(), Qt::CaseInsensitive)) return;
        masterChanged();
    });
    m_masterConnections << connect(m_masterSource, &DataSource::stateChanged, this,
                                   [this](DataSetState) { masterChanged(); });
    m_masterConnections << connect(m_masterSource, &DataSource::dataSetChanged, this,
                                   [this]() { masterChanged(); });
}

QVariantList DataSet::masterValues() const
{
    QVariantList out;
    DataSet* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    for (const QString& name : splitNames(m_masterFields)) {
        // Without an open, non-empty master, each listed name yields a null, so the list always
        // has one entry per master field name.
        if (!master || !master->active() || master->isEmpty()) {
            out << QVariant();
            continue;
        }
        out << master->fieldByName(name)->value();
    }
    return out;
}

void DataSet::masterChanged()
{
    if (!active() || !m_masterSource || m_masterFields.isEmpty()) return;
    const QVariantList values = masterValues();
    // Reopening is skipped when every master value equals the one last applied, for example when
    // the master scrolls between rows that have the same key.
    if (!m_appliedMaster.isEmpty() && values.size() == m_appliedMaster.size()) {
        bool same = true;
        for (int i = 0; same && i < values.size(); ++i)
            same = sameValue(values[i], m_appliedMaster[i]);
        if (same) return;
    }
    checkBrowseMode();
    const bool notify = rerunOpen();
    if (notify) {
        emit reset();
        emit currentRowChanged(m_current);
    }
    fire(DataSetEvent::AfterScroll);
}

void DataSet::applyMasterValues(const QStringList& detailNames, const QVariantList& values)
{
    // Values are paired with detail names by position. Extras on either side are ignored, and
    // names that have no parameter are skipped.
    for (int i = 0; i < detailNames.size() && i < values.size(); ++i)
        if (Param* p = findParam(detailNames[i])) p->value = values[i];
}
