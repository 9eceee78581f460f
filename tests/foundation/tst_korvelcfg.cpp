// The site configuration file. Every search case is built in a temporary
// folder with an injected program path and mount table.
#include "foundation/KorvelCfg.h"
#include "platform/KvExceptions.h"
#include "platform/OleDbConnectionString.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates any missing parent folders and truncates an existing file. A failed open records the
// failure and returns from this helper only; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

// A minimal site file with CRLF line ends, encoded as UTF-8, holding only DataProvider.ConnStr.
QByteArray iniText(const QString& connStr = QStringLiteral("Provider=SQLite;Data Source=site.db"))
{
    return (QStringLiteral("[DataProvider]\r\nConnStr=") + connStr + QStringLiteral("\r\n")).toUtf8();
}

// Builds one mount table entry; the file system type defaults to ext4 where the test does not
// care.
OsFacts::MountPoint mount(const QString& path, OsFacts::FileSystemKind kind,
                          const QString& type = QStringLiteral("ext4"))
{
    OsFacts::MountPoint m;
    m.path = path;
    m.kind = kind;
    m.type = type;
    return m;
}

// A configuration-info component whose lookups are counted and answered from a map.
class FakeConfigInfo : public TKvCustomConfigInfo
{
public:
    using TKvCustomConfigInfo::TKvCustomConfigInfo;
    // Counts every call, so tests can prove a lookup was skipped. Ids listed in useInitial get the
    // caller's default back; others get values["id/field"], or an empty string when absent.
    QString LookupProgramValue(const QString& id, const QString& field, const QString& dflt) override
    {
        ++lookups;
        if (useInitial.contains(id)) return dflt;
        return values.value(id + QLatin1Char('/') + field);
    }
    // Reports no programs.
    void GetProgramList(QStringList& list) override { list = QStringList(); }
    int lookups = 0;
    QHash<QString, QString> values;
    QStringList useInitial;
};

} // namespace

class TestKorvelCfg : public QObject
{
    Q_OBJECT

    QString m_base; // canonical temporary folder of the current test
    // Owned by the test object: created in init and deleted in cleanup, so each test function gets
    // a fresh folder.
    QTemporaryDir* m_dir = nullptr;

    // A search environment: program at <base>/<programRel>, mounts as given, no
    // KORVEL_INI, current folder an empty folder.
    SiteSearchEnvironment env(const QString& programRel, const QList<OsFacts::MountPoint>& mounts = {}) const
    {
        // "/" always comes first as a local disk, followed by the given mounts. The KORVEL_INI
        // value is null, so the environment variable rule never applies unless a test sets it.
        SiteSearchEnvironment e;
        e.programFile = m_base + QLatin1Char('/') + programRel;
        QList<OsFacts::MountPoint> all;
        all << mount(QStringLiteral("/"), OsFacts::FileSystemKind::LocalDisk) << mounts;
        e.mounts = all;
        e.korvelIniVariable = QString();
        // Created empty in init, so the current-folder fallback finds nothing unless a test writes
        // Korvel.Cfg there.
        e.currentFolder = m_base + QStringLiteral("/cwd");
        return e;
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // The canonical path resolves symbolic links in the temporary location, so expected paths
        // compare equal to the canonical paths the search returns.
        m_base = QFileInfo(m_dir->path()).canonicalFilePath();
        QDir(m_base).mkpath(QStringLiteral("cwd"));
    }
    void cleanup()
    {
        // Clears the process-wide default environment so the next test's TKorvelIni does not
        // search this test's deleted folder.
        KorvelCfg::setDefaultSearchEnvironment(std::nullopt);
        delete m_dir;
        m_dir = nullptr;
    }

