#pragma once
// A temporary embedded site for the access module's tests: a site folder made by the
// server layer's administration (schema, registry, Korvel.ini), found through the site
// search, with users, employees, agencies and grants added as a test needs them.
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TdtmAccess;

class AccessSite
{
public:
    // userAccessSection: extra "key=value" lines of the site file's [UserAccess] section.
    explicit AccessSite(const QString& userAccessSection = QString());
    ~AccessSite();

    QString folder() const;
    QString iniFile() const { return m_ini; }
    QSqlDatabase& db() { return m_db; }

    // A user whose employee number is the user name, with an employee row (first,
    // middle, last name) and optionally a grant for JAIL/VARDO/RUN.
    void addUser(const QString& name, const QString& password, const QString& runLevel = QStringLiteral("FA"),
                 bool changeNow = false);
    void setWindowsIdentity(const QString& user, const QString& windowsUser, bool useWindowsAuthentication);
    void addEmployee(const QString& perNo, const QString& first, const QString& middle, const QString& last,
                     const QString& agency = QString());
    void addAgency(const QString& abbrev, const QString& name, const QString& state, bool primary);
    void grant(const QString& perNo, const QString& suite, const QString& module, const QString& section,
               const QString& level);
    void revokeAll(const QString& perNo);
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // A new access module of this site (the normal form).
    std::unique_ptr<TdtmAccess> createAccess();

private:
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_connection;
    QSqlDatabase m_db;
};
