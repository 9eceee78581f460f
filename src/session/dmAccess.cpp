/*
 * Implements TdtmAccess, the access module that owns the site configuration and the three
 * connections, dbEmpMast, dbUserAccess and dbCFG. Creation reads the site file, optionally swaps
 * Windows authentication for an overlay or gateway account, and chooses a plain or caching access
 * helper. A sign-in happens through the dialog and kvsp_Login, through the station's Windows
 * identity, or through a command-line name checked against an open login session. All three fill
 * FUserName, and a primary sign-in also fills FLoginSessionKey, before the report fields and
 * after-login events run. Logout clears that state and ends the session on the server. The
 * remaining methods look up employees, agencies and access levels, and maintain the UAMODULES and
 * ACCESSv4 grants.
 */
#include "dmAccess.h"

#include "GatewayCredentials.h"
#include "SessionCheck.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvDataModule.h"
#include "foundation/KvSQLDatabase.h"
#include "foundation/KvUniqueID.h"
#include "platform/DataSet.h"
#include "platform/DsStoredProc.h"
#include "platform/Field.h"
#include "platform/IniFile.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "platform/OsFacts.h"
#include "platform/Version.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

// The global instance used by AccessLogin and StopSignals. The destructor resets it only when it
// points at the module being destroyed.
TdtmAccess* dtmAccess = nullptr;

