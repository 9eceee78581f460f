#pragma once
// Unit dmAccess: the access data module. It owns the connections to the user, access and
// configuration databases and everything about the signed-in user: sign-in by password
// (the login dialog and kvsp_Login) or by the station's identity, the login history and
// session on the server, logout, password changes, the employee lookups and the access
// levels (suite, module, section -> "FA", "LA", "XX", ...).
//
// The program has one instance, the global dtmAccess, created first at start-up. Password
// checking, hashing, strength rules and session bookkeeping are the server's routines;
// this module passes values and shows their answers. A typed password is used for the
// one call that needs it and never kept.
//
// Identity from outside: a program started by another one of the family with a user name
// on its command line must not take the name at its word. It calls
// CommandLineLogin(name, sessionKey) (or VerifyStartedBy, then SetUserName): the key is
// the starting program's login session key (handed over in the environment, see
// SessionCheck.h), and the user is taken only while the server holds that session open
// for that user at this station and it has not been left unused too long.
#include "UserAccessHelper.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

class TKvConfigInfo;
class TKvSQLDatabase;

// What the error report knows about the signed-in user and agency. A successful
// interactive sign-in (or the station-identity one) fills it; before that the custom
// fields hold "KVUserName" and "KVAgencyName" with "UNKNOWN".
struct TKvSignInReportState
{
    QString CurrentUserName;
    QString CurrentAgencyName;
    QStringList CustomFieldNames; // parallel lists
    QStringList CustomFieldValues;
    void Reset(); // back to the state before any sign-in
};
TKvSignInReportState& SignInReportState();

// The error-reporting service's entry for errors that an operation handled (reported,
// not raised). The error-reporting unit installs its own; until then the error is shown
// as an error box with the failing class and method.
using HandledErrorReporter = std::function<void(const std::exception& error, const QString& where)>;
void SetHandledErrorReporter(HandledErrorReporter reporter); // empty restores the default
void ReportHandledError(const std::exception& error, const QString& where);

// The user-database operations the password window needs (those of the access module).
struct TPasswordServices
{
    // True when USERS has that user.
    std::function<bool(const QString& loginName)> CheckUserExists;
    // True when the password is the user's current one.
    std::function<bool(const QString& loginName, const QString& password)> CheckUserPassWord;
    // Stores the new password; false with the reason in errorMessage when refused.
    std::function<bool(const QString& loginName, const QString& newPassword, QString& errorMessage)>
        UpdateUserPassword;
};

class TdtmAccess : public QObject
{
    Q_OBJECT
public:
    // The normal form, used at start-up.
    explicit TdtmAccess(QObject* AOwner = nullptr);
    // The gateway form: the databases are reached with the SQL Server account of the
    // credentials file AFilename (see GatewayCredentials.h for the fallback).
    TdtmAccess(QObject* AOwner, const QString& AFilename);
    // With a connection-string overlay applied to every connection of the module, and the
    // design-time program-name check switched on or off.
    TdtmAccess(QObject* AOwner, bool RaiseProgramNameSetException, const QString& ConnectionStringOverlay);
    // Logs out (a failure is reported, not raised).
    ~TdtmAccess() override;

    // Components.
    TKvConfigInfo* KvConfigInfo = nullptr;
    TKvSQLDatabase* dbEmpMast = nullptr;    // program id "EmpMast": USERS, EMPMAST, sign-in routines
    TKvSQLDatabase* dbUserAccess = nullptr; // program id "UserAccess": ACCESSv4, UAMODULES
    TKvSQLDatabase* dbCFG = nullptr;        // program id "Cfg": CFGAGNCY

    // ---- sign-in ------------------------------------------------------------------------
    // Signs a user in (station identity or the login dialog); returns the user name, or
    // empty when cancelled or refused. A primary login first ends the current session
    // and then holds the new one; a non-primary login only verifies a user. Never raises:
    // an error is reported and gives an empty result.
    QString Login(const QString& ADialogCaption, bool APrimaryLogin);
    // Records the sign-in of a user whose identity the caller has established. It
    // authenticates nobody: see CommandLineLogin.
    void SetUserName(const QString& ACommandLineLoginName, bool APrimaryLogin);
    // True when the server holds an open login session with that key for that user at
    // this station (a session of the program that started this one), used within the
    // site's "Security"/"SessionMaxIdleHours" (default 12; 0 or less: no limit).
    bool VerifyStartedBy(const QString& AUserName, const QString& ALoginSessionKey);
    // The command-line start: when VerifyStartedBy accepts, the starting program's session
    // is marked as used and SetUserName(AUserName, true) follows; otherwise nobody is
    // signed in (the current session ends), the refusal is written to the login history
    // and false is returned.
    bool CommandLineLogin(const QString& AUserName, const QString& ALoginSessionKey);
    // Writes a refused command-line start of that user to the login history (nothing for
    // an empty name).
    void RecordRefusedCommandLineLogin(const QString& AUserName);
    // The site's "Security"/"SessionMaxIdleHours", or its default.
    int SessionMaxIdleHours();
    // Ends the session (kvsp_Logout when a key is held) and forgets the user.
    void Logout();

