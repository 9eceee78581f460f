/*
 * Packs error reports into in-memory ZIP archives, optionally AES-256 encrypted, and delivers them
 * by the method chosen in TErrorReportSettings. The methods are: handing a saved file to the
 * desktop mail program through xdg-email, mailing it over SMTP, posting it as multipart HTTP(S)
 * form data, or uploading it over FTP. Send first asks the settings for a reason not to send, then
 * dispatches on SendMethod. The network paths reach libcurl only through pointers resolved once
 * with dlopen, so a machine without libcurl merely gets a failed TSendResult. Each network send
 * uses its own CurlHandle, whose lists and MIME data outlive the transfer.
 */
#include "ErrorReportSender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <type_traits>
#include <zip.h>

using namespace ErrorReportSender;

namespace {

MailProgramLauncher& mailLauncher()
{
    // Empty until SetMailProgramLauncher installs a function; while it is empty, sendByMailProgram
    // starts xdg-email itself.
    static MailProgramLauncher launcher;
    return launcher;
}

// libcurl, opened when a report is first sent: linked to the program it would bring some
// thirty libraries (TLS, Kerberos, LDAP, compression) that every start would load and
// relocate, for a report that most runs never send. Missing, the network methods fail with
// "no network library".
struct CurlApi
{
    // True only when the library opened, every pointer below resolved and curl_global_init
    // succeeded. No pointer may be used while it is false.
    bool loaded = false;
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_mime_init) mime_init = nullptr;
    decltype(&::curl_mime_free) mime_free = nullptr;
    decltype(&::curl_mime_addpart) mime_addpart = nullptr;
    decltype(&::curl_mime_name) mime_name = nullptr;
    decltype(&::curl_mime_filename) mime_filename = nullptr;
    decltype(&::curl_mime_type) mime_type = nullptr;
    decltype(&::curl_mime_data) mime_data = nullptr;
    decltype(&::curl_mime_encoder) mime_encoder = nullptr;
};