    // ---- overlay ----------------------------------------------------------------------
    void overlay_data()
    {
        // The rows show the overlay rules. An empty value removes the key; keys match in any
        // letter case and are replaced in place with the overlay's spelling; new keys are appended
        // after a ';'. A trailing ';' on either side is dropped, a doubled one elsewhere is kept,
        // and a value splits at its first '='.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<QString>("result");
        QTest::newRow("windows authentication swapped out")
            << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=S"
            << "Integrated Security=;Application Name=X"
            << "Provider=SQLOLEDB.1;Data Source=S;Application Name=X";
        QTest::newRow("empties a missing name") << "Provider=SQLOLEDB.1;Data Source=S"
                                                << "User ID="
                                                << "Provider=SQLOLEDB.1;Data Source=S";
        QTest::newRow("replace keeps place") << "Provider=P;User ID=a;Data Source=S"
                                             << "user id=b"
                                             << "Provider=P;user id=b;Data Source=S";
        QTest::newRow("no overlay") << "Provider=P;Data Source=S"
                                    << ""
                                    << "Provider=P;Data Source=S";
        QTest::newRow("trailing semicolon") << "Provider=P;Data Source=S;"
                                            << "X=1;"
                                            << "Provider=P;Data Source=S;X=1";
        QTest::newRow("doubled semicolon") << "Provider=P;;Data Source=S"
                                           << "Data Source=T"
                                           << "Provider=P;;Data Source=T";
        QTest::newRow("empty base") << ""
                                    << ""
                                    << "";
        // An empty base still gets the separator, giving ";A=1".
        QTest::newRow("empty base, overlay") << ""
                                             << "A=1"
                                             << ";A=1";
        QTest::newRow("value with =") << "Provider=P"
                                      << "Password=a=b"
                                      << "Provider=P;Password=a=b";
        QTest::newRow("windows to sql auth") << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist "
                                                "Security Info=False;Initial Catalog=JAIL;Data Source=SRV"
                                             << "Integrated Security=;User ID=jailuser;Password=pw"
                                             << "Provider=SQLOLEDB.1;Persist Security Info=False;Initial "
                                                "Catalog=JAIL;Data Source=SRV;User ID=jailuser;"
                                                "Password=pw";
    }
    void overlay()
    {
        QFETCH(QString, base);
        QFETCH(QString, overlay);
        QFETCH(QString, result);
        QCOMPARE(TKorvelIni::ApplyConnectionStringOverlay(base, overlay), result);
    }

    // The overlay that swaps Windows authentication for SQL Server authentication gives
    // an ODBC login with user and password and no Kerberos.
    void overlaySwapsAuthentication()
    {
        // Integrated Security=SSPI makes the ODBC conversion ask for Kerberos; once the overlay
        // empties that key and adds User ID and Password, it must use them as UID and PWD instead.
        const QString windows = QStringLiteral(
            "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=JAIL;Data Source=SRV");
        const auto before = OleDbConnectionString(windows).toFreeTds(QStringLiteral("{FreeTDS}"));
        QVERIFY(before.kerberos);
        const QString swapped = TKorvelIni::ApplyConnectionStringOverlay(
            windows, QStringLiteral("Integrated Security=;User ID=sa;Password=pw"));
        const auto after = OleDbConnectionString(swapped).toFreeTds(QStringLiteral("{FreeTDS}"));
        QVERIFY(!after.kerberos);
        QCOMPARE(after.connectString, QStringLiteral("DRIVER={FreeTDS};SERVER=SRV;TDS_Version=7.4;DATABASE="
                                                     "JAIL;UID=sa;PWD=pw;ClientCharset=UTF-8;"));
    }

    // ---- search -------------------------------------------------------------------------
    void markerRule()
    {
        // The file sits in Korvel.cfg beside the Korvel.App folder. Each program path reaches that
        // folder with different letter case and depth, and every one must find KORVEL.INI, named
        // in capitals.
        writeFile(m_base + QStringLiteral("/Apps/korvel.cfg/KORVEL.INI"), iniText());
        for (const QString& prog :
             {QStringLiteral("Apps/Korvel.App/Jail/jailcfg"), QStringLiteral("Apps/KORVEL.APP/jailcfg"),
              QStringLiteral("Apps/korvel.app/a/b/jailcfg")}) {
            const SiteSearchResult r = KorvelCfg::findSiteIniFile(env(prog));
            QCOMPARE(r.path, m_base + QStringLiteral("/Apps/korvel.cfg/KORVEL.INI"));
            QCOMPARE(r.rule, SiteIniRule::KorvelAppMarker);
        }
        // Written with backslashes, as on Windows.
        SiteSearchEnvironment e = env(QString());
        // A path with backslashes must still be split into folders and reach the marker.
        QString windowsPath = m_base + QStringLiteral("/Apps/Korvel.App/Jail/jailcfg");
        windowsPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
        e.programFile = windowsPath;
        QCOMPARE(KorvelCfg::findSiteIniFile(e).rule, SiteIniRule::KorvelAppMarker);
    }

