#pragma once
// Packing and sending an error report: the report text (and the screenshot) in a zip
// archive, protected with AES-256 by the installation's archive password when it has one,
// sent the way the settings say. libcurl carries every network method (HTTP, HTTPS, SMTP
// with TLS where the server offers it, FTP), so the administration command can send a
// test report without any of the desktop's libraries; the mail-program method hands the
// archive to xdg-email.
//
// A password never travels unencrypted unless the site's file allows it
// (AllowPlainPassword=1): SMTP and FTP with a password then require TLS, HTTP with a
// password is refused (see TErrorReportSettings::NotSendableReason).
#include "KorvelEurekaProcs7.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace ErrorReportSender {

struct TArchiveEntry
{
    QString Name;
    QByteArray Data;
};

// A zip archive in memory; AES-256 for every entry when password is not empty. Empty (with
// the reason in *error) on failure.
QByteArray BuildArchive(const QList<TArchiveEntry>& entries, const QString& password,
                        QString* error = nullptr);
// The entries of an archive, opened with password (for checks and tests).
QList<TArchiveEntry> ReadArchive(const QByteArray& archive, const QString& password,
                                 QString* error = nullptr);
// "<program>_<yyyyMMdd_HHmmss>.zip": the report's date is part of its name.
QString ArchiveFileName(const QDateTime& when);

struct TSendResult
{
    bool Sent = false;
    QString Message; // for the user: where it went, or why not
};

// Sends the archive; never raises.
TSendResult Send(const TErrorReportSettings& settings, const QByteArray& archive, const QString& archiveName);

// Starts the user's mail program (program and arguments); replaced in tests. The default
// starts it detached and returns whether it started.
using MailProgramLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetMailProgramLauncher(MailProgramLauncher launcher); // empty restores the default

// The private folder of this user where reports wait: a report kept for the user's mail
// program, or written when the program died of a fatal signal. Created with mode 0700.
QString PrivateReportFolder();

} // namespace ErrorReportSender
