#pragma once
// A small embedded site for the configuration data module's tests: Korvel.Cfg/Korvel.ini
// in a temporary folder pointing at Korvel.Cfg/site.db, which has the whole site schema
// and a connection registry row (site default) for every program id.
//
//   VardoSite site;
//   TdtmVARDO module(nullptr, site.iniFile());
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

class VardoSite
{
public:
    VardoSite();
    ~VardoSite();
    VardoSite(const VardoSite&) = delete;
    VardoSite& operator=(const VardoSite&) = delete;

    QString iniFile() const { return m_ini; }
    QString configFolder() const;  // the folder of the site configuration file

    // Statements on a connection of the test's own (values as parameters).
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
    // Width of each text column of a table (upper-case name -> n of VARCHAR(n)/CHAR(n)).
    QHash<QString, int> textWidths(const QString& table);

    // Writes a file beside the site configuration file; removes every file of the folder
    // whose name equals it in any letter case first.
    void writeSiteFile(const QString& name, const QByteArray& content);

private:
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_db;
    QString m_connection;
};
