#pragma once
// Unit dmVARDO: the configuration data module. It holds every dataset the configuration
// editors work on, the two connections they use, the rule that gives every new row its
// unique key, the field and dataset rules, the integrity checks, the readers of the three
// small ini files beside the site configuration file, and the query operations the
// product's other windows call.
//
// Editors reach everything through the module the editor registry hands them
// (EditorContext::vardo, which the main window gives the registry: the global dtmVARDO at
// start-up); a window keeps that module and never reads the global:
//
//   TdtmVARDO& m = modules.vardoModule();
//   m.tblCFGJUDGE->open();                         // the editor opens what it shows
//   grid->setDataSource(m.dsCFGJUDGE);              // and binds to the data source
//   ...
//   m.tblCFGJUDGE->close();                        // and closes it when it leaves
//
// How the module is built. The datasets come in subsystem groups, one class and one file
// pair each (dmVARDOCodeTables, dmVARDOHousing, dmVARDOProperty, dmVARDOClassification,
// dmVARDOMedical, dmVARDOOperations, dmVARDOReports, dmVARDOForms). A group declares its
// datasets and data sources as members, builds them (statements, fields, labels, search
// indexes, rules) in its Create(), sets their sort orders in its SetSortOrders() and
// carries the operations and rules about them. Every group is a base part of TdtmVARDO
// (the TVardoParts list below), so its members are the module's members:
// dtmVARDO->tblCFGJUDGE is TVardoCodeTables::tblCFGJUDGE. A group reaches the rest of the
// module (connections, scratch queries, the factories of TKvDataModule) through Module().
// The module itself keeps only what all groups share: the connections, the scratch
// queries, the signed-in user, the site files and the insert rule.
//
// A new subsystem is a new group: a class "TVardoXxx : public TVardoPart<TVardoXxx>" in
// dmVARDOXxx.h/.cpp with its members, Create() and (when it orders anything)
// SetSortOrders(), and its name added to the TVardoParts list below. A new dataset is a
// member of its group, created in the group's Create() with m.Table / m.Query /
// m.SearchQuery (which also create and publish its data source); it gets the insert rule
// unless the group lists it in m.WithoutInsertRule().
//
// Creating the module is cheap: it builds the dataset objects with their statements,
// declared fields, labels, orders and rules, but opens nothing and does not connect.
// Every dataset opens lazily when its editor opens it; each connection connects on the
// first open (taking its connection string from the registry). The module shows no
// window: the pick dialogs over its facilities and ID-card templates are the window
// layer's (FacilityPick.h), which installs the facility chooser CreateFacilityString uses.
//
// The module finds the site configuration file the usual way (KORVEL_INI, then the
// search); a test or a caller that already knows the file passes it to the constructor:
//
//   TdtmVARDO module(nullptr, site.iniFile());
//
// Site files beside the site configuration file: "JAILCONFIG.ini" (date and time
// formats), "JailConfig.Ini" and "JailBookUISettings.ini". On Windows the first two
// names are one file. Here every such name is looked up in the site folder without
// regard to letter case (an entry whose name matches exactly is preferred), so a site
// copied from Windows keeps working whatever case its files were saved in.
#include "app/dmVARDOClassification.h"
#include "app/dmVARDOCodeTables.h"
#include "app/dmVARDOForms.h"
#include "app/dmVARDOHousing.h"
#include "app/dmVARDOMedical.h"
#include "app/dmVARDOOperations.h"
#include "app/dmVARDOPart.h"
#include "app/dmVARDOProperty.h"
#include "app/dmVARDOReports.h"
#include "foundation/KvDataModule.h"
#include "platform/OsFacts.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class IniFile;
class SqlConnection;
class TKvConfigInfo;

// The groups of the module, in the order they are built.
using TVardoGroups = TVardoParts<TVardoCodeTables, TVardoHousing, TVardoProperty, TVardoClassification,
                                 TVardoForms, TVardoMedical, TVardoOperations, TVardoReports>;

class TdtmVARDO : public TKvDataModule, public TVardoGroups
{
    Q_OBJECT
public:
    // ASiteIniFile: the site configuration file; empty = found by the usual search.
    // Raises EIniFileException when there is no usable site configuration file.
    explicit TdtmVARDO(QObject* AOwner = nullptr, const QString& ASiteIniFile = QString());
    ~TdtmVARDO() override;

