// jailcfg-admin form: a stored form's layout as text, copied through the form stream
// library, and moved between a site's stored forms and files.
#include "AdminCommand.h"

#include "formstream/FormDocument.h"
#include "foundation/KorvelCfg.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/KvExceptions.h"
#include "server/EmbeddedServerInstall.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTextStream>
#include <memory>

namespace {

// Printed for --help and passed to the registration at the end of the file.
const char* const kUsage =
    "Usage: jailcfg-admin form text FILE\n"
    "       jailcfg-admin form copy IN OUT\n"
    "       jailcfg-admin form export NAME FILE [--site DIR]\n"
    "       jailcfg-admin form import NAME FILE [--site DIR]\n"
    "\n"
    "Works with the layouts of user-defined forms: the binary form stream kept in the\n"
    "FORM_DFM column of a site's forms (cfg_userdef_forms) and in the form types'\n"
    "default layouts.\n"
    "\n"
    "  text    prints the form stream in FILE in the textual notation: \"object\", name,\n"
    "          colon and class; one \"name = value\" line per property; the objects it\n"
    "          owns two blanks further in; \"end\".\n"
    "  copy    reads the form stream IN into the form library and writes it to OUT; OUT\n"
    "          has the same bytes as IN (an existing OUT is replaced).\n"
    "  export  writes the stored layout of the site's form NAME (its FORM_NAME, letter\n"
    "          case as the database compares it) to FILE, byte for byte.\n"
    "  import  stores the form stream in FILE as the layout of the site's form NAME. A\n"
    "          file that does not read as a form stream is refused and nothing changes.\n"
    "\n"
    "A damaged stream is reported with the byte offset of the fault.\n"
    "\n"
    "  --site DIR   the site whose folder DIR holds Korvel.Cfg/Korvel.ini; without it the\n"
    "               site configuration file is searched for as the program does\n"
    "               (KORVEL_INI first)\n"
    "\n"
    "Exit status: 0 on success; 1 when a file does not read or cannot be written, the\n"
    "form is not on the site or the site cannot be used (the reason on one line of\n"
    "standard error); 2 for wrong arguments.\n";

// Prefixes "form:", adds the pointer to --help and returns status 2, the status for wrong
// arguments.
int usageError(const QString& message)
{
    return adminFail(
        QStringLiteral("form: %1; \"jailcfg-admin form --help\" describes the command").arg(message), 2);
}

// Fills bytes and returns true, or fills error with the path and Qt's error text and returns
// false.
bool readFile(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // Larger files are refused by the reader's size limit; reading one byte more shows it.
    *bytes = file.read(FormStreamLimits().maxBytes + 1);
    // The read's error is checked separately because a failing read can still return part of the
    // data.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Written beside its place and moved there when complete: a failure leaves any earlier
// file as it was.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // A failed open, a short write or a failed commit all give the same message; an uncommitted
    // QSaveFile is discarded, so the target is never left half-written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The stream of a file, read into a form; nullopt (after the message) when it does not read.
std::optional<FormDocument> readForm(const QString& path, QByteArray* bytes)
{
    // bytes keeps the file's content even when it does not parse; the message is already printed
    // on failure, so callers only return 1.
    QString error;
    if (!readFile(path, bytes, &error)) {
        adminFail(QStringLiteral("form: %1").arg(error));
        return std::nullopt;
    }
    FormStreamError streamError;
    std::optional<FormDocument> form = FormDocument::read(*bytes, &streamError);
    if (!form)
        adminFail(
            QStringLiteral("form: \"%1\" is not a form stream that reads: %2").arg(path, streamError.text()));
    return form;
}

// Prints the textual notation of the parsed stream to standard output; the temporary QTextStream
// flushes when it is destroyed at the end of the line.
int runText(const QString& path)
{
    QByteArray bytes;
    const std::optional<FormDocument> form = readForm(path, &bytes);
    if (!form) return 1;
    QTextStream(stdout) << form->toText();
    return 0;
}

// Checks the round trip: the file is parsed, written back out, and the output is compared with the
// input bytes.
int runCopy(const QString& in, const QString& out)
{
    QByteArray bytes;
    const std::optional<FormDocument> form = readForm(in, &bytes);
    if (!form) return 1;
    FormStreamError error;
    const QByteArray written = form->write(&error);
    // The library signals a failed write with an empty result and fills error.
    if (written.isEmpty()) return adminFail(QStringLiteral("form: %1").arg(error.text()));
    QString fileError;
    if (!writeFile(out, written, &fileError)) return adminFail(QStringLiteral("form: %1").arg(fileError));
    adminOut(QStringLiteral("%1: %2 bytes, %3")
                 .arg(QFileInfo(out).absoluteFilePath())
                 .arg(written.size())
                 .arg(written == bytes ? QStringLiteral("identical to the input")
                                       : QStringLiteral("DIFFERENT from the input")));
    // OUT is written even when it differs, yet the status is then 1, so a script can detect a
    // stream the library does not reproduce byte for byte.
    return written == bytes ? 0 : 1;
}

// The site's forms are in the jail database, reached through its program id as the
// program reaches them.
int runSite(const QString& action, const QString& name, const QString& path, const QString& siteFolder)
{
    // A blank or whitespace-only NAME is refused with status 2 before any file or site is touched.
    if (name.trimmed().isEmpty()) return usageError(QStringLiteral("NAME must not be empty"));
    QByteArray fileBytes;
    // For import, the file is read and parsed before the site is opened, so a file that does not
    // read leaves the database untouched; readForm has already printed why.
    if (action == QLatin1String("import") && !readForm(path, &fileBytes)) return 1;

    // Redirects the site search to the given folder before the configuration below is loaded.
    if (!siteFolder.isEmpty()) {
        const QString ini = KorvelCfg::findKorvelIniIn(siteFolder);
        if (ini.isEmpty())
            return adminFail(
                QStringLiteral("form: no site configuration file Korvel.Cfg/Korvel.ini in \"%1\"")
                    .arg(siteFolder));
        SiteSearchEnvironment env;
        env.korvelIniVariable = ini;
        KorvelCfg::setDefaultSearchEnvironment(env);
    }
    // Called before the configuration and database objects below are created.
    InstallEmbeddedServer();
    try {
        // Declared before db, so it is destroyed after it; db receives only the raw pointer and
        // therefore never outlives the object.
        auto info = std::make_unique<TKvConfigInfo>(nullptr, TKorvelIni::LoadLater);
        info->Loaded();
        TKvSQLDatabase db;
        db.setKvConfigInfo(info.get());
        db.setProgramName(QStringLiteral("JAIL"));
        db.connect();
        if (action == QLatin1String("export")) {
            // FORM_NAME is bound as a parameter, so the name needs no quoting, and letter case is
            // compared as the database compares it.
            QSqlQuery q = db.execute(
                QStringLiteral("SELECT FORM_DFM FROM cfg_userdef_forms WHERE FORM_NAME = ?"), {name});
            // No row means no form of that name, status 1.
            if (!q.next())
                return adminFail(QStringLiteral("form: the site has no form named \"%1\"").arg(name));
            // A row whose FORM_DFM is null is reported separately from a missing form.
            if (q.value(0).isNull())
                return adminFail(QStringLiteral("form: the form \"%1\" has no layout stored").arg(name));
            const QByteArray stored = q.value(0).toByteArray();
            // The query is released before disconnecting, so no active result is left on the
            // connection.
            q = QSqlQuery();
            db.disconnect();
            QString error;
            if (!writeFile(path, stored, &error)) return adminFail(QStringLiteral("form: %1").arg(error));
            FormStreamError streamError;
            // The stored bytes are written unchanged even when they do not parse; adminFail with
            // status 0 only prints the warning on standard error, and the command still ends with
            // 0.
            if (!FormDocument::read(stored, &streamError))
                adminFail(QStringLiteral("form: warning: the stored layout of \"%1\" does not read as a form "
                                         "stream (%2); it was written as stored")
                              .arg(name, streamError.text()),
                          0);
            adminOut(
                QStringLiteral("%1: %2 bytes").arg(QFileInfo(path).absoluteFilePath()).arg(stored.size()));
            return 0;
        }
        // The file's bytes replace FORM_DFM on every row whose FORM_NAME matches; other columns
        // are left alone.
        QSqlQuery q =
            db.execute(QStringLiteral("UPDATE cfg_userdef_forms SET FORM_DFM = ? WHERE FORM_NAME = ?"),
                       {fileBytes, name});
        const int rows = q.numRowsAffected();
        q = QSqlQuery();
        db.disconnect();
        // No affected row means no form of that name, and nothing was changed.
        if (rows < 1) return adminFail(QStringLiteral("form: the site has no form named \"%1\"").arg(name));
        adminOut(QStringLiteral("Stored %1 bytes as the layout of \"%2\".").arg(fileBytes.size()).arg(name));
        return 0;
    } catch (const EKvException& e) {
        return adminFail(QStringLiteral("form: %1").arg(e.message()));
    }
}

// Collects --site and the plain words, checks the operand count for each action, then dispatches;
// every argument error returns status 2.
int runForm(const QStringList& args)
{
    QString siteFolder;
    QStringList words;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--site")) {
            if (i + 1 >= args.size()) return usageError(QStringLiteral("--site needs a value"));
            siteFolder = args.at(++i);
        } else if (a.startsWith(QLatin1String("--site="))) {
            siteFolder = a.mid(7);
        } else if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            return usageError(QStringLiteral("unknown option \"%1\"").arg(a));
        } else {
            words << a;
        }
    }
    if (words.isEmpty()) return usageError(QStringLiteral("text, copy, export or import is missing"));
    // The first plain word is the action; the remaining words are its operands, in order.
    const QString action = words.takeFirst();
    const bool onSite = action == QLatin1String("export") || action == QLatin1String("import");
    if (action == QLatin1String("text")) {
        if (words.size() != 1) return usageError(QStringLiteral("text needs FILE"));
    } else if (action == QLatin1String("copy")) {
        if (words.size() != 2) return usageError(QStringLiteral("copy needs IN and OUT"));
    } else if (onSite) {
        if (words.size() != 2) return usageError(QStringLiteral("%1 needs NAME and FILE").arg(action));
    } else {
        return usageError(QStringLiteral("unknown action \"%1\"").arg(action));
    }
    // --site is meaningful only for the actions that open a site; giving it with text or copy is a
    // usage error.
    if (!siteFolder.isEmpty() && !onSite)
        return usageError(QStringLiteral("--site belongs to export and import"));
    if (action == QLatin1String("text")) return runText(words.at(0));
    if (action == QLatin1String("copy")) return runCopy(words.at(0), words.at(1));
    // Only export and import reach this point.
    return runSite(action, words.at(0), words.at(1), siteFolder);
}

// Registers "form" when the program starts, with its summary, usage text and handler.
const AdminCommandRegistration registration(
    {QStringLiteral("form"), QStringLiteral("show, copy, export and import user-defined form layouts"),
     QString::fromLatin1(kUsage), runForm});

} // namespace
