#pragma once
// A small embedded site for the configuration data module's tests (see FixtureSite); the
// module is given its configuration file.
//
//   VardoSite site;
//   TdtmVARDO module(nullptr, site.iniFile());
#include "settings/settings_fixture.h"

#include <QHash>

class VardoSite : public FixtureSite
{
public:
    // Width of each text column of a table (upper-case name -> n of VARCHAR(n)/CHAR(n)).
    QHash<QString, int> textWidths(const QString& table);

    // Writes a file beside the site configuration file; removes every file of the folder
    // whose name equals it in any letter case first.
    void writeSiteFile(const QString& name, const QByteArray& content);
};
