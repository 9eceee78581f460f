/*
 * Answers questions about the running Linux system from the account database, /proc and sysfs: who
 * owns the process, the host, the executable and its mapped modules, the mounted file systems, and
 * which processes to end. The mount functions form a chain: parseMountInfo splits
 * /proc/self/mountinfo, and classify sorts each entry by type, source and a removable test.
 * searchableMounts, fileSystemRoot, mountHolding and networkDatabaseWarning then work on that
 * list, and each has a form that reads mounts() afresh on every call. The parsers take text and a
 * removable test as arguments, so they can run on given text instead of the live files.
 */
#include "OsFacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace OsFacts {

QString accountName(uid_t uid)
{
    // sysconf gives -1 when the system sets no limit; a 16384-byte buffer is then used for the
    // entry's strings.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) size = 16384;
    QByteArray buffer(size, '\0');
    passwd pw{};
    passwd* result = nullptr;
    // A non-zero return or a null result (no entry for the uid) gives an empty name.
    if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    return {};
}

QString accountName()
{
    return accountName(getuid());
}

// Falls back in order: the effective uid's account name, then $USER, then the uid's digits (e.g.
// "1001"), so the result is never empty.
QString loginName()
{
    // The owner of the process, not whoever logged in at the terminal.
    const uid_t uid = geteuid();
    const QString name = accountName(uid);
    if (!name.isEmpty()) return name;
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QString::number(uid) : user;
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

QString programFilePath()
{
    // applicationFilePath needs an application object; before one exists, the kernel's link to the
    // executable is resolved instead.
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString programFileName()
{
    return QFileInfo(programFilePath()).fileName();
}

// Keeps only mappings whose permission field contains "x" and whose line holds a "/". The path is
// cut from the raw line at its first "/", not taken from the split fields, so blanks inside it
// survive. Example: "7f00-7f10 r-xp 00000000 08:01 123 /opt/app/lib one.so" adds "/opt/app/lib
// one.so"; anonymous and "[vdso]" lines have no "/" and are skipped.
QStringList parseLoadedModules(const QByteArray& maps)
{
    QStringList modules;
    QSet<QString> seen;
    for (const QByteArray& line : maps.split('\n')) {
        // address perms offset device inode path; the path may hold blanks.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 6 || !parts.at(1).contains('x')) continue;
        const int pathStart = line.indexOf('/');
        if (pathStart < 0) continue;
        QString path = QString::fromLocal8Bit(line.mid(pathStart)).trimmed();
        // " (deleted)" is 10 characters long; it is cut so that a removed file is listed under its
        // plain path and is not counted twice.
        if (path.endsWith(QLatin1String(" (deleted)"))) path.chop(10);
        if (seen.contains(path)) continue;
        seen.insert(path);
        modules << path;
    }
    return modules;
}

QStringList loadedModules()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    return parseLoadedModules(maps.readAll());
}

QString fileSystemKindName(FileSystemKind kind)
{
    switch (kind) {
    case FileSystemKind::LocalDisk:
        return QStringLiteral("local disk");
    case FileSystemKind::Network:
        return QStringLiteral("network");
    case FileSystemKind::Removable:
        return QStringLiteral("removable");
    case FileSystemKind::Pseudo:
        // Pseudo leaves the switch, so Pseudo and any value outside the enum both give "pseudo".
        break;
    }
    return QStringLiteral("pseudo");
}

bool isRemovableBlockDevice(const QString& majorMinor)
{
    // Major 0 belongs to file systems with no block device behind them (tmpfs, proc), which have
    // no /sys/dev/block entry.
    if (majorMinor.isEmpty() || majorMinor.startsWith(QLatin1String("0:"))) return false;
    // /sys/dev/block/M:m links to the device; a partition's "removable" is its disk's.
    const QString dev = QFileInfo(QStringLiteral("/sys/dev/block/") + majorMinor).canonicalFilePath();
    if (dev.isEmpty()) return false;
    // The device's own "removable" file is tried first; a partition has none, so the second path
    // reads its parent disk's. The first file that opens decides, and when neither opens the
    // device counts as not removable.
    for (const QString& candidate :
         {dev + QStringLiteral("/removable"), dev + QStringLiteral("/../removable")}) {
        QFile f(candidate);
        if (f.open(QIODevice::ReadOnly)) return f.readAll().trimmed() == "1";
    }
    return false;
}

FileSystemKind classify(const QString& type, const QString& source, const QString& majorMinor,
                        const RemovableTest& removable)
{
    static const QSet<QString> network = {
        QStringLiteral("nfs"),         QStringLiteral("nfs4"),        QStringLiteral("cifs"),
        QStringLiteral("smb3"),        QStringLiteral("smbfs"),       QStringLiteral("ncpfs"),
        QStringLiteral("afs"),         QStringLiteral("9p"),          QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),   QStringLiteral("lustre"),      QStringLiteral("gpfs"),
        QStringLiteral("davfs"),       QStringLiteral("fuse.sshfs"),  QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.cephfs"), QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"),   QStringLiteral("virtiofs")};
    static const QSet<QString> optical = {QStringLiteral("iso9660"), QStringLiteral("udf")};
    static const QSet<QString> disk = {
        QStringLiteral("ext2"),     QStringLiteral("ext3"),    QStringLiteral("ext4"),
        QStringLiteral("xfs"),      QStringLiteral("btrfs"),   QStringLiteral("zfs"),
        QStringLiteral("f2fs"),     QStringLiteral("jfs"),     QStringLiteral("reiserfs"),
        QStringLiteral("ntfs"),     QStringLiteral("ntfs3"),   QStringLiteral("fuseblk"),
        QStringLiteral("vfat"),     QStringLiteral("exfat"),   QStringLiteral("msdos"),
        QStringLiteral("hfs"),      QStringLiteral("hfsplus"), QStringLiteral("overlay"),
        QStringLiteral("bcachefs"), QStringLiteral("nilfs2"),  QStringLiteral("ufs"),
        QStringLiteral("apfs")};
    // Order matters. Network types win first, then optical types, which count as removable
    // whatever their device. A listed disk type, or any other type mounted from /dev/ except FUSE
    // and squashfs, is a disk. Anything left is pseudo. Examples: "NFS4" lowers to nfs4 and is
    // Network; "ext4" from /dev/sdb1 with a test answering true is Removable; "tmpfs" from "tmpfs"
    // is Pseudo; "squashfs" from /dev/loop0 is Pseudo.
    const QString t = type.toLower();
    if (network.contains(t)) return FileSystemKind::Network;
    if (optical.contains(t)) return FileSystemKind::Removable;
    const bool onBlockDevice = source.startsWith(QLatin1String("/dev/"));
    if (disk.contains(t) ||
        (onBlockDevice && !t.startsWith(QLatin1String("fuse.")) && t != QLatin1String("squashfs"))) {
        // When the test function is empty it is not called, and every disk is then local.
        if (removable && removable(majorMinor)) return FileSystemKind::Removable;
        return FileSystemKind::LocalDisk;
    }
    return FileSystemKind::Pseudo;
}

