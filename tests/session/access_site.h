#pragma once
// A temporary embedded site for the access module's tests (TestSite: the whole schema,
// found through the site search), with employees and agencies added as a test needs them.
#include "TestSite.h"

#include <QString>
#include <memory>

class TdtmAccess;

class AccessSite : public TestSite
{
public:
    // userAccessSection: extra "key=value" lines of the site file's [UserAccess] section.
    explicit AccessSite(const QString& userAccessSection = QString());

    void setWindowsIdentity(const QString& user, const QString& windowsUser, bool useWindowsAuthentication);
    void addEmployee(const QString& perNo, const QString& first, const QString& middle, const QString& last,
                     const QString& agency = QString());
    void addAgency(const QString& abbrev, const QString& name, const QString& state, bool primary);

    // A new access module of this site (the normal form).
    std::unique_ptr<TdtmAccess> createAccess();
};