namespace {

const QString kNoAccess = QStringLiteral("XX");
const QString kFullAccess = QStringLiteral("FA");
const QString kLimitedAccess = QStringLiteral("LA");
const QString kUnknown = QStringLiteral("UNKNOWN");

// Declared widths of the sign-in routines' parameters.
constexpr int kNameWidth = 15;
constexpr int kPasswordWidth = 15;
constexpr int kMessageWidth = 300;
constexpr int kModuleWidth = 128;
constexpr int kWindowsUserWidth = 30;

// Stays empty until SetHandledErrorReporter installs a reporter, and ReportHandledError then falls
// back to a message box.
HandledErrorReporter& handledErrorReporter()
{
    static HandledErrorReporter reporter;
    return reporter;
}

// The first column of the first row; null when there is none.
QVariant scalar(SqlConnection* connection, const QString& sql, const QVariantList& params)
{
    // A missing row and a NULL first column both come back as a null QVariant, and callers cannot
    // tell them apart.
    QSqlQuery q = connection->execute(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

QString scalarText(SqlConnection* connection, const QString& sql, const QVariantList& params)
{
    const QVariant v = scalar(connection, sql, params);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// For example, a bool true gives true, 1 or "-3" give true, "0" gives false, " TRUE " gives true,
// and "yes" gives false because it is neither a number nor "true".
bool truthOf(const QVariant& v)
{
    if (v.isNull()) return false;
    if (v.metaType().id() == QMetaType::Bool) return v.toBool();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok) return n != 0;
    const QString t = v.toString().trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// One call of a sign-in routine on the user database.
class RoutineCall
{
public:
    RoutineCall(SqlConnection* connection, const QString& name) : m_proc(nullptr)
    {
        m_proc.setConnection(connection);
        m_proc.setStoredProcName(name);
    }
    RoutineCall& in(const QString& name, const QVariant& value, int width = 0)
    {
        // Only input parameters are cut to their declared width, and only when a width is given. A
        // 20-character user name is sent as its first 15 characters, while booleans pass
        // unchanged.
        const QVariant v = width > 0 ? QVariant(value.toString().left(width)) : value;
        m_proc.addProcParam(name, ParamDirection::Input, v, width);
        return *this;
    }
    RoutineCall& inOut(const QString& name, const QVariant& value, int width = 0)
    {
        m_proc.addProcParam(name, ParamDirection::InputOutput, value, width);
        return *this;
    }
    int exec()
    {
        m_proc.execProc();
        // The routine's return value. Login and CheckPasswordStrength treat 0 as rejection.
        return m_proc.returnValue();
    }
    QVariant value(const QString& name) { return m_proc.procParamByName(name).value; }
    QString text(const QString& name)
    {
        const QVariant v = value(name);
        // Output text is trimmed, and a NULL output becomes an empty string.
        return v.isNull() ? QString() : v.toString().trimmed();
    }

private:
    StoredProcDataSet m_proc;
};

// The employee row of a sign-in name (USERS.PerNo -> EMPMAST), trimmed texts.
struct EmployeeRow
{
    // Stays false when the name has no USERS row, or when its PerNo has no EMPMAST row.
    bool found = false;
    QString SSN, FNAME, MNAME, LNAME, UNIT, RANK, NAME, EMPID, BADGE_NUMBER, Office_No, PrimaryAgency;
};

} // namespace

// ---- error-report state ---------------------------------------------------------------------------

void TKvSignInReportState::Reset()
{
    // Until a sign-in succeeds, error reports carry "UNKNOWN" for the user and the agency.
    CurrentUserName.clear();
    CurrentAgencyName.clear();
    CustomFieldNames = {QStringLiteral("KVUserName"), QStringLiteral("KVAgencyName")};
    CustomFieldValues = {kUnknown, kUnknown};
}

TKvSignInReportState& SignInReportState()
{
    // The lambda runs once, so the first access already sees the reset field names and values.
    static TKvSignInReportState state = [] {
        TKvSignInReportState s;
        s.Reset();
        return s;
    }();
    return state;
}

void SetHandledErrorReporter(HandledErrorReporter reporter)
{
    handledErrorReporter() = std::move(reporter);
}

void ReportHandledError(const std::exception& error, const QString& where)
{
    // An installed reporter fully replaces the message box.
    if (handledErrorReporter()) {
        handledErrorReporter()(error, where);
        return;
    }
    MessageService::instance().error(TKvDataModule::ErrorText(error) + QStringLiteral(" / Procedure : ") +
                                     where);
}

// ---- creation -------------------------------------------------------------------------------------

TdtmAccess::TdtmAccess(QObject* AOwner) : QObject(AOwner)
{
    // No credentials file and no overlay, so the connections keep the site's own authentication.
    Initialise(false, {}, false, {});
}

TdtmAccess::TdtmAccess(QObject* AOwner, const QString& AFilename) : QObject(AOwner)
{
    // The named file triggers the gateway-account lookup during creation, and that lookup throws
    // when no account is found.
    Initialise(true, AFilename, false, {});
}

TdtmAccess::TdtmAccess(QObject* AOwner, bool RaiseProgramNameSetException,
                       const QString& ConnectionStringOverlay)
    : QObject(AOwner)
{
    // A non-empty overlay forces override settings on the configuration.
    Initialise(false, {}, RaiseProgramNameSetException, ConnectionStringOverlay);
}

void TdtmAccess::Initialise(bool createOverride, const QString& configFilename,
                            bool raiseProgramNameSetException, const QString& overlay)
{
    setObjectName(QStringLiteral("dtmAccess"));
    FCreateOverride = createOverride;
    FConfigFilename = configFilename;
    FRaiseProgramNameSetException = raiseProgramNameSetException;
    FConnectionStringOverlay = overlay;

    // The components: the site configuration (searched and read now) and the three
    // connections, which connect on first use.
    KvConfigInfo = new TKvConfigInfo(this);
    KvConfigInfo->setObjectName(QStringLiteral("KvConfigInfo"));
    auto makeConnection = [this](const char* name) {
        auto* db = new TKvSQLDatabase(this);
        db->setObjectName(QString::fromLatin1(name));
        return db;
    };
    dbEmpMast = makeConnection("dbEmpMast");
    dbUserAccess = makeConnection("dbUserAccess");
    dbCFG = makeConnection("dbCFG");

    // The program's windows as they are when asked for (installed after this module may
    // have been created).
    m_loginDialog = [](const QString& caption, bool allowChange, QString& user, bool& change,
                       QString& password) {
        const TSignInWindows& windows = SignInWindows();
        return windows.Login && windows.Login(caption, allowChange, user, change, password);
    };
    // Captures this, so the change window checks and stores passwords through this module's
    // methods.
    m_changePasswordDialog = [this](const QString& user, bool requireOld, const QString& message) {
        const TSignInWindows& windows = SignInWindows();
        return windows.ChangePassword &&
               windows.ChangePassword(PasswordServices(), user, requireOld, message);
    };

    dtmAccessCreate();
}

namespace {
TdtmAccess::TSignInWindows& signInWindowsStore()
{
    static TdtmAccess::TSignInWindows windows;
    return windows;
}
} // namespace

void TdtmAccess::SetSignInWindows(TSignInWindows windows)
{
    signInWindowsStore() = std::move(windows);
}

const TdtmAccess::TSignInWindows& TdtmAccess::SignInWindows()
{
    return signInWindowsStore();
}

QString TdtmAccess::InvalidLoginCaption()
{
    return QStringLiteral("Invalid Login Attempt");
}

void TdtmAccess::ShowInvalidLoginAttempt(const QString& errorMessage)
{
    MessageService::instance().timedMessage(InvalidLoginCaption(), errorMessage, InvalidLoginMessageMs);
}

QString TdtmAccess::PasswordExpiredMessage()
{
    return QStringLiteral("Your password has expired and must be changed.");
}

TPasswordServices TdtmAccess::PasswordServices()
{
    TPasswordServices services;
    services.CheckUserExists = [this](const QString& name) { return CheckUserExists(name); };
    services.CheckUserPassWord = [this](const QString& name, const QString& pw) {
        return CheckUserPassWord(name, pw);
    };
    services.UpdateUserPassword = [this](const QString& name, const QString& pw, QString& error) {
        return UpdateUserPassword(name, pw, error);
    };
    return services;
}

void TdtmAccess::dtmAccessCreate()
{
    // Only direct children are checked, and the connections are created without a ProgramName. The
    // exception therefore only fires when something set one before this point.
    if (FRaiseProgramNameSetException) {
        for (TKvSQLDatabase* db : findChildren<TKvSQLDatabase*>(QString(), Qt::FindDirectChildrenOnly))
            if (!db->ProgramName().isEmpty())
                throw EKvException(
                    QStringLiteral("One of the dmAccess.TKvSQLDatabase components has the ProgramName"
                                   " field set at Design Time.  Please remove."));
    }
    // When a gateway account is also resolved, its overlay is set after this one and is the one
    // last set.
    if (!FConnectionStringOverlay.isEmpty()) {
        KvConfigInfo->setOverrideSettings(true);
        KvConfigInfo->setConnectionStringOverlay(FConnectionStringOverlay);
    }

    // Gateway credentials come before the first registry lookup, so that the lookups
    // already use the gateway account.
    if (FCreateOverride) {
        // An exception from Resolve or Overlay propagates out of the constructor.
        const GatewayCredentials credentials = Gateway::Resolve(FConfigFilename, KvConfigInfo->SiteFolder());
        KvConfigInfo->setConnectionStringOverlay(Gateway::Overlay(credentials));
    }

    // The configuration is attached before the program names are set.
    for (TKvSQLDatabase* db : {dbCFG, dbEmpMast, dbUserAccess})
        db->setKvConfigInfo(KvConfigInfo);
    dbCFG->setProgramName(QStringLiteral("Cfg"));
    dbEmpMast->setProgramName(QStringLiteral("EmpMast"));
    dbUserAccess->setProgramName(QStringLiteral("UserAccess"));

    // Events registered before creation is repeated are dropped, and juvenile access starts
    // denied.
    FAfterLoginEvents.clear();
    FCanViewJuvenileInfo = false;

    IniFile site;
    // A site file that cannot be read must not fall back to the defaults: one of them
    // opens every agency to every user.
    QString iniError;
    // Only a named site file that fails to load raises an error. With no path known, nothing is
    // loaded and the reads below fall to their defaults.
    if (!KvConfigInfo->KorvelIni().isEmpty() && !site.load(KvConfigInfo->KorvelIni(), &iniError, true))
        throw EIniFileException(iniError);
    const QString section = QStringLiteral("UserAccess");
    // The defaults are: every agency open to every user, Windows sign-in off, and caching of
    // access answers on.
    FAllowAllAgencyAccess = site.readBool(section, QStringLiteral("AllowAllAgencyAccess"), true);
    FUseWindowsAuthentication = site.readBool(section, QStringLiteral("UseWindowsAuthentication"), false);
    m_permissionCaching = site.readBool(section, QStringLiteral("PermissionCaching"), true);
    // This choice is fixed for the module's life. A change in the site file takes effect at the
    // next creation.
    FUserAccessHelper = m_permissionCaching ? TUserAccessCachingHelper::Create(dbEmpMast, dbUserAccess)
                                            : TUserAccessHelper::Create(dbEmpMast, dbUserAccess);

    // Only stored in this file; it is not executed here.
    xsUsersSql = QStringLiteral("SELECT /* 000042-000000 */ UserName, PerNo  FROM USERS (readuncommitted)");
}

TdtmAccess::~TdtmAccess()
{
    // A destructor must not throw, so a failed server logout is reported and destruction
    // continues.
    try {
        Logout();
    } catch (const std::exception& e) {
        ReportHandledError(e, QStringLiteral("TdtmAccess.dtmAccessDestroy"));
    }
    FAfterLoginEvents.clear();
    FUserAccessHelper.reset();
    if (dtmAccess == this) dtmAccess = nullptr;
}

QString TdtmAccess::ModuleName() const
{
    // Cut to the 128-character width of the routines' ModuleName parameter.
    return OsFacts::programFileName().left(kModuleWidth);
}

QString TdtmAccess::ModuleVersion() const
{
    return QStringLiteral(JAILCFG_VERSION);
}

// ---- sign-in ----------------------------------------------------------------------------------------

int TdtmAccess::UserNameWidth()
{
    // The declared width of USERS.UserName when the driver reports it; else the width of
    // the sign-in routines' UserName parameter, which is that column's width.
    QSqlQuery q =
        dbEmpMast->execute(QStringLiteral("SELECT UserName FROM USERS (readuncommitted) WHERE 1 = 0"));
    // The WHERE 1 = 0 query returns no rows, only the column's metadata. A missing or non-positive
    // length falls back to 15.
    const int width = q.record().count() > 0 ? q.record().field(0).length() : -1;
    return width > 0 ? width : kNameWidth;
}

bool TdtmAccess::SignInByWindowsIdentity(QString& userName)
{
    // An empty account name means no identity, and Login then shows the dialog.
    const QString windowsUser = GetWindowsUserName();
    if (windowsUser.isEmpty()) return false;
    QSqlQuery q =
        dbEmpMast->execute(QStringLiteral("SELECT TOP 2 UserName, UseWindowsAuthentication FROM USERS"
                                          " (readuncommitted) WHERE WindowsUserName = :WindowsUserName"),
                           {windowsUser});
    // TOP 2 fetches a second row only so that a duplicate claim can be detected below.
    if (!q.next()) return false;
    const QString name = q.value(0).toString().trimmed();
    const bool allowed = truthOf(q.value(1));
    // Two accounts claiming the same station identity: which one is meant cannot be
    // told, so neither is signed in without a password.
    if (q.next()) return false;
    // The account must both match and allow Windows sign-in. A blank stored name also refuses.
    if (!allowed || name.isEmpty()) return false;
    // Writes the login history as a successful start and sets FUserName without another Logout,
    // which Login has already done.
    SetUserName(name, false);
    userName = name;
    return true;
}

QString TdtmAccess::Login(const QString& ADialogCaption, bool APrimaryLogin)
{
    QString result;
    try {
        // A primary sign-in first ends any session this module holds.
        if (APrimaryLogin) Logout();

        bool signedIn = false;
        // Windows identity is tried only for a primary sign-in, and only when the site enables it.
        if (APrimaryLogin && FUseWindowsAuthentication) signedIn = SignInByWindowsIdentity(result);

        if (!signedIn) {
            const int width = UserNameWidth();
            QString user, password;
            bool changeRequested = false;
            // The loop repeats after each rejected attempt. It ends when the dialog is cancelled
            // or the server accepts the credentials.
            while (true) {
                user.clear();
                password.clear();
                changeRequested = false;
                // A cancelled or missing dialog leaves the result empty, and Login returns "".
                if (!m_loginDialog || !m_loginDialog(ADialogCaption, true, user, changeRequested, password))
                    break;
                // A name longer than the column is cut to the width found above before it is sent.
                user = user.left(width);

                RoutineCall call(dbEmpMast, QStringLiteral("kvsp_Login"));
                call.in(QStringLiteral("UserName"), user, kNameWidth)
                    .in(QStringLiteral("Password"), password, kPasswordWidth)
                    .inOut(QStringLiteral("PasswordExpired"), false)
                    .inOut(QStringLiteral("ErrorMessage"), QString(), kMessageWidth)
                    .in(QStringLiteral("PrimaryLogin"), APrimaryLogin)
                    .in(QStringLiteral("ModuleName"), ModuleName(), kModuleWidth)
                    .in(QStringLiteral("ModuleVersion"), ModuleVersion(), kModuleWidth)
                    .inOut(QStringLiteral("LoginSessionKey"), QString(), SessionCheck::kSessionKeyWidth);
                const int signedInByServer = call.exec();
                // The password is cleared right after the call, so it is not kept in memory for
                // the rest of the sign-in.
                password.clear();

                // A return of 0 is a rejection. The server's message is shown for a limited time
                // and the dialog opens again.
                if (signedInByServer == 0) {
                    ShowInvalidLoginAttempt(call.text(QStringLiteral("ErrorMessage")));
                    continue;
                }

                const QString sessionKey = call.text(QStringLiteral("LoginSessionKey"));
                bool ok = true;
                // An expired password forces the change window. Otherwise the window opens only if
                // the user ticked the change box, and in both cases a failed change fails the
                // sign-in.
                if (truthOf(call.value(QStringLiteral("PasswordExpired"))))
                    ok = m_changePasswordDialog &&
                         m_changePasswordDialog(user, false, PasswordExpiredMessage());
                else if (changeRequested)
                    ok = m_changePasswordDialog && m_changePasswordDialog(user, false, QString());

                if (ok) {
                    // Only a primary sign-in replaces the module's user and session key. A
                    // secondary one just returns the confirmed name.
                    if (APrimaryLogin) {
                        FUserName = user;
                        FLoginSessionKey = sessionKey;
                        m_telephoneCached = false;
                    }
                    result = user;
                } else if (!sessionKey.isEmpty()) {
                    // The server opened a session for a sign-in that did not complete:
                    // close it, so that no open session stands for nobody.
                    RoutineCall logout(dbEmpMast, QStringLiteral("kvsp_Logout"));
                    logout.in(QStringLiteral("LoginSessionKey"), sessionKey, SessionCheck::kSessionKeyWidth);
                    logout.exec();
                }
                // The loop ends after any attempt the server accepted, even when the password
                // change failed.
                break;
            }
        }

        // The user's agency is taken from their employee row, and the site's primary agency is
        // used when that row gives none.
        if (!result.isEmpty()) {
            TKvSignInReportState& report = SignInReportState();
            report.CurrentUserName = FUserName;
            xsAgencyAbbrev = GetUserPrimaryAgency(FUserName).trimmed();
            if (xsAgencyAbbrev.isEmpty()) xsAgencyAbbrev = GetPrimaryAgency();
            report.CurrentAgencyName = GetAgencyNameFromAbrev(xsAgencyAbbrev);
            FillCustomReportFields();
            ComputeCanViewJuvenileInfo();
            CallAfterLoginEvents();
        }
    } catch (const std::exception& e) {
        // Any exception, including one from the after-login steps, returns an empty name.
        result.clear();
        if (APrimaryLogin) {
            // Whatever part of the sign-in happened is undone: the caller ends the program.
            try {
                Logout();
            } catch (const std::exception&) {
            }
        }
        ReportHandledError(e, QStringLiteral("TdtmAccess.Login"));
    }
    return result;
}

void TdtmAccess::SetUserName(const QString& ACommandLineLoginName, bool APrimaryLogin)
{
    // A primary start ends any earlier session before the new one is recorded.
    if (APrimaryLogin) Logout();
    // An empty name changes nothing beyond the optional logout.
    if (ACommandLineLoginName.isEmpty()) return;
    RoutineCall call(dbEmpMast, QStringLiteral("kvsp_WriteLoginHistory"));
    call.in(QStringLiteral("UserName"), ACommandLineLoginName, kNameWidth)
        .in(QStringLiteral("Success"), true)
        .in(QStringLiteral("PrimaryLogin"), APrimaryLogin)
        .in(QStringLiteral("ModuleName"), ModuleName(), kModuleWidth)
        .in(QStringLiteral("ModuleVersion"), ModuleVersion(), kModuleWidth)
        .inOut(QStringLiteral("LoginSessionKey"), QString(), SessionCheck::kSessionKeyWidth);
    // The start is recorded as a successful sign-in. The session key the server returns is kept
    // only for a primary start.
    call.exec();
    if (APrimaryLogin) FLoginSessionKey = call.text(QStringLiteral("LoginSessionKey"));
    FUserName = ACommandLineLoginName;
    m_telephoneCached = false;
    ComputeCanViewJuvenileInfo();
    CallAfterLoginEvents();
}

bool TdtmAccess::VerifyStartedBy(const QString& AUserName, const QString& ALoginSessionKey)
{
    // The station is this host's name, and it must match the Station that the starting program's
    // session recorded.
    return SessionCheck::IsOpenLoginSession(*dbEmpMast, AUserName, ALoginSessionKey, OsFacts::hostName(),
                                            SessionMaxIdleHours());
}

int TdtmAccess::SessionMaxIdleHours()
{
    bool ok = false;
    // The idle limit is read from SharedINI on every check. "24" gives 24 and "0" gives no limit.
    // A missing row or a value like "abc" fails toInt, which gives 12.
    const int hours =
        scalarText(dbCFG,
                   QStringLiteral("SELECT TOP 1 VariableValue FROM SharedINI (readuncommitted)"
                                  " WHERE VariableGroup = :VariableGroup AND VariableId = :VariableId"),
                   {QStringLiteral("Security"), QStringLiteral("SessionMaxIdleHours")})
            .toInt(&ok);
    return ok ? hours : SessionCheck::kDefaultSessionMaxIdleHours;
}

bool TdtmAccess::CommandLineLogin(const QString& AUserName, const QString& ALoginSessionKey)
{
    const QString user = AUserName.trimmed();
    // A refused start also ends whatever session this module held, and it writes a failed history
    // entry.
    if (user.isEmpty() || !VerifyStartedBy(user, ALoginSessionKey)) {
        Logout();
        RecordRefusedCommandLineLogin(user);
        return false;
    }
    // The starting program's session is touched, so its idle time counts from this start.
    SessionCheck::TouchLoginSession(*dbEmpMast, ALoginSessionKey);
    SetUserName(user, true);
    return true;
}

void TdtmAccess::RecordRefusedCommandLineLogin(const QString& AUserName)
{
    const QString user = AUserName.trimmed();
    if (user.isEmpty()) return;
    RoutineCall call(dbEmpMast, QStringLiteral("kvsp_WriteLoginHistory"));
    call.in(QStringLiteral("UserName"), user, kNameWidth)
        .in(QStringLiteral("Success"), false)
        .in(QStringLiteral("PrimaryLogin"), true)
        .in(QStringLiteral("ModuleName"), ModuleName(), kModuleWidth)
        .in(QStringLiteral("ModuleVersion"), ModuleVersion(), kModuleWidth)
        .inOut(QStringLiteral("LoginSessionKey"), QString(), SessionCheck::kSessionKeyWidth);
    call.exec();
}

void TdtmAccess::Logout()
{
    // The key is copied before the fields are cleared, so the server can still be told which
    // session ends.
    const QString key = FLoginSessionKey;
    // The user is forgotten even when the server cannot be told.
    FLoginSessionKey.clear();
    FUserName.clear();
    FTelephone.clear();
    m_telephoneCached = false;
    FCanViewJuvenileInfo = false;
    // Without a key, for example after a secondary or Windows sign-in, no server call is made.
    if (!key.isEmpty()) {
        RoutineCall call(dbEmpMast, QStringLiteral("kvsp_Logout"));
        call.in(QStringLiteral("LoginSessionKey"), key, SessionCheck::kSessionKeyWidth);
        call.exec();
    }
}

void TdtmAccess::ComputeCanViewJuvenileInfo()
{
    // Only a "FA" grant counts. "LA" and "XX" both deny.
    FCanViewJuvenileInfo = GetAccessLevel(FUserName, QStringLiteral("RMS"), QStringLiteral("ALL_APPS"),
                                          QStringLiteral("VIEWJUV")) == kFullAccess;
}

void TdtmAccess::AddAfterLoginEvent(TNotifyEvent AEvent)
{
    FAfterLoginEvents.append(std::move(AEvent));
}

void TdtmAccess::CallAfterLoginEvents()
{
    const QList<TNotifyEvent> events = FAfterLoginEvents; // a handler may add another
    for (const TNotifyEvent& e : events)
        if (e) e(this);
}

void TdtmAccess::FillCustomReportFields()
{
    TKvSignInReportState& report = SignInReportState();
    // Goes through the access helper, so the caching helper may answer without a query.
    const QString perNo = GetLoginPERNO(FUserName);
    report.CustomFieldNames = {QStringLiteral("KVPerNo"),        QStringLiteral("KVUserName"),
                               QStringLiteral("KVFullName"),     QStringLiteral("KVAgencyName"),
                               QStringLiteral("KVAgencyAbbrev"), QStringLiteral("KVState")};
    // Each value sits at the same position as its name above, for example KVState pairs with the
    // agency's state.
    report.CustomFieldValues = {
        perNo.toUpper(),          FUserName,      GetUserLongName(FUserName, false),
        report.CurrentAgencyName, xsAgencyAbbrev, GetPrimaryAgencyState(xsAgencyAbbrev)};
}

// ---- passwords ----------------------------------------------------------------------------------------

bool TdtmAccess::CheckUserExists(const QString& sLoginName)
{
    QSqlQuery q = dbEmpMast->execute(
        QStringLiteral("SELECT TOP 1 UserName FROM USERS (readuncommitted) WHERE UserName = :UserName"),
        {sLoginName.trimmed()});
    // True when any row exists. A NULL or unknown name gives false.
    return q.next();
}

bool TdtmAccess::CheckUserPassWord(const QString& sLoginName, const QString& sPassWord)
{
    // Cut to 15 characters, as kvsp_Login does, so the comparison matches what a sign-in would
    // send.
    return truthOf(scalar(dbEmpMast,
                          QStringLiteral("SELECT dbo.fnkv_CheckPassword(:UserName, :Password) AS Valid"),
                          {sLoginName.trimmed(), sPassWord.left(kPasswordWidth)}));
}

bool TdtmAccess::CheckPasswordStrength(const QString& LoginName, const QString& NewPassword,
                                       QString& ErrorMessage)
{
    ErrorMessage.clear();
    RoutineCall call(dbEmpMast, QStringLiteral("kvsp_CheckPasswordStrength"));
    call.in(QStringLiteral("UserName"), LoginName.trimmed(), kNameWidth)
        .in(QStringLiteral("Password"), NewPassword, kPasswordWidth)
        .inOut(QStringLiteral("ErrorMessage"), QString(), kMessageWidth);
    // A non-zero return means the routine accepts the password. A return of 0 fills ErrorMessage
    // with its reason.
    if (call.exec() != 0) return true;
    ErrorMessage = call.text(QStringLiteral("ErrorMessage"));
    return false;
}

bool TdtmAccess::UpdateUserPassword(const QString& LoginName, const QString& NewPassword,
                                    QString& ErrorMessage)
{
    ErrorMessage.clear();
    QString strengthMessage;
    if (!CheckPasswordStrength(LoginName, NewPassword, strengthMessage)) {
        ErrorMessage = strengthMessage;
        return false;
    }
    // A forced change must end the password it replaces: the one-time password an
    // administrator handed out (or an expired one) is not taken again.
    if (CheckUserPassWord(LoginName, NewPassword)) {
        ErrorMessage = SamePasswordMessage();
        return false;
    }
    // Clearing PwdChangeNow ends a forced change, so the next sign-in does not ask again.
    QSqlQuery q = dbEmpMast->execute(QStringLiteral("UPDATE USERS SET EncryptedPassword ="
                                                    " dbo.fnkv_EncryptPassword(:Password),"
                                                    " PwdLastChanged = GETDATE(), PwdChangeNow = 0"
                                                    " WHERE UserName = :UserName"),
                                     {NewPassword.left(kPasswordWidth), LoginName.trimmed()});
    // No row is updated when the user name is unknown, and that reports failure.
    if (q.numRowsAffected() > 0) return true;
    ErrorMessage = QStringLiteral("Unable to update password.");
    return false;
}

QString TdtmAccess::SamePasswordMessage()
{
    return QStringLiteral("The new password must be different from the current password.");
}

// ---- station, paths, employee lookups -------------------------------------------------------------------

QString TdtmAccess::GetWindowsUserName() const
{
    // Only the account database speaks for the station's user: with no entry for the
    // user id (a container, a directory service that is down) there is no identity, and
    // the dialog signs the user in.
    return OsFacts::accountName().left(kWindowsUserWidth);
}

QString TdtmAccess::GetLibPath() const
{
    // Without a configuration component the path is empty.
    return KvConfigInfo ? KvConfigInfo->LibPath() : QString();
}

namespace {

EmployeeRow readEmployee(SqlConnection* empMast, const QString& loginName)
{
    EmployeeRow row;
    // Two queries: the name gives the PerNo in USERS, and the PerNo gives the EMPMAST row. Either
    // missing leaves found false.
    const QString perNo = scalarText(
        empMast, QStringLiteral("SELECT TOP 1 PerNo FROM USERS (readuncommitted) WHERE UserName = :UserName"),
        {loginName.trimmed()});
    if (perNo.isEmpty()) return row;
    QSqlQuery q =
        empMast->execute(QStringLiteral("SELECT TOP 1 SSN, FNAME, MNAME, LNAME, UNIT, RANK, NAME, EMPID,"
                                        " BADGE_NUMBER, Office_No, PrimaryAgency FROM EMPMAST"
                                        " (readuncommitted) WHERE PERNO = :PerNo"),
                         {perNo});
    if (!q.next()) return row;
    auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
    row.found = true;
    row.SSN = text(0);
    row.FNAME = text(1);
    row.MNAME = text(2);
    row.LNAME = text(3);
    row.UNIT = text(4);
    row.RANK = text(5);
    row.NAME = text(6);
    row.EMPID = text(7);
    row.BADGE_NUMBER = text(8);
    row.Office_No = text(9);
    row.PrimaryAgency = text(10);
    return row;
}

} // namespace

// Reads the whole row on every call. A column name outside the five handled ones returns empty.
QString TdtmAccess::EmployeeField(const QString& sLoginName, const char* column)
{
    const EmployeeRow e = readEmployee(dbEmpMast, sLoginName);
    const QLatin1String c(column);
    if (c == QLatin1String("SSN")) return e.SSN;
    if (c == QLatin1String("UNIT")) return e.UNIT;
    if (c == QLatin1String("RANK")) return e.RANK;
    if (c == QLatin1String("NAME")) return e.NAME;
    if (c == QLatin1String("Office_No")) return e.Office_No;
    return {};
}

QString TdtmAccess::GetLoginName(const QString& sPerno)
{
    return scalarText(
        dbEmpMast, QStringLiteral("SELECT TOP 1 UserName FROM USERS (readuncommitted) WHERE PerNo = :PerNo"),
        {sPerno.trimmed()});
}

QString TdtmAccess::GetUserLongName(const QString& sLoginName, bool bLastNameFirst)
{
    const EmployeeRow e = readEmployee(dbEmpMast, sLoginName);
    if (!e.found) return {};
    if (bLastNameFirst) {
        // For example, LNAME "Smith", FNAME "Ann" and MNAME "Lee" give "Smith, Ann Lee". The other
        // order gives "Ann Lee Smith", or "Ann Smith" without a middle name.
        QString name = e.LNAME + QStringLiteral(", ") + e.FNAME;
        if (!e.MNAME.isEmpty()) name += QLatin1Char(' ') + e.MNAME;
        return name;
    }
    return e.MNAME.isEmpty() ? e.FNAME + QLatin1Char(' ') + e.LNAME
                             : e.FNAME + QLatin1Char(' ') + e.MNAME + QLatin1Char(' ') + e.LNAME;
}

QString TdtmAccess::GetLoginOFFNAME(const QString& sLoginName)
{
    return EmployeeField(sLoginName, "NAME");
}

QString TdtmAccess::GetLoginOFFRANK(const QString& sLoginName)
{
    return EmployeeField(sLoginName, "RANK");
}

QString TdtmAccess::GetLoginRank(const QString& sLoginName)
{
    return EmployeeField(sLoginName, "RANK");
}

QString TdtmAccess::GetLoginOFFBADGE(const QString& sLoginName)
{
    const EmployeeRow e = readEmployee(dbEmpMast, sLoginName);
    // For example, EMPID "E12" and badge "407" give "E12/407". Unknown users get an empty string,
    // not "/".
    return e.found ? e.EMPID + QLatin1Char('/') + e.BADGE_NUMBER : QString();
}

QString TdtmAccess::GetLoginSSN(const QString& sLoginName)
{
    return EmployeeField(sLoginName, "SSN");
}

QString TdtmAccess::GetUserUnit(const QString& sLoginName)
{
    return EmployeeField(sLoginName, "UNIT");
}

QString TdtmAccess::GetEmployeeNameByPerNo(const QString& APerNo)
{
    return scalarText(dbEmpMast,
                      QStringLiteral("SELECT TOP 1 Name FROM EMPMAST (readuncommitted) WHERE PERNO = :PerNo"),
                      {APerNo.trimmed()});
}

QString TdtmAccess::Telephone()
{
    // With no user signed in, the result is empty and no query runs. The cached value is dropped
    // by each sign-in and by Logout.
    if (FUserName.isEmpty()) return {};
    if (!m_telephoneCached) {
        FTelephone = EmployeeField(FUserName, "Office_No");
        m_telephoneCached = true;
    }
    return FTelephone;
}

// ---- access levels ---------------------------------------------------------------------------------------

QString TdtmAccess::GetAccessLevel(const QString& ALoginName, const QString& ASuite, const QString& AModule,
                                   const QString& ASection)
{
    // An empty name returns "XX" without a query.
    if (ALoginName.isEmpty()) return kNoAccess;
    return GetAccessLevelByPerNo(GetLoginPERNO(ALoginName), ASuite, AModule, ASection);
}

QString TdtmAccess::GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite,
                                          const QString& AModule, const QString& ASection)
{
    // The values are normalised here because the caching helper compares its keys exactly. " rms"
    // and "RMS" then share one entry.
    return FUserAccessHelper->GetAccessLevelByPerNo(APerNo.trimmed().toUpper(), ASuite.trimmed().toUpper(),
                                                    AModule.trimmed().toUpper(),
                                                    ASection.trimmed().toUpper());
}

QString TdtmAccess::GetLoginPERNO(const QString& ALoginName)
{
    // The name is upper-cased, so the USERS lookup relies on the server's comparison of the stored
    // name.
    return FUserAccessHelper->GetLoginPerNo(ALoginName.trimmed().toUpper());
}

QString TdtmAccess::GetAccessLevelByAgency(const QString& sLoginName, const QString& sSuite,
                                           const QString& sModule, const QString& sSection,
                                           const QString& sAgency)
{
    const QString userAgency = GetUserPrimaryAgency(sLoginName);
    const QString level = GetAccessLevel(sLoginName, sSuite, sModule, sSection);
    // With all agencies allowed, the user's agency plays no part.
    if (FAllowAllAgencyAccess) return level;
    const QString agency = sAgency.trimmed();
    // An empty agency or the user's own agency keeps the level. For example, "abc" and "ABC"
    // match.
    if (agency.isEmpty() || agency.toUpper() == userAgency.toUpper()) return level;
    // For another agency, any granted level becomes "LA", and "XX" stays "XX".
    return level == kNoAccess ? kNoAccess : kLimitedAccess;
}

QString TdtmAccess::ReportNumberAgency(const QString& sReportNumber)
{
    int firstDigit = -1;
    for (int i = 0; i < sReportNumber.size(); ++i) {
        if (sReportNumber.at(i).isDigit()) {
            firstDigit = i;
            break;
        }
    }
    // The first digit at the 2nd to 5th position: the characters before it.
    if (firstDigit >= 1 && firstDigit <= 4) return sReportNumber.left(firstDigit);
    return {};
}

QString TdtmAccess::GetAccessLevelByReportNumber(const QString& sLoginName, const QString& sSuite,
                                                 const QString& sModule, const QString& sSection,
                                                 const QString& sReportNumber)
{
    const QString number = sReportNumber.trimmed();
    // Without a report number no agency rule applies.
    if (number.isEmpty()) return GetAccessLevel(sLoginName, sSuite, sModule, sSection);
    return GetAccessLevelByAgency(sLoginName, sSuite, sModule, sSection, ReportNumberAgency(number));
}

void TdtmAccess::AddAccessLevel(const QString& sSuite, const QString& sModule, const QString& sSection,
                                const QString& sLevel, const QString& sModuleDesc,
                                const QString& sSectionDesc, const QString& sLevelDesc)
{
    QSqlQuery existing = dbUserAccess->execute(
        QStringLiteral("SELECT TOP 1 UNIQUEKEY FROM UAMODULES WHERE SUITE = :SUITE AND MODULE = :MODULE"
                       " AND SECTION = :SECTION AND [LEVEL] = :LEVEL"),
        {sSuite, sModule, sSection, sLevel});
    // An identical row already present is left alone, so calling again adds no duplicate.
    if (existing.next()) return;
    // The select's result is released before the insert runs on the same connection.
    existing.finish();
    dbUserAccess->execute(
        QStringLiteral("INSERT INTO UAMODULES (SUITE, MODULE, SECTION, [LEVEL], MODULEDESC,"
                       " SECTIONDESC, LEVELDESC, AVAILABLE, UNIQUEKEY)"
                       " VALUES (:SUITE, :MODULE, :SECTION, :LEVEL, :MODULEDESC, :SECTIONDESC,"
                       " :LEVELDESC, :AVAILABLE, :UNIQUEKEY)"),
        {sSuite, sModule, sSection, sLevel, sModuleDesc, sSectionDesc, sLevelDesc, 1, CreateUniqueKey()});
}

void TdtmAccess::DeleteAccessLevel(const QString& sSuite, const QString& sModule, const QString& sSection,
                                   const QString& sLevel)
{
    const QVariantList values{sSuite, sModule, sSection, sLevel};
    dbUserAccess->execute(QStringLiteral("DELETE FROM UAMODULES WHERE SUITE = :SUITE AND MODULE = :MODULE"
                                         " AND SECTION = :SECTION AND [LEVEL] = :LEVEL"),
                          values);
    // Removing a level also removes every user's grant of it.
    dbUserAccess->execute(QStringLiteral("DELETE FROM ACCESSv4 WHERE SUITE = :SUITE AND MODULE = :MODULE"
                                         " AND SECTION = :SECTION AND [LEVEL] = :LEVEL"),
                          values);
}

void TdtmAccess::AddUserAccess(const QString& sSuite, const QString& sModule, const QString& sSection,
                               const QString& sLevel, const QString& sPerno)
{
    // The grant is edited through a dataset of the connection, so the record lock that
    // other stations respect is taken while the level changes.
    std::unique_ptr<DataSet> grants(dbUserAccess->createDataSet(nullptr));
    grants->setSql(QStringLiteral("SELECT SUITE, MODULE, SECTION, [LEVEL], PERNO, UNIQUEKEY FROM ACCESSv4"
                                  " WHERE SUITE = :SUITE AND MODULE = :MODULE AND SECTION = :SECTION"
                                  " AND PERNO = :PERNO"));
    grants->setParamValue(QStringLiteral("SUITE"), sSuite);
    grants->setParamValue(QStringLiteral("MODULE"), sModule);
    grants->setParamValue(QStringLiteral("SECTION"), sSection);
    grants->setParamValue(QStringLiteral("PERNO"), sPerno);
    grants->open();
    // At most one row is edited. A user without a grant for the triple gets a new row with a fresh
    // UNIQUEKEY.
    if (!grants->isEmpty()) {
        grants->first();
        grants->edit();
        grants->fieldByName(QStringLiteral("LEVEL"))->setValue(sLevel);
        grants->post();
    } else {
        grants->append();
        grants->fieldByName(QStringLiteral("SUITE"))->setValue(sSuite);
        grants->fieldByName(QStringLiteral("MODULE"))->setValue(sModule);
        grants->fieldByName(QStringLiteral("SECTION"))->setValue(sSection);
        grants->fieldByName(QStringLiteral("LEVEL"))->setValue(sLevel);
        grants->fieldByName(QStringLiteral("PERNO"))->setValue(sPerno);
        grants->fieldByName(QStringLiteral("UNIQUEKEY"))->setValue(CreateUniqueKey());
        grants->post();
    }
    grants->close();
}

void TdtmAccess::RevokeUserAccess(const QString& sSuite, const QString& sModule, const QString& sSection,
                                  const QString& sPerno)
{
    dbUserAccess->execute(QStringLiteral("DELETE FROM ACCESSv4 WHERE SUITE = :SUITE AND MODULE = :MODULE"
                                         " AND SECTION = :SECTION AND PERNO = :PERNO"),
                          {sSuite, sModule, sSection, sPerno});
}

QList<TdtmAccess::TAccessLevelRow> TdtmAccess::GetAccessLevels(const QString& sSuite, const QString& sModule)
{
    // Both values empty means every row. Otherwise the suite and module must both match.
    const bool all = sSuite.isEmpty() && sModule.isEmpty();
    QSqlQuery q = dbUserAccess->execute(
        QStringLiteral(
            "SELECT SUITE, MODULE, SECTION, [LEVEL], MODULEDESC, SECTIONDESC, LEVELDESC, AVAILABLE"
            " FROM UAMODULES (readuncommitted) WHERE (:ALL1 = 1 OR (SUITE = :SUITE AND MODULE = :MODULE))"
            " ORDER BY SUITE, MODULE, SECTION, [LEVEL]"),
        {all ? 1 : 0, sSuite, sModule});
    QList<TAccessLevelRow> rows;
    auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
    while (q.next())
        rows.append({text(0), text(1), text(2), text(3), text(4), text(5), text(6), truthOf(q.value(7))});
    return rows;
}

QString TdtmAccess::GetUserPrimaryAgency(const QString& sUserName)
{
    const QString user = sUserName.trimmed();
    if (user.isEmpty()) return {};
    // An empty name returns empty without a query. A user without an employee row also gets empty.
    return scalarText(dbEmpMast,
                      QStringLiteral("SELECT TOP 1 e.PrimaryAgency FROM Users u WITH (READUNCOMMITTED)"
                                     " INNER JOIN EmpMast e WITH (READUNCOMMITTED) ON e.PerNo = u.PerNo"
                                     " WHERE u.UserName = :UserName"),
                      {user});
}

QString TdtmAccess::GetPrimaryAgency()
{
    // Errors are swallowed and return empty, so a sign-in can still finish without an agency.
    try {
        return scalarText(
            dbCFG,
            QStringLiteral("SELECT TOP 1 ORG_ABBREV FROM CFGAGNCY (readuncommitted) WHERE [PRIMARY] = 1"),
            {});
    } catch (const std::exception&) {
        return {};
    }
}

QString TdtmAccess::GetAgencyNameFromAbrev(const QString& sAgencyAbrev)
{
    try {
        return scalarText(
            dbCFG,
            QStringLiteral("SELECT TOP 1 ORG FROM CFGAGNCY (readuncommitted) WHERE ORG_ABBREV = :ORG_ABBREV"),
            {sAgencyAbrev});
    } catch (const std::exception&) {
        return {};
    }
}

QString TdtmAccess::GetPrimaryAgencyState(const QString& sAgencyAbbrev)
{
    // An empty abbreviation returns empty without a query.
    if (sAgencyAbbrev.isEmpty()) return {};
    return scalarText(dbCFG,
                      QStringLiteral("SELECT TOP 1 ORG_STATEA FROM CFGAGNCY (readuncommitted)"
                                     " WHERE ORG_ABBREV = :AGCY_ABBREVIATION"),
                      {sAgencyAbbrev});
}

// ---- the main window's entry -----------------------------------------------------------------------------

QString AccessLogin(const QString& ADialogCaption, bool APrimaryLogin)
{
    // Without an access module the result is empty, the same as a cancelled sign-in.
    if (!dtmAccess) return {};
    return dtmAccess->Login(ADialogCaption, APrimaryLogin);
}
