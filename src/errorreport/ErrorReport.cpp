/*
 * Builds the plain-text error report. The TErrorReport factories turn an exception, or a class and
 * message pair, into a report stamped with the current time and the custom data lines. Text() then
 * assembles fixed sections from facts read fresh on each call from /proc, /etc, the network
 * interfaces and Qt's system queries. Secrets registered through AddSecret live in one
 * process-wide list. MaskSecrets combines that list with the caller's extra secrets and the access
 * module's session key. Text() passes the whole assembled report through MaskSecrets as its last
 * step, so no section bypasses masking.
 */
#include "ErrorReport.h"

#include "KorvelEurekaProcs7.h"
#include "platform/KvExceptions.h"
#include "platform/OsFacts.h"
#include "platform/Version.h"
#include "session/dmAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTextStream>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <cxxabi.h>
#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every secret becomes the same eight characters, so the masked report does not show how long the
// secret was.
const QString kMask = QStringLiteral("********");

QStringList& registeredSecrets()
{
    // Process-wide list filled by AddSecret and read by MaskSecrets; as a function-local static it
    // is built on first use.
    static QStringList secrets;
    return secrets;
}

// Reads at most 1 MB of a file that /proc or /etc keeps small, through a small buffer: the
// report is rendered at every start and sign-in, and reading a few hundred process names
// must not cost a megabyte-sized allocation each. dirFd: the folder a relative path is in.
QByteArray readSmallFile(const char* path, int dirFd = AT_FDCWD)
{
    // O_CLOEXEC keeps the descriptor out of child processes. A failed open gives an empty array,
    // and callers then fall back to empty texts or zero values.
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray result;
    char buffer[4096];
    // The cap is checked before each read and the append is clipped to what remains, so the result
    // never exceeds 1 MiB. End of file (0) or an error other than EINTR (negative) ends the loop.
    while (result.size() < 1024 * 1024) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried instead of being taken as end of file.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.append(buffer, qsizetype(qMin<qint64>(n, 1024 * 1024 - result.size())));
    }
    ::close(fd);
    return result;
}

QByteArray readSmallFile(const QString& path)
{
    // The name goes through the file-name encoding; with the default AT_FDCWD a relative path
    // would resolve against the current directory, but every caller in this file passes an
    // absolute /proc or /etc path.
    return readSmallFile(QFile::encodeName(path).constData());
}

QString demangled(const char* name)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as deleter. On failure (status not
    // 0) the raw name is returned unchanged.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? QString::fromLatin1(text.get()) : QString::fromLatin1(name);
}

QString megabytes(qint64 bytes)
{
    // Whole mebibytes by truncating integer division: 1572864 bytes gives "1 MB", and the -1 that
    // meminfoValue returns for a missing key gives "0 MB".
    return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
}

// "MemTotal:  16314980 kB" -> bytes
qint64 meminfoValue(const QByteArray& text, const char* key)
{
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(key)) continue;
        // simplified() folds the run of blanks, so parts are "MemTotal:", "16314980", "kB". The kB
        // value times 1024 gives 16706539520 bytes, which megabytes() shows as "15932 MB".
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2) return parts.at(1).toLongLong() * 1024;
    }
    return -1;
}

QString ipv4(const sockaddr* a)
{
    // A null or non-IPv4 address gives an empty text.
    if (!a || a->sa_family != AF_INET) return {};
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

} // namespace

// ---- facts ----------------------------------------------------------------------------------

