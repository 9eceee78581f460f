/*
 * Points the default site search and KORVEL_INI at one ini file, and restores both on destruction.
 */
#include "SiteEnvironment.h"

#include <QFile>

SiteEnvironment::SiteEnvironment(const QString& iniFile)
    : m_previousSearch(KorvelCfg::defaultSearchEnvironment()),
      m_hadVariable(qEnvironmentVariableIsSet("KORVEL_INI")), m_previousVariable(qgetenv("KORVEL_INI"))
{
    SiteSearchEnvironment search;
    search.korvelIniVariable = iniFile;
    KorvelCfg::setDefaultSearchEnvironment(search);
    qputenv("KORVEL_INI", QFile::encodeName(iniFile));
}

SiteEnvironment::~SiteEnvironment()
{
    KorvelCfg::setDefaultSearchEnvironment(m_previousSearch);
    // A variable that was unset before is unset again, not left set but empty.
    if (m_hadVariable)
        qputenv("KORVEL_INI", m_previousVariable);
    else
        qunsetenv("KORVEL_INI");
}
