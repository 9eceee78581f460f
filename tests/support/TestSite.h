#pragma once
// A temporary embedded site for the tests of the layers that use a whole site: a site
// folder made by the server layer's administration, as `jailcfg-admin init-site` makes
// one (Korvel.Cfg/Korvel.ini, the database Korvel.Cfg/site.db with the whole schema, the
// connection registry and the administrator ADMIN; with demo data, the demonstration rows
// and the clerk CLERK too), found through the site search while it lives, with a
// connection of the test's own for setting rows up and reading them back.
//
//   TestSite site;                                   // schema only, the search points at it
//   TestSite demo({.demo = true});
//   TestSite quiet({.iniExtra = "[Server]\r\nServerKey=K\r\n", .pointEnvironment = false});
//
// Everything is removed with the object. Statements that fail raise EKvException, which
// fails the test function that ran them.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <memory>

class SiteEnvironment;

class TestSite
{
public:
    struct Options
    {
        bool demo = false;            // add the demonstration data
        QByteArray iniExtra;          // lines added to Korvel.ini after its data provider
        bool pointEnvironment = true; // the site search (and KORVEL_INI) finds this site
    };

    TestSite();
    explicit TestSite(const Options& options);
    virtual ~TestSite();
    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    QString folder() const;       // the site folder
    QString configFolder() const; // the folder of the site configuration file
    QString iniFile() const { return m_iniFile; }
    QString databaseFile() const { return m_databaseFile; }

    // The test's connection (the embedded server's functions registered on it).
    QSqlDatabase& db() { return m_db; }
    // Statements on the test's connection, values as parameters.
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }

    // A sign-in user through the administration, whose employee number is the user name,
    // granted level for running this program: "FA" and "LA" as the administration grants
    // them, any other text as it is, empty for no grant at all.
    void addUser(const QString& name, const QString& password, const QString& level = QStringLiteral("FA"),
                 bool changeNow = false);
    void grant(const QString& perNo, const QString& suite, const QString& module, const QString& section,
               const QString& level);
    void revokeAll(const QString& perNo);

    // The shared settings table.
    // The stored value of a setting; a null string when there is no row.
    QString setting(const QString& group, const QString& id);
    // The stored rows of a setting as "<group>|<id>|<value>" joined with "\n"; empty when
    // there is none.
    QString settingRows(const QString& group, const QString& id);
    int settingCount(const QString& group, const QString& id);
    // Replaces every row of the setting by one row with value.
    void setSetting(const QString& group, const QString& id, const QString& value);
    void clearSettings();

    // Closes the test's connection and removes the database file and its journal files
    // (the site's databases are then unreachable).
    void removeDatabase();

private:
    QTemporaryDir m_dir;
    QString m_iniFile;
    QString m_databaseFile;
    QString m_connection;
    QSqlDatabase m_db;
    std::unique_ptr<SiteEnvironment> m_environment;
};