const CurlApi& curlApi()
{
    static CurlApi api;
    static std::once_flag once;
    // call_once loads the library once per process even if several threads send at the same time.
    // A failed load is never retried.
    std::call_once(once, [] {
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        bool complete = true;
        const auto resolve = [&](auto& function, const char* name) {
            // Casts the dlsym result to the field's exact pointer type, so calls keep the
            // signatures declared in the curl headers.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
            complete = complete && function;
        };
        resolve(api.global_init, "curl_global_init");
        resolve(api.easy_init, "curl_easy_init");
        resolve(api.easy_cleanup, "curl_easy_cleanup");
        resolve(api.easy_setopt, "curl_easy_setopt");
        resolve(api.easy_perform, "curl_easy_perform");
        resolve(api.easy_getinfo, "curl_easy_getinfo");
        resolve(api.easy_strerror, "curl_easy_strerror");
        resolve(api.slist_append, "curl_slist_append");
        resolve(api.slist_free_all, "curl_slist_free_all");
        resolve(api.mime_init, "curl_mime_init");
        resolve(api.mime_free, "curl_mime_free");
        resolve(api.mime_addpart, "curl_mime_addpart");
        resolve(api.mime_name, "curl_mime_name");
        resolve(api.mime_filename, "curl_mime_filename");
        resolve(api.mime_type, "curl_mime_type");
        resolve(api.mime_data, "curl_mime_data");
        resolve(api.mime_encoder, "curl_mime_encoder");
        // Kept loaded for the rest of the run.
        api.loaded = complete && api.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return api;
}

struct CurlHandle
{
    // Null when libcurl is unavailable or easy_init fails; each send checks it before setting any
    // option.
    CURL* curl = curlApi().loaded ? curlApi().easy_init() : nullptr;
    // libcurl keeps pointers to these lists and to the MIME tree instead of copying them. They are
    // owned here and freed only by the destructor, after easy_perform has returned.
    curl_slist* headers = nullptr;
    curl_slist* recipients = nullptr;
    curl_mime* mime = nullptr;
    // Registered as CURLOPT_ERRORBUFFER. Starting zeroed lets curlResult tell whether libcurl
    // wrote a message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ~CurlHandle()
    {
        // The MIME tree is freed before the easy handle it was created with.
        if (mime) curlApi().mime_free(mime);
        if (headers) curlApi().slist_free_all(headers);
        if (recipients) curlApi().slist_free_all(recipients);
        if (curl) curlApi().easy_cleanup(curl);
    }
};

struct UploadSource
{
    // Points at the caller's archive, which must outlive the transfer; offset counts bytes already
    // handed to libcurl.
    const QByteArray* data;
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* src = static_cast<UploadSource*>(user);
    // Copies at most what libcurl asks for and what is left. A 10000-byte archive with a
    // 65536-byte request gives 10000, then 0, which tells libcurl the upload is complete.
    const qsizetype n = qMin<qsizetype>(qsizetype(size * count), src->data->size() - src->offset);
    memcpy(buffer, src->data->constData() + src->offset, size_t(n));
    src->offset += n;
    return size_t(n);
}

size_t discard(char*, size_t size, size_t count, void*)
{
    // Reports the whole chunk as taken, so libcurl does not abort with a write error; the server's
    // reply is dropped.
    return size * count;
}

void commonOptions(CurlHandle& h, const TErrorReportSettings& s)
{
    // NOSIGNAL keeps libcurl's timeouts off signals. Connecting may take 15 s and the whole
    // transfer 120 s.
    curlApi().easy_setopt(h.curl, CURLOPT_NOSIGNAL, 1L);
    curlApi().easy_setopt(h.curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curlApi().easy_setopt(h.curl, CURLOPT_TIMEOUT, 120L);
    curlApi().easy_setopt(h.curl, CURLOPT_ERRORBUFFER, h.errorBuffer);
    curlApi().easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, discard);
    // The default certificate store is replaced only when a CA file is set. libcurl copies string
    // options, so the temporary encoded name may vanish after the call.
    if (!s.CaCertificates.isEmpty())
        curlApi().easy_setopt(h.curl, CURLOPT_CAINFO, QFile::encodeName(s.CaCertificates).constData());
}

// The URL with the scheme the method needs: a bare "host/path" gets it, and HTTPS never
// falls back to a plain "http://" address.
QString webUrl(const TErrorReportSettings& s)
{
    QString url = s.URL.trimmed();
    const QString scheme = s.SendMethod == TErrorSendMethod::Https ? QStringLiteral("https")
                           : s.SendMethod == TErrorSendMethod::Ftp ? QStringLiteral("ftp")
                                                                   : QStringLiteral("http");
    if (!url.contains(QLatin1String("://"))) return scheme + QStringLiteral("://") + url;
    if (s.SendMethod == TErrorSendMethod::Https &&
        url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        url = QStringLiteral("https://") + url.mid(7);
    return url;
}

TSendResult curlResult(CurlHandle& h, CURLcode rc, const TErrorReportSettings& s, bool http)
{
    TSendResult r;
    if (rc != CURLE_OK) {
        // The error buffer holds the more specific text; strerror is the fallback when libcurl
        // left the buffer empty.
        const QString detail = h.errorBuffer[0] ? QString::fromLocal8Bit(h.errorBuffer)
                                                : QString::fromLatin1(curlApi().easy_strerror(rc));
        r.Message = QStringLiteral("The report could not be sent (%1): %2").arg(s.Describe(), detail);
        return r;
    }
    // Only HTTP has a status to check: 404 yields "the server answered 404.". For FTP and SMTP,
    // CURLE_OK alone means sent.
    if (http) {
        long status = 0;
        curlApi().easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status >= 300) {
            r.Message = QStringLiteral("The report could not be sent (%1): the server answered %2.")
                            .arg(s.Describe())
                            .arg(status);
            return r;
        }
    }
    r.Sent = true;
    r.Message = QStringLiteral("The report was sent (%1).").arg(s.Describe());
    return r;
}

long tlsRule(const QString& password, bool allowPlain)
{
    // When a password is set and plain sign-in is not allowed, TLS is required and the transfer
    // fails without it. Otherwise TLS is tried and plain is accepted, so an empty password never
    // forces TLS.
    return !password.isEmpty() && !allowPlain ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY);
}

TSendResult sendWeb(const TErrorReportSettings& s, const QByteArray& archive, const QString& name)
{
    CurlHandle h;
    if (!h.curl) return {false, QStringLiteral("The report could not be sent: no network library.")};
    commonOptions(h, s);
    const QByteArray url = webUrl(s).toUtf8();
    // CURLOPT_PORT takes precedence over a port written in the URL.
    curlApi().easy_setopt(h.curl, CURLOPT_PORT, long(s.WebPort));
    if (!s.WebUser.isEmpty()) {
        curlApi().easy_setopt(h.curl, CURLOPT_USERNAME, s.WebUser.toUtf8().constData());
        curlApi().easy_setopt(h.curl, CURLOPT_PASSWORD, s.WebPassword.toUtf8().constData());
    }
    if (s.SendMethod == TErrorSendMethod::Ftp) {
        const QByteArray target =
            (QString::fromUtf8(url).endsWith(QLatin1Char('/')) ? QString::fromUtf8(url)
                                                               : QString::fromUtf8(url) + QLatin1Char('/'))
                .toUtf8() +
            QUrl::toPercentEncoding(name);
        curlApi().easy_setopt(h.curl, CURLOPT_URL, target.constData());
        curlApi().easy_setopt(h.curl, CURLOPT_USE_SSL, tlsRule(s.WebPassword, s.AllowPlainPassword));
        // src stays on this stack frame until easy_perform returns; READDATA keeps only its
        // address.
        UploadSource src{&archive};
        curlApi().easy_setopt(h.curl, CURLOPT_UPLOAD, 1L);
        curlApi().easy_setopt(h.curl, CURLOPT_READFUNCTION, readUpload);
        curlApi().easy_setopt(h.curl, CURLOPT_READDATA, &src);
        curlApi().easy_setopt(h.curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(archive.size()));
        return curlResult(h, curlApi().easy_perform(h.curl), s, false);
    }
    curlApi().easy_setopt(h.curl, CURLOPT_URL, url.constData());
    if (!s.WebUser.isEmpty()) curlApi().easy_setopt(h.curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    // An empty "Expect:" header keeps libcurl from sending Expect: 100-continue and waiting for
    // the server before the body.
    h.headers = curlApi().slist_append(h.headers, "Expect:");
    curlApi().easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.headers);
    // Form fields: "file" carries the zip under its archive name, and "subject" carries the
    // configured subject. curl_mime_data copies the bytes it is given.
    h.mime = curlApi().mime_init(h.curl);
    curl_mimepart* part = curlApi().mime_addpart(h.mime);
    curlApi().mime_name(part, "file");
    curlApi().mime_filename(part, name.toUtf8().constData());
    curlApi().mime_type(part, "application/zip");
    curlApi().mime_data(part, archive.constData(), size_t(archive.size()));
    part = curlApi().mime_addpart(h.mime);
    curlApi().mime_name(part, "subject");
    curlApi().mime_data(part, s.Subject.toUtf8().constData(), CURL_ZERO_TERMINATED);
    curlApi().easy_setopt(h.curl, CURLOPT_MIMEPOST, h.mime);
    return curlResult(h, curlApi().easy_perform(h.curl), s, true);
}

TSendResult sendSmtp(const TErrorReportSettings& s, const QByteArray& archive, const QString& name)
{
    CurlHandle h;
    if (!h.curl) return {false, QStringLiteral("The report could not be sent: no network library.")};
    commonOptions(h, s);
    const QString host =
        s.SMTPHost.contains(QLatin1String("://")) ? s.SMTPHost : QStringLiteral("smtp://") + s.SMTPHost;
    curlApi().easy_setopt(h.curl, CURLOPT_URL, host.toUtf8().constData());
    curlApi().easy_setopt(h.curl, CURLOPT_PORT, long(s.SMTPPort));
    // Only SmtpClient signs in, and only with a user id. Otherwise no credentials are sent and TLS
    // is computed from an empty password, so it is only tried.
    const bool signIn = s.SendMethod == TErrorSendMethod::SmtpClient && !s.SMTPUserID.isEmpty();
    if (signIn) {
        curlApi().easy_setopt(h.curl, CURLOPT_USERNAME, s.SMTPUserID.toUtf8().constData());
        curlApi().easy_setopt(h.curl, CURLOPT_PASSWORD, s.SMTPPassword.toUtf8().constData());
    }
    curlApi().easy_setopt(h.curl, CURLOPT_USE_SSL,
                          tlsRule(signIn ? s.SMTPPassword : QString(), s.AllowPlainPassword));
    // Angle brackets form the envelope addresses that libcurl sends in MAIL FROM and RCPT TO.
    const QByteArray from = QByteArray("<") + s.SMTPFrom.toUtf8() + '>';
    curlApi().easy_setopt(h.curl, CURLOPT_MAIL_FROM, from.constData());
    QStringList to;
    // Splitting on ';' or ',' and skipping empty parts turns "a; b,,c" into recipients <a>, <b>,
    // <c> and the header "To: a, b, c".
    for (const QString& a :
         s.EmailDestAddress.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        to << a.trimmed();
        h.recipients =
            curlApi().slist_append(h.recipients, (QByteArray("<") + a.trimmed().toUtf8() + '>').constData());
    }
    curlApi().easy_setopt(h.curl, CURLOPT_MAIL_RCPT, h.recipients);
    h.headers =
        curlApi().slist_append(h.headers, ("To: " + to.join(QStringLiteral(", "))).toUtf8().constData());
    h.headers = curlApi().slist_append(h.headers, ("From: " + s.SMTPFrom).toUtf8().constData());
    h.headers = curlApi().slist_append(h.headers, ("Subject: " + s.Subject).toUtf8().constData());
    // For SMTP, libcurl sends this list as the message headers above the MIME body.
    curlApi().easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.headers);
    h.mime = curlApi().mime_init(h.curl);
    // The first part is the plain-text body; the second is the archive, base64-encoded because
    // mail carries only text.
    curl_mimepart* part = curlApi().mime_addpart(h.mime);
    curlApi().mime_data(part, s.Message.toUtf8().constData(), CURL_ZERO_TERMINATED);
    curlApi().mime_type(part, "text/plain; charset=utf-8");
    part = curlApi().mime_addpart(h.mime);
    curlApi().mime_filename(part, name.toUtf8().constData());
    curlApi().mime_type(part, "application/zip");
    curlApi().mime_encoder(part, "base64");
    curlApi().mime_data(part, archive.constData(), size_t(archive.size()));
    curlApi().easy_setopt(h.curl, CURLOPT_MIMEPOST, h.mime);
    return curlResult(h, curlApi().easy_perform(h.curl), s, false);
}