    void markerAbsentUsesCurrentFolder()
    {
        // The program path has no Korvel.App folder, so the current folder's Korvel.Cfg is used.
        // The rule reported is still KorvelAppMarker, told apart only by the description.
        writeFile(m_base + QStringLiteral("/cwd/Korvel.Cfg/Korvel.ini"), iniText());
        const SiteSearchResult r = KorvelCfg::findSiteIniFile(env(QStringLiteral("opt/jail/jailcfg")));
        QCOMPARE(r.rule, SiteIniRule::KorvelAppMarker);
        QCOMPARE(r.path, m_base + QStringLiteral("/cwd/Korvel.Cfg/Korvel.ini"));
        QVERIFY(r.description.contains(QLatin1String("current folder")));
    }

    void programDriveRoot()
    {
        // The program lives on a file system mounted at <base>/disk; Korvel.Cfg is at its root.
        writeFile(m_base + QStringLiteral("/disk/Korvel.Cfg/Korvel.ini"), iniText());
        // The program's folder must exist on the mounted disk; only then is the root of that mount
        // searched.
        QDir(m_base).mkpath(QStringLiteral("disk/opt/jail"));
        const SiteSearchResult r = KorvelCfg::findSiteIniFile(
            env(QStringLiteral("disk/opt/jail/jailcfg"),
                {mount(m_base + QStringLiteral("/disk"), OsFacts::FileSystemKind::LocalDisk)}));
        // Neither the marker nor the current folder applies here, so the root of the program's own
        // mount is the rule that finds the file.
        QCOMPARE(r.rule, SiteIniRule::ProgramDriveRoot);
        QCOMPARE(r.path, m_base + QStringLiteral("/disk/Korvel.Cfg/Korvel.ini"));
    }

    void mountedFileSystemsInOrder()
    {
        // The program's own mount (prog) has no Korvel.Cfg, so the search moves on to the other
        // mounts.
        QDir(m_base).mkpath(QStringLiteral("prog/bin"));
        for (const char* m : {"cdrom", "usb", "tmp", "e", "f"})
            writeFile(m_base + QLatin1Char('/') + QLatin1String(m) + QStringLiteral("/Korvel.Cfg/Korvel.ini"),
                      iniText());
        using K = OsFacts::FileSystemKind;
        const QList<OsFacts::MountPoint> mounts = {
            mount(m_base + QStringLiteral("/prog"), K::LocalDisk),
            mount(m_base + QStringLiteral("/cdrom"), K::Removable, QStringLiteral("iso9660")),
            mount(m_base + QStringLiteral("/usb"), K::Removable, QStringLiteral("vfat")),
            mount(m_base + QStringLiteral("/tmp"), K::Pseudo, QStringLiteral("tmpfs")),
            mount(m_base + QStringLiteral("/e"), K::LocalDisk),
            mount(m_base + QStringLiteral("/f"), K::Network, QStringLiteral("nfs4"))};
        // e, a local disk, wins over the removable and pseudo mounts listed before it. Once e's
        // folder is removed, the network mount f wins over them as well.
        SiteSearchResult r = KorvelCfg::findSiteIniFile(env(QStringLiteral("prog/bin/jailcfg"), mounts));
        QCOMPARE(r.rule, SiteIniRule::MountedFileSystem);
        QCOMPARE(r.path, m_base + QStringLiteral("/e/Korvel.Cfg/Korvel.ini"));
        // Without the local disk, the network file system is next.
        QVERIFY(QDir(m_base + QStringLiteral("/e")).removeRecursively());
        r = KorvelCfg::findSiteIniFile(env(QStringLiteral("prog/bin/jailcfg"), mounts));
        QCOMPARE(r.path, m_base + QStringLiteral("/f/Korvel.Cfg/Korvel.ini"));
        QVERIFY(r.description.contains(QLatin1String("network")));
    }

