/*
 * Builds the datasets, data sources and connections of a data module, and supplies shared error
 * and close helpers. Every factory passes its new dataset through Adopt. Adopt names the dataset,
 * binds its connection, records it in m_dataSets and, when a source name is given, creates a
 * DataSource recorded in m_dataSources. DataSourceOf and CloseDataSets work over those lists.
 * Connections handed to AddConnection are reparented to the module and listed for AnyConnected.
 */
#include "foundation/KvDataModule.h"

#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "foundation/KvSQLDatabase.h"
#include "foundation/KvUniqueID.h"
#include "platform/DataSource.h"
#include "platform/KvExceptions.h"

TKvDataModule::TKvDataModule(QObject* AOwner) : QObject(AOwner)
{
}

TKvDataModule::~TKvDataModule()
{
    // Runs in the destructor body, before QObject deletes the module's child datasets and
    // connections.
    CloseDataSets();
}

void TKvDataModule::CloseDataSets() noexcept
{
    for (DataSet* ds : std::as_const(m_dataSets))
        CloseQuietly(ds);
}

QString TKvDataModule::ErrorText(const std::exception& error)
{
    if (const auto* kv = dynamic_cast<const EKvException*>(&error)) return kv->message();
    return QString::fromUtf8(error.what());
}

void TKvDataModule::ShowError(MsgKind kind, const std::exception& error, const QString& suffix)
{
    MessageService::instance().show(kind, ErrorText(error) + suffix, MsgButton::Ok);
}

void TKvDataModule::CloseQuietly(DataSet* dataSet) noexcept
{
    // Any exception from close is discarded, because one escaping this noexcept function would end
    // the program through std::terminate.
    try {
        if (dataSet) dataSet->close();
    } catch (...) {
    }
}

DataSource* TKvDataModule::DataSourceOf(const DataSet* ADataSet) const
{
    // A linear search in creation order: where several sources share one dataset, the first one
    // created is returned.
    for (DataSource* s : m_dataSources)
        if (s->dataSet() == ADataSet) return s;
    return nullptr;
}

bool TKvDataModule::AnyConnected() const
{
    for (TKvSQLDatabase* db : m_connections)
        if (db->connected()) return true;
    return false;
}

void TKvDataModule::AllDataSetsAfterInsert(DataSet* DataSet)
{
    // CreateUniqueKey is called anew for each inserted row.
    if (Field* key = DataSet->findField(QStringLiteral("UNIQUEKEY"))) key->setAsString(CreateUniqueKey());
}

void TKvDataModule::BindInsertRule(const QList<DataSet*>& ADataSets)
{
    for (DataSet* ds : ADataSets)
        ds->setEvent(DataSetEvent::AfterInsert, [this](DataSet* d) { AllDataSetsAfterInsert(d); });
}

TKvSQLDatabase* TKvDataModule::AddConnection(TKvSQLDatabase* ADb)
{
    // Reparenting makes the module the QObject owner, so Qt deletes the connection together with
    // the module.
    ADb->setParent(this);
    m_connections << ADb;
    return ADb;
}

DataSource* TKvDataModule::NewSource(const QString& AName, DataSet* ADataSet)
{
    auto* source = new DataSource(this);
    source->setObjectName(AName);
    source->setDataSet(ADataSet);
    m_dataSources << source;
    return source;
}

template <class T>
T* TKvDataModule::Adopt(T* dataSet, const QString& name, TKvSQLDatabase* db, const QString& source)
{
    dataSet->setObjectName(name);
    dataSet->setConnection(db);
    m_dataSets << dataSet;
    // An empty source name creates no DataSource, and DataSourceOf then returns null for this
    // dataset.
    if (!source.isEmpty()) NewSource(source, dataSet);
    return dataSet;
}

TKvMSTable* TKvDataModule::NewTable(const QString& AName, TKvSQLDatabase* ADb, const QString& ATable,
                                    const QString& ASource)
{
    auto* t = Adopt(new TKvMSTable(this), AName, ADb, ASource);
    t->setTableName(ATable);
    return t;
}

TKvMSQuery* TKvDataModule::NewQuery(const QString& AName, TKvSQLDatabase* ADb, const QString& ASql,
                                    const QString& ASource)
{
    auto* q = Adopt(new TKvMSQuery(this), AName, ADb, ASource);
    q->setSql(ASql);
    return q;
}

TKvMSSearchQuery* TKvDataModule::NewSearchQuery(const QString& AName, TKvSQLDatabase* ADb,
                                                const QString& ASql, const QString& ASource)
{
    auto* q = Adopt(new TKvMSSearchQuery(this), AName, ADb, ASource);
    // Auto-load is switched off before setSql, so no index metadata is read from the server. The
    // constructor's earlier Loaded() call had no connection yet and loaded nothing.
    q->setAutoLoadIndexDefs(false);
    q->setSql(ASql);
    return q;
}

TKvMSStoredProc* TKvDataModule::NewStoredProc(const QString& AName, TKvSQLDatabase* ADb,
                                              const QString& AProcedure, const QString& ASource)
{
    auto* p = Adopt(new TKvMSStoredProc(this), AName, ADb, ASource);
    p->setStoredProcName(AProcedure);
    return p;
}