    // ---- passwords ------------------------------------------------------------------------
    bool CheckUserExists(const QString& sLoginName);
    bool CheckUserPassWord(const QString& sLoginName, const QString& sPassWord);
    bool CheckPasswordStrength(const QString& LoginName, const QString& NewPassword, QString& ErrorMessage);
    // Refused (with the reason in ErrorMessage) when the strength rules refuse the new
    // password or when it is the user's current password.
    bool UpdateUserPassword(const QString& LoginName, const QString& NewPassword, QString& ErrorMessage);
    static QString SamePasswordMessage();

    // ---- station, paths, employee lookups -----------------------------------------------------
    // Login name of the process's real user id in the account database, first 30
    // characters; empty when the account database has no entry for it.
    QString GetWindowsUserName() const;
    QString GetLibPath() const;
    QString GetLoginName(const QString& sPerno);
    QString GetUserLongName(const QString& sLoginName, bool bLastNameFirst);
    QString GetLoginOFFNAME(const QString& sLoginName);
    QString GetLoginOFFRANK(const QString& sLoginName);
    QString GetLoginRank(const QString& sLoginName);
    QString GetLoginOFFBADGE(const QString& sLoginName);
    QString GetLoginSSN(const QString& sLoginName);
    QString GetUserUnit(const QString& sLoginName);
    QString GetEmployeeNameByPerNo(const QString& APerNo);
    // Office number of the signed-in user, cached until Logout.
    QString Telephone();

