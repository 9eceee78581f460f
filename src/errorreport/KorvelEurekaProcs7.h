#pragma once
// Unit KorvelEurekaProcs7: how the program's error reporter is set up for each error.
//
//  - Exceptions of the ignored classes (compared by exact type, never their descendants)
//    are left to the plain error message: the record-lock error and the edit-mask error.
//  - Every report carries the custom fields about the signed-in user and agency
//    (TKvCustomErrorInfo over the lists the sign-in fills, see session/dmAccess.h); before
//    anyone signs in they are "KVUserName" and "KVAgencyName" with "UNKNOWN".
//  - How a report is sent comes from "ErrorReporting.ini" beside the site configuration
//    file, read again at every error so that a changed file counts at the next one.
//    Without the file (or without a site file at all) the installation's defaults apply.
//
// The endpoints used when the file does not name them and the archive password are
// settings of the installation, read from a file of their own (see
// TErrorReportInstallation); nothing of the kind is built into the program. Without a
// destination nothing is sent.
#include <QString>
#include <QStringList>
#include <exception>
#include <typeindex>
#include <typeinfo>

// Named custom fields in two parallel lists, each value cut to its field's width.
class TKvCustomErrorInfo
{
public:
    // Over the given lists, which stay the caller's.
    TKvCustomErrorInfo(QStringList* AFieldNames, QStringList* AFieldValues);
    // Over two lists of its own.
    TKvCustomErrorInfo();
    ~TKvCustomErrorInfo();
    TKvCustomErrorInfo(const TKvCustomErrorInfo&) = delete;
    TKvCustomErrorInfo& operator=(const TKvCustomErrorInfo&) = delete;

    // The value at the name's position; empty when the name (or its value) is absent.
    QString GetFieldValue(const QString& AFieldName) const;
    // Trims the value and, when AMaxLength is positive, cuts it to that length; replaces the
    // value of an existing name, else appends the name and the value.
    void SetFieldValue(const QString& AFieldName, const QString& AFieldValue, int AMaxLength);

    QString PerNo() const { return GetFieldValue(QStringLiteral("KVPerNo")); }
    void SetPerNo(const QString& v) { SetFieldValue(QStringLiteral("KVPerNo"), v, 15); }
    QString UserName() const { return GetFieldValue(QStringLiteral("KVUserName")); }
    void SetUserName(const QString& v) { SetFieldValue(QStringLiteral("KVUserName"), v, 20); }
    QString FullName() const { return GetFieldValue(QStringLiteral("KVFullName")); }
    void SetFullName(const QString& v) { SetFieldValue(QStringLiteral("KVFullName"), v, 50); }
    QString AgencyName() const { return GetFieldValue(QStringLiteral("KVAgencyName")); }
    void SetAgencyName(const QString& v) { SetFieldValue(QStringLiteral("KVAgencyName"), v, 50); }
    QString AgencyAbbrev() const { return GetFieldValue(QStringLiteral("KVAgencyAbbrev")); }
    void SetAgencyAbbrev(const QString& v) { SetFieldValue(QStringLiteral("KVAgencyAbbrev"), v, 4); }
    QString State() const { return GetFieldValue(QStringLiteral("KVState")); }
    void SetState(const QString& v) { SetFieldValue(QStringLiteral("KVState"), v, 2); }

    const QStringList& FieldNames() const { return *FFieldNames; }
    const QStringList& FieldValues() const { return *FFieldValues; }

private:
    QStringList* FFieldNames;
    QStringList* FFieldValues;
    bool FOwnFieldLists;
};

// The custom fields of a report and their widths, in report order.
struct TKvCustomField
{
    const char* Name;
    int MaxLength;
};
inline constexpr TKvCustomField kCustomErrorFields[] = {{"KVPerNo", 15},       {"KVUserName", 20},
                                                        {"KVFullName", 50},    {"KVAgencyName", 50},
                                                        {"KVAgencyAbbrev", 4}, {"KVState", 2}};

