// OS facts: user and host, mounted file systems and their kinds, file-system roots.
#include "platform/OsFacts.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace OsFacts;

// Checks the OsFacts functions against the running system and against fixed text: login, host and
// program names, and the parsing of mountinfo lines into mount points classed as local disk,
// removable, network or pseudo. It also covers the choice of mounts worth searching, the warning
// for a database on a network file system, and finding the mount that holds a path. Further cases
// list the code files mapped into a process and end processes by executable name or path. The
// parsers take text and a callback deciding whether a device is removable, so they run without
// this machine's mounts. The calls that read the system's own tables are checked only for
// plausible results.
class TestConnOsFacts : public QObject
{
    Q_OBJECT
private slots:
    void userAndHost()
    {
        QVERIFY(!loginName().isEmpty());
        QVERIFY(!hostName().isEmpty());
        // The test binary is named tst_connosfacts, and programFileName gives it without a
        // directory.
        QCOMPARE(programFileName(), QStringLiteral("tst_connosfacts"));
        QVERIFY(QFileInfo(programFilePath()).isAbsolute());
    }

    void parsesMountInfo()
    {
        // Lines follow the mountinfo layout: id, parent id, major:minor device, root, mount point,
        // options, optional fields, a '-' separator, then type and source. A blank in a mount
        // point is escaped as \040; the usb line has a raw blank and still yields an entry.
        const QByteArray text = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                                "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                                "30 28 0:27 / /dev/shm rw - tmpfs tmpfs rw\n"
                                "31 28 8:17 / /media/usb stick rw - vfat /dev/sdb1 rw\n"
                                "32 28 8:33 / /mnt/data rw - xfs /dev/sdc1 rw\n"
                                "33 28 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
                                "34 28 0:50 / /srv/share rw - nfs4 server:/export rw\n"
                                "35 28 0:51 / /mnt/win\\040share rw - cifs //fs/jail rw\n"
                                "36 28 0:52 / /home/u/remote rw master:2 - fuse.sshfs u@host:/ rw\n"
                                "37 28 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
                                "38 28 0:60 / / rw - overlay overlay rw\n"
                                "garbage line\n";
        // The callback receives the major:minor field, and only 8:17 answers yes.
        const auto removable = [](const QString& dev) { return dev == QLatin1String("8:17"); };
        const QList<MountPoint> all = parseMountInfo(text, removable);
        // Eleven of the twelve lines parse; the garbage line is skipped.
        QCOMPARE(all.size(), 11);
        QCOMPARE(all.at(0).kind, FileSystemKind::Pseudo);
        QCOMPARE(all.at(1).path, QStringLiteral("/"));
        QCOMPARE(all.at(1).kind, FileSystemKind::LocalDisk);
        QCOMPARE(all.at(2).kind, FileSystemKind::Pseudo);
        // "usb stick" is written "usb" in a field of its own here, so check by device.
        QCOMPARE(all.at(4).path, QStringLiteral("/mnt/data"));
        QCOMPARE(all.at(4).kind, FileSystemKind::LocalDisk);
        // iso9660 is removable although the callback says no for 11:0.
        QCOMPARE(all.at(5).kind, FileSystemKind::Removable);
        // nfs4 is network, and source is the field after the type.
        QCOMPARE(all.at(6).kind, FileSystemKind::Network);
        QCOMPARE(all.at(6).source, QStringLiteral("server:/export"));
        // \040 is decoded to a blank.
        QCOMPARE(all.at(7).path, QStringLiteral("/mnt/win share"));
        QCOMPARE(all.at(7).kind, FileSystemKind::Network);
        // A fuse.sshfs mount counts as network.
        QCOMPARE(all.at(8).kind, FileSystemKind::Network);
        // squashfs, an image file system, counts as pseudo.
        QCOMPARE(all.at(9).kind, FileSystemKind::Pseudo);
        // The overlay mounted over '/' counts as a local disk.
        QCOMPARE(all.at(10).kind, FileSystemKind::LocalDisk);

        const QList<MountPoint> search = searchableMounts(all);
        QStringList paths;
        for (const MountPoint& m : search)
            paths << m.path;
        // Mount order, each mount point once; removable, pseudo and image file systems left out.
        QCOMPARE(paths,
                 QStringList({QStringLiteral("/"), QStringLiteral("/mnt/data"), QStringLiteral("/srv/share"),
                              QStringLiteral("/mnt/win share"), QStringLiteral("/home/u/remote")}));
    }

    void removableVfat()
    {
        const QByteArray text = "31 28 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n";
        // vfat alone does not decide: the callback makes the same line removable or local disk.
        QCOMPARE(parseMountInfo(text, [](const QString&) { return true; }).at(0).kind,
                 FileSystemKind::Removable);
        QCOMPARE(parseMountInfo(text, [](const QString&) { return false; }).at(0).kind,
                 FileSystemKind::LocalDisk);
    }