    // ---- access levels ------------------------------------------------------------------------
    QString GetAccessLevel(const QString& ALoginName, const QString& ASuite, const QString& AModule,
                           const QString& ASection);
    QString GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite, const QString& AModule,
                                  const QString& ASection);
    QString GetLoginPERNO(const QString& ALoginName);
    QString GetAccessLevelByAgency(const QString& sLoginName, const QString& sSuite, const QString& sModule,
                                   const QString& sSection, const QString& sAgency);
    QString GetAccessLevelByReportNumber(const QString& sLoginName, const QString& sSuite,
                                         const QString& sModule, const QString& sSection,
                                         const QString& sReportNumber);
    // The agency prefix of a report number: its leading non-digits when the first digit is
    // the 2nd to 5th character, else empty.
    static QString ReportNumberAgency(const QString& sReportNumber);
    void AddAccessLevel(const QString& sSuite, const QString& sModule, const QString& sSection,
                        const QString& sLevel, const QString& sModuleDesc, const QString& sSectionDesc,
                        const QString& sLevelDesc);
    void DeleteAccessLevel(const QString& sSuite, const QString& sModule, const QString& sSection,
                           const QString& sLevel);
    // Grants a level: a new grant row, or the employee's existing row for that triple set
    // to the asked level.
    void AddUserAccess(const QString& sSuite, const QString& sModule, const QString& sSection,
                       const QString& sLevel, const QString& sPerno);
    // Administration (jailcfg-admin access): removes an employee's grants of a triple, and
    // lists the catalogue (all of it, or one suite and module) in suite, module, section
    // and level order.
    void RevokeUserAccess(const QString& sSuite, const QString& sModule, const QString& sSection,
                          const QString& sPerno);
    struct TAccessLevelRow
    {
        QString Suite, Module, Section, Level, ModuleDesc, SectionDesc, LevelDesc;
        bool Available = false;
    };
    QList<TAccessLevelRow> GetAccessLevels(const QString& sSuite = QString(),
                                           const QString& sModule = QString());
    QString GetUserPrimaryAgency(const QString& sUserName);
    QString GetPrimaryAgency();
    QString GetAgencyNameFromAbrev(const QString& sAgencyAbrev);
    QString GetPrimaryAgencyState(const QString& sAgencyAbbrev);

    // ---- after-login handlers ------------------------------------------------------------------
    using TNotifyEvent = std::function<void(TdtmAccess* Sender)>;
    void AddAfterLoginEvent(TNotifyEvent AEvent);

    // ---- properties ----------------------------------------------------------------------------
    QString UserName() const { return FUserName; }
    QString xsUserName() const { return FUserName; }
    QString LoginSessionKey() const { return FLoginSessionKey; }
    bool CanViewJuvenileInfo() const { return FCanViewJuvenileInfo; }
    bool AllowAllAgencyAccess() const { return FAllowAllAgencyAccess; }
    bool UseWindowsAuthentication() const { return FUseWindowsAuthentication; }
    bool PermissionCaching() const { return m_permissionCaching; }
    QString LibPath() const { return GetLibPath(); }
    TUserAccessHelper* UserAccessHelper() const { return FUserAccessHelper.get(); }

    QString xsAgencyAbbrev;
    QString xsUsersSql;

    // ---- the two sign-in windows ----------------------------------------------------------------
    // The login dialog: true only when the user confirmed with Login.
    using LoginDialogFunction =
        std::function<bool(const QString& ACaption, bool AAllowPasswordChange, QString& AUserName,
                           bool& AChangeRequested, QString& APassword)>;
    // The password dialog: true when the password was changed.
    using ChangePasswordDialogFunction =
        std::function<bool(const QString& AUserName, bool ARequireOldPassword, const QString& AMessage)>;
    // The program's sign-in windows (the desktop program installs the login dialog and the
    // password dialog of desktop/fmLoginDialog.h and desktop/fmChangePasswordDlg.h at
    // start-up, see desktop/DesktopServices.h). Without them (a console program) the login
    // is cancelled and no password is changed.
    struct TSignInWindows
    {
        LoginDialogFunction Login;
        std::function<bool(const TPasswordServices& AServices, const QString& AUserName,
                           bool ARequireOldPassword, const QString& AMessage)>
            ChangePassword;
    };
    static void SetSignInWindows(TSignInWindows windows);
    static const TSignInWindows& SignInWindows();
    // This module's windows: the program's sign-in windows unless replaced (tests replace
    // them so that no modal window opens).
    void SetLoginDialog(LoginDialogFunction f) { m_loginDialog = std::move(f); }
    void SetChangePasswordDialog(ChangePasswordDialogFunction f) { m_changePasswordDialog = std::move(f); }
    // This module's user-database operations as the password dialog takes them.
    TPasswordServices PasswordServices();

    // How long the refused-login message stays (5 seconds), and its caption.
    static constexpr int InvalidLoginMessageMs = 5000;
    static QString InvalidLoginCaption(); // "Invalid Login Attempt"
    // Shows the server's refusal for 5 seconds in the refused-login window (the message
    // service's timed message).
    static void ShowInvalidLoginAttempt(const QString& errorMessage);
    // The password dialog's message when the server says the password has expired.
    static QString PasswordExpiredMessage(); // "Your password has expired and must be changed."

private:
    void Initialise(bool createOverride, const QString& configFilename, bool raiseProgramNameSetException,
                    const QString& overlay);
    void dtmAccessCreate();
    QString ModuleName() const;
    QString ModuleVersion() const;
    int UserNameWidth();
    bool SignInByWindowsIdentity(QString& userName);
    void AfterSuccessfulLogin();
    void FillCustomReportFields();
    void ComputeCanViewJuvenileInfo();
    void CallAfterLoginEvents();
    // The trimmed text of one EMPMAST column of the employee of a sign-in name.
    QString EmployeeField(const QString& sLoginName, const char* column);

    QString FUserName;
    QString FLoginSessionKey;
    QString FTelephone;
    bool m_telephoneCached = false;
    bool FAllowAllAgencyAccess = true;
    bool FUseWindowsAuthentication = false;
    bool m_permissionCaching = true;
    bool FCanViewJuvenileInfo = false;
    bool FCreateOverride = false;
    QString FConfigFilename;
    QString FConnectionStringOverlay;
    bool FRaiseProgramNameSetException = false;
    QList<TNotifyEvent> FAfterLoginEvents;
    std::unique_ptr<TUserAccessHelper> FUserAccessHelper;
    LoginDialogFunction m_loginDialog;
    ChangePasswordDialogFunction m_changePasswordDialog;
};

// The one instance of the program (set by whoever creates it, cleared before it is freed).
extern TdtmAccess* dtmAccess;

// The main window's sign-in: dtmAccess->Login(ADialogCaption, APrimaryLogin). Empty when
// there is no access module.
QString AccessLogin(const QString& ADialogCaption, bool APrimaryLogin);