// Adds an exception class to the ignored ones, once.
void AddIgnoredExceptionClass(const std::type_info& AClass);
template <class E> void AddIgnoredExceptionClass()
{
    AddIgnoredExceptionClass(typeid(E));
}
// True when the exception's own class (not a base of it) is ignored.
bool IsIgnoredException(const std::exception_ptr& error);
bool IsIgnoredExceptionClass(const std::type_info& AClass);

namespace KorvelEurekaProcs7 {

// Sets up the unit's state once: the error-info object over the sign-in's lists and the
// ignored classes. Every entry point below calls it.
void Initialize();

// The error-info object (over the lists of SignInReportState()).
TKvCustomErrorInfo& ErrorInfo();
// The running program's file name without its extension.
QString ProgramName();
// The report's custom-data lines: "name=value" for each custom field present, in the
// fixed order, each value cut to its width and trimmed.
QStringList CustomDataLines();

} // namespace KorvelEurekaProcs7

// How a report is sent (the file's Method).
enum class TErrorSendMethod
{
    None = 0,
    MailProgram = 1, // the user's own mail program
    SmtpServer = 2,  // SMTP through the installation's mail server, no sign-in
    SmtpClient = 3,  // SMTP with host, port, user and password
    Http = 4,
    Https = 5,
    Ftp = 6
};

// The installation's own settings: the destinations used when "ErrorReporting.ini" does
// not name them, the archive password and an extra certificate file for in-house
// authorities. Read from the file named by JAILCFG_ERROR_REPORT_INSTALLATION, else
// "ErrorReportingInstallation.ini" in the program's folder, else
// /etc/jailcfg/ErrorReportingInstallation.ini (section "Installation"); missing values are
// empty: nothing is sent to a destination nobody configured.
struct TErrorReportInstallation
{
    QString SupportMailbox;  // "SupportMailbox"
    QString NoReplySender;   // "NoReplySender"
    QString MailServer;      // "MailServer"
    QString WebEndpoint;     // "WebEndpoint"
    QString ArchivePassword; // "ArchivePassword", "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    QString CaCertificates;  // "CaCertificates": a PEM file of authorities trusted instead of the system's
    QString SourceFile;      // the file read, empty when none

    static TErrorReportInstallation Load();
    static TErrorReportInstallation LoadFrom(const QString& file);
    static QString FileName(); // the file Load() reads (it may not exist)
};

// What the configuration gives for one report.
struct TErrorReportSettings
{
    // The dialog and the log: fixed for every report.
    static constexpr int AutoCloseSeconds = 30;
    static constexpr int TerminateButtonAfterErrors = 2;
    static constexpr int FreezeTimeoutSeconds = 60;

    QString SettingsFile; // the "ErrorReporting.ini" read, empty without one
    QString SiteProblem;  // why no site folder was found (the search's message), else empty
    int Method = 4;
    TErrorSendMethod SendMethod = TErrorSendMethod::Http;
    bool SendByMail = false;
    bool SendByWeb = true;

    QString EmailDestAddress;
    QString Subject;
    QString Message;
    QString SMTPFrom;
    QString SMTPHost;
    int SMTPPort = 25;
    QString SMTPUserID;
    QString SMTPPassword;
    QString URL;
    QString WebUser;
    QString WebPassword;
    int WebPort = 80;
    // A password may travel without encryption only when the file says so
    // ("AllowPlainPassword=1"); otherwise sending with a password needs TLS.
    bool AllowPlainPassword = false;

    QString ArchivePassword;
    QString CaCertificates;

    // Where the report goes, for messages: "HTTP upload to http://host/path, port 80".
    QString Describe() const;
    // Empty when a report can be sent; otherwise why not ("No destination is configured
    // ...").
    QString NotSendableReason() const;
};

namespace KorvelEurekaProcs7 {

// The folder of the site configuration file by the usual search; empty (with the search's
// message in *problem) when it finds nothing. Never raises.
QString SiteFolder(QString* problem = nullptr);
// The settings for a report: "ErrorReporting.ini" in siteFolder (any letter case) when
// there is one, else the defaults, over the installation's values.
TErrorReportSettings ReadSettings(const QString& siteFolder, const TErrorReportInstallation& installation);
// The same for the site found by the search and the installation's file.
TErrorReportSettings CurrentSettings();

} // namespace KorvelEurekaProcs7