    // ---- state -----------------------------------------------------------------------
    QString xsUserName;    // login name of the signed-in user (set by the main window)
    QString xsAccessLevel; // that user's access level for this module ("FA", "LA", ...)
    // Whether either connection was already open when the module finished loading. The
    // connections are created closed here, so this is false after construction.
    bool xbBuildIWthDBConnected = false;
    QString xsKVShortDateFormat;
    QString xsKVLongDateFormat;
    QString xsKVShortTimeFormat;
    QString xsKVLongTimeFormat;

    // ---- connections -------------------------------------------------------------------
    TKvConfigInfo* KvConfigInfo = nullptr;
    TKvSQLDatabase* dbJail = nullptr; // program id "JAIL": every dataset except two
    TKvSQLDatabase* dbCFG = nullptr;  // program id "CFG": tblCFGGOC, tblFSS_AFIS

    // ---- scratch queries: each operation sets the statement, runs it and closes it ------
    TKvMSQuery* qryCFGGeneric = nullptr;
    DataSource* dtsCFGGeneric = nullptr;
    TKvMSQuery* QryGeneric = nullptr;
    TKvMSQuery* qryCFGCount = nullptr; // statement set by its user; no data source

    // ---- operations ---------------------------------------------------------------------------------------
    // Opens the working set of tables in a fixed order; errors reach the caller.
    void TurnJBCFGTalesOn();

    // "JailConfig.Ini" and "JailBookUISettings.ini" beside the site configuration file;
    // DefaultValue when the file or the key is missing.
    bool ReadJailConfigBoolean(const QString& Section, const QString& Key, bool DefaultValue);
    int ReadJailConfigInteger(const QString& Section, const QString& Key, int DefaultValue);
    QString ReadJailConfigString(const QString& Section, const QString& Key, const QString& DefaultValue);
    QString ReadJailUISettingsString(const QString& Section, const QString& Key, const QString& DefaultValue);

    // Terminates every process of this user whose executable name or full path equals
    // FileName (OsFacts::killTask).
    static int KillTask(const QString& FileName) { return OsFacts::killTask(FileName); }

    // The folder of the site configuration file (with a trailing "/"), and the file of
    // that folder whose name equals AFileName in any letter case (empty when none).
    QString SiteFolder() const;
    QString SiteFile(const QString& AFileName) const;

    // ---- for the groups
    // ------------------------------------------------------------------------------------- The module's
    // factories: the dataset and its data source (named ASource, published in ASourceMember).
    TKvMSTable* Table(const char* AName, const char* ASource, DataSource*& ASourceMember, TKvSQLDatabase* ADb,
                      const QString& ATable);
    TKvMSQuery* Query(const char* AName, const char* ASource, DataSource*& ASourceMember, TKvSQLDatabase* ADb,
                      const QString& ASql);
    TKvMSSearchQuery* SearchQuery(const char* AName, const char* ASource, DataSource*& ASourceMember,
                                  TKvSQLDatabase* ADb, const QString& ASql);
    // Datasets that do not get the insert rule.
    void WithoutInsertRule(const QList<DataSet*>& ADataSets) { m_withoutInsertRule << ADataSets; }

    // Scratch-query helpers. PrepareScratch sets a statement with typed parameters.
    using TParams = QList<QPair<QString, QVariant>>;
    static void PrepareScratch(DataSet* AQuery, const QString& ASql, const TParams& AParams,
                               const QList<FieldType>& ATypes);
    // The first column of the first row of a one-value statement (an invalid value when
    // there is no row). On failure the query is closed, the warning is shown with the
    // operation's suffix, and nothing is returned.
    static std::optional<QVariant> FirstValueOrWarn(DataSet* AQuery, const QString& ASql,
                                                    const TParams& AParams, const QList<FieldType>& ATypes,
                                                    const QString& ASuffix);
    // Runs AFn on a scratch query, bound to AConnection when given; the query's own
    // connection is restored on every way out.
    static void WithConnection(DataSet* AQuery, SqlConnection* AConnection, const std::function<void()>& AFn);

private:
    void DataModuleCreate();
    void ReadDateFormats();

    QList<DataSet*> m_withoutInsertRule;
    std::unique_ptr<IniFile> m_dateFormatFile; // kept while the module lives
};

template <class Group> TdtmVARDO& TVardoPart<Group>::Module()
{
    return static_cast<TdtmVARDO&>(static_cast<Group&>(*this));
}

// The program's one instance (set by whoever creates it; cleared when it is destroyed).
extern TdtmVARDO* dtmVARDO;
