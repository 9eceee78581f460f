#pragma once
// Small embedded sites for the tests of the settings layer and the layers above it.
#include "foundation/KorvelCfg.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

// Korvel.Cfg/Korvel.ini in a temporary folder pointing at Korvel.Cfg/site.db, which has the
// whole site schema and a connection registry row (site default) for every program id.
// Statements run on a connection of the test's own.
class FixtureSite
{
public:
    ~FixtureSite();
    FixtureSite(const FixtureSite&) = delete;
    FixtureSite& operator=(const FixtureSite&) = delete;

    QString folder() const { return m_dir.path(); }
    QString iniFile() const { return m_ini; }
    QString databaseFile() const { return m_db; }
    QString configFolder() const;  // the folder of the site configuration file

    // Statements on the test's connection (values as parameters).
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }

protected:
    // iniExtra follows the data provider's lines in Korvel.ini.
    explicit FixtureSite(const QByteArray& iniExtra = {});
    // The test's connection; opened again when closed unless open is false.
    QSqlDatabase database(bool open = true) const;
    [[noreturn]] static void fail(const QString& what);

private:
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_db;
    QString m_connection;
};

// The settings tests' site: new modules find it through the search environment, as through
// KORVEL_INI; the environment before the site was made comes back when it goes, so a test
// may make a second site for a while.
class SettingsSite : public FixtureSite
{
public:
    explicit SettingsSite(const QString& serverKey = QStringLiteral("SERVERKEY-TEST"));
    ~SettingsSite();

    // The stored row of a setting: "<group>|<id>|<value>", or empty when there is none;
    // several rows are joined with "\n".
    QString settingRows(const QString& group, const QString& id);
    void setSetting(const QString& group, const QString& id, const QString& value);
    void clearSettings() { exec(QStringLiteral("DELETE FROM SharedINI")); }

    // An agency row; returns its UNIQUEKEY.
    QString addAgency(const QString& abbrev, const QString& name, bool primary, const QString& serverKey = {});
    // A sign-in user with an employee record of that agency (empty: no agency).
    void addUserWithAgency(const QString& user, const QString& perNo, const QString& agency);

    // Removes the database file (the configuration database is then unreachable).
    void removeDatabase();

private:
    SiteSearchEnvironment m_previousEnvironment;
};