    void missingEverywhere()
    {
        // With the program folder present and no file anywhere, the exact message is "Korvel.ini
        // not found.".
        QDir(m_base).mkpath(QStringLiteral("prog"));
        try {
            KorvelCfg::findSiteIniFile(env(QStringLiteral("prog/jailcfg")));
            QFAIL("found a file");
        } catch (const EIniFileException& e) {
            QCOMPARE(e.message(), QStringLiteral("Korvel.ini not found."));
        }
        // A Korvel.Cfg folder without Korvel.ini, or a Korvel.Cfg that is a file, is no site.
        writeFile(m_base + QStringLiteral("/cwd/Korvel.Cfg/other.ini"), "x");
        // A Korvel.Cfg folder in the current folder without Korvel.ini in it still counts as
        // nothing found.
        QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                 KorvelCfg::findSiteIniFile(env(QStringLiteral("prog/jailcfg"))));
    }

    void environmentVariableWins()
    {
        writeFile(m_base + QStringLiteral("/Apps/Korvel.Cfg/Korvel.ini"), iniText());
        writeFile(m_base + QStringLiteral("/elsewhere/site.ini"), iniText());
        SiteSearchEnvironment e = env(QStringLiteral("Apps/Korvel.App/jailcfg"));
        // The variable is taken ahead of the Korvel.App marker, even though a site file exists
        // beside the marker.
        e.korvelIniVariable = m_base + QStringLiteral("/elsewhere/site.ini");
        SiteSearchResult r = KorvelCfg::findSiteIniFile(e);
        QCOMPARE(r.rule, SiteIniRule::EnvironmentVariable);
        QCOMPARE(r.path, m_base + QStringLiteral("/elsewhere/site.ini"));
        // When the variable names a missing file, the search raises instead of falling back to the
        // marker, and the message names KORVEL_INI.
        e.korvelIniVariable = m_base + QStringLiteral("/elsewhere/missing.ini");
        try {
            KorvelCfg::findSiteIniFile(e);
            QFAIL("no error");
        } catch (const EIniFileException& ex) {
            QVERIFY(ex.message().startsWith(QLatin1String("Korvel.ini not found.")));
            QVERIFY(ex.message().contains(QLatin1String("KORVEL_INI")));
        }
    }

    void paletteMobileFileWins()
    {
        writeFile(m_base + QStringLiteral("/Apps/Korvel.Cfg/Korvel.ini"),
                  iniText(QStringLiteral("Provider=SQLite;Data Source=a.db")));
        // PALOMET.INI inside the Korvel.App folder wins over Korvel.Cfg/Korvel.ini, and a
        // TKorvelIni that loads it reports itself as mobile.
        writeFile(m_base + QStringLiteral("/Apps/Korvel.App/PALOMET.INI"),
                  iniText(QStringLiteral("Provider=SQLite;Data Source=mobile.db")));
        const SiteSearchEnvironment e = env(QStringLiteral("Apps/Korvel.App/jailcfg"));
        const SiteSearchResult r = KorvelCfg::findSiteIniFile(e);
        QCOMPARE(r.rule, SiteIniRule::MobileFile);
        // A TKorvelIni built with no arguments loads at once, using this process-wide search
        // environment.
        KorvelCfg::setDefaultSearchEnvironment(e);
        TKorvelIni ini;
        QVERIFY(ini.IsMobile());
        QCOMPARE(ini.KorvelIni(), m_base + QStringLiteral("/Apps/Korvel.App/PALOMET.INI"));
        QCOMPARE(ini.ConnectionString(), QStringLiteral("Provider=SQLite;Data Source=mobile.db"));
        QCOMPARE(ini.FoundBy(), SiteIniRule::MobileFile);
    }

    // ---- reading ----------------------------------------------------------------------
    void readsKeysInAnyLetterCase()
    {
        // Section and key names in every letter case are read. The site folder comes back with a
        // trailing '/'.
        writeFile(
            m_base + QStringLiteral("/Apps/Korvel.Cfg/Korvel.ini"),
            "[PATHS]\r\nhelppath=/srv/help\r\nLOGPATH=/srv/log\r\nlibpath=Lib\r\n[paging]\r\nENABLED=1\r\n"
            "[server]\r\nserverkey=0ID5PuchpUy18qLdYQlDxm\r\n[dataprovider]\r\nconnstr=Provider=SQLite;Data "
            "Source=site.db\r\n");
        KorvelCfg::setDefaultSearchEnvironment(env(QStringLiteral("Apps/Korvel.App/jailcfg")));
        TKorvelIni ini;
        QCOMPARE(ini.HelpFilePath(), QStringLiteral("/srv/help"));
        QCOMPARE(ini.LogFilePath(), QStringLiteral("/srv/log"));
        QCOMPARE(ini.LibPathUnexpanded(), QStringLiteral("Lib"));
        QVERIFY(ini.PagingEnabled());
        QCOMPARE(ini.ServerKey(), QStringLiteral("0ID5PuchpUy18qLdYQlDxm"));
        QCOMPARE(ini.ConnectionString(), QStringLiteral("Provider=SQLite;Data Source=site.db"));
        QVERIFY(!ini.IsMobile());
        QCOMPARE(ini.SiteFolder(), m_base + QStringLiteral("/Apps/Korvel.Cfg/"));
    }

    void readsUtf16WithBom()
    {
        const QString text = QStringLiteral(
            "[DataProvider]\r\nConnStr=Provider=SQLite;Data Source=Café.db\r\n[Paths]\r\nHelpPath=Hilfe\r\n");
        // The bytes FF FE mark UTF-16 little-endian, followed by each character's low byte then
        // high byte. For example 'é' (U+00E9) becomes E9 00. The text holds no characters outside
        // the basic plane, so one QChar per character is enough.
        QByteArray bytes("\xFF\xFE", 2);
        for (const QChar c : text) {
            bytes += char(c.unicode() & 0xFF);
            bytes += char(c.unicode() >> 8);
        }
        writeFile(m_base + QStringLiteral("/Apps/Korvel.Cfg/Korvel.ini"), bytes);
        KorvelCfg::setDefaultSearchEnvironment(env(QStringLiteral("Apps/Korvel.App/jailcfg")));
        TKorvelIni ini;
        QCOMPARE(ini.ConnectionString(), QStringLiteral("Provider=SQLite;Data Source=Café.db"));
        QCOMPARE(ini.HelpFilePath(), QStringLiteral("Hilfe"));
    }

    void missingConnStr_data()
    {
        // A missing section, an empty value, a value of only spaces, and an empty file all count
        // as having no connection string.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no section") << QByteArray("[Paths]\r\nHelpPath=x\r\n");
        QTest::newRow("empty value") << QByteArray("[DataProvider]\r\nConnStr=\r\n");
        QTest::newRow("blank value") << QByteArray("[DataProvider]\r\nConnStr=   \r\n");
        QTest::newRow("empty file") << QByteArray();
    }
    void missingConnStr()
    {
        QFETCH(QByteArray, content);
        const QString path = m_base + QStringLiteral("/Apps/Korvel.Cfg/Korvel.ini");
        writeFile(path, content);
        KorvelCfg::setDefaultSearchEnvironment(env(QStringLiteral("Apps/Korvel.App/jailcfg")));
        // Loading happens in the constructor, so the error comes from building the object. The
        // message names the file and the missing key.
        try {
            TKorvelIni ini;
            QFAIL("no error");
        } catch (const EIniFileException& e) {
            QCOMPARE(e.message(), QStringLiteral("Database connection information not found in ") + path +
                                      QStringLiteral(" (DataProvider.ConnStr)"));
        }
    }

    // ---- setters --------------------------------------------------------------------------
    void setterGuards()
    {
        writeFile(m_base + QStringLiteral("/site/Korvel.ini"), iniText());
        KorvelCfg::setDefaultSearchEnvironment(env(QStringLiteral("prog/jailcfg")));
        // LoadLater keeps the constructor from searching, which would raise here. setKorvelIni is
        // accepted only after OverrideIniFileName is turned on.
        TKorvelIni ini(nullptr, TKorvelIni::LoadLater);
        ini.setOverrideIniFileName(true);
        ini.setKorvelIni(m_base + QStringLiteral("/site/Korvel.ini"));
        QCOMPARE(ini.FoundBy(), SiteIniRule::SetByCode);
        const QString conn = ini.ConnectionString();

        // Fails when f raises nothing or raises the initialisation-file exception, which is caught
        // first so it is told apart from the general exception. The general one must carry the
        // given message and the class name "Exception".
        const auto expectGeneral = [](const QString& message, const std::function<void()>& f) {
            try {
                f();
                QFAIL("no error");
            } catch (const EIniFileException&) {
                QFAIL("an initialisation-file exception");
            } catch (const EKvException& e) {
                QCOMPARE(e.message(), message);
                QCOMPARE(e.className(), QStringLiteral("Exception"));
            }
        };
        expectGeneral(QStringLiteral("Cannot set ConnectionString when OverrideSettings is False"),
                      [&] { ini.setConnectionString(QStringLiteral("x")); });
        expectGeneral(QStringLiteral("Cannot set HelpFilePath when OverrideSettings is False"),
                      [&] { ini.setHelpFilePath(QStringLiteral("x")); });
        expectGeneral(QStringLiteral("Cannot set IsMobile when OverrideSettings is False"),
                      [&] { ini.setIsMobile(true); });
        expectGeneral(QStringLiteral("Cannot set LogFilePath when OverrideSettings is False"),
                      [&] { ini.setLogFilePath(QStringLiteral("x")); });
        expectGeneral(QStringLiteral("Cannot set PagingEnabled when OverrideSettings is False"),
                      [&] { ini.setPagingEnabled(true); });
        expectGeneral(QStringLiteral("Cannot set ServerKey when OverrideSettings is False"),
                      [&] { ini.setServerKey(QStringLiteral("x")); });
        expectGeneral(QStringLiteral("Cannot set LibPathUnexpanded when OverrideSettings is False"),
                      [&] { ini.setLibPathUnexpanded(QStringLiteral("x")); });
        // A setter that raises leaves the old value in place.
        QCOMPARE(ini.ConnectionString(), conn);
        QVERIFY(!ini.IsMobile());
        QVERIFY(!ini.PagingEnabled());

        // The overlay can always be set.
        ini.setConnectionStringOverlay(QStringLiteral("Application Name=VarDO"));
        // The overlay is added to the file's string with a ';' and is not refused like the other
        // setters.
        QCOMPARE(ini.ConnectionString(), conn + QStringLiteral(";Application Name=VarDO"));

        // With OverrideSettings, code sets what it likes; switching back reads the file again.
        ini.setOverrideSettings(true);
        ini.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=other.db"));
        ini.setIsMobile(true);
        ini.setPagingEnabled(true);
        ini.setServerKey(QStringLiteral("K"));
        ini.setHelpFilePath(QStringLiteral("H"));
        ini.setLogFilePath(QStringLiteral("L"));
        ini.setLibPathUnexpanded(QStringLiteral("B"));
        // The overlay set earlier still applies on top of the string set by code.
        QCOMPARE(ini.ConnectionString(),
                 QStringLiteral("Provider=SQLite;Data Source=other.db;Application Name=VarDO"));
        ini.setOverrideSettings(false);
        // The values set by code are dropped and the file's values come back. iniText has no
        // [Paths] or [Paging], so HelpFilePath is empty and paging is off, while the overlay
        // stays.
        QCOMPARE(ini.ConnectionString(), conn + QStringLiteral(";Application Name=VarDO"));
        QCOMPARE(ini.HelpFilePath(), QString());
        QVERIFY(!ini.PagingEnabled());
    }

    void korvelIniSetter()
    {
        writeFile(m_base + QStringLiteral("/site/Korvel.ini"), iniText());
        KorvelCfg::setDefaultSearchEnvironment(env(QStringLiteral("prog/jailcfg")));
        TKorvelIni ini(nullptr, TKorvelIni::LoadLater);
        try {
            ini.setKorvelIni(m_base + QStringLiteral("/site/Korvel.ini"));
            QFAIL("no error");
        } catch (const EKvException& e) {
            // Refused with a general exception while OverrideIniFileName is off.
            QCOMPARE(e.message(), QStringLiteral("Cannot set KorvelIni when OverrideIniFileName is False"));
        }
        ini.setOverrideIniFileName(true);
        const QString missing = m_base + QStringLiteral("/it's/Korvel.ini");
        try {
            ini.setKorvelIni(missing);
            QFAIL("no error");
        } catch (const EIniFileException& e) {
            // The apostrophe in "it's" appears doubled inside the quoted path.
            QCOMPARE(e.message(),
                     QStringLiteral("File not found: '") + m_base + QStringLiteral("/it''s/Korvel.ini'"));
        }
        // A failed set leaves the name empty.
        QCOMPARE(ini.KorvelIni(), QString());
        ini.setKorvelIni(m_base + QStringLiteral("/site/Korvel.ini"));
        QCOMPARE(ini.ConnectionString(), QStringLiteral("Provider=SQLite;Data Source=site.db"));
        // A file without a connection string raises and keeps the old file and values.
        writeFile(m_base + QStringLiteral("/bad/Korvel.ini"), "[Paths]\r\n");
        QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                 ini.setKorvelIni(m_base + QStringLiteral("/bad/Korvel.ini")));
        QCOMPARE(ini.KorvelIni(), m_base + QStringLiteral("/site/Korvel.ini"));
        QCOMPARE(ini.ConnectionString(), QStringLiteral("Provider=SQLite;Data Source=site.db"));

        // Switching OverrideIniFileName back searches again.
        writeFile(m_base + QStringLiteral("/cwd/Korvel.Cfg/Korvel.ini"),
                  iniText(QStringLiteral("Provider=SQLite;Data Source=cwd.db")));
        // Turning the flag off searches again with the default environment. The cwd folder now
        // holds Korvel.Cfg, which the current-folder case reports as KorvelAppMarker.
        ini.setOverrideIniFileName(false);
        QCOMPARE(ini.KorvelIni(), m_base + QStringLiteral("/cwd/Korvel.Cfg/Korvel.ini"));
        QCOMPARE(ini.ConnectionString(), QStringLiteral("Provider=SQLite;Data Source=cwd.db"));
        QCOMPARE(ini.FoundBy(), SiteIniRule::KorvelAppMarker);
    }

    void createdInCodeRaisesWhenNothingFound()
    {
        KorvelCfg::setDefaultSearchEnvironment(env(QStringLiteral("prog/jailcfg")));
        // The default search finds nothing, so building one with no arguments raises. A deferred
        // one raises only when Loaded() is asked for.
        QVERIFY_THROWS_EXCEPTION(EIniFileException, TKorvelIni ini);
        // Deferred: nothing happens until Loaded().
        TKorvelIni later(nullptr, TKorvelIni::LoadLater);
        QCOMPARE(later.KorvelIni(), QString());
        QVERIFY_THROWS_EXCEPTION(EIniFileException, later.Loaded());
    }

    // ---- LibPath ----------------------------------------------------------------------------
    void libPath_data()
    {
        QTest::addColumn<QString>("value");
        // A single leading backslash means the root of the mount holding the site file; a relative
        // path is taken from the site folder, with backslashes turned into '/'. UNC paths, drive
        // letters, absolute paths, and "//" paths are returned as written.
        QTest::addColumn<QString>("expected"); // "<ROOT>" = the disk's root, "<DIR>" = the site folder
        QTest::newRow("backslash root") << "\\Lib"
                                        << "<ROOT>/Lib";
        QTest::newRow("backslash root nested") << "\\Lib\\Crystal"
                                               << "<ROOT>/Lib/Crystal";
        QTest::newRow("relative") << "Lib"
                                  << "<DIR>/Lib";
        QTest::newRow("relative backslashes") << "Lib\\Crystal"
                                              << "<DIR>/Lib/Crystal";
        // An empty LibPath gives the site folder itself, with its trailing '/'.
        QTest::newRow("empty") << ""
                               << "<DIR>/";
        QTest::newRow("unc") << "\\\\server\\share\\Lib"
                             << "\\\\server\\share\\Lib";
        QTest::newRow("drive") << "K:\\Lib"
                               << "K:\\Lib";
        QTest::newRow("absolute") << "/opt/korvel/lib"
                                  << "/opt/korvel/lib";
        QTest::newRow("network") << "//server/share/lib"
                                 << "//server/share/lib";
    }
    void libPath()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        writeFile(m_base + QStringLiteral("/disk/Korvel.Cfg/Korvel.ini"),
                  QByteArray("[Paths]\r\nLibPath=") + value.toUtf8() + "\r\n" + iniText());
        TKorvelIni ini(nullptr, TKorvelIni::LoadLater);
        // The mounts come from this instance's own search environment, so the root for "\Lib" is
        // base/disk and not "/".
        ini.setSearchEnvironment(
            env(QStringLiteral("prog/jailcfg"),
                {mount(m_base + QStringLiteral("/disk"), OsFacts::FileSystemKind::LocalDisk)}));
        ini.setOverrideIniFileName(true);
        ini.setKorvelIni(m_base + QStringLiteral("/disk/Korvel.Cfg/Korvel.ini"));
        // For example "\\Lib" must become m_base + "/disk/Lib", and "Lib" must become m_base +
        // "/disk/Korvel.Cfg/Lib".
        expected.replace(QStringLiteral("<ROOT>"), m_base + QStringLiteral("/disk"));
        expected.replace(QStringLiteral("<DIR>"), m_base + QStringLiteral("/disk/Korvel.Cfg"));
        QCOMPARE(ini.LibPath(), expected);
    }

    // ---- per-program lookups ---------------------------------------------------------------
    void getConnectString()
    {
        writeFile(m_base + QStringLiteral("/site/Korvel.ini"),
                  "[Paths]\r\nHelpPath=/h\r\nLogPath=/l\r\n" +
                      iniText(QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=S")));
        FakeConfigInfo info(nullptr, TKorvelIni::LoadLater);
        info.setOverrideIniFileName(true);
        info.setKorvelIni(m_base + QStringLiteral("/site/Korvel.ini"));
        // An empty program id returns nothing without touching the registry.
        QCOMPARE(info.GetConnectString(QString()), QString());
        QCOMPARE(info.GetHelpPath(QString()), QString());
        QCOMPARE(info.GetLogPath(QString()), QString());
        // No lookup was counted, so the empty id returned before reaching LookupProgramValue.
        QCOMPARE(info.lookups, 0);
        // No row: empty.
        QCOMPARE(info.GetConnectString(QStringLiteral("CAD")), QString());
        // A registry string of its own receives the overlay.
        info.values.insert(QStringLiteral("JAIL/ConnString"),
                           QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=J"));
        // Tracing J's string: the emptied Integrated Security key is removed and User ID and
        // Password are appended, giving "Provider=SQLOLEDB.1;Data Source=J;User ID=u;Password=p".
        info.setConnectionStringOverlay(QStringLiteral("Integrated Security=;User ID=u;Password=p"));
        QCOMPARE(info.GetConnectString(QStringLiteral("JAIL")),
                 QStringLiteral("Provider=SQLOLEDB.1;Data Source=J;User ID=u;Password=p"));
        // UseInitial: the site string, the overlay applied once.
        info.useInitial << QStringLiteral("CFG");
        // For a UseInitial row, the fake returns the default, which is the site's own string with
        // the overlay on it. The result holds User ID and Password once, not twice.
        QCOMPARE(info.GetConnectString(QStringLiteral("CFG")),
                 QStringLiteral("Provider=SQLOLEDB.1;Data Source=S;User ID=u;Password=p"));
        // Help and log paths for a UseInitial row come from the site file's [Paths].
        QCOMPARE(info.GetHelpPath(QStringLiteral("CFG")), QStringLiteral("/h"));
        QCOMPARE(info.GetLogPath(QStringLiteral("CFG")), QStringLiteral("/l"));
        // With an empty site connection string nothing is looked up.
        info.setOverrideSettings(true);
        info.setConnectionString(QString());
        info.setConnectionStringOverlay(QString());
        // Counts the lookups so far; the empty site string must return before any further lookup.
        const int before = info.lookups;
        QCOMPARE(info.GetConnectString(QStringLiteral("JAIL")), QString());
        QCOMPARE(info.lookups, before);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestKorvelCfg)
#include "tst_korvelcfg.moc"
