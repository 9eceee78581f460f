#pragma once
// A small embedded site for the configuration data module's tests (TestSite); the
// module is given its configuration file, so the site search is left alone.
//
//   VardoSite site;
//   TdtmVARDO module(nullptr, site.iniFile());
#include "TestSite.h"

#include <QHash>

class VardoSite : public TestSite
{
public:
    VardoSite() : TestSite({.pointEnvironment = false}) {}

    // Width of each text column of a table (upper-case name -> n of VARCHAR(n)/CHAR(n)).
    QHash<QString, int> textWidths(const QString& table);

    // Writes a file beside the site configuration file; removes every file of the folder
    // whose name equals it in any letter case first.
    void writeSiteFile(const QString& name, const QByteArray& content);
};