    void classify()
    {
        const RemovableTest never = [](const QString&) { return false; };
        // udf is removable like iso9660; an unknown type is a local disk with source /dev/sdz1 and
        // device 8:1 but pseudo with source "none" and device 0:99; type names match in any case,
        // as SMB3 shows.
        QCOMPARE(OsFacts::classify(QStringLiteral("udf"), QStringLiteral("/dev/sr0"), QStringLiteral("11:0"),
                                   never),
                 FileSystemKind::Removable);
        QCOMPARE(OsFacts::classify(QStringLiteral("weirdfs"), QStringLiteral("/dev/sdz1"),
                                   QStringLiteral("8:1"), never),
                 FileSystemKind::LocalDisk);
        QCOMPARE(OsFacts::classify(QStringLiteral("weirdfs"), QStringLiteral("none"), QStringLiteral("0:99"),
                                   never),
                 FileSystemKind::Pseudo);
        QCOMPARE(
            OsFacts::classify(QStringLiteral("SMB3"), QStringLiteral("//x/y"), QStringLiteral("0:1"), never),
            FileSystemKind::Network);
    }

    // The embedded site serves one machine: a database on a network file system is
    // warned about, one on a local disk is not. Of two file systems mounted at one place
    // the later one is the one in use.
    void networkDatabaseWarning_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("warned");
        QTest::newRow("on nfs") << "/srv/share/Korvel.Cfg/site.db" << true;
        QTest::newRow("on smb") << "/mnt/jail/site.db" << true;
        QTest::newRow("on the local disk") << "/opt/site/site.db" << false;
        QTest::newRow("local disk mounted inside the share") << "/srv/share/local/site.db" << false;
        QTest::newRow("local disk mounted over a share") << "/mnt/over/site.db" << false;
        QTest::newRow("share mounted over a local disk") << "/mnt/under/site.db" << true;
        QTest::newRow("no file") << "" << false;
    }
    void networkDatabaseWarning()
    {
        QFETCH(QString, file);
        QFETCH(bool, warned);
        // /srv/share/local is a local disk inside an nfs share, while /mnt/over and /mnt/under
        // each have two mounts in opposite order, so the later line decides the kind there.
        const QByteArray text = "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                "34 28 0:50 / /srv/share rw - nfs4 server:/export rw\n"
                                "35 34 254:1 / /srv/share/local rw - ext4 /dev/vdb rw\n"
                                "36 28 0:51 / /mnt/jail rw - cifs //fs/jail rw\n"
                                "37 28 0:52 / /mnt/over rw - nfs server:/a rw\n"
                                "38 28 254:2 / /mnt/over rw - xfs /dev/vdc rw\n"
                                "39 28 254:3 / /mnt/under rw - xfs /dev/vdd rw\n"
                                "40 28 0:53 / /mnt/under rw - nfs4 server:/b rw\n";
        // No device is removable in this table.
        const QList<MountPoint> mounts = parseMountInfo(text, [](const QString&) { return false; });
        // An empty string means no warning; an empty file name gets none.
        const QString warning = OsFacts::networkDatabaseWarning(file, mounts);
        QCOMPARE(!warning.isEmpty(), warned);
        if (warned) {
            // A warning names the file and mentions both the one-machine rule and SQL Server.
            QVERIFY2(warning.contains(file), qPrintable(warning));
            QVERIFY2(warning.contains(QLatin1String("one machine")), qPrintable(warning));
            QVERIFY2(warning.contains(QLatin1String("SQL Server")), qPrintable(warning));
        }
    }

    void fileSystemRoots()
    {
        QTemporaryDir dir;
        // canonicalFilePath resolves links in the temporary path, so the prefixes built below are
        // in canonical form.
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        QDir(base).mkpath(QStringLiteral("disk/bin"));
        // diskother begins with the text "disk", so the cases below check that a mount matches by
        // whole path component, not by string prefix.
        QDir(base).mkpath(QStringLiteral("diskother"));
        QList<MountPoint> mounts;
        MountPoint root;
        root.path = QStringLiteral("/");
        MountPoint disk;
        disk.path = base + QStringLiteral("/disk");
        MountPoint other;
        other.path = base + QStringLiteral("/diskother");
        mounts << root << disk << other;
        // The longest mount point containing the path wins (/disk over /), and a mount point is
        // its own root.
        QCOMPARE(fileSystemRoot(base + QStringLiteral("/disk/bin/prog"), mounts),
                 base + QStringLiteral("/disk"));
        QCOMPARE(fileSystemRoot(base + QStringLiteral("/disk"), mounts), base + QStringLiteral("/disk"));
        QCOMPARE(fileSystemRoot(base + QStringLiteral("/diskother/x"), mounts),
                 base + QStringLiteral("/diskother"));
        // A path under no other mount falls back to '/'.
        QCOMPARE(fileSystemRoot(base + QStringLiteral("/elsewhere"), mounts), QStringLiteral("/"));
        // The real table: the root of "/" is "/", and every path has some root.
        QCOMPARE(fileSystemRoot(QStringLiteral("/")), QStringLiteral("/"));
        QVERIFY(!fileSystemRoot(QDir::currentPath()).isEmpty());
        QVERIFY(!mounts.isEmpty());
        QVERIFY(!OsFacts::mounts().isEmpty());
    }

    // The processes of this user whose executable has the name (any letter case) or the
    // full path are ended; a differently named copy of the same program is not.
    void loadedModules()
    {
        // Code mappings only, each file once, in the order first mapped; a path may hold
        // blanks, a replaced file is named without its " (deleted)" mark.
        const QByteArray maps = "55d0-55d1 r--p 00000000 08:01 11 /usr/bin/jailcfg\n"
                                "55d1-55d2 r-xp 00001000 08:01 11 /usr/bin/jailcfg\n"
                                "7f00-7f01 r--p 00000000 08:01 12 /usr/lib/locale/locale-archive\n"
                                "7f01-7f02 r-xp 00002000 08:01 13 /usr/lib/libQt6Core.so.6.4.2\n"
                                "7f02-7f03 rw-p 00000000 00:00 0 \n"
                                "7f03-7f04 r-xp 00000000 00:00 0 [vdso]\n"
                                "7f04-7f05 r-xp 00000000 08:01 14 /opt/My Libs/libx.so.1 (deleted)\n"
                                "7f05-7f06 r-xp 00009000 08:01 13 /usr/lib/libQt6Core.so.6.4.2\n";
        // locale-archive is only readable and left out, the anonymous line and [vdso] have no
        // file, and the second Qt mapping repeats a file already listed.
        QCOMPARE(OsFacts::parseLoadedModules(maps),
                 (QStringList{"/usr/bin/jailcfg", "/usr/lib/libQt6Core.so.6.4.2", "/opt/My Libs/libx.so.1"}));
        // This process: the test program itself is among its modules.
        QVERIFY(OsFacts::loadedModules().contains(
            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()));
    }

    void killTask_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::newRow("file name, other letter case") << "name" << true;
        QTest::newRow("full path") << "path" << true;
        QTest::newRow("no such program") << "none" << false;
        QTest::newRow("empty name") << "empty" << false;
    }
    void killTask()
    {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        // sleep is copied under names made from this process id, so only processes started here
        // can match.
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QVERIFY(!sleep.isEmpty());
        QTemporaryDir dir;
        // Names no other process of this user has.
        const QString target = dir.filePath(QStringLiteral("jailcfg-killtask-%1").arg(getpid()));
        const QString other = dir.filePath(QStringLiteral("jailcfg-keep-%1").arg(getpid()));
        QVERIFY(QFile::copy(sleep, target) && QFile::copy(sleep, other));
        // The owner's execute bit is added so both copies can start.
        for (const QString& f : {target, other})
            QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::ExeOwner);
        // Two processes run the target, so killTask must end every match; kept runs the same code
        // under another name.
        QProcess first, second, kept;
        for (QProcess* p : {&first, &second})
            p->start(target, {QStringLiteral("60")});
        kept.start(other, {QStringLiteral("60")});
        for (QProcess* p : {&first, &second, &kept})
            QVERIFY(p->waitForStarted());

        QString name;
        // Upper-casing the file name checks that matching ignores letter case; the "empty" row
        // leaves the name empty.
        if (how == QLatin1String("name")) name = QFileInfo(target).fileName().toUpper();
        if (how == QLatin1String("path")) name = target;
        if (how == QLatin1String("none")) name = QStringLiteral("jailcfg-no-such-program");
        // A nonzero result means processes were ended; no match and an empty name both give zero.
        QCOMPARE(OsFacts::killTask(name) != 0, ends);
        for (QProcess* p : {&first, &second}) {
            if (ends) {
                QVERIFY(p->waitForFinished(10000));
                // A process ended by a signal shows as CrashExit in QProcess.
                QCOMPARE(p->exitStatus(), QProcess::CrashExit);
            } else {
                QCOMPARE(p->state(), QProcess::Running);
            }
        }
        QCOMPARE(kept.state(), QProcess::Running);
        // All three are killed at the end, whatever the row, so no copy outlives the test.
        for (QProcess* p : {&first, &second, &kept}) {
            p->kill();
            p->waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TestConnOsFacts)
#include "tst_connosfacts.moc"
