#pragma once
// One error report: what the failing program knew about the error, itself and the
// machine, as text for the person who reads it at the other end.
//
// Secrets never reach the text: the sign-in session key (the one held by the access
// module and the one handed over by a starting program), every connection-string
// password, environment variables whose names speak of passwords, keys or tokens, and the
// passwords of the sending settings are masked wherever they appear.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>

// What only the user interface can tell; the desktop program fills it in.
struct TErrorReportScreenFacts
{
    QString ActiveFormClass;
    QString ActiveFormCaption;
    QString ActiveControlClass;
    QString ActiveControlName;
    QString DisplayMode;   // "1920x1080, 24 bits"
    QByteArray Screenshot; // PNG of the active window, empty when none
};

class TErrorReport
{
public:
    // The exception's class and message (and the place, when the caller knows it).
    static TErrorReport FromException(const std::exception_ptr& error, const QString& where = {});
    static TErrorReport FromException(const std::exception& error, const QString& where = {});
    static TErrorReport FromText(const QString& exceptionClass, const QString& message);

    QDateTime ExceptionDate;
    QString ExceptionClass;
    QString ExceptionMessage;
    QString Where;      // the failing class and method, when known
    QString StackTrace; // of the failing thread, where one could be had
    QString ReproduceSteps;
    QStringList CustomData; // "name=value" lines
    TErrorReportScreenFacts Screen;

    // The same error as an earlier one: class, message and place.
    QString Fingerprint() const;
    // The whole report, secrets masked (extraSecrets too: the sending passwords).
    QString Text(const QStringList& extraSecrets = {}) const;
};

namespace ErrorReportFacts {

// Texts that must never appear in a report (besides those found by rule). Empty and very
// short texts are ignored.
void AddSecret(const QString& secret);
// Masks every secret: the registered ones, the access module's session key, connection-
// string passwords and "name=value" lines of secret-looking names.
QString MaskSecrets(const QString& text, const QStringList& extraSecrets = {});

// Single facts, each read from the system when asked (used by the report and its tests).
QString ProcessStartDate();
QString CommandLine();
QStringList Environment();
QString MemoryText();
QString DiskText();
QString UpTimeText();
QString ProcessorText();
QString OperatingSystemText();
QString NetworkText();
QStringList Processes();

} // namespace ErrorReportFacts