namespace {

// Decodes the three-digit octal escapes that mountinfo writes, e.g. "\040" is octal 40, byte 32, a
// blank. A backslash not followed by three octal digits is copied unchanged, and the bytes are
// read as UTF-8 at the end.
QString unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3) {
                out += static_cast<char>(v);
                i += 3;
                continue;
            }
        }
        out += field.at(i);
    }
    return QString::fromUtf8(out);
}

} // namespace

QList<MountPoint> parseMountInfo(const QByteArray& text, const RemovableTest& removable)
{
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    QList<MountPoint> out;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 7) continue;
        // The optional fields vary in number, so the "-" separator is searched from field 6 on,
        // and type and source are the fields right after it. A line with no separator, or nothing
        // after it, is skipped; a missing source stays empty.
        const qsizetype dash = f.indexOf(QByteArray("-"), 6);
        if (dash < 0 || dash + 1 >= f.size()) continue;
        MountPoint m;
        m.device = QString::fromLatin1(f.at(2));
        m.path = unescape(f.at(4));
        m.type = unescape(f.at(dash + 1));
        m.source = dash + 2 < f.size() ? unescape(f.at(dash + 2)) : QString();
        m.kind = classify(m.type, m.source, m.device, removable);
        out << m;
    }
    return out;
}

QList<MountPoint> mounts()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    // When mountinfo cannot be read, the answer is one local-disk mount at "/", so fileSystemRoot
    // and mountHolding still resolve every path to the root.
    if (!f.open(QIODevice::ReadOnly)) {
        MountPoint root;
        root.path = QStringLiteral("/");
        root.kind = FileSystemKind::LocalDisk;
        return {root};
    }
    return parseMountInfo(f.readAll());
}

