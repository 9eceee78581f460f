/*
 * Holds the error reporter's per-report setup: the custom fields about the signed-in user, the
 * exception classes left to the plain message, and the settings that decide how a report is sent.
 * Initialize builds the shared state once, on first use by any entry point. The error-info object
 * works over the sign-in's own field lists. Settings come from the installation file first, and
 * then from the site's "ErrorReporting.ini", whose values override them. CurrentSettings reads
 * both files anew at each call.
 */
#include "KorvelEurekaProcs7.h"

#include "foundation/KorvelCfg.h"
#include "foundation/KvMSAccess.h"
#include "platform/EditMask.h"
#include "platform/IniFile.h"
#include "platform/KvExceptions.h"
#include "platform/OsFacts.h"
#include "session/dmAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QUrl>
#include <memory>
#include <mutex>

// ---- TKvCustomErrorInfo ----------------------------------------------------------------------

TKvCustomErrorInfo::TKvCustomErrorInfo(QStringList* AFieldNames, QStringList* AFieldValues)
    : FFieldNames(AFieldNames), FFieldValues(AFieldValues), FOwnFieldLists(false)
{
}

// Owns its two lists; the destructor deletes them only in this case.
TKvCustomErrorInfo::TKvCustomErrorInfo()
    : FFieldNames(new QStringList), FFieldValues(new QStringList), FOwnFieldLists(true)
{
}

TKvCustomErrorInfo::~TKvCustomErrorInfo()
{
    if (FOwnFieldLists) {
        delete FFieldNames;
        delete FFieldValues;
    }
}

// Also checks the values list's length, because lists handed in by a caller may differ in size.
QString TKvCustomErrorInfo::GetFieldValue(const QString& AFieldName) const
{
    const qsizetype i = FFieldNames->indexOf(AFieldName);
    if (i < 0 || i >= FFieldValues->size()) return {};
    return FFieldValues->at(i);
}

// For example, "  Texas " with AMaxLength 2 becomes "Te". Only the first entry with an equal name
// is replaced.
void TKvCustomErrorInfo::SetFieldValue(const QString& AFieldName, const QString& AFieldValue, int AMaxLength)
{
    QString value = AFieldValue.trimmed();
    if (AMaxLength > 0) value.truncate(AMaxLength);
    const qsizetype i = FFieldNames->indexOf(AFieldName);
    if (i >= 0 && i < FFieldValues->size()) {
        (*FFieldValues)[i] = value;
        return;
    }
    FFieldNames->append(AFieldName);
    FFieldValues->append(value);
}

// ---- unit state -------------------------------------------------------------------------------

namespace {

// Reached through state(), a function-local static built on first use.
struct UnitState
{
    std::unique_ptr<TKvCustomErrorInfo> errorInfo;
    QList<std::type_index> ignored;
};

UnitState& state()
{
    static UnitState s;
    return s;
}

std::once_flag initialized;

} // namespace

// Does not call Initialize. The contains check keeps a class from being listed twice, even when it
// is added both here and in Initialize.
void AddIgnoredExceptionClass(const std::type_info& AClass)
{
    QList<std::type_index>& ignored = state().ignored;
    const std::type_index index(AClass);
    if (!ignored.contains(index)) ignored.append(index);
}

// Calls Initialize first so the built-in ignored classes are already listed. The match is by exact
// type_index, so a class derived from an ignored one is not ignored.
bool IsIgnoredExceptionClass(const std::type_info& AClass)
{
    KorvelEurekaProcs7::Initialize();
    return state().ignored.contains(std::type_index(AClass));
}

bool IsIgnoredException(const std::exception_ptr& error)
{
    if (!error) return false;
    try {
        // Rethrowing is the only way to reach the stored object. typeid of the caught reference
        // then gives its most-derived class. A null pointer, or an exception not derived from
        // std::exception, is never ignored.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return IsIgnoredExceptionClass(typeid(e));
    } catch (...) {
        return false;
    }
}