namespace ErrorReportFacts {

void AddSecret(const QString& secret)
{
    // Only texts with four or more non-blank characters are kept, and an exact duplicate is not
    // added twice. The untrimmed text is stored, so the masked occurrence must match it character
    // for character.
    if (secret.trimmed().size() >= 4 && !registeredSecrets().contains(secret)) registeredSecrets() << secret;
}

QString MaskSecrets(const QString& text, const QStringList& extraSecrets)
{
    QString out = text;
    // The list is built anew on each call: registered secrets first, then extraSecrets, then the
    // session key when dtmAccess is set.
    QStringList secrets = registeredSecrets() + extraSecrets;
    if (dtmAccess) secrets << dtmAccess->LoginSessionKey();
    // Literal secrets are replaced case-sensitively, everywhere they occur, before the patterns
    // run. The same four-character floor applies to extra secrets and the session key.
    for (const QString& s : std::as_const(secrets))
        if (s.trimmed().size() >= 4) out.replace(s, kMask);
    // Connection-string passwords: "Password=...;" and "Pwd=...".
    static const QRegularExpression connectionPassword(
        QStringLiteral(R"(\b(password|pwd)(\s*=\s*)("[^"]*"|'[^']*'|[^;\s]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // Groups 1 and 2 keep the key and the equals sign: "Server=db;Password=abc;" becomes
    // "Server=db;Password=********;". A quoted value is replaced together with its quotes. The \b
    // stops "MyPassword=" from matching here.
    out.replace(connectionPassword, QStringLiteral("\\1\\2") + kMask);
    // "NAME=value" of secret-looking names, at the start of a line or after a blank.
    static const QRegularExpression secretVariable(
        QStringLiteral(
            R"((^|\s)([A-Za-z_][A-Za-z0-9_]*(PASS|PWD|SECRET|TOKEN|KEY|CREDENTIAL|AUTH)[A-Za-z0-9_]*=)(\S*))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Group 1 keeps the blank or line start, and group 2 keeps the name with its '='.
    // "DB_TOKEN=abc" becomes "DB_TOKEN=********", and "MONKEY=x" is masked too because matching
    // ignores case. "PATH=/usr/bin" is left alone. MultilineOption lets ^ match at each
    // environment line.
    out.replace(secretVariable, QStringLiteral("\\1\\2") + kMask);
    return out;
}

QString ProcessStartDate()
{
    // Field 22 of /proc/self/stat: start time in clock ticks after boot; btime of /proc/stat.
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/self/stat"));
    // The process name in parentheses may itself contain blanks or ')', so fields are counted from
    // the last ')'. mid(close + 2) starts at field 3, which makes field 22 index 19.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20) return {};
    const qint64 ticks = fields.at(19).toLongLong();
    qint64 boot = 0;
    for (const QByteArray& line : readSmallFile(QStringLiteral("/proc/stat")).split('\n'))
        if (line.startsWith("btime ")) boot = line.mid(6).trimmed().toLongLong();
    // The start lies ticks / hz whole seconds after btime: 250000 ticks at hz 100 is 2500 s after
    // boot. A missing btime or a failed sysconf leaves the date empty.
    const long hz = sysconf(_SC_CLK_TCK);
    if (boot <= 0 || hz <= 0) return {};
    return QDateTime::fromSecsSinceEpoch(boot + ticks / hz).toString(Qt::ISODate);
}

QString CommandLine()
{
    QByteArray raw = readSmallFile(QStringLiteral("/proc/self/cmdline"));
    // The file separates and ends arguments with NUL; dropping the final NUL avoids a trailing
    // empty argument. Arguments are joined with blanks and are not quoted.
    if (raw.endsWith('\0')) raw.chop(1);
    QStringList args;
    for (const QByteArray& a : raw.split('\0'))
        args << QString::fromLocal8Bit(a);
    return args.join(QLatin1Char(' '));
}

QStringList Environment()
{
    // Each line is "NAME=value"; secret-looking values are masked later, when Text() runs
    // MaskSecrets.
    QStringList lines = QProcessEnvironment::systemEnvironment().toStringList();
    // Sorting gives a stable order, so reports from different runs can be compared line by line.
    lines.sort();
    return lines;
}

QString MemoryText()
{
    // MemAvailable, not MemFree, is shown as free. A missing file or key prints "0 MB".
    const QByteArray info = readSmallFile(QStringLiteral("/proc/meminfo"));
    return QStringLiteral("total %1, free %2")
        .arg(megabytes(meminfoValue(info, "MemTotal:")), megabytes(meminfoValue(info, "MemAvailable:")));
}

QString DiskText()
{
    // Measures the file system that holds the program's folder.
    const QStorageInfo disk(QFileInfo(OsFacts::programFilePath()).absolutePath());
    return QStringLiteral("%1: total %2, free %3")
        .arg(disk.rootPath(), megabytes(disk.bytesTotal()), megabytes(disk.bytesAvailable()));
}

QString UpTimeText()
{
    // Example: "93784.12 ..." gives 93784 s, printed "1 days 02:03:04" (93784/3600 = 26, and 26 %
    // 24 = 2). An unreadable file gives 0 and "0 days 00:00:00".
    const qint64 seconds = readSmallFile(QStringLiteral("/proc/uptime")).split(' ').value(0).toDouble();
    return QStringLiteral("%1 days %2:%3:%4")
        .arg(seconds / 86400)
        .arg((seconds / 3600) % 24, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ProcessorText()
{
    QString model;
    int count = 0;
    for (const QByteArray& line : readSmallFile(QStringLiteral("/proc/cpuinfo")).split('\n')) {
        // Counts one for each "processor" line, so an unreadable file gives "0 x" followed by the
        // architecture. The model comes from the first "model name" line only.
        if (line.startsWith("processor")) ++count;
        if (model.isEmpty() && line.startsWith("model name"))
            model = QString::fromLatin1(line.mid(line.indexOf(':') + 1)).trimmed();
    }
    // Where cpuinfo has no "model name" line, Qt's architecture name stands in.
    if (model.isEmpty()) model = QSysInfo::currentCpuArchitecture();
    return QStringLiteral("%1 x %2").arg(count).arg(model);
}

QString OperatingSystemText()
{
    return QStringLiteral("Type: %1\nBuild: %2 %3\nUpdate: %4\nLanguage: %5")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::productVersion(), QLocale::system().name());
}

QString NetworkText()
{
    QString address, mask, interfaceName;
    ifaddrs* list = nullptr;
    // Uses the first IPv4 interface, in getifaddrs order, that is up and not loopback. With none,
    // interface, address and mask stay empty. The texts are copied out before the list is freed.
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            if ((i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
            address = ipv4(i->ifa_addr);
            mask = ipv4(i->ifa_netmask);
            interfaceName = QString::fromLocal8Bit(i->ifa_name);
            break;
        }
        freeifaddrs(list);
    }
    // The default route of /proc/net/route: destination 00000000, gateway in hex (host order).
    QString gateway;
    for (const QByteArray& line : readSmallFile(QStringLiteral("/proc/net/route")).split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Column 2 is the destination and column 3 the gateway. The header line and non-default
        // routes fail the "00000000" test, and only the first default route is used.
        if (f.size() < 3 || f.at(1) != "00000000") continue;
        bool ok = false;
        const quint32 g = f.at(2).toUInt(&ok, 16);
        if (!ok) continue;
        in_addr a{};
        a.s_addr = g;
        char buf[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &a, buf, sizeof buf);
        gateway = QString::fromLatin1(buf);
        break;
    }
    QStringList dns;
    for (const QByteArray& line : readSmallFile(QStringLiteral("/etc/resolv.conf")).split('\n')) {
        const QByteArray t = line.simplified();
        // Keeps only the first two nameserver lines; mid(11) drops the 11-character "nameserver "
        // prefix.
        if (t.startsWith("nameserver ") && dns.size() < 2) dns << QString::fromLatin1(t.mid(11));
    }
    // A lease file of a DHCP client for the interface says the address came from DHCP.
    QString dhcp = QStringLiteral("No");
    // Any file in any of the three folders whose name contains "lease" or reads as a positive
    // number gives "Yes". A missing folder lists nothing.
    for (const QString& folder :
         {QStringLiteral("/var/lib/dhcp"), QStringLiteral("/run/systemd/netif/leases"),
          QStringLiteral("/var/lib/NetworkManager")}) {
        const QStringList leases = QDir(folder).entryList(QDir::Files);
        for (const QString& f : leases)
            if (f.contains(QStringLiteral("lease")) || f.toInt() > 0) dhcp = QStringLiteral("Yes");
    }
    return QStringLiteral("Interface: %1\nIP Address: %2\nSubnet Mask: %3\nGateway: %4\nDNS Server 1: %5\n"
                          "DNS Server 2: %6\nDHCP: %7")
        .arg(interfaceName, address, mask, gateway, dns.value(0), dns.value(1), dhcp);
}

QStringList Processes()
{
    // The user's processes in the order of their names as texts, as a listing of /proc
    // sorted by name gives them.
    QStringList result;
    const uid_t me = getuid();
    DIR* proc = ::opendir("/proc");
    if (!proc) return result;
    const int procFd = ::dirfd(proc);
    while (const dirent* entry = ::readdir(proc)) {
        const char* id = entry->d_name;
        // Only all-digit entries are processes, so "self", "net" and similar entries are skipped.
        if (!*id || std::strspn(id, "0123456789") != std::strlen(id)) continue;
        struct stat st
        {
        };
        // fstatat relative to procFd avoids building full paths. A process that ended since
        // readdir fails here and is skipped, as is any process whose /proc entry belongs to
        // another user.
        if (::fstatat(procFd, id, &st, 0) != 0 || st.st_uid != me) continue;
        const QByteArray comm = QByteArray(id) + "/comm";
        // "1234/comm" is opened relative to /proc through procFd. Its trailing newline is trimmed,
        // and an empty result (the process has gone) drops the entry.
        const QString name = QString::fromLocal8Bit(readSmallFile(comm.constData(), procFd)).trimmed();
        if (!name.isEmpty()) result << QStringLiteral("%1 %2").arg(QLatin1String(id), name);
    }
    ::closedir(proc);
    // Sorts the "pid name" texts as strings, so "1042 bash" comes before "987 sshd".
    result.sort();
    return result;
}

} // namespace ErrorReportFacts

// ---- the report --------------------------------------------------------------------------------

TErrorReport TErrorReport::FromText(const QString& exceptionClass, const QString& message)
{
    TErrorReport r;
    // Stamped with the moment the report is built.
    r.ExceptionDate = QDateTime::currentDateTime();
    r.ExceptionClass = exceptionClass;
    r.ExceptionMessage = message;
    // Copied into the report now, so later changes to the custom data do not reach this report.
    r.CustomData = KorvelEurekaProcs7::CustomDataLines();
    return r;
}

TErrorReport TErrorReport::FromException(const std::exception& error, const QString& where)
{
    TErrorReport r;
    // An EKvException supplies its own class name and message. Any other std::exception gets the
    // demangled name of its dynamic type and what(), decoded as local 8-bit text.
    if (const auto* kv = dynamic_cast<const EKvException*>(&error))
        r = FromText(kv->className(), kv->message());
    else
        r = FromText(demangled(typeid(error).name()), QString::fromLocal8Bit(error.what()));
    r.Where = where;
    return r;
}

TErrorReport TErrorReport::FromException(const std::exception_ptr& error, const QString& where)
{
    // Rethrowing is the only way to look inside an exception_ptr. A null pointer, or an exception
    // not derived from std::exception, falls through to "Unknown exception" as both class and
    // message.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return FromException(e, where);
        } catch (...) {
        }
    }
    TErrorReport r = FromText(QStringLiteral("Unknown exception"), QStringLiteral("Unknown exception"));
    r.Where = where;
    return r;
}

QString TErrorReport::Fingerprint() const
{
    // Date, screen facts and stack are left out, so the same error in another window or at another
    // time gives the same fingerprint.
    return ExceptionClass + QLatin1Char('\n') + ExceptionMessage + QLatin1Char('\n') + Where;
}

QString TErrorReport::Text(const QStringList& extraSecrets) const
{
    using namespace ErrorReportFacts;
    QString text;
    QTextStream out(&text);
    // Each header gets a newline before it; for the first section, trimmed() removes that newline
    // at the end.
    const auto section = [&out](const char* title) { out << "\n[" << title << "]\n"; };

    // Sections follow this fixed order. Each fact function reads the system again, so Text() shows
    // the state at the moment it is called.
    section("Application");
    out << "Start Date: " << ProcessStartDate() << '\n'
        << "Name: " << KorvelEurekaProcs7::ProgramName() << '\n'
        << "Version: " << JAILCFG_VERSION << '\n'
        << "Parameters: " << CommandLine() << '\n'
        << "Compilation Date: " << __DATE__ << ' ' << __TIME__ << '\n';

    section("Exception");
    out << "Date: " << ExceptionDate.toString(Qt::ISODate) << '\n'
        << "Address: " << (Where.isEmpty() ? QStringLiteral("(not known)") : Where) << '\n'
        << "Module Name: " << OsFacts::programFileName() << '\n'
        << "Type: " << ExceptionClass << '\n'
        << "Message: " << ExceptionMessage << '\n';

    section("Active Controls");
    out << "Form Class: " << Screen.ActiveFormClass << '\n'
        << "Form Text: " << Screen.ActiveFormCaption << '\n'
        << "Control Class: " << Screen.ActiveControlClass << '\n'
        << "Control Name: " << Screen.ActiveControlName << '\n';

    section("Computer");
    out << "Name: " << OsFacts::hostName() << '\n'
        << "User: " << OsFacts::loginName() << '\n'
        << "Memory: " << MemoryText() << '\n'
        << "Disk: " << DiskText() << '\n'
        << "System Up Time: " << UpTimeText() << '\n'
        << "Processor: " << ProcessorText() << '\n'
        << "Display Mode: " << Screen.DisplayMode << '\n';

    section("Operating System");
    out << OperatingSystemText() << '\n';

    section("Network");
    out << NetworkText() << '\n';

    section("Custom Information");
    for (const QString& line : CustomData)
        out << line << '\n';

    section("Call Stack");
    out << (StackTrace.isEmpty() ? QStringLiteral("(not available for this error)") : StackTrace) << '\n';

    section("Modules");
    for (const QString& m : OsFacts::loadedModules())
        out << m << '\n';

    section("Processes");
    for (const QString& p : Processes())
        out << p << '\n';

    section("Environment");
    for (const QString& e : Environment())
        out << e << '\n';

    section("Reproduce Steps");
    out << ReproduceSteps << '\n';
    // QTextStream buffers its output, so text may lack the last sections until the stream is
    // flushed.
    out.flush();

    // Masking runs on the whole text, so the command line, environment, custom data and reproduce
    // steps are all covered. trimmed() then cuts the leading and trailing blank lines, and exactly
    // one newline ends the report.
    return MaskSecrets(text.trimmed() + QLatin1Char('\n'), extraSecrets);
}
