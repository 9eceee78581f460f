#pragma once
// A small embedded site for the settings tests: Korvel.Cfg/Korvel.ini in a temporary
// folder pointing at Korvel.Cfg/site.db, which has the whole site schema and a
// connection registry row (site default) for every program id. New modules find it
// through the search environment, as through KORVEL_INI; the environment before the site
// was made comes back when it goes, so a test may make a second site for a while.
#include "foundation/KorvelCfg.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

class SettingsSite
{
public:
    explicit SettingsSite(const QString& serverKey = QStringLiteral("SERVERKEY-TEST"));
    ~SettingsSite();
    SettingsSite(const SettingsSite&) = delete;
    SettingsSite& operator=(const SettingsSite&) = delete;

    QString folder() const { return m_dir.path(); }
    QString iniFile() const { return m_ini; }
    QString databaseFile() const { return m_db; }

    // Statements on a connection of the test's own (values as parameters).
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }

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
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_db;
    QString m_connection;
    SiteSearchEnvironment m_previousEnvironment;
};