namespace KorvelEurekaProcs7 {

void Initialize()
{
    std::call_once(initialized, [] {
        TKvSignInReportState& signIn = SignInReportState();
        // Not owning: values set through this object land in the sign-in's lists, and a sign-in
        // that fills those lists shows through at once.
        state().errorInfo =
            std::make_unique<TKvCustomErrorInfo>(&signIn.CustomFieldNames, &signIn.CustomFieldValues);
        // Until a sign-in replaces the lists' content.
        if (signIn.CustomFieldNames.isEmpty()) {
            // The setters write into the sign-in's lists, so these placeholders sit there until a
            // sign-in replaces their content.
            state().errorInfo->SetUserName(QStringLiteral("UNKNOWN"));
            state().errorInfo->SetAgencyName(QStringLiteral("UNKNOWN"));
        }
        AddIgnoredExceptionClass<EEditMaskError>();
        AddIgnoredExceptionClass<EKvDBLockError>();
    });
}

TKvCustomErrorInfo& ErrorInfo()
{
    Initialize();
    return *state().errorInfo;
}

QString ProgramName()
{
    // Strips only the last suffix: "/opt/bin/report.bin" gives "report".
    return QFileInfo(OsFacts::programFilePath()).completeBaseName();
}

QStringList CustomDataLines()
{
    const TKvCustomErrorInfo& info = ErrorInfo();
    QStringList lines;
    // Follows the table's order, not the lists' order, and skips any field the lists lack.
    for (const TKvCustomField& field : kCustomErrorFields) {
        const QString name = QString::fromLatin1(field.Name);
        const qsizetype i = info.FieldNames().indexOf(name);
        if (i < 0 || i >= info.FieldValues().size()) continue;
        // Cuts first, then trims: " ab" with width 2 becomes " a" and then "a". Values that come
        // straight from the sign-in have not passed through SetFieldValue's trimming.
        lines << name + QLatin1Char('=') + info.FieldValues().at(i).left(field.MaxLength).trimmed();
    }
    return lines;
}

} // namespace KorvelEurekaProcs7

// ---- installation settings --------------------------------------------------------------------

QString TErrorReportInstallation::FileName()
{
    // The environment variable wins even when the file it names does not exist.
    const QString named = qEnvironmentVariable("JAILCFG_ERROR_REPORT_INSTALLATION");
    if (!named.isEmpty()) return named;
    const QString beside = QFileInfo(OsFacts::programFilePath()).absolutePath() +
                           QStringLiteral("/ErrorReportingInstallation.ini");
    if (QFileInfo::exists(beside)) return beside;
    return QStringLiteral("/etc/jailcfg/ErrorReportingInstallation.ini");
}

TErrorReportInstallation TErrorReportInstallation::LoadFrom(const QString& file)
{
    TErrorReportInstallation result;
    IniFile ini;
    // Returns all-empty values with an empty SourceFile when there is no name, no regular file, or
    // a failed load.
    if (file.isEmpty() || !QFileInfo(file).isFile() || !ini.load(file)) return result;
    const QString section = QStringLiteral("Installation");
    result.SupportMailbox = ini.readString(section, QStringLiteral("SupportMailbox"));
    result.NoReplySender = ini.readString(section, QStringLiteral("NoReplySender"));
    result.MailServer = ini.readString(section, QStringLiteral("MailServer"));
    result.WebEndpoint = ini.readString(section, QStringLiteral("WebEndpoint"));
    result.ArchivePassword = ini.readString(section, QStringLiteral("ArchivePassword"));
    result.CaCertificates = ini.readString(section, QStringLiteral("CaCertificates"));
    result.SourceFile = file;
    return result;
}

TErrorReportInstallation TErrorReportInstallation::Load()
{
    return LoadFrom(FileName());
}

// ---- the settings of one report -----------------------------------------------------------------