TSendResult sendByMailProgram(const TErrorReportSettings& s, const QByteArray& archive, const QString& name)
{
    // The mail program reads the attachment after this program has moved on: the file
    // waits in the user's private folder.
    const QString path = PrivateReportFolder() + QLatin1Char('/') + name;
    QFile f(path);
    // Requires an absolute path. The file is made owner-only before the report is written, and it
    // is left in place for the mail program and the user.
    if (path.startsWith(QLatin1Char('/')) && f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write(archive);
        f.close();
    } else {
        return {false, QStringLiteral("The report could not be saved for the mail program: %1").arg(path)};
    }
    // EmailDestAddress is passed last, as one argument holding the text as typed.
    const QStringList args = {QStringLiteral("--subject"), s.Subject, QStringLiteral("--body"), s.Message,
                              QStringLiteral("--attach"),  path,      s.EmailDestAddress};
    const MailProgramLauncher& launcher = mailLauncher();
    // A launcher installed with SetMailProgramLauncher replaces the detached xdg-email process. In
    // both cases success means only that the program started.
    const bool started = launcher ? launcher(QStringLiteral("xdg-email"), args)
                                  : QProcess::startDetached(QStringLiteral("xdg-email"), args);
    if (!started) return {false, QStringLiteral("The mail program could not be started (xdg-email).")};
    return {true, QStringLiteral("The report was handed to your mail program (%1); it is kept in %2.")
                      .arg(s.Describe(), path)};
}

} // namespace

