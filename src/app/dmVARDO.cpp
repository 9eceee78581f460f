#include "app/dmVARDO.h"

#include "app/FacilityPick.h"
#include "foundation/KorvelCfg.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "foundation/KvSQLDatabase.h"
#include "foundation/KvUniqueID.h"
#include "platform/DataSource.h"
#include "platform/IniFile.h"
#include "widgets/LookupDialog.h"
#include "platform/MessageService.h"
#include "settings/SiteConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSqlQuery>

#include <csignal>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

TdtmVARDO* dtmVARDO = nullptr;

// ---- process-wide date and time formats ----------------------------------------------------

namespace {

TKvFormatSettings systemFormats()
{
    const QLocale loc = QLocale::system();
    auto noZone = [](QString f) { return f.remove(QLatin1String(" t")).remove(QLatin1Char('t')).trimmed(); };
    return TKvFormatSettings{loc.dateFormat(QLocale::ShortFormat), loc.dateFormat(QLocale::LongFormat),
                             noZone(loc.timeFormat(QLocale::ShortFormat)), noZone(loc.timeFormat(QLocale::LongFormat))};
}

QString errorText(const std::exception& error)
{
    if (const auto* kv = dynamic_cast<const EKvException*>(&error)) return kv->message();
    return QString::fromUtf8(error.what());
}

// Closes a scratch query without letting a second error hide the first.
void closeQuietly(DataSet* ds) noexcept
{
    try {
        ds->close();
    } catch (...) {
    }
}

// Sets a scratch query's statement with typed parameters.
void prepareScratch(DataSet* query, const QString& sql, const QList<QPair<QString, QVariant>>& params,
                    const QList<FieldType>& types)
{
    query->close();
    query->setSql(sql);
    for (int i = 0; i < params.size(); ++i) {
        Param& p = query->paramByName(params[i].first);
        p.dataType = types.value(i, FieldType::Unknown);
        p.value = params[i].second;
    }
}

// Reads the first column of the first row of a one-value query on a scratch dataset
// (an invalid value when there is no row). On failure the query is closed, the warning is
// shown with the operation's suffix, and nothing is returned.
std::optional<QVariant> firstValueOrWarn(DataSet* query, const QString& sql,
                                         const QList<QPair<QString, QVariant>>& params,
                                         const QList<FieldType>& types, const QString& suffix)
{
    try {
        prepareScratch(query, sql, params, types);
        query->open();
        const QVariant value = query->isEmpty() ? QVariant() : query->field(0)->value();
        query->close();
        return value;
    } catch (const std::exception& e) {
        closeQuietly(query);
        MessageService::instance().warning(errorText(e) + suffix);
        return std::nullopt;
    }
}

}  // namespace

TKvFormatSettings& KvFormatSettings()
{
    static TKvFormatSettings settings = systemFormats();
    return settings;
}

void KvResetFormatSettings()
{
    KvFormatSettings() = systemFormats();
}