QString TErrorReportSettings::Describe() const
{
    switch (SendMethod) {
    case TErrorSendMethod::None:
        return QStringLiteral("Method 0: no sending");
    case TErrorSendMethod::MailProgram:
        return QStringLiteral("Method 1: the user's mail program, to %1").arg(EmailDestAddress);
    case TErrorSendMethod::SmtpServer:
        return QStringLiteral("Method 2: SMTP through %1, port %2, to %3, from %4")
            .arg(SMTPHost)
            .arg(SMTPPort)
            .arg(EmailDestAddress, SMTPFrom);
    case TErrorSendMethod::SmtpClient:
        return QStringLiteral("Method 3: SMTP through %1, port %2, to %3, from %4%5")
            .arg(SMTPHost)
            .arg(SMTPPort)
            .arg(EmailDestAddress, SMTPFrom,
                 SMTPUserID.isEmpty() ? QString() : QStringLiteral(", user %1").arg(SMTPUserID));
    // Method is printed as read, because an unknown Method also leaves SendMethod at Http:
    // Method=9 gives "Method 9: HTTP upload ...".
    case TErrorSendMethod::Http:
        return QStringLiteral("Method %1: HTTP upload to %2, port %3").arg(Method).arg(URL).arg(WebPort);
    case TErrorSendMethod::Https:
        return QStringLiteral("Method 5: HTTPS upload to %1, port %2").arg(URL).arg(WebPort);
    case TErrorSendMethod::Ftp:
        return QStringLiteral("Method 6: FTP upload to %1, port %2").arg(URL).arg(WebPort);
    }
    // Only for enum values outside the listed ones.
    return {};
}

QString TErrorReportSettings::NotSendableReason() const
{
    const auto missing = [](const QString& what) {
        return QStringLiteral("The report was not sent: no %1 is configured.").arg(what);
    };
    // The checks run in order and the first missing value is the reason given.
    switch (SendMethod) {
    case TErrorSendMethod::None:
        return QStringLiteral("Sending error reports is switched off.");
    case TErrorSendMethod::MailProgram:
        if (EmailDestAddress.isEmpty()) return missing(QStringLiteral("mail address"));
        return {};
    case TErrorSendMethod::SmtpServer:
    case TErrorSendMethod::SmtpClient:
        if (EmailDestAddress.isEmpty()) return missing(QStringLiteral("mail address"));
        if (SMTPHost.isEmpty()) return missing(QStringLiteral("mail server"));
        if (SMTPFrom.isEmpty()) return missing(QStringLiteral("sender address"));
        return {};
    case TErrorSendMethod::Http:
        if (URL.isEmpty()) return missing(QStringLiteral("web address"));
        // A web password with AllowPlainPassword unset blocks HTTP entirely.
        if (!WebPassword.isEmpty() && !AllowPlainPassword)
            return QStringLiteral("The report was not sent: the web password would travel unencrypted "
                                  "over HTTP. Use Method=5, or set AllowPlainPassword=1.");
        return {};
    // Here only the URL is checked; how a password travels over these methods is decided
    // elsewhere.
    case TErrorSendMethod::Https:
    case TErrorSendMethod::Ftp:
        if (URL.isEmpty()) return missing(QStringLiteral("web address"));
        return {};
    }
    return {};
}