namespace ErrorReportSender {

QByteArray BuildArchive(const QList<TArchiveEntry>& entries, const QString& password, QString* error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // A growable in-memory source: the archive is written to memory and never to disk.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return QByteArray();
    };
    if (!buffer) return fail(QString::fromUtf8(zip_error_strerror(&ze)));
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!za) {
        zip_source_free(buffer);
        return fail(QString::fromUtf8(zip_error_strerror(&ze)));
    }
    // Adds a reference so zip_close does not free the buffer; the finished archive is then read
    // back from it.
    zip_source_keep(buffer);
    const QByteArray pw = password.toUtf8();
    for (const TArchiveEntry& e : entries) {
        // With free flag 0 the source refers to e.Data without copying, so the entries must stay
        // alive until zip_close compresses them.
        zip_source_t* data = zip_source_buffer(za, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
        const zip_int64_t index =
            data ? zip_file_add(za, e.Name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source that zip_file_add did not take still belongs to this code and is freed
            // here.
            if (data) zip_source_free(data);
            const QString why = QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            zip_source_free(buffer);
            return fail(why);
        }
        // Each entry is encrypted separately with AES-256 under the same password. An empty
        // password leaves every entry plain.
        if (!pw.isEmpty() &&
            zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, pw.constData()) < 0) {
            const QString why = QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            zip_source_free(buffer);
            return fail(why);
        }
    }
    // zip_close writes the archive into buffer; if it fails, za is still open and is discarded.
    if (zip_close(za) < 0) {
        const QString why = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        zip_source_free(buffer);
        return fail(why);
    }
    QByteArray out;
    // The size is found by seeking to the end. A short read clears out, which then reports the
    // read-back error below.
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        out.resize(qsizetype(size));
        if (zip_source_read(buffer, out.data(), zip_uint64_t(size)) != size) out.clear();
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (out.isEmpty()) return fail(QStringLiteral("The archive could not be read back."));
    return out;
}

