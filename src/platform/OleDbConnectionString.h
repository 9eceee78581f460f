#pragma once
// OLE DB connection strings as the connection registry writes them ("name=value;...").
//
// Parsing follows the OLE DB rules: items are separated by ";", names are compared
// without regard to letter case, blanks around names and values are dropped, and a value
// may be enclosed in double or single quotes (a doubled quote inside stands for one) so
// that it can hold ";". Empty items (";;", a trailing ";") are ignored.
//
// The provider chooses the server: "SQLite" is the embedded server; SQLOLEDB[.1],
// SQLNCLI*[.n] and MSOLEDBSQL*[.n] are SQL Server, reached through ODBC and FreeTDS. A
// string without Provider is taken as SQL Server, as the SQL Server data-access pack did.
//
// A connection string never reaches a message or a log with its password: use
// maskPasswords() on every string that may be shown.
#include "SqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

class OleDbConnectionString
{
public:
    struct Item
    {
        QString name;  // as written, trimmed
        QString value; // unquoted, trimmed
    };

    enum class Provider
    {
        Sqlite,
        SqlServer,
        Unknown
    };

    OleDbConnectionString() = default;
    explicit OleDbConnectionString(const QString& text);

    const QList<Item>& items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    // Whether an item of that name is present (any letter case). The last one wins when
    // a name occurs twice, as in OLE DB.
    bool contains(QStringView name) const;
    QString value(QStringView name) const;
    // The value of the first of these synonyms that is present ("User ID", "UID").
    QString value(std::initializer_list<QStringView> synonyms) const;

    QString provider() const { return value(u"Provider"); }
    Provider providerKind() const { return providerKindOf(provider()); }
    static Provider providerKindOf(const QString& provider);

    // The same text with the value of every Password / PWD item replaced by "*****".
    // Works on any text, also a malformed one; everything else is kept as written.
    static QString maskPasswords(const QString& connectString);
    // The password values of a string, to scrub them from driver messages.
    static QStringList passwordsOf(const QString& connectString);
    // A driver message made safe to show: Password / PWD items in it are masked, and a
    // message that still repeats one of the string's passwords as a word of its own is
    // replaced whole by withheldMessage() (nothing is masked inside other words).
    static QString scrub(const QString& text, const QString& connectString);
    static QString withheldMessage();
    // Whether word occurs in text not joined to letters, digits or "_" on either side.
    static bool containsAsWord(const QString& text, const QString& word);

    // ---- SQL Server through ODBC / FreeTDS -------------------------------------------
    struct OdbcConnect
    {
        QString connectString;        // for SQLDriverConnect (contains the password)
        int loginTimeoutSeconds = 15; // SQL_ATTR_LOGIN_TIMEOUT
        QString database;             // Initial Catalog, may be empty
        bool kerberos = false;        // Integrated Security through a Kerberos ticket
        QString tdsVersion;           // TDS protocol version passed to FreeTDS
        QString server;               // "host" or "host,port", for messages
    };
    // Translates this (SQL Server) string for the FreeTDS ODBC driver named by driver
    // (e.g. "{FreeTDS}" or "{/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so}"). Raises
    // EDatabaseError (never showing the password) when it cannot be expressed.
    //   Data Source / Server / Addr / Address / Network Address: "host", "host,port",
    //     "host\INSTANCE", "tcp:host,port", "(local)" / "." (this machine)
    //   Initial Catalog / Database, User ID / UID, Password / PWD
    //   Integrated Security=SSPI|true|yes / Trusted_Connection=yes: Windows
    //     authentication: with "User ID=DOMAIN\user" and a password FreeTDS logs in with
    //     NTLM; with no user the process's Kerberos ticket is used (kinit), since the
    //     FreeTDS of this platform is built with GSSAPI.
    //   Connect Timeout / Connection Timeout / Timeout: login time-out in seconds (15 when
    //     absent, 0 or invalid)
    //   Application Name / App, Workstation ID / WSID: passed on.
    //   TDS_Version: the TDS protocol version (7.4 when absent). FreeTDS keeps to the login
    //     time-out only when a version is given, so one is always passed.
    OdbcConnect toFreeTds(const QString& driver) const;

    // Brace-quotes an ODBC value when it needs it (";", "{", "}", "=", blanks at either
    // end). FreeTDS ends a braced value at the first "};", so a value holding "};" cannot
    // be passed: raises EDatabaseError naming only the item (never the value).
    static QString odbcValue(const QString& itemName, const QString& value);

    // The FreeTDS ODBC driver: "{FreeTDS}" when odbcinst.ini registers it, else the
    // driver library path in braces; empty when neither is installed. The environment
    // variable JAILCFG_ODBC_DRIVER, when set, is used as given.
    static QString freeTdsDriver();

private:
    QList<Item> m_items;
};
