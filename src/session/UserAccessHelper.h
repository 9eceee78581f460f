#pragma once
// Unit UserAccessHelper: the lookups behind the access levels of TdtmAccess. The plain
// helper asks the server every time; the caching helper keeps every answer for the life
// of the program (grants changed meanwhile are seen after a restart), which the site
// chooses with [UserAccess] PermissionCaching of its configuration file.
//
// Callers pass trimmed upper-case values; cache keys are compared exactly.
#include <QHash>
#include <QString>
#include <memory>

class SqlConnection;

class TUserAccessHelper
{
public:
    // Neither connection is owned.
    TUserAccessHelper(SqlConnection* AEmpMastConnection, SqlConnection* AUserAccessConnection);
    virtual ~TUserAccessHelper();

    // The access level of an employee for a (suite, module, section) triple: the stored
    // level trimmed and upper-cased, "XX" for an empty employee number or no grant.
    virtual QString GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite,
                                          const QString& AModule, const QString& ASection);
    // The employee number of a sign-in name, trimmed and upper-cased; empty when unknown.
    virtual QString GetLoginPerNo(const QString& ALoginName);

    // Lets the access module create either class through one signature.
    using Factory = std::unique_ptr<TUserAccessHelper> (*)(SqlConnection*, SqlConnection*);
    static std::unique_ptr<TUserAccessHelper> Create(SqlConnection* AEmpMastConnection,
                                                     SqlConnection* AUserAccessConnection);

protected:
    SqlConnection* FEmpMastConnection = nullptr;
    SqlConnection* FUserAccessConnection = nullptr;
};

class TUserAccessCachingHelper : public TUserAccessHelper
{
public:
    TUserAccessCachingHelper(SqlConnection* AEmpMastConnection, SqlConnection* AUserAccessConnection);

    // Answers from the cache; a miss asks the server and stores the answer ("XX" too).
    QString GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite, const QString& AModule,
                                  const QString& ASection) override;
    // Answers from the cache; a miss asks the server and stores only a non-empty answer,
    // so a user added while the program runs is found on the next question.
    QString GetLoginPerNo(const QString& ALoginName) override;

    static std::unique_ptr<TUserAccessHelper> Create(SqlConnection* AEmpMastConnection,
                                                     SqlConnection* AUserAccessConnection);

    // The cache key of a grant: the four values joined by the file separator (code 28),
    // a character no code contains.
    static QString AccessKey(const QString& APerNo, const QString& ASuite, const QString& AModule,
                             const QString& ASection);

private:
    QHash<QString, QString> FUserNamePerNoCache;
    QHash<QString, QString> FPerNoAccessLevelCache;
};
