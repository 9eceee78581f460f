/*
 * Builds the configuration data module and provides the helpers that its groups and other windows
 * share. The constructor runs in a fixed order: it reads the site configuration, creates the two
 * connections, lets every group build its datasets through CreateParts, adds the scratch queries,
 * and binds the insert rule. DataModuleCreate then reads the date formats and sets the groups'
 * sort orders. Scratch queries are shared, so each helper sets a statement, runs it and closes the
 * query (or restores its connection) so the next operation starts clean. Files in the site folder
 * are found without regard to letter case, and any such file that is missing falls back to a
 * default.
 */
#include "app/dmVARDO.h"

#include "app/KvFormatSettings.h"
#include "foundation/KorvelCfg.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSource.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "settings/SiteConnection.h"

#include <QFileInfo>

// Null until the program assigns its instance; the destructor clears it only when it points at the
// module being destroyed.
TdtmVARDO* dtmVARDO = nullptr;

// ---- construction -----------------------------------------------------------------------

TdtmVARDO::TdtmVARDO(QObject* AOwner, const QString& ASiteIniFile) : TKvDataModule(AOwner)
{
    // The object name lets the module be found by name in the Qt object tree.
    setObjectName(QStringLiteral("dtmVARDO"));
    // The config info is created first because both connections read their settings from it and
    // SiteFolder() depends on it.
    KvConfigInfo = NewSiteConfigInfo(this, ASiteIniFile);

    // Created closed: the connection connects on the first open of a dataset bound to it.
    dbJail = AddConnection(
        NewSiteConnection(this, QStringLiteral("dbJail"), KvConfigInfo, QStringLiteral("JAIL")));
    // Only the datasets that the groups bind to dbCFG use this connection; every other dataset
    // uses dbJail.
    dbCFG =
        AddConnection(NewSiteConnection(this, QStringLiteral("dbCFG"), KvConfigInfo, QStringLiteral("CFG")));

    // The groups build their datasets here and list through WithoutInsertRule the ones to exclude,
    // so both DataSets() and m_withoutInsertRule are complete only after this call.
    CreateParts();
    // The scratch queries; the count query is bound to the jail connection, the one the
    // movement list uses.
    qryCFGCount = NewQuery(QStringLiteral("qryCFGCount"), dbJail, QString());
    // Goes through the Query factory so that dtsCFGGeneric is created and published along with the
    // query.
    qryCFGGeneric = Query("qryCFGGeneric", "dtsCFGGeneric", dtsCFGGeneric, dbJail, QString());
    QryGeneric = NewQuery(QStringLiteral("QryGeneric"), dbJail, QString());

    // The insert rule serves every dataset but those its group keeps without it.
    QList<DataSet*> withInsertRule;
    // Each dataset the module holds at this point, minus the excluded ones; datasets created after
    // this loop would not get the rule.
    for (DataSet* ds : DataSets())
        if (!m_withoutInsertRule.contains(ds)) withInsertRule << ds;
    // One call binds the whole list, so the exclusions must already be registered.
    BindInsertRule(withInsertRule);

    // Runs last because ReadDateFormats needs KvConfigInfo and SetPartsSortOrders needs every
    // group's datasets.
    DataModuleCreate();
}

TdtmVARDO::~TdtmVARDO()
{
    // The check keeps a second instance, such as one built by a test, from clearing the program's
    // registered module when it is destroyed.
    if (dtmVARDO == this) dtmVARDO = nullptr;
    // Datasets are closed while their connections and the module's members still exist.
    CloseDataSets();
    // Releases the date-format ini file that ReadDateFormats kept.
    m_dateFormatFile.reset();
}

// ASourceMember is written in the same call, so a group sets its dataset member and its
// data-source member in one statement.
TKvMSTable* TdtmVARDO::Table(const char* AName, const char* ASource, DataSource*& ASourceMember,
                             TKvSQLDatabase* ADb, const QString& ATable)
{
    // The names arrive as Latin-1 C strings and are converted once here for the generic factory.
    TKvMSTable* t = NewTable(QString::fromLatin1(AName), ADb, ATable, QString::fromLatin1(ASource));
    ASourceMember = DataSourceOf(t);
    return t;
}