QString KvFormatToQt(const QString& format)
{
    QString out;
    const qsizetype n = format.size();
    bool lastWasHour = false;
    auto run = [&](qsizetype i) {
        qsizetype j = i;
        while (j < n && format.at(j).toLower() == format.at(i).toLower()) ++j;
        return j - i;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(c, i + 1);
            const QString literal = format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            out += QLatin1Char('\'') + QString(literal).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += format.at(i).isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
            i += 5;
            continue;
        }
        if (format.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 4;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += format.at(i).isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
            i += 3;
            continue;
        }
        const qsizetype len = run(i);
        if (lc == QLatin1Char('d')) {
            if (len >= 6) out += KvFormatSettings().LongDateFormat;
            else if (len == 5) out += KvFormatSettings().ShortDateFormat;
            else out += QString(len, QLatin1Char('d'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (lastWasHour && len <= 2) out += QString(len, QLatin1Char('m'));
            else out += QString(qMin<qsizetype>(len, 4), QLatin1Char('M'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('n')) {
            out += QString(qMin<qsizetype>(len, 2), QLatin1Char('m'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            out += len <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += QString(qMin<qsizetype>(len, 2), QLatin1Char('h'));
            lastWasHour = true;
        } else if (lc == QLatin1Char('s')) {
            out += QString(qMin<qsizetype>(len, 2), QLatin1Char('s'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            out += len >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            lastWasHour = false;
        } else if (lc == QLatin1Char('t')) {
            out += len >= 2 ? KvFormatSettings().LongTimeFormat : KvFormatSettings().ShortTimeFormat;
            lastWasHour = false;
        } else if (c.isLetter()) {
            // Any other letter would be a Qt format symbol: keep it as text.
            out += QLatin1Char('\'') + format.mid(i, len) + QLatin1Char('\'');
        } else {
            out += format.mid(i, len);  // separators keep "h:mm" recognising minutes
        }
        i += len;
    }
    return out;
}

// ---- construction -----------------------------------------------------------------------

TdtmVARDO::TdtmVARDO(QObject* AOwner, const QString& ASiteIniFile) : QObject(AOwner)
{
    setObjectName(QStringLiteral("dtmVARDO"));
    if (ASiteIniFile.isEmpty()) {
        KvConfigInfo = new TKvConfigInfo(this);
    } else {
        KvConfigInfo = new TKvConfigInfo(this, TKorvelIni::LoadLater);
        KvConfigInfo->setOverrideIniFileName(true);
        KvConfigInfo->setKorvelIni(ASiteIniFile);
    }
    KvConfigInfo->setObjectName(QStringLiteral("KvConfigInfo"));

    dbJail = NewDatabase("dbJail", QStringLiteral("JAIL"));
    dbCFG = NewDatabase("dbCFG", QStringLiteral("CFG"));

    CreateCodeTables();
    CreateFacilityDataSets();
    CreateClassificationDataSets();
    CreateOperationsDataSets();
    CreateReportDataSets();
    BindRules();

    // Pick dialogs over the facility table and the ID-card templates.
    const QList<DbGridColumn> facilityColumns = {DbGridColumn::text(QStringLiteral("FACILITYID"), 10, QStringLiteral("Facility")),
                                                 DbGridColumn::text(QStringLiteral("FACILITYDESC"), 45,
                                                                    QStringLiteral("Description"))};
    auto facilityPick = [&](const char* name, bool multi) {
        auto* d = new TPickDialog(this);
        d->setObjectName(QString::fromLatin1(name));
        d->Caption = QStringLiteral("Select Your Facility");
        d->LookupSource = dsCFGFACI;
        d->Columns = facilityColumns;
        d->SearchField = QStringLiteral("FACILITYID");
        d->KeyField = QStringLiteral("FACILITYID");
        d->MultiSelect = multi;
        d->MaxHeight = 209;
        return d;
    };
    dlstSelectFaci = facilityPick("dlstSelectFaci", false);
    dlstSelectFaci->OnInitDialog = [](TPickDialog* d) {
        if (d->Dialog()) d->Dialog()->searchEdit()->setFocus();
    };
    dlstSelectMultiFaci = facilityPick("dlstSelectMultiFaci", true);
    dlstSelectMultiFaci->OnCloseDialog = [this](TPickDialog* d) {
        // Nothing ticked: the first facility is the choice.
        if (d->SelectedCount() == 0) d->SelectRow(0);
        QString fragment = QStringLiteral("AND (");
        const QVariantList ids = d->CurrentKeys();
        for (int i = 0; i < ids.size(); ++i) {
            QString id = ids[i].toString();
            id.replace(QLatin1Char('\''), QLatin1String("''"));
            fragment += (i == 0 ? QStringLiteral(" FaciCode = '") : QStringLiteral(" OR FaciCode = '")) + id +
                        QLatin1Char('\'');
        }
        xsFacilityString = fragment;
    };
    dlgInmateIDTemplates = new TPickDialog(this);
    dlgInmateIDTemplates->setObjectName(QStringLiteral("dlgInmateIDTemplates"));
    dlgInmateIDTemplates->Caption = QStringLiteral("Select an ID template layout");
    dlgInmateIDTemplates->LookupSource = dtsCFGInmateIDTemplates;
    dlgInmateIDTemplates->Columns = {DbGridColumn::text(QStringLiteral("TITLE"), 50, QStringLiteral("Title")),
                                     DbGridColumn::text(QStringLiteral("IDLAYOUT"), 12, QStringLiteral("Layout"))};
    dlgInmateIDTemplates->SearchField = QStringLiteral("TITLE");
    dlgInmateIDTemplates->KeyField = QStringLiteral("UNIQUEKEY");
    dlgInmateIDTemplates->UpperCaseSearch = false;

    DataModuleCreate();
}

TdtmVARDO::~TdtmVARDO()
{
    if (dtmVARDO == this) dtmVARDO = nullptr;
    for (DataSet* ds : FDataSets) closeQuietly(ds);
    FDateFormatFile.reset();
}

TKvSQLDatabase* TdtmVARDO::NewDatabase(const char* name, const QString& programId)
{
    return NewSiteConnection(this, QString::fromLatin1(name), KvConfigInfo, programId);
}

DataSource* TdtmVARDO::NewSource(const char* name, DataSet* dataSet)
{
    auto* source = new DataSource(this);
    source->setObjectName(QString::fromLatin1(name));
    source->setDataSet(dataSet);
    FDataSources << source;
    return source;
}

void TdtmVARDO::Register(DataSet* dataSet, const char* source)
{
    FDataSets << dataSet;
    if (!source) return;
    DataSource* s = NewSource(source, dataSet);
    // Publish the source in its member (found by name among the module's members).
    const QByteArray n(source);
#define VARDO_SOURCE(member) \
    if (n == #member) member = s;
    VARDO_SOURCE(dsCFGCOURT) VARDO_SOURCE(dsCFGJUDGE) VARDO_SOURCE(dsCFGVEH) VARDO_SOURCE(dsCFGCLASS)
    VARDO_SOURCE(dsCFGMOVE) VARDO_SOURCE(dsCFGINCHG) VARDO_SOURCE(dsCFGLOGCODE) VARDO_SOURCE(dsCFGMEDSVC)
    VARDO_SOURCE(dsCFGWORKREL) VARDO_SOURCE(dtsCfgRelationship) VARDO_SOURCE(dsCFGMedLab)
    VARDO_SOURCE(dsCFGEducationLevel) VARDO_SOURCE(dtsINSCountryCodes) VARDO_SOURCE(dtsCFGIncidentTypes)
    VARDO_SOURCE(dtsCfgKeepFromTypes) VARDO_SOURCE(dtsCfgSpecialRequirements) VARDO_SOURCE(dsCfgConditionAttitude)
    VARDO_SOURCE(dsCfgWatchType) VARDO_SOURCE(dsCFGCASST) VARDO_SOURCE(dsCFGCHRST) VARDO_SOURCE(dsCFGCHARGECODES_FBI)
    VARDO_SOURCE(dsCFGFACI) VARDO_SOURCE(dtsCFGDOORMS) VARDO_SOURCE(dsCFGCELL) VARDO_SOURCE(dsCFGBED)
    VARDO_SOURCE(dsCfgCustodyLevels) VARDO_SOURCE(dtsQryCell) VARDO_SOURCE(dtsQryDorm) VARDO_SOURCE(dtsQryBed)
    VARDO_SOURCE(dtsQryGenericCellInfo) VARDO_SOURCE(dsCFGPROPL) VARDO_SOURCE(dsCFGPROPC)
    VARDO_SOURCE(dtsPropertyLocations) VARDO_SOURCE(dtsContainers) VARDO_SOURCE(dtsPropertyLocationFull)
    VARDO_SOURCE(dsCfgIssueProp) VARDO_SOURCE(dsCfgIssuePropSize) VARDO_SOURCE(dsCfgBooths) VARDO_SOURCE(dsCFGCPR)
    VARDO_SOURCE(dsCFGSUICTEST) VARDO_SOURCE(dsSelectedSuicideTest) VARDO_SOURCE(dsCFGCTQ)
    VARDO_SOURCE(dsCfg_UserDef_Forms) VARDO_SOURCE(dtsqryCustAssessPoints) VARDO_SOURCE(dtsCFGPopulationAssigment)
    VARDO_SOURCE(dsCFGTRUSTYSTATUS) VARDO_SOURCE(dtsFilteredCFGTRUSTYSTATUS) VARDO_SOURCE(dtsProgramTypes)
    VARDO_SOURCE(dtsAvailabileSupervisors) VARDO_SOURCE(dtsAssignedSupervisors)
    VARDO_SOURCE(dtsCfgProgramAvailableSkills) VARDO_SOURCE(dtsInmateStatus) VARDO_SOURCE(dsCFGDispoCodes)
    VARDO_SOURCE(dsCFGMedication) VARDO_SOURCE(dsCFGMedInteract) VARDO_SOURCE(dtsCFGGlobalFees)
    VARDO_SOURCE(dsCFGVendor) VARDO_SOURCE(dsCFGDLL) VARDO_SOURCE(dtsCFGCHECKINOUTREASONS)
    VARDO_SOURCE(dtsCheckedOutReasons) VARDO_SOURCE(dtsCFGFINGERPRINT) VARDO_SOURCE(dsCFGCustomReportText)
    VARDO_SOURCE(dtsCFGInmateIDTemplates) VARDO_SOURCE(dsCfgLabelPrinters) VARDO_SOURCE(dtsCFGGOC)
    VARDO_SOURCE(dtsFSS_AFIS) VARDO_SOURCE(dtsGetEmbassyInfo) VARDO_SOURCE(dtsCFGGeneric)
#undef VARDO_SOURCE
}

namespace {

// A data set of the module, named and bound to its database.
template <class T>
T* NewDataSet(QObject* owner, const char* name, TKvSQLDatabase* db)
{
    auto* dataSet = new T(owner);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->setConnection(db);
    return dataSet;
}

}  // namespace

TKvMSTable* TdtmVARDO::NewTable(const char* name, const char* source, TKvSQLDatabase* db, const QString& table)
{
    auto* t = NewDataSet<TKvMSTable>(this, name, db);
    t->setTableName(table);
    Register(t, source);
    return t;
}

TKvMSQuery* TdtmVARDO::NewQuery(const char* name, const char* source, TKvSQLDatabase* db, const QString& sql)
{
    auto* q = NewDataSet<TKvMSQuery>(this, name, db);
    q->setSql(sql);
    Register(q, source);
    return q;
}

TKvMSSearchQuery* TdtmVARDO::NewSearchQuery(const char* name, const char* source, TKvSQLDatabase* db, const QString& sql)
{
    auto* q = NewDataSet<TKvMSSearchQuery>(this, name, db);
    // The index definitions are part of the module, not read from the server.
    q->setAutoLoadIndexDefs(false);
    q->setSql(sql);
    Register(q, source);
    return q;
}

DataSource* TdtmVARDO::DataSourceOf(const DataSet* ADataSet) const
{
    for (DataSource* s : FDataSources)
        if (s->dataSet() == ADataSet) return s;
    return nullptr;
}

void TdtmVARDO::SetSortOrders()
{
    const QList<QPair<TKvMSTable*, const char*>> tables = {
        {tblCFGFACI, "FACILITYID"},         {tblCFGDOORMS, "FACILITYID"},    {tblCFGBED, "BEDDESC"},
        {tblCFGCASST, "CASE_STATUS_CODE"},  {tblCFGGOC, "GOC"},              {tblCFGCHRST, "CHARGE_STATUS_CODE"},
        {tblCFGCHARGECODES_FBI, "FBI_CHARGECODE"}, {tblCFGVEH, "VEHICLE"},   {tblCFGCOURT, "COURT"},
        {tblCFGCPR, "CLASS"},               {tblCFGPROPC, "LOCATIONCODE"},   {tblCFGJUDGE, "JUDGE"},
        {tblCFGLOGCODE, "LOGCODE"},         {tblCFGMedication, "MEDICATIONNAME;MEDICATIONNO"}};
    for (const auto& [table, fields] : tables) SetOrderFields(table, QString::fromLatin1(fields));
    const QList<QPair<DataSet*, const char*>> queries = {
        {tblCFGVendor, "VENDORNO"},   {tblCFGPROPL, "LOCATIONCODE"}, {tblCFGINCHG, "CHARGECODE"},
        {tblCFGCLASS, "CLASSDESC"},   {tblCFGCHECKINOUTREASONS, "CheckInOutReasonString"}, {tblFSS_AFIS, "FSN"}};
    for (const auto& [query, order] : queries) SetOrderBy(query, QString::fromLatin1(order));
}

void TdtmVARDO::BindRules()
{
    // The insert rule serves every dataset but these.
    const QList<DataSet*> withoutInsertRule = {tblCFGDLL, tblFSS_AFIS, tblCFGInmatesIDTemplates, qryAvailabileSupervisors,
                                               qryAssignedSupervisors, qryProgramTypes, qryGetEmbassyInfo};
    for (DataSet* ds : std::as_const(FDataSets)) {
        if (withoutInsertRule.contains(ds)) continue;
        ds->setEvent(DataSetEvent::AfterInsert, [this](DataSet* d) { AllDataSetsAfterInsert(d); });
    }

    auto getText = [this](Field* f, QString (TdtmVARDO::*rule)(Field*, bool)) {
        f->onGetText = [this, rule](Field* field, QString& text, bool display) { text = (this->*rule)(field, display); };
    };
    getText(tblCFGBED->fieldByName(QStringLiteral("AVAILABLE")), &TdtmVARDO::tblCFGBEDAVAILABLEGetText);
    getText(qryBed->fieldByName(QStringLiteral("AVAILABLE")), &TdtmVARDO::qryBedAVAILABLEGetText);
    for (Field* f : QryCell->fields())
        if (f->dataType() == FieldType::DateTime) getText(f, &TdtmVARDO::QryCellSUN_FROMGetText);
    getText(qryPropertyLocations->fieldByName(QStringLiteral("Full")), &TdtmVARDO::qryPropertyLocationsFullGetText);

    tblCFGLOGCODE->fieldByName(QStringLiteral("ConsulateNotificationLogCode"))->onChange = [this](Field* f) {
        tblCFGLOGCODEConsulateNotificationLogCodeChange(f);
    };
    tblCFGINCHG->setEvent(DataSetEvent::BeforePost, [this](DataSet* d) { tblCFGINCHGBeforePost(d); });

    // The supervisor names of a program, "A, B, C".
    auto supervisorNames = [this](DataSet* d) {
        Field* names = d->fieldByName(QStringLiteral("ProgramSupervisorNames"));
        const QString program = d->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        if (program.isEmpty()) return;
        QSqlQuery q = dbJail->execute(
            QStringLiteral("SELECT CASE WHEN S.IsCivilian = 1 THEN S.CivilianName ELSE E.NAME END AS Name\n"
                           "FROM JAIL.dbo.CfgProgramSupervisor S (READUNCOMMITTED)\n"
                           "LEFT JOIN EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.UNIQUEKEY = S.EmployeeFkey\n"
                           "WHERE S.ProgramFkey = ?\n"
                           "ORDER BY Name"),
            {program});
        QStringList list;
        while (q.next()) list << q.value(0).toString().trimmed();
        names->setAsString(list.join(QStringLiteral(", ")));
    };
    qryCFGTRUSTYSTATUS->setEvent(DataSetEvent::OnCalcFields, supervisorNames);
    qryFilteredCFGTRUSTYSTATUS->setEvent(DataSetEvent::OnCalcFields, supervisorNames);
}

void TdtmVARDO::DataModuleCreate()
{
    try {
        // The connections are created closed and connect on first use.
        xbBuildIWthDBConnected = dbJail->connected() || dbCFG->connected();
        ReadDateFormats();
        // The hand-point cursor is Qt's own (Qt::PointingHandCursor); nothing to install.
        SetSortOrders();
    } catch (const std::exception& e) {
        MessageService::instance().error(errorText(e) + QStringLiteral("\tOn: TdtmVARDO.DataModuleCreate"));
    }
}

void TdtmVARDO::ReadDateFormats()
{
    const QString path = SiteFile(QStringLiteral("JAILCONFIG.ini"));
    if (path.isEmpty()) return;
    auto ini = std::make_unique<IniFile>();
    QString error;
    if (!ini->load(path, &error)) throw EIniFileException(error);
    FDateFormatFile = std::move(ini);
    const QString section = QStringLiteral("SYSTEM");
    xsKVShortDateFormat = FDateFormatFile->readString(section, QStringLiteral("KVShortDateFormat"));
    xsKVLongDateFormat = FDateFormatFile->readString(section, QStringLiteral("KVLongDateFormat"));
    xsKVShortTimeFormat = FDateFormatFile->readString(section, QStringLiteral("KVShortTimeFormat"));
    xsKVLongTimeFormat = FDateFormatFile->readString(section, QStringLiteral("KVLongTimeFormat"));
    TKvFormatSettings& f = KvFormatSettings();
    if (!xsKVShortDateFormat.isEmpty()) f.ShortDateFormat = KvFormatToQt(xsKVShortDateFormat);
    if (!xsKVLongDateFormat.isEmpty()) f.LongDateFormat = KvFormatToQt(xsKVLongDateFormat);
    if (!xsKVShortTimeFormat.isEmpty()) f.ShortTimeFormat = KvFormatToQt(xsKVShortTimeFormat);
    if (!xsKVLongTimeFormat.isEmpty()) f.LongTimeFormat = KvFormatToQt(xsKVLongTimeFormat);
}

// ---- rules ----------------------------------------------------------------------------------------

void TdtmVARDO::AllDataSetsAfterInsert(DataSet* DataSet)
{
    if (Field* key = DataSet->findField(QStringLiteral("UNIQUEKEY"))) key->setAsString(CreateUniqueKey());
}

QString TdtmVARDO::tblCFGBEDAVAILABLEGetText(Field* Sender, bool)
{
    if (Sender->dataSet()->isEmpty() || Sender->isNull()) return {};
    return Sender->asBoolean() ? QStringLiteral("Available") : QStringLiteral("In Use");
}

QString TdtmVARDO::qryBedAVAILABLEGetText(Field* Sender, bool DisplayText)
{
    return tblCFGBEDAVAILABLEGetText(Sender, DisplayText);
}

QString TdtmVARDO::QryCellSUN_FROMGetText(Field* Sender, bool)
{
    const QVariant v = Sender->value();
    if (v.isNull()) return {};
    bool number = false;
    const double d = v.toDouble(&number);
    if (number && d == 0.0) return {};
    const QDateTime dt = Sender->asDateTime();
    // The zero date-time of the stored format (30 December 1899, midnight).
    if (!dt.isValid() || dt == QDateTime(QDate(1899, 12, 30), QTime(0, 0))) return {};
    return dt.time().toString(KvFormatSettings().LongTimeFormat);
}

QString TdtmVARDO::qryPropertyLocationsFullGetText(Field* Sender, bool)
{
    DataSet* ds = Sender->dataSet();
    const int used = ds->fieldByName(QStringLiteral("AmountUse2"))->asInteger();
    const int containers = ds->fieldByName(QStringLiteral("ContainersOnLocation"))->asInteger();
    return used >= containers ? QStringLiteral("Yes") : QStringLiteral("No");
}

void TdtmVARDO::tblCFGLOGCODEConsulateNotificationLogCodeChange(Field* Sender)
{
    try {
        prepareScratch(QryGeneric,
                       QStringLiteral("SELECT UNIQUEKEY FROM CFGLog (READUNCOMMITTED)\n"
                                      "WHERE ConsulateNotificationLogCode = 1"),
                       {}, {});
        QryGeneric->open();
        const bool oneExists = !QryGeneric->isEmpty();
        QryGeneric->close();
        if (oneExists && Sender->asBoolean()) {
            MessageService::instance().error(QStringLiteral("There can only be one Consulate Notification Log Code"));
            Sender->dataSet()->cancel();
        }
    } catch (const std::exception& e) {
        closeQuietly(QryGeneric);
        MessageService::instance().information(
            errorText(e) + QStringLiteral(": Error On : function TdtmVARDO.tblCFGLOGCODEConsulateNotificationLogCodeChange"));
    }
}

void TdtmVARDO::tblCFGINCHGBeforePost(DataSet* DataSet)
{
    prepareScratch(QryGeneric,
                   QStringLiteral("SELECT COUNT(*) FROM CFGINCHG (READUNCOMMITTED)\n"
                                  "WHERE ChargeCode = :ChargeCode AND UniqueKey <> :UniqueKey"),
                   {{QStringLiteral("ChargeCode"), DataSet->fieldByName(QStringLiteral("CHARGECODE"))->asString()},
                    {QStringLiteral("UniqueKey"), DataSet->fieldByName(QStringLiteral("UNIQUEKEY"))->asString()}},
                   {FieldType::String, FieldType::String});
    int duplicates = 0;
    try {
        QryGeneric->open();
        duplicates = QryGeneric->field(0)->asInteger();
        QryGeneric->close();
    } catch (...) {
        closeQuietly(QryGeneric);
        throw;
    }
    if (duplicates > 0) {
        MessageService::instance().error(QStringLiteral("Duplicate Charge Codes are not allowed!"));
        Abort();
    }
}

// ---- operations ---------------------------------------------------------------------------------------

void TdtmVARDO::TurnJBCFGTalesOn()
{
    const QList<DataSet*> order = {
        tblCFGDOORMS, tblCFGCELL,  tblCFGCASST,  tblCFGCHRST,       tblCFGVEH,      tblCFGCOURT,
        tblCFGCPR,    tblImateStatus, tblCFGPROPL, tblCFGPROPC,     tblCFGJUDGE,    tblCFGMOVE,
        tblCFGINCHG,  tblCFGCLASS, tblCFGLOGCODE, tblCFGCHECKINOUTREASONS, tblCFGFACI, tblCFGGOC,
        tblCFGMEDSVC, tblCFGBED,   tblCFGWORKREL, tblCFGMedication, tblCFGVendor,   tblINSCountryCodes,
        tblCFGDispoCodes, tblCFGFINGERPRINT, tblCFGGOC, tblCFGDLL};
    for (DataSet* ds : order)
        if (!ds->active()) ds->open();
}

const QStringList& TdtmVARDO::GlobalFeeColumns()
{
    static const QStringList columns = {
        QStringLiteral("DAILYFEE"),          QStringLiteral("BOOKINGFEE"),          QStringLiteral("COMMISION"),
        QStringLiteral("STATETAX"),          QStringLiteral("ORDERS_MAX_AMOUNT"),   QStringLiteral("NEG_BAL"),
        QStringLiteral("INDIGENT_ACCOUNTS"), QStringLiteral("INDIGENT_ZERO_BALANCE"), QStringLiteral("INDIGENT_NO_DEPOSITS"),
        QStringLiteral("INDIGENT_TIME_LIMIT"), QStringLiteral("INDIGENT_BALANCE_AMT"),
        QStringLiteral("ALLOW_OUTSTANDING_ORDERS"), QStringLiteral("INMATE_DEPOSIT_AMT"),
        QStringLiteral("GLOBALMEDVISITCOST")};
    return columns;
}

double TdtmVARDO::GetFees(const QString& sFieldName)
{
    try {
        // The column name is the one caller text placed into the statement: only the
        // spelling from the fixed list of fee columns is used.
        QString column;
        for (const QString& c : GlobalFeeColumns())
            if (c.compare(sFieldName.trimmed(), Qt::CaseInsensitive) == 0) column = c;
        if (column.isEmpty())
            throw EKvException(QStringLiteral("'%1' is not a fee of CFGGlobalFees.").arg(sFieldName));
        prepareScratch(qryCFGGeneric, QStringLiteral("SELECT %1 FROM CFGGlobalFees (READUNCOMMITTED)").arg(column), {}, {});
        qryCFGGeneric->open();
        const double fee = qryCFGGeneric->isEmpty() ? 0.0 : qryCFGGeneric->field(0)->asFloat();
        qryCFGGeneric->close();
        return fee;
    } catch (const std::exception& e) {
        closeQuietly(qryCFGGeneric);
        MessageService::instance().warning(errorText(e) + QStringLiteral(" TdtmVARDO.GetFees"));
        return 0.0;
    }
}

QString TdtmVARDO::GetPrimaryVendor()
{
    const auto vendor = firstValueOrWarn(QryGeneric,
                                         QStringLiteral("SELECT VENDORNO FROM CFGVENDOR (READUNCOMMITTED)\n"
                                                        "WHERE PRIMARYVENDOR = 1"),
                                         {}, {}, QStringLiteral(" Error On Procedure: TdtmVARDO.GetPrimaryVendor"));
    return vendor ? vendor->toString() : QString();
}

QString TdtmVARDO::GetCustomReportText(const QString& UniqueKey)
{
    DataSet* q = qryCFGCustomReportText;
    q->close();
    q->setMacro(QStringLiteral("Where"), QStringLiteral("AND UniqueKey = :UniqueKey"));
    q->params() << Param{QStringLiteral("UniqueKey"), UniqueKey, FieldType::String};
    auto restore = [q] {
        closeQuietly(q);
        for (int i = q->params().size() - 1; i >= 0; --i)
            if (q->params()[i].name == QLatin1String("UniqueKey")) q->params().removeAt(i);
        q->setMacro(QStringLiteral("Where"), QString());
    };
    try {
        q->open();
        const QString text = q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("ReportText"))->asString();
        restore();
        return text;
    } catch (...) {
        restore();
        throw;
    }
}

QString TdtmVARDO::CreateFacilityString()
{
    QString result;
    try {
        if (!tblCFGFACI->active()) tblCFGFACI->open();
        xsFacilityString = QStringLiteral("AND (");
        if (dlstSelectMultiFaci->Execute()) result = xsFacilityString + QLatin1Char(')');
    } catch (const std::exception& e) {
        closeQuietly(QryGeneric);
        MessageService::instance().warning(errorText(e) +
                                           QStringLiteral(" Error On Procedure: TdtmVARDO.CreateFacilityString"));
    }
    return result;
}

int TdtmVARDO::GetCurrentPropertyLocation_Key(const QString& sLocationCode)
{
    const auto key = firstValueOrWarn(QryGeneric,
                                      QStringLiteral("SELECT LOCKEY FROM CFGPROPL (READUNCOMMITTED)\n"
                                                     "WHERE LOCATIONCODE = :LOCATIONCODE"),
                                      {{QStringLiteral("LOCATIONCODE"), sLocationCode}}, {FieldType::String},
                                      QStringLiteral(" TdtmVARDO.LaodPropertyLocations"));
    return key ? key->toInt() : 0;
}

bool TdtmVARDO::PropertyLocationFull(int iLocationKey)
{
    const auto free = firstValueOrWarn(
        qryPropertyLocationFull,
        QStringLiteral("SELECT COUNT(*) AS FreeContainers FROM CFGPROPC (READUNCOMMITTED)\n"
                       "WHERE LOCKEY = :LOCKEY AND AVAILABLE = :AVAILABLE"),
        {{QStringLiteral("LOCKEY"), iLocationKey}, {QStringLiteral("AVAILABLE"), true}},
        {FieldType::Integer, FieldType::Boolean}, QStringLiteral(" TdtmVARDO.PropertyLocationFull"));
    return free && free->toInt() == 0;
}

bool TdtmVARDO::InmateIsUsingContainersOnThisLocation(const QString& sBookNo, int iLocKey)
{
    const auto count = firstValueOrWarn(
        QryGeneric,
        QStringLiteral("SELECT COUNT(*) FROM JBPItems (READUNCOMMITTED)\n"
                       "WHERE BookNo = :BookNo AND LocKey = :LocKey AND ContainerID <> 0\n"
                       "  AND Release = :RELEASE"),
        {{QStringLiteral("BookNo"), sBookNo}, {QStringLiteral("LocKey"), iLocKey}, {QStringLiteral("RELEASE"), false}},
        {FieldType::String, FieldType::Integer, FieldType::Boolean},
        QStringLiteral(" / procedure: TdtmVARDO.InmateIsUsingContainersOnThisLocation"));
    return count && count->toInt() > 0;
}

bool TdtmVARDO::InmateIsUsingThisContainer(const QString& sBookNo, int iLocKey, int iContainerID)
{
    const auto count = firstValueOrWarn(
        QryGeneric,
        QStringLiteral("SELECT COUNT(*) FROM JBPItems (READUNCOMMITTED)\n"
                       "WHERE BookNo = :BookNo AND LocKey = :LocKey AND ContainerID = :ContainerID\n"
                       "  AND Release = :RELEASE"),
        {{QStringLiteral("BookNo"), sBookNo}, {QStringLiteral("LocKey"), iLocKey},
         {QStringLiteral("ContainerID"), iContainerID}, {QStringLiteral("RELEASE"), false}},
        {FieldType::String, FieldType::Integer, FieldType::Integer, FieldType::Boolean},
        QStringLiteral(" / procedure: TdtmVARDO.InmateIsAlreadyUsingThisContainer"));
    return count && count->toInt() > 0;
}

void TdtmVARDO::WithConnection(DataSet* query, SqlConnection* aConnection, const std::function<void()>& fn)
{
    SqlConnection* own = query->connection();
    closeQuietly(query);
    query->setSql(QString());
    if (aConnection) query->setConnection(aConnection);
    try {
        fn();
    } catch (...) {
        closeQuietly(query);
        if (aConnection) query->setConnection(own);
        throw;
    }
    if (aConnection) query->setConnection(own);
}

namespace {

bool remainingItems(DataSet* query, const QString& bookNo, int locKey, int containerKey)
{
    prepareScratch(query,
                   QStringLiteral("SELECT PROPITEMNO, PROPITEMINT, PROPERTYNO, BOOKNO, ECSOID, GROUPID, QTY, DESCRIPTION,\n"
                                  "  LOCATION, COMMENTS, CASH, CASHAMOUNT, [CHECK], MONEYORDER, CHECKNUMBER, MONEYORDERNUM,\n"
                                  "  RELEASE, RELEASENAME, RELEASETOMNI, CONTAINERID, VIC_UPDATE, LOCKEY, UNIQUEKEY\n"
                                  "FROM JBPITEMS (READUNCOMMITTED)\n"
                                  "WHERE BOOKNO = :BOOKNO AND LOCKEY = :LOCKEY AND CONTAINERID = :CONTAINERID\n"
                                  "  AND RELEASE = :RELEASE"),
                   {{QStringLiteral("BOOKNO"), bookNo}, {QStringLiteral("LOCKEY"), locKey},
                    {QStringLiteral("CONTAINERID"), containerKey}, {QStringLiteral("RELEASE"), false}},
                   {FieldType::String, FieldType::Integer, FieldType::Integer, FieldType::Boolean});
    query->open();
    const bool any = !query->isEmpty();
    query->close();
    return any;
}

}  // namespace

bool TdtmVARDO::RemainingInmateItemsOnContainer(const QString& sBookNo, int iLockey, int iContainerKey,
                                                SqlConnection* aConnection)
{
    bool any = false;
    try {
        WithConnection(QryGeneric, aConnection, [&] { any = remainingItems(QryGeneric, sBookNo, iLockey, iContainerKey); });
    } catch (const std::exception& e) {
        MessageService::instance().error(errorText(e) + QStringLiteral(" On TdtmVarDO.RemainingInmateItemsOnContainer"));
        return false;
    }
    return any;
}

void TdtmVARDO::UpdateContainerStatus(int iLocationKey, int iContainerKey, const QString& sStatus, const QString& sBookNo,
                                      SqlConnection* aConnection)
{
    try {
        WithConnection(qryCFGGeneric, aConnection, [&] {
            // A container becomes available again once the booking has no unreleased item
            // left in it. When that cannot be read, nothing is updated (rather than freeing
            // a container that may still hold property).
            bool available = false;
            if (sStatus != QLatin1String("INUSE")) {
                bool remaining = false;
                WithConnection(QryGeneric, aConnection,
                               [&] { remaining = remainingItems(QryGeneric, sBookNo, iLocationKey, iContainerKey); });
                available = !remaining;
            }
            prepareScratch(qryCFGGeneric,
                           QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = :AVAILABLE\n"
                                          "WHERE LOCKEY = :LOCKEY AND CONTAINERID = :CONTAINERID"),
                           {{QStringLiteral("AVAILABLE"), available}, {QStringLiteral("LOCKEY"), iLocationKey},
                            {QStringLiteral("CONTAINERID"), iContainerKey}},
                           {FieldType::Boolean, FieldType::Integer, FieldType::Integer});
            qryCFGGeneric->execSql();
            qryCFGGeneric->setSql(QString());
        });
    } catch (const std::exception& e) {
        MessageService::instance().warning(errorText(e) + QStringLiteral(" TdtmVARDO.UpdateContainerStatus"));
    }
}

// ---- site files -------------------------------------------------------------------------------------------

QString TdtmVARDO::SiteFolder() const
{
    return KvConfigInfo ? KvConfigInfo->SiteFolder() : QString();
}

QString TdtmVARDO::SiteFile(const QString& AFileName) const
{
    const QString folder = SiteFolder();
    if (folder.isEmpty()) return {};
    const QString path = KorvelCfg::findEntryNoCase(folder, AFileName);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

namespace {

// Reads one site ini file of dm's site folder; the default when the file is missing. A file
// that exists but cannot be read is reported as an error naming where, and gives the default.
template <class Read>
auto readSiteIni(const TdtmVARDO& dm, const QString& fileName, Read read, decltype(read(IniFile())) defaultValue,
                 QLatin1String where)
{
    try {
        const QString path = dm.SiteFile(fileName);
        if (path.isEmpty()) return defaultValue;
        IniFile ini;
        QString error;
        if (!ini.load(path, &error)) throw EIniFileException(error);
        return read(ini);
    } catch (const std::exception& e) {
        MessageService::instance().error(errorText(e) + QStringLiteral(" On: ") + where);
        return defaultValue;
    }
}

const QString jailConfigIni = QStringLiteral("JailConfig.Ini");

}  // namespace

bool TdtmVARDO::ReadJailConfigBoolean(const QString& Section, const QString& Key, bool DefaultValue)
{
    return readSiteIni(
        *this, jailConfigIni, [&](const IniFile& ini) { return ini.readBool(Section, Key, DefaultValue); },
        DefaultValue, QLatin1String("TfrmJBInmRecView.ReadJailIniFileBol()"));
}

int TdtmVARDO::ReadJailConfigInteger(const QString& Section, const QString& Key, int DefaultValue)
{
    return readSiteIni(
        *this, jailConfigIni, [&](const IniFile& ini) { return ini.readInteger(Section, Key, DefaultValue); },
        DefaultValue, QLatin1String("TfrmJBInmRecView.ReadJailIniFileInt()"));
}

QString TdtmVARDO::ReadJailConfigString(const QString& Section, const QString& Key, const QString& DefaultValue)
{
    return readSiteIni(
        *this, jailConfigIni, [&](const IniFile& ini) { return ini.readString(Section, Key, DefaultValue); },
        DefaultValue, QLatin1String("TfrmJBInmRecView.ReadJailIniFileStr()"));
}

QString TdtmVARDO::ReadJailUISettingsString(const QString& Section, const QString& Key, const QString& DefaultValue)
{
    return readSiteIni(
        *this, QStringLiteral("JailBookUISettings.ini"),
        [&](const IniFile& ini) { return ini.readString(Section, Key, DefaultValue); }, DefaultValue,
        QLatin1String("TfrmJBInmRecView.ReadJailIniFileStr()"));
}

// ---- keys and processes ------------------------------------------------------------------------------------

bool TdtmVARDO::CtrlDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool TdtmVARDO::ShiftDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool TdtmVARDO::AltDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

int TdtmVARDO::KillTask(const QString& FileName)
{
    int result = 0;
    const QString wanted = FileName.trimmed();
    if (wanted.isEmpty()) return 0;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0) continue;
        // Only processes whose executable this user may read (its own) are candidates.
        QString exe = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        if (exe.isEmpty()) continue;
        if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
        const QString name = QFileInfo(exe).fileName();
        if (name.compare(wanted, Qt::CaseInsensitive) != 0 && exe.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        result = ::kill(pid_t(pid), SIGTERM) == 0 ? 1 : 0;
    }
    return result;
}