// Keeps only local-disk and network entries, and of a mount point listed more than once (mounted
// over) only its first position.
QList<MountPoint> searchableMounts(const QList<MountPoint>& all)
{
    QList<MountPoint> out;
    QSet<QString> seen;
    for (const MountPoint& m : all) {
        if (m.kind != FileSystemKind::LocalDisk && m.kind != FileSystemKind::Network) continue;
        if (seen.contains(m.path)) continue;
        seen.insert(m.path);
        out << m;
    }
    return out;
}

QList<MountPoint> searchableMounts()
{
    return searchableMounts(mounts());
}

QString fileSystemRoot(const QString& path, const QList<MountPoint>& mountList)
{
    // A path that does not exist has no canonical form, so its cleaned absolute path is matched
    // instead.
    QString p = QFileInfo(path).canonicalFilePath();
    if (p.isEmpty()) p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString best = QStringLiteral("/");
    for (const MountPoint& m : mountList) {
        const QString mp = QDir::cleanPath(m.path);
        // "/" is the starting answer and is skipped here. A mount point replaces the best so far
        // only when strictly longer, and it must equal the path or be a leading part of it ending
        // at "/". Example: "/srv/site/a.db" with mounts "/" and "/srv" gives "/srv", while
        // "/srvx/a.db" keeps "/".
        if (mp == QLatin1String("/") || mp.size() <= best.size()) continue;
        if (p == mp || p.startsWith(mp + QLatin1Char('/'))) best = mp;
    }
    return best;
}

QString fileSystemRoot(const QString& path)
{
    return fileSystemRoot(path, mounts());
}

MountPoint mountHolding(const QString& path, const QList<MountPoint>& mountList)
{
    QString p = QFileInfo(path).canonicalFilePath();
    if (p.isEmpty()) p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    MountPoint best;
    // Starting at -1 lets "/" (length 1) win over nothing. When no entry holds the path, the
    // default MountPoint, with an empty path, is returned.
    qsizetype bestLength = -1;
    for (const MountPoint& m : mountList) {
        const QString mp = QDir::cleanPath(m.path);
        const bool holds = mp == QLatin1String("/") || p == mp || p.startsWith(mp + QLatin1Char('/'));
        // ">=": of several file systems mounted at one place the last one is seen.
        if (holds && mp.size() >= bestLength) {
            best = m;
            bestLength = mp.size();
        }
    }
    return best;
}

MountPoint mountHolding(const QString& path)
{
    return mountHolding(path, mounts());
}

QString networkDatabaseWarning(const QString& databaseFile, const QList<MountPoint>& mountList)
{
    if (databaseFile.isEmpty()) return {};
    const MountPoint m = mountHolding(databaseFile, mountList);
    // An empty path means the list held no file system for the file; that case, or any kind other
    // than Network, gives no warning.
    if (m.path.isEmpty() || m.kind != FileSystemKind::Network) return {};
    return QStringLiteral(
               "The site database %1 lies on a network file system (%2 %3 at %4). The embedded site "
               "serves one machine (any number of users on it): used from several machines at once, "
               "it can be damaged. A site used from several machines keeps its databases on SQL Server.")
        .arg(databaseFile, m.type, m.source, m.path);
}

QString networkDatabaseWarning(const QString& databaseFile)
{
    return networkDatabaseWarning(databaseFile, mounts());
}

int killTask(const QString& fileName)
{
    int result = 0;
    const QString wanted = fileName.trimmed();
    if (wanted.isEmpty()) return 0;
    const QDir proc(QStringLiteral("/proc"));
    // Each numeric directory of /proc is a process id. Another user's executable link cannot be
    // read, so its target comes back empty and the process is skipped below.
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0) continue;
        // Only processes whose executable this user may read (its own) are candidates.
        QString exe = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        if (exe.isEmpty()) continue;
        if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
        const QString name = QFileInfo(exe).fileName();
        // A match on the bare file name or on the whole path is enough, e.g. "TOOL" matches
        // "/usr/bin/tool".
        if (name.compare(wanted, Qt::CaseInsensitive) != 0 && exe.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // result is overwritten at each match, so it reports only the last signal sent.
        result = ::kill(pid_t(pid), SIGTERM) == 0 ? 1 : 0;
    }
    return result;
}

} // namespace OsFacts
