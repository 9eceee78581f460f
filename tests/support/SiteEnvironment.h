#pragma once
// Points this process at a site while the object lives: the site search finds the given
// Korvel.ini (its default search environment names it as KORVEL_INI does), and the
// environment variable KORVEL_INI names it too, for the programs a test starts. What was
// there before comes back when the object goes, so a test may point at a second site for
// a while.
#include "foundation/KorvelCfg.h"

#include <QByteArray>
#include <QString>

class SiteEnvironment
{
public:
    explicit SiteEnvironment(const QString& iniFile);
    ~SiteEnvironment();
    SiteEnvironment(const SiteEnvironment&) = delete;
    SiteEnvironment& operator=(const SiteEnvironment&) = delete;

private:
    SiteSearchEnvironment m_previousSearch;
    bool m_hadVariable = false;
    QByteArray m_previousVariable;
};