QList<TArchiveEntry> ReadArchive(const QByteArray& archive, const QString& password, QString* error)
{
    QList<TArchiveEntry> result;
    zip_error_t ze;
    zip_error_init(&ze);
    // The source reads the archive's bytes in place, so the archive must outlive za.
    zip_source_t* src = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &ze);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    if (!za) {
        // A failed open leaves src with this code, hence the free. Once opened, za owns src, and
        // zip_discard frees both.
        if (src) zip_source_free(src);
        if (error) *error = QString::fromUtf8(zip_error_strerror(&ze));
        return result;
    }
    // The default password is used for each encrypted entry; plain entries read the same either
    // way.
    if (!password.isEmpty()) zip_set_default_password(za, password.toUtf8().constData());
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        // All or nothing: the first entry that cannot be opened or fully read clears the list and
        // stops the loop, so a partly read archive is never returned.
        if (!f) {
            if (error) *error = QString::fromUtf8(zip_strerror(za));
            result.clear();
            break;
        }
        QByteArray data(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) {
            if (error) *error = QStringLiteral("Cannot read %1").arg(QString::fromUtf8(st.name));
            result.clear();
            break;
        }
        result.append({QString::fromUtf8(st.name), data});
    }
    zip_discard(za);
    return result;
}

QString ArchiveFileName(const QDateTime& when)
{
    // The "yyyyMMdd_HHmmss" part makes names sort in time order. Two reports in the same second
    // get the same name.
    return KorvelEurekaProcs7::ProgramName() + QLatin1Char('_') +
           when.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".zip");
}

TSendResult Send(const TErrorReportSettings& settings, const QByteArray& archive, const QString& archiveName)
{
    // Missing settings stop the send before any file or connection is touched; the reason becomes
    // the message.
    const QString reason = settings.NotSendableReason();
    if (!reason.isEmpty()) return {false, reason};
    switch (settings.SendMethod) {
    case TErrorSendMethod::None:
        return {false, settings.NotSendableReason()};
    case TErrorSendMethod::MailProgram:
        return sendByMailProgram(settings, archive, archiveName);
    case TErrorSendMethod::SmtpServer:
    case TErrorSendMethod::SmtpClient:
        return sendSmtp(settings, archive, archiveName);
    case TErrorSendMethod::Http:
    case TErrorSendMethod::Https:
    case TErrorSendMethod::Ftp:
        return sendWeb(settings, archive, archiveName);
    }
    // Reached only for a SendMethod value outside the listed cases.
    return {false, QStringLiteral("Unknown sending method.")};
}

void SetMailProgramLauncher(MailProgramLauncher launcher)
{
    mailLauncher() = std::move(launcher);
}

QString PrivateReportFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Empty when Qt knows no writable data location; in that case no folder is created.
    if (base.isEmpty()) return {};
    const QString folder = base + QStringLiteral("/jailcfg/error-reports");
    // mkpath also succeeds when the folder exists. chmod 0700 on every call makes even an older
    // folder private to the user.
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

} // namespace ErrorReportSender
