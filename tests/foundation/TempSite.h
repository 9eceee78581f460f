#pragma once
// A temporary site for foundation tests:
//
//   <root>/Korvel.Cfg/Korvel.ini   [DataProvider] ConnStr=Provider=SQLite;Data Source=site.db
//   <root>/Korvel.Cfg/site.db      SQLite (WAL) with the registry table ConnectLib, whose
//                                  rows CFG, JAIL, EmpMast, UserAccess, CAD, OFFENSE and
//                                  MCT_WEB all have UseInitial = 1 (the site's base string)
//
// While the object lives, the site search finds its Korvel.ini (SiteEnvironment: the
// search environment and the variable KORVEL_INI name it), so a TKvConfigInfo created in
// code finds it; what was there before comes back on destruction.
// Everything is removed with the object.
//
//   TempSite site;
//   QVERIFY(site.isValid());
//   site.exec("CREATE TABLE CFGJUDGE (...)");
//   TKvConfigInfo info;              // finds site.iniPath() through KORVEL_INI
//   TKvSQLDatabase db; db.setKvConfigInfo(&info); db.setProgramName("JAIL"); db.connect();
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class SiteEnvironment;

class TempSite
{
public:
    // exportEnvironment: point the site search at this site for the life of the object.
    explicit TempSite(bool exportEnvironment = true);
    ~TempSite();
    TempSite(const TempSite&) = delete;
    TempSite& operator=(const TempSite&) = delete;

    // False when the folder, the file or the database could not be made (error() says why).
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The error of the last exec/scalar/createDatabase/setRegistryRow that failed.
    QString lastError() const { return m_lastError; }

    QString root() const;         // the temporary folder
    QString configFolder() const; // <root>/Korvel.Cfg
    QString iniPath() const;      // <root>/Korvel.Cfg/Korvel.ini
    QString databasePath() const; // <root>/Korvel.Cfg/site.db
    static QString baseConnectionString() { return QStringLiteral("Provider=SQLite;Data Source=site.db"); }

    // Replaces the whole Korvel.ini (text written as UTF-8).
    bool writeIni(const QString& text);
    // Writes Korvel.ini with this base connection string and optional extra lines.
    bool writeIniWithConnStr(const QString& connStr, const QString& extraLines = {});

    // Inserts or replaces the registry row of programId.
    void setRegistryRow(const QString& programId, const QString& connString, bool useInitial,
                        const QString& helpFile = {}, const QString& logFile = {});
    void removeRegistryRow(const QString& programId);

    // Runs one statement on site.db (its own short-lived connection); raises nothing,
    // returns false and sets lastError() on failure.
    bool exec(const QString& sql, const QVariantList& params = {});
    // The first column of the first row of a query, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Creates another SQLite database file in the Korvel.Cfg folder (for registry rows
    // that point elsewhere), with the given statements run on it; returns its path.
    QString createDatabase(const QString& fileName, const QStringList& statements = {});

private:
    QTemporaryDir m_dir;
    QString m_error;
    QString m_lastError;
    std::unique_ptr<SiteEnvironment> m_environment;
};
