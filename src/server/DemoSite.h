#pragma once
// A demonstration data set for a new embedded site: an invented county sheriff's office
// with its logo, one detention center and a work-release annex with dorms, cells and beds,
// courts, judges, classification and status codes, movements, vehicles, medications,
// property storage, programs, a commissary vendor and a few shared settings.
// Sign-in users are not part of it (the security tables have their own set-up).
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace DemoSite {

// Fills a database that has the current site schema and no agency yet, in one
// transaction. Raises EDatabaseError when the site already has an agency or a statement
// fails (nothing is then written).
void populate(QSqlDatabase& db);

// A small JPEG badge with the given initials (the initials are drawn only when a
// QGuiApplication exists, since text needs the font system).
QByteArray agencyLogo(const QString& initials);

// The demo site's watch alert sound (the file named by its WatchExpireWarningSound
// setting, written beside Korvel.ini): a short two-tone wave file.
QString watchAlertSoundName();
QByteArray watchAlertSound();

// The abbreviation of the demo site's primary agency.
QString primaryAgencyAbbrev();

} // namespace DemoSite