namespace KorvelEurekaProcs7 {

QString SiteFolder(QString* problem)
{
    try {
        // Any exception from the search is turned into an empty folder, with its message in
        // *problem.
        const SiteSearchResult found = KorvelCfg::findSiteIniFile(KorvelCfg::defaultSearchEnvironment());
        return QFileInfo(found.path).absolutePath();
    } catch (const EKvException& e) {
        if (problem) *problem = e.message();
    } catch (const std::exception& e) {
        if (problem) *problem = QString::fromLocal8Bit(e.what());
    }
    return {};
}

TErrorReportSettings ReadSettings(const QString& siteFolder, const TErrorReportInstallation& installation)
{
    TErrorReportSettings s;
    // The installation's values come first as defaults; values from the file override only the
    // keys they read.
    s.ArchivePassword = installation.ArchivePassword;
    s.CaCertificates = installation.CaCertificates;
    s.EmailDestAddress = installation.SupportMailbox;
    s.Subject = QStringLiteral("Technical support from: ") + ProgramName();
    s.Message =
        QStringLiteral("An untrapped exception occured, see attached log and screenshot for more details.");
    s.SMTPFrom = installation.NoReplySender;
    s.SMTPHost = installation.MailServer;
    s.URL = installation.WebEndpoint;

    // Matches the file name in any letter case.
    const QString file = siteFolder.isEmpty()
                             ? QString()
                             : KorvelCfg::findEntryNoCase(siteFolder, QStringLiteral("ErrorReporting.ini"));
    IniFile ini;
    // Returns Method 4 (Http, port 80) to the installation's WebEndpoint; NotSendableReason
    // reports it when that endpoint is empty.
    if (file.isEmpty() || !QFileInfo(file).isFile() || !ini.load(file)) {
        // Without the file: HTTP upload to the installation's endpoint on port 80.
        return s;
    }
    s.SettingsFile = file;
    const QString sec = QStringLiteral("ErrorReporting");
    const auto text = [&](const char* key, const QString& def) {
        return ini.readString(sec, QString::fromLatin1(key), def);
    };
    // A missing Method key means 4.
    s.Method = ini.readInteger(sec, QStringLiteral("Method"), 4);
    s.AllowPlainPassword = ini.readBool(sec, QStringLiteral("AllowPlainPassword"), false);
    switch (s.Method) {
    case 0:
        s.SendMethod = TErrorSendMethod::None;
        s.SendByMail = false;
        s.SendByWeb = false;
        break;
    case 1:
    case 2:
    case 3:
        s.SendByWeb = false;
        s.SendByMail = true;
        // The cast works because the enum's values equal the Method numbers.
        s.SendMethod = static_cast<TErrorSendMethod>(s.Method);
        s.EmailDestAddress = text("EmailDestAddress", s.EmailDestAddress);
        s.Subject = text("Subject", s.Subject);
        s.Message = text("Message", s.Message);
        // Method 2 also reads its sender address, but keeps the installation's mail server and
        // port 25.
        if (s.Method >= 2) s.SMTPFrom = text("SMTPFrom", s.SMTPFrom);
        if (s.Method == 3) {
            s.SMTPHost = text("SMTPHost", s.SMTPHost);
            // The port, user and password are read only for method 3.
            s.SMTPPort = ini.readInteger(sec, QStringLiteral("SMTPPort"), 25);
            s.SMTPUserID = text("SMTPUserID", {});
            s.SMTPPassword = text("SMTPPassword", {});
        }
        break;
    case 4:
    case 5:
    case 6: {
        s.SendByMail = false;
        s.SendByWeb = true;
        s.SendMethod = static_cast<TErrorSendMethod>(s.Method);
        s.URL = text("URL", s.URL);
        s.WebUser = text("WebUser", {});
        s.WebPassword = text("WebPassword", {});
        // 4 gives 80, 5 gives 443, 6 gives 21, unless WebPort is set.
        const int defaultPort = s.Method == 4 ? 80 : s.Method == 5 ? 443 : 21;
        s.WebPort = ini.readInteger(sec, QStringLiteral("WebPort"), defaultPort);
        break;
    }
    // SendMethod stays Http and SendByWeb stays true, with the installation's URL and port 80; no
    // web user or password is read.
    default:
        // Any other value leaves the defaults (HTTP upload, port 80).
        break;
    }
    return s;
}

TErrorReportSettings CurrentSettings()
{
    QString problem;
    const QString folder = SiteFolder(&problem);
    TErrorReportSettings s = ReadSettings(folder, TErrorReportInstallation::Load());
    // The problem is kept even when the defaults were used, so messages can say why no site file
    // counted.
    s.SiteProblem = problem;
    return s;
}

} // namespace KorvelEurekaProcs7