// Same as Table, but the dataset runs ASql instead of reading a whole table.
TKvMSQuery* TdtmVARDO::Query(const char* AName, const char* ASource, DataSource*& ASourceMember,
                             TKvSQLDatabase* ADb, const QString& ASql)
{
    TKvMSQuery* q = NewQuery(QString::fromLatin1(AName), ADb, ASql, QString::fromLatin1(ASource));
    ASourceMember = DataSourceOf(q);
    return q;
}

// Same as Query, producing a search query that the groups give index definitions.
TKvMSSearchQuery* TdtmVARDO::SearchQuery(const char* AName, const char* ASource, DataSource*& ASourceMember,
                                         TKvSQLDatabase* ADb, const QString& ASql)
{
    TKvMSSearchQuery* q = NewSearchQuery(QString::fromLatin1(AName), ADb, ASql, QString::fromLatin1(ASource));
    ASourceMember = DataSourceOf(q);
    return q;
}

// Errors are shown and not rethrown, so the constructor still returns a module that uses the
// system-locale formats.
void TdtmVARDO::DataModuleCreate()
{
    // The steps share one try block, so an exception from ReadDateFormats also leaves
    // SetPartsSortOrders unrun.
    try {
        // The connections are created closed and connect on first use.
        xbBuildIWthDBConnected = AnyConnected();
        // Reads the site formats before any window formats a date.
        ReadDateFormats();
        // The hand-point cursor is Qt's own (Qt::PointingHandCursor); nothing to install.
        SetPartsSortOrders();
    } catch (const std::exception& e) {
        // The suffix names this method in the error that is shown.
        ShowError(MsgKind::Error, e, QStringLiteral("\tOn: TdtmVARDO.DataModuleCreate"));
    }
}

// Only a key that reads non-empty replaces its format. For example, a file that sets only
// KVShortDateFormat changes ShortDateFormat and leaves the other three formats at their current
// values. When there is no file, nothing changes at all.
void TdtmVARDO::ReadDateFormats()
{
    // SiteFile returns empty when there is no site folder, when no entry matches in any letter
    // case, or when the match is not a regular file.
    const QString path = SiteFile(QStringLiteral("JAILCONFIG.ini"));
    // A missing file is not an error: the system-locale formats stay in place.
    if (path.isEmpty()) return;
    auto ini = std::make_unique<IniFile>();
    QString error;
    // An unreadable file throws, and DataModuleCreate shows the error.
    if (!ini->load(path, &error)) throw EIniFileException(error);
    // The file is stored only after a successful load, so a failed load keeps any file held
    // before.
    m_dateFormatFile = std::move(ini);
    const QString section = QStringLiteral("SYSTEM");
    xsKVShortDateFormat = m_dateFormatFile->readString(section, QStringLiteral("KVShortDateFormat"));
    xsKVLongDateFormat = m_dateFormatFile->readString(section, QStringLiteral("KVLongDateFormat"));
    xsKVShortTimeFormat = m_dateFormatFile->readString(section, QStringLiteral("KVShortTimeFormat"));
    xsKVLongTimeFormat = m_dateFormatFile->readString(section, QStringLiteral("KVLongTimeFormat"));
    // These are the process-wide settings that the display rules and windows read, so the change
    // is seen everywhere.
    TKvFormatSettings& f = KvFormatSettings();
    // The site values use the platform's notation and are converted to Qt notation before they are
    // stored.
    if (!xsKVShortDateFormat.isEmpty()) f.ShortDateFormat = KvFormatToQt(xsKVShortDateFormat);
    if (!xsKVLongDateFormat.isEmpty()) f.LongDateFormat = KvFormatToQt(xsKVLongDateFormat);
    if (!xsKVShortTimeFormat.isEmpty()) f.ShortTimeFormat = KvFormatToQt(xsKVShortTimeFormat);
    if (!xsKVLongTimeFormat.isEmpty()) f.LongTimeFormat = KvFormatToQt(xsKVLongTimeFormat);
}

