#pragma once
// Unit KvDataModule: what every data module of the program has in common, written once.
//
// A data module holds the connections it is given, builds its datasets through the
// factories below (each dataset named, bound to its connection and, when asked, given a
// data source beside it), keeps them in creation order, closes them before its
// connections go, and reports the failures of its operations as the exception's text
// followed by the failing class and method.
//
//   class TdtmExample : public TKvDataModule {
//       TdtmExample() {
//           dbJail = AddConnection(NewSiteConnection(this, "dbJail", KvConfigInfo, "JAIL"));
//           tblCFGJUDGE = NewTable("tblCFGJUDGE", dbJail, "CFGJUDGE", "dsCFGJUDGE");
//       }
//   };
//
// A module split into several groups of datasets (see dmVARDO.h) hands the same module to
// each group, so every dataset of the module still shows in DataSets() and DataSourceOf().
#include "platform/MessageService.h"

#include <QList>
#include <QObject>
#include <QString>
#include <exception>

class DataSet;
class DataSource;
class TKvMSQuery;
class TKvMSSearchQuery;
class TKvMSStoredProc;
class TKvMSTable;
class TKvSQLDatabase;

class TKvDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TKvDataModule(QObject* AOwner = nullptr);
    // Closes every dataset (CloseDataSets) while its connection still exists.
    ~TKvDataModule() override;
    // Closes every dataset of the module, quietly. A derived module whose rules refer to
    // its own members calls it from its destructor, before those members go.
    void CloseDataSets() noexcept;

    // The text an error box shows for a failure: the message of our own exceptions, the
    // standard library's text otherwise.
    static QString ErrorText(const std::exception& error);
    // Shows ErrorText(error) + suffix in a box of that kind with an OK button.
    static void ShowError(MsgKind kind, const std::exception& error, const QString& suffix);
    // Closes a dataset without letting a second error hide the first.
    static void CloseQuietly(DataSet* dataSet) noexcept;

    // Every dataset of the module in creation order; the data source beside a dataset
    // (null for one without).
    QList<DataSet*> DataSets() const { return m_dataSets; }
    DataSource* DataSourceOf(const DataSet* ADataSet) const;
    // The connections the module was given, and whether any of them is connected now.
    QList<TKvSQLDatabase*> Connections() const { return m_connections; }
    bool AnyConnected() const;

    // The insert rule: right after a row is inserted, its UNIQUEKEY (found by name in any
    // letter case, so UniqueKey columns are served too) gets a new key; a dataset without
    // such a field gets nothing.
    void AllDataSetsAfterInsert(DataSet* DataSet);
    // Binds the insert rule to these datasets.
    void BindInsertRule(const QList<DataSet*>& ADataSets);

    // ---- factories ------------------------------------------------------------------
    // AName: the dataset's object name; ADb: its connection; ASource: the object name of
    // a data source to create beside it (empty: none).
    TKvSQLDatabase* AddConnection(TKvSQLDatabase* ADb);
    TKvMSTable* NewTable(const QString& AName, TKvSQLDatabase* ADb, const QString& ATable,
                         const QString& ASource = QString());
    TKvMSQuery* NewQuery(const QString& AName, TKvSQLDatabase* ADb, const QString& ASql,
                         const QString& ASource = QString());
    // The index definitions of a search query are part of the module, not read from the
    // server.
    TKvMSSearchQuery* NewSearchQuery(const QString& AName, TKvSQLDatabase* ADb, const QString& ASql,
                                     const QString& ASource = QString());
    TKvMSStoredProc* NewStoredProc(const QString& AName, TKvSQLDatabase* ADb, const QString& AProcedure,
                                   const QString& ASource = QString());
    DataSource* NewSource(const QString& AName, DataSet* ADataSet);

private:
    template <class T> T* Adopt(T* dataSet, const QString& name, TKvSQLDatabase* db, const QString& source);

    QList<TKvSQLDatabase*> m_connections;
    QList<DataSet*> m_dataSets;
    QList<DataSource*> m_dataSources;
};
