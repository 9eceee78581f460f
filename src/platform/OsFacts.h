#pragma once
// Facts about the operating system that the Windows program took from Windows services
// (ARCHITECTURE.md, "Windows facts on Linux"):
//   Windows user name        the login name of the process owner
//   computer name            the host name
//   program's module file    the running executable
//   drives C:..Z: (fixed or remote)
//                            the mounted file systems in mount order, local disks and
//                            network file systems only (pseudo and removable ones skipped)
//   a path's drive root      the mount point of the file system holding the path
//   process list, termination
//                            /proc and signals, for the processes of this user
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

namespace OsFacts {

QString loginName();
// The login name of the real user id (getuid) in the account database (getpwuid_r);
// empty when the account database has no entry for it. Unlike loginName() it never falls
// back to the environment ($USER can be set to anything), so an identity that signs a
// user in comes only from here.
QString accountName();
QString accountName(uid_t uid);
QString hostName();
// Full path of the running program (QCoreApplication when there is one, else /proc/self/exe).
QString programFilePath();
// Its file name with extension ("jailcfg").
QString programFileName();

enum class FileSystemKind
{
    LocalDisk, // ext4, xfs, btrfs, overlay, vfat on a fixed disk, ...
    Network,   // nfs, cifs/smb, sshfs, 9p, ceph, ...
    Removable, // CD/DVD file systems, file systems on removable block devices
    Pseudo     // proc, sysfs, tmpfs, cgroup, squashfs images, ... (not storage)
};
QString fileSystemKindName(FileSystemKind kind); // "local disk", "network", ...

struct MountPoint
{
    QString path;   // mount point, absolute
    QString type;   // file-system type ("ext4", "nfs4", "fuse.sshfs")
    QString source; // mount source ("/dev/sda1", "server:/export")
    QString device; // "major:minor"
    FileSystemKind kind = FileSystemKind::Pseudo;
};

// Whether a block device ("major:minor") is removable; the default reads sysfs.
using RemovableTest = std::function<bool(const QString& majorMinor)>;
bool isRemovableBlockDevice(const QString& majorMinor);

// Classifies one file system from its type, source and device.
FileSystemKind classify(const QString& type, const QString& source, const QString& majorMinor,
                        const RemovableTest& removable = isRemovableBlockDevice);

// Parses the text of /proc/self/mountinfo (octal escapes such as "\040" decoded), in
// mount order.
QList<MountPoint> parseMountInfo(const QByteArray& text,
                                 const RemovableTest& removable = isRemovableBlockDevice);
// Every mounted file system of this process, in mount order.
QList<MountPoint> mounts();
// The file systems a search for site files looks at: local disks and network file
// systems, in mount order, each mount point once (its first position).
QList<MountPoint> searchableMounts(const QList<MountPoint>& all);
QList<MountPoint> searchableMounts();

// The mount point of the file system that holds path (the longest mount point that is a
// prefix of the path's canonical form); "/" when nothing else matches.
QString fileSystemRoot(const QString& path, const QList<MountPoint>& mounts);
QString fileSystemRoot(const QString& path);

// The mounted file system that holds path: the one at the longest mount point that is a
// prefix of its canonical form, the last mounted there when several are (that is the one
// visible). Empty path in the result when the list holds none.
MountPoint mountHolding(const QString& path, const QList<MountPoint>& mounts);
MountPoint mountHolding(const QString& path);

// A warning when the embedded database file lies on a network file system, else empty.
// SQLite's write-ahead log works only when every process using the file runs on one
// machine: a site file on NFS or SMB that several machines use can be damaged.
QString networkDatabaseWarning(const QString& databaseFile, const QList<MountPoint>& mounts);
QString networkDatabaseWarning(const QString& databaseFile);

// The modules loaded in this process: the files mapped with executable code (the program
// and its shared libraries), each once, in the order of their first mapping. From the text
// of /proc/self/maps; the second form reads it.
QStringList parseLoadedModules(const QByteArray& maps);
QStringList loadedModules();

// Ends (SIGTERM) every process of this user whose executable file name, or whose full
// executable path, equals fileName ignoring letter case. Non-zero when the last signal
// was delivered; 0 when none matched or fileName is empty.
int killTask(const QString& fileName);

} // namespace OsFacts