// ---- scratch queries -------------------------------------------------------------------------------

void TdtmVARDO::PrepareScratch(DataSet* AQuery, const QString& ASql, const TParams& AParams,
                               const QList<FieldType>& ATypes)
{
    // The query is closed first so that the new statement applies on the next open.
    AQuery->close();
    AQuery->setSql(ASql);
    // Parameters are matched by name. Their types are matched by position: when ATypes is shorter
    // than AParams, the extra parameters get FieldType::Unknown. For example, two parameters with
    // one type leave the second parameter Unknown.
    for (int i = 0; i < AParams.size(); ++i) {
        Param& p = AQuery->paramByName(AParams[i].first);
        p.dataType = ATypes.value(i, FieldType::Unknown);
        p.value = AParams[i].second;
    }
}

// There are three outcomes: nullopt after an exception, an invalid QVariant when the statement
// returns no row, and otherwise the value of the first field in the first row.
std::optional<QVariant> TdtmVARDO::FirstValueOrWarn(DataSet* AQuery, const QString& ASql,
                                                    const TParams& AParams, const QList<FieldType>& ATypes,
                                                    const QString& ASuffix)
{
    try {
        PrepareScratch(AQuery, ASql, AParams, ATypes);
        AQuery->open();
        const QVariant value = AQuery->isEmpty() ? QVariant() : AQuery->field(0)->value();
        // The query is closed after the read, so the shared scratch query is left free for the
        // next operation.
        AQuery->close();
        return value;
    } catch (const std::exception& e) {
        // Closing the query quietly keeps a failure during close from hiding the original error.
        CloseQuietly(AQuery);
        ShowError(MsgKind::Warning, e, ASuffix);
        return std::nullopt;
    }
}

// On success the query is left as AFn left it, and only its connection is put back. On failure it
// is also closed before the exception is rethrown.
void TdtmVARDO::WithConnection(DataSet* AQuery, SqlConnection* AConnection, const std::function<void()>& AFn)
{
    // The own connection is saved before any change so that every path can restore it.
    SqlConnection* own = AQuery->connection();
    CloseQuietly(AQuery);
    // The statement is cleared so that no earlier statement runs on the new connection.
    AQuery->setSql(QString());
    if (AConnection) AQuery->setConnection(AConnection);
    try {
        AFn();
    } catch (...) {
        CloseQuietly(AQuery);
        // The connection is restored before the rethrow so that the shared query keeps its binding
        // for later callers.
        if (AConnection) AQuery->setConnection(own);
        throw;
    }
    if (AConnection) AQuery->setConnection(own);
}

// ---- operations ---------------------------------------------------------------------------------------

void TdtmVARDO::TurnJBCFGTalesOn()
{
    // Opened in this order; the list contains tblCFGGOC twice.
    const QList<DataSet*> order = {
        tblCFGDOORMS,     tblCFGCELL,        tblCFGCASST,   tblCFGCHRST,
        tblCFGVEH,        tblCFGCOURT,       tblCFGCPR,     tblImateStatus,
        tblCFGPROPL,      tblCFGPROPC,       tblCFGJUDGE,   tblCFGMOVE,
        tblCFGINCHG,      tblCFGCLASS,       tblCFGLOGCODE, tblCFGCHECKINOUTREASONS,
        tblCFGFACI,       tblCFGGOC,         tblCFGMEDSVC,  tblCFGBED,
        tblCFGWORKREL,    tblCFGMedication,  tblCFGVendor,  tblINSCountryCodes,
        tblCFGDispoCodes, tblCFGFINGERPRINT, tblCFGGOC,     tblCFGDLL};
    // Datasets that are already active are skipped, so a repeated entry or a repeated call opens
    // nothing twice. If an open throws, the tables opened before it stay open.
    for (DataSet* ds : order)
        if (!ds->active()) ds->open();
}

