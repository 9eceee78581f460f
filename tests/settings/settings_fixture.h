#pragma once
// The site and the frame of the settings layer's tests.
#include "TestSite.h"

#include <QObject>
#include <QString>
#include <memory>

// The settings tests' site (TestSite: the whole schema, found through the site search
// while it lives) with the installation's server key in its Korvel.ini, and the agency
// and employee rows the master configuration reads.
class SettingsSite : public TestSite
{
public:
    explicit SettingsSite(const QString& serverKey = QStringLiteral("SERVERKEY-TEST"));

    // An agency row; returns its UNIQUEKEY.
    QString addAgency(const QString& abbrev, const QString& name, bool primary,
                      const QString& serverKey = {});
    // A sign-in user with an employee record of that agency (empty: no agency).
    void addUserWithAgency(const QString& user, const QString& perNo, const QString& agency);
};

// The frame of a settings test program: one site for the whole program (made before the
// first test function, removed after the last), its settings cleared before each test
// function, and the module the program tests made fresh for each test function and freed
// after it. A test class derives from it instead of QObject and declares none of the
// initTestCase/cleanupTestCase/init/cleanup slots; what it adds goes in the hooks.
class SettingsTestCase : public QObject
{
    Q_OBJECT
public:
    // The module made for each test function, published in its global.
    enum class CaseModule
    {
        None,
        SharedIni,
        MastCfg
    };

protected:
    explicit SettingsTestCase(CaseModule module = CaseModule::None,
                              const QString& serverKey = QStringLiteral("SERVERKEY-TEST"));

    // Once the site is made, before the first test function (a QSKIP here skips them all).
    virtual void prepareSite() {}
    // Before each test function, after the settings are cleared and the module is made.
    virtual void prepareCase() {}
    // After each test function, once the module is freed.
    virtual void finishCase() {}

    std::unique_ptr<SettingsSite> site;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

private:
    CaseModule m_module;
    QString m_serverKey;
};
