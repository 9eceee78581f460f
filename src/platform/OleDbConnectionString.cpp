/*
 * Parses connection strings of name=value items separated by semicolons, with values optionally in
 * single or double quotes and a doubled quote standing for one, and turns a SQL Server one into a
 * FreeTDS ODBC connect string. One tokenizer, scan, serves both the parsed item list and the
 * in-place password masking, because it records where each value sits in the text. Name lookups
 * ignore case; a repeated name yields its last value, and synonym lists try names in order. Every
 * failure is thrown as EDatabaseError, and scrub, maskPasswords and passwordsOf keep passwords out
 * of texts shown to the user.
 */
#include "OleDbConnectionString.h"

#include "IniFile.h"
#include "KvExceptions.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>

namespace {

// One item of a connection string with the positions of its pieces in the text, so that
// masking can rewrite the value and keep everything else as written.
struct Span
{
    // Trimmed; empty for an item such as "=x".
    QString name;
    QString value;
    qsizetype valueStart = 0; // where the value (with its quotes) starts
    qsizetype valueEnd = 0;   // one past its end
    // False for a bare word such as "foo;"; masking and password extraction skip such items.
    bool hasEquals = false;
};

// One pass from left to right. For "Pwd = 'a''b' ;x" it yields the name "Pwd" with the value
// "a'b", valueStart at the opening quote and valueEnd just past the closing one, then the item "x"
// without an equals sign and with both positions at the end of the text.
QList<Span> scan(const QString& text)
{
    QList<Span> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Skip blanks and empty items.
        while (i < n && (text.at(i) == QLatin1Char(';') || text.at(i).isSpace()))
            ++i;
        // Reached on trailing semicolons or blanks, which add no item.
        if (i >= n) break;
        Span s;
        const qsizetype nameStart = i;
        while (i < n && text.at(i) != QLatin1Char('=') && text.at(i) != QLatin1Char(';'))
            ++i;
        s.name = text.mid(nameStart, i - nameStart).trimmed();
        // A name with no "=" before the next ";" or the end gets an empty value at that position.
        if (i >= n || text.at(i) == QLatin1Char(';')) {
            s.valueStart = s.valueEnd = i;
            out << s;
            continue;
        }
        s.hasEquals = true;
        ++i; // '='
        while (i < n && text.at(i).isSpace() && text.at(i) != QLatin1Char(';'))
            ++i;
        s.valueStart = i;
        if (i < n && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
            const QChar quote = text.at(i);
            ++i;
            QString v;
            // An unterminated quote runs to the end of the text, so the value is the whole rest
            // and valueEnd is the text's length.
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        v += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += text.at(i++);
            }
            s.value = v;
            s.valueEnd = i;
            // Anything between the closing quote and the next ";" is not part of the value.
            while (i < n && text.at(i) != QLatin1Char(';'))
                ++i;
        } else {
            // An unquoted value cannot hold a ";"; trailing blanks are cut from both the value and
            // valueEnd, so masking leaves them in place.
            while (i < n && text.at(i) != QLatin1Char(';'))
                ++i;
            qsizetype end = i;
            while (end > s.valueStart && text.at(end - 1).isSpace())
                --end;
            s.value = text.mid(s.valueStart, end - s.valueStart);
            s.valueEnd = end;
        }
        out << s;
    }
    return out;
}

bool isPasswordName(const QString& name)
{
    // "pwd" must match exactly, while any name containing "password" in any case counts.
    return name.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0 ||
           name.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

bool isTrue(const QString& v)
{
    const QString t = v.trimmed();
    // Only "SSPI", "true" and "yes" in any case, or exactly "1", are true; "false", "no" and an
    // empty value are all false.
    return t.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
}

[[noreturn]] void fail(const QString& message)
{
    // Every error of this file is raised here, as an EDatabaseError.
    throw EDatabaseError(message);
}

} // namespace

OleDbConnectionString::OleDbConnectionString(const QString& text)
{
    // Items without a name are dropped; repeated names are all kept, in order.
    for (const Span& s : scan(text))
        if (!s.name.isEmpty()) m_items << Item{s.name, s.value};
}