// ---- site files -------------------------------------------------------------------------------------------

QString TdtmVARDO::SiteFolder() const
{
    // Empty when no config info exists, which makes every SiteFile lookup empty.
    return KvConfigInfo ? KvConfigInfo->SiteFolder() : QString();
}

QString TdtmVARDO::SiteFile(const QString& AFileName) const
{
    const QString folder = SiteFolder();
    if (folder.isEmpty()) return {};
    // Matches the name in any letter case, so "JailConfig.Ini" can find a file saved as
    // "JAILCONFIG.ini".
    const QString path = KorvelCfg::findEntryNoCase(folder, AFileName);
    // Only a regular file counts, so a folder with the same name yields empty.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

namespace {

// Reads one site ini file of dm's site folder; the default when the file is missing. A file
// that exists but cannot be read is reported as an error naming where, and gives the default.
template <class Read>
auto readSiteIni(const TdtmVARDO& dm, const QString& fileName, Read read,
                 decltype(read(IniFile())) defaultValue, QLatin1String where)
{
    // The decltype makes the default value's type follow the reader's return type: bool for
    // readBool, int for readInteger, QString for readString.
    try {
        const QString path = dm.SiteFile(fileName);
        // A missing file returns the default without a message.
        if (path.isEmpty()) return defaultValue;
        IniFile ini;
        QString error;
        // An unreadable file throws inside the try, so it is reported through the same catch as
        // errors raised by read.
        if (!ini.load(path, &error)) throw EIniFileException(error);
        return read(ini);
    } catch (const std::exception& e) {
        // The error is shown with " On: " followed by the caller's label; the default value is
        // still returned.
        TKvDataModule::ShowError(MsgKind::Error, e, QStringLiteral(" On: ") + where);
        return defaultValue;
    }
}

// Shared by the three JailConfig readers; the case-insensitive lookup may resolve it to the same
// file as "JAILCONFIG.ini".
const QString jailConfigIni = QStringLiteral("JailConfig.Ini");

} // namespace

// A missing key yields DefaultValue through IniFile::readBool; a missing or unreadable file yields
// it through readSiteIni.
bool TdtmVARDO::ReadJailConfigBoolean(const QString& Section, const QString& Key, bool DefaultValue)
{
    return readSiteIni(
        *this, jailConfigIni, [&](const IniFile& ini) { return ini.readBool(Section, Key, DefaultValue); },
        DefaultValue, QLatin1String("TfrmJBInmRecView.ReadJailIniFileBol()"));
}

// Same path as ReadJailConfigBoolean, read as an integer.
int TdtmVARDO::ReadJailConfigInteger(const QString& Section, const QString& Key, int DefaultValue)
{
    return readSiteIni(
        *this, jailConfigIni, [&](const IniFile& ini) { return ini.readInteger(Section, Key, DefaultValue); },
        DefaultValue, QLatin1String("TfrmJBInmRecView.ReadJailIniFileInt()"));
}

// Same path as ReadJailConfigBoolean, read as a string.
QString TdtmVARDO::ReadJailConfigString(const QString& Section, const QString& Key,
                                        const QString& DefaultValue)
{
    return readSiteIni(
        *this, jailConfigIni, [&](const IniFile& ini) { return ini.readString(Section, Key, DefaultValue); },
        DefaultValue, QLatin1String("TfrmJBInmRecView.ReadJailIniFileStr()"));
}

// Reads "JailBookUISettings.ini" from the same site folder, with the same fallbacks as the
// JailConfig readers.
QString TdtmVARDO::ReadJailUISettingsString(const QString& Section, const QString& Key,
                                            const QString& DefaultValue)
{
    return readSiteIni(
        *this, QStringLiteral("JailBookUISettings.ini"),
        [&](const IniFile& ini) { return ini.readString(Section, Key, DefaultValue); }, DefaultValue,
        QLatin1String("TfrmJBInmRecView.ReadJailIniFileStr()"));
}