bool OleDbConnectionString::contains(QStringView name) const
{
    for (const Item& i : m_items)
        if (QStringView(i.name).compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString OleDbConnectionString::value(QStringView name) const
{
    QString result;
    for (const Item& i : m_items)
        if (QStringView(i.name).compare(name, Qt::CaseInsensitive) == 0) result = i.value;
    return result;
}

QString OleDbConnectionString::value(std::initializer_list<QStringView> synonyms) const
{
    // The first synonym present wins even when its value is empty: with {"Data Source", "Server"},
    // "Data Source=;Server=db" gives an empty string.
    for (QStringView s : synonyms)
        if (contains(s)) return value(s);
    return {};
}

OleDbConnectionString::Provider OleDbConnectionString::providerKindOf(const QString& provider)
{
    const QString p = provider.trimmed();
    // A provider given only as blanks counts as missing too.
    if (p.isEmpty()) return Provider::SqlServer; // the SQL Server pack's default
    // The optional ".N" suffix is a version: "SQLite" and "SQLite.3" match, as do "SQLOLEDB.1" and
    // "SQLNCLI11"; any other name is Unknown.
    static const QRegularExpression sqlite(QStringLiteral("^SQLite(\\.\\d+)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sqlServer(
        QStringLiteral("^(SQLOLEDB|SQLNCLI\\d*|MSOLEDBSQL\\d*)(\\.\\d+)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (sqlite.match(p).hasMatch()) return Provider::Sqlite;
    if (sqlServer.match(p).hasMatch()) return Provider::SqlServer;
    return Provider::Unknown;
}

QString OleDbConnectionString::maskPasswords(const QString& connectString)
{
    QString out = connectString;
    const QList<Span> spans = scan(connectString);
    // Right to left, so that earlier positions stay valid.
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        // Items without "=" are skipped. The replaced range includes the quotes, so "Pwd=\"x;y\""
        // becomes "Pwd=*****", and all other text stays as written.
        if (!it->hasEquals || !isPasswordName(it->name)) continue;
        out.replace(it->valueStart, it->valueEnd - it->valueStart, QStringLiteral("*****"));
    }
    return out;
}

QStringList OleDbConnectionString::passwordsOf(const QString& connectString)
{
    QStringList out;
    for (const Span& s : scan(connectString))
        if (s.hasEquals && isPasswordName(s.name) && !s.value.isEmpty()) out << s.value;
    return out;
}

bool OleDbConnectionString::containsAsWord(const QString& text, const QString& word)
{
    if (word.isEmpty()) return false;
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // The search restarts one character after each hit, so overlapping occurrences are tried too.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        // A boundary is checked only at an end where the word itself has a letter, digit or
        // underscore: "abc" is not found in "xabc", but "#1" is found in "x#1".
        const bool freeBefore = at == 0 || !isWordChar(text.at(at - 1)) || !isWordChar(word.front());
        const bool freeAfter = end == text.size() || !isWordChar(text.at(end)) || !isWordChar(word.back());
        if (freeBefore && freeAfter) return true;
    }
    return false;
}

QString OleDbConnectionString::scrub(const QString& text, const QString& connectString)
{
    // Password items the message quotes are masked; a message that still repeats a
    // password as a word of its own is withheld whole. Text is never masked inside other
    // words: with a one-letter password that would show the letter wherever it was cut out.
    const QString masked = maskPasswords(text);
    for (const QString& p : passwordsOf(connectString))
        if (containsAsWord(masked, p)) return withheldMessage();
    return masked;
}

QString OleDbConnectionString::withheldMessage()
{
    return QStringLiteral("(the server's message is not shown because it repeats the password)");
}

QString OleDbConnectionString::odbcValue(const QString& itemName, const QString& value)
{
    // A braced value cannot carry "};" or a NUL character, so these are refused, naming the item
    // for the message.
    if (value.contains(QLatin1String("};")) || value.contains(QChar(0)))
        fail(QStringLiteral("The %1 of the connection string contains \"};\", which the FreeTDS ODBC driver "
                            "cannot accept")
                 .arg(itemName));
    static const QRegularExpression needsBraces(QStringLiteral("[;{}=]|^\\s|\\s$"));
    // Braces are added only for ";", "{", "}", "=" or a leading or trailing blank: "abc" stays as
    // is, "a;b" becomes "{a;b}", and an empty value stays empty.
    if (!needsBraces.match(value).hasMatch()) return value;
    return QLatin1Char('{') + value + QLatin1Char('}');
}

// Tries in turn the environment variable, the FreeTDS sections of odbcinst.ini and a fixed list of
// library paths; an empty result means none was found, which toFreeTds refuses.
QString OleDbConnectionString::freeTdsDriver()
{
    const QString forced = qEnvironmentVariable("JAILCFG_ODBC_DRIVER");
    if (!forced.isEmpty())
        return forced.startsWith(QLatin1Char('{')) ? forced : QLatin1Char('{') + forced + QLatin1Char('}');

    // odbcinst.ini: $ODBCSYSINI/$ODBCINSTINI, else /etc/odbcinst.ini (unixODBC's defaults).
    QString sysDir = qEnvironmentVariable("ODBCSYSINI");
    if (sysDir.isEmpty()) sysDir = QStringLiteral("/etc");
    QString instName = qEnvironmentVariable("ODBCINSTINI");
    if (instName.isEmpty()) instName = QStringLiteral("odbcinst.ini");
    const QString instPath =
        QFileInfo(instName).isAbsolute() ? instName : sysDir + QLatin1Char('/') + instName;
    IniFile inst;
    if (inst.load(instPath, nullptr, true)) {
        for (const QString& section : inst.sections()) {
            // The section name is matched in any case, and the first one with a usable Driver
            // wins, braced as written.
            if (section.compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) != 0) continue;
            const QString lib = inst.readString(section, QStringLiteral("Driver"));
            // A relative library name is found by the dynamic loader; an absolute one must exist.
            if (!lib.isEmpty() && (!QFileInfo(lib).isAbsolute() || QFileInfo::exists(lib)))
                return QLatin1Char('{') + section + QLatin1Char('}');
        }
    }
    // Without an ini entry, the first of these libraries that exists is given by its full path, in
    // braces, as the driver.
    static const char* const candidates[] = {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
                                             "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
                                             "/usr/lib/odbc/libtdsodbc.so",
                                             "/usr/lib64/libtdsodbc.so.0",
                                             "/usr/lib64/libtdsodbc.so",
                                             "/usr/local/lib/libtdsodbc.so"};
    for (const char* c : candidates)
        if (QFileInfo::exists(QString::fromLatin1(c)))
            return QLatin1Char('{') + QString::fromLatin1(c) + QLatin1Char('}');
    return {};
}

OleDbConnectionString::OdbcConnect OleDbConnectionString::toFreeTds(const QString& driver) const
{
    OdbcConnect out;
    if (driver.isEmpty())
        fail(
            QStringLiteral("The FreeTDS ODBC driver is not installed (Debian package tdsodbc), so SQL Server "
                           "cannot be reached"));

    // The first of these names present supplies the server, in this order.
    QString server = value({u"Data Source", u"Server", u"Addr", u"Address", u"Network Address"}).trimmed();
    if (server.isEmpty()) fail(QStringLiteral("The connection string names no server (Data Source)"));
    if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) server = server.mid(4).trimmed();
    // These prefixes are checked after "tcp:" is removed, so only a bare "np:" or "lpc:" server is
    // refused.
    if (server.startsWith(QLatin1String("np:"), Qt::CaseInsensitive) ||
        server.startsWith(QLatin1String("lpc:"), Qt::CaseInsensitive))
        fail(QStringLiteral(
                 "The server \"%1\" names a named-pipe or shared-memory connection, which this platform "
                 "does not have; use the server's TCP address")
                 .arg(server));

    QString port;
    // The last comma splits off the port: "db\\SQL,1433" gives the port "1433" and the server
    // "db\\SQL", which the step below cuts to "db".
    const qsizetype comma = server.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
        bool ok = false;
        const int p = port.toInt(&ok);
        if (!ok || p <= 0 || p > 65535)
            fail(QStringLiteral(
                     "The port \"%1\" in the Data Source of the connection string is not a TCP port number")
                     .arg(port));
    }
    // "(local)" and "." are this machine; keep any "\INSTANCE".
    {
        const qsizetype bs = server.indexOf(QLatin1Char('\\'));
        const QString host = bs < 0 ? server : server.left(bs);
        // ".\\SQLEXPRESS" becomes "localhost\\SQLEXPRESS", and "(local)" alone becomes
        // "localhost".
        if (host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
            server = QStringLiteral("localhost") + (bs < 0 ? QString() : server.mid(bs));
    }
    // A port given explicitly wins over a named instance, as with the Windows client.
    if (!port.isEmpty() && server.contains(QLatin1Char('\\')))
        server = server.left(server.indexOf(QLatin1Char('\\')));
    // Checked again after the split, which catches a Data Source such as ",1433".
    if (server.isEmpty()) fail(QStringLiteral("The connection string names no server (Data Source)"));

    out.database = value({u"Initial Catalog", u"Database"}).trimmed();
    const QString user = value({u"User ID", u"UID", u"User Id", u"User"});
    const QString password = value({u"Password", u"PWD"});
    const bool integrated = isTrue(value({u"Integrated Security", u"Trusted_Connection"}));

    bool ok = false;
    const int timeout = value({u"Connect Timeout", u"Connection Timeout", u"Timeout"}).trimmed().toInt(&ok);
    // A time-out that is missing, not a number, zero or negative becomes 15 seconds.
    out.loginTimeoutSeconds = ok && timeout > 0 ? timeout : 15;

    // FreeTDS keeps to the login time-out only when the protocol version is given; without
    // one a server that accepts the connection and never answers hangs the caller.
    QString tdsVersion = value({u"TDS_Version", u"TDS Version"}).trimmed();
    if (tdsVersion.isEmpty()) tdsVersion = QStringLiteral("7.4");
    // One or two digits on each side of one dot: "7.4" passes, "7" and "7.4.1" fail.
    static const QRegularExpression versionForm(QStringLiteral("^\\d{1,2}\\.\\d{1,2}$"));
    if (!versionForm.match(tdsVersion).hasMatch())
        fail(QStringLiteral(
                 "The TDS_Version \"%1\" of the connection string is not a protocol version such as 7.4")
                 .arg(tdsVersion));
    out.tdsVersion = tdsVersion;
    // The host with any port after a comma, as in "db,1433".
    out.server = port.isEmpty() ? server : server + QLatin1Char(',') + port;

    // The items are added in a fixed order, each ending in ";", with the free values passed
    // through odbcValue.
    QString s = QStringLiteral("DRIVER=") + driver + QLatin1Char(';');
    s += QStringLiteral("SERVER=") + odbcValue(QStringLiteral("Data Source"), server) + QLatin1Char(';');
    if (!port.isEmpty()) s += QStringLiteral("PORT=") + port + QLatin1Char(';');
    s += QStringLiteral("TDS_Version=") + tdsVersion + QLatin1Char(';');
    if (!out.database.isEmpty())
        s += QStringLiteral("DATABASE=") + odbcValue(QStringLiteral("Initial Catalog"), out.database) +
             QLatin1Char(';');

    if (integrated) {
        // A domain login such as "CORP\\jo" with a password is passed on as user and password.
        if (user.contains(QLatin1Char('\\')) && !password.isEmpty()) {
            // FreeTDS logs in with NTLM when the user name carries a domain.
            s += QStringLiteral("UID=") + odbcValue(QStringLiteral("User ID"), user) + QLatin1Char(';');
            s += QStringLiteral("PWD=") + odbcValue(QStringLiteral("Password"), password) + QLatin1Char(';');
        } else if (user.isEmpty()) {
            s += QStringLiteral("Trusted_Connection=Yes;");
            // No user means the current user's Kerberos ticket, which kerberos reports to the
            // caller.
            out.kerberos = true;
        } else {
            fail(QStringLiteral(
                     "Windows authentication (Integrated Security) on this platform needs either no "
                     "User ID (the Kerberos ticket of the user running the program is used) or a domain "
                     "login \"DOMAIN\\user\" with its Password; the connection string gives the User ID "
                     "\"%1\"%2")
                     .arg(user, password.isEmpty() ? QStringLiteral(" without a Password") : QString()));
        }
    } else {
        if (user.isEmpty())
            fail(QStringLiteral("The connection string gives neither a User ID nor Integrated Security"));
        s += QStringLiteral("UID=") + odbcValue(QStringLiteral("User ID"), user) + QLatin1Char(';');
        // A SQL login without a password still writes "PWD=;", since odbcValue leaves an empty
        // value empty.
        s += QStringLiteral("PWD=") + odbcValue(QStringLiteral("Password"), password) + QLatin1Char(';');
    }
    const QString app = value({u"Application Name", u"App"});
    if (!app.isEmpty())
        s += QStringLiteral("APP=") + odbcValue(QStringLiteral("Application Name"), app) + QLatin1Char(';');
    const QString wsid = value({u"Workstation ID", u"WSID"});
    if (!wsid.isEmpty())
        s += QStringLiteral("WSID=") + odbcValue(QStringLiteral("Workstation ID"), wsid) + QLatin1Char(';');
    const QString encrypt = value({u"Use Encryption for Data", u"Encrypt"}).trimmed();
    // Only true-like values, "mandatory" or "strict" require encryption; any other value, or none,
    // adds no Encryption item.
    if (isTrue(encrypt) || encrypt.compare(QLatin1String("mandatory"), Qt::CaseInsensitive) == 0 ||
        encrypt.compare(QLatin1String("strict"), Qt::CaseInsensitive) == 0)
        s += QStringLiteral("Encryption=require;");
    // Added to every connect string, whatever the connection string says.
    s += QStringLiteral("ClientCharset=UTF-8;");
    out.connectString = s;
    return out;
}
