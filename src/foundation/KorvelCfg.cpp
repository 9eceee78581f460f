/*
 * Locates the site ini file through an ordered search, reads its settings and serves them under
 * override rules. SiteSearchEnvironment holds optional inputs (program file, mounts, KORVEL_INI
 * text, current folder), and each one falls back to the live system value when unset. A
 * process-wide default, guarded by a mutex, is copied into each TKorvelIni when it is constructed.
 * findSiteIniFile tries its rules in a fixed order, returns the first hit with its rule and a
 * description, and throws when none matches. TKorvelIni loads by detecting mobile mode, then
 * finding the file unless its name is overridden, then reading settings; setters for individual
 * settings work only while OverrideSettings is true.
 */
#include "KorvelCfg.h"

#include "platform/IniFile.h"
#include "platform/KvExceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

// ---- search environment -------------------------------------------------------------

QString SiteSearchEnvironment::resolvedProgramFile() const
{
    // Each resolved* accessor uses the stored value when one is set and the live system value
    // otherwise, so any single input can be fixed while the rest come from the system.
    return programFile ? *programFile : OsFacts::programFilePath();
}

QString SiteSearchEnvironment::programFolder() const
{
    // A path written with "\" (as on Windows) is read with "/".
    QString file = resolvedProgramFile();
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString folder = QFileInfo(file).absolutePath();
    // The trailing "/" lets callers append a file name directly.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

QList<OsFacts::MountPoint> SiteSearchEnvironment::resolvedMounts() const
{
    return mounts ? *mounts : OsFacts::mounts();
}

QString SiteSearchEnvironment::resolvedKorvelIniVariable() const
{
    return korvelIniVariable ? *korvelIniVariable : qEnvironmentVariable("KORVEL_INI");
}

QString SiteSearchEnvironment::resolvedCurrentFolder() const
{
    return currentFolder ? *currentFolder : QDir::currentPath();
}

namespace {

// g_envMutex guards g_defaultEnv. When g_defaultEnv is nullopt, SiteSearchEnvironment{} is used,
// which means every input comes from the live system.
QMutex g_envMutex;
std::optional<SiteSearchEnvironment> g_defaultEnv;

const QString kKorvelCfg = QStringLiteral("Korvel.Cfg");
const QString kKorvelIniName = QStringLiteral("Korvel.ini");
const QString kPalomet = QStringLiteral("Palomet.ini");

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

namespace KorvelCfg {

void setDefaultSearchEnvironment(const std::optional<SiteSearchEnvironment>& env)
{
    QMutexLocker lock(&g_envMutex);
    g_defaultEnv = env;
}

SiteSearchEnvironment defaultSearchEnvironment()
{
    QMutexLocker lock(&g_envMutex);
    return g_defaultEnv ? *g_defaultEnv : SiteSearchEnvironment{};
}

QString quotedStr(const QString& s)
{
    QString q = s;
    // Inner quotes are doubled, so it's becomes 'it''s'.
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString findEntryNoCase(const QString& folder, const QString& name)
{
    // An empty folder means the current folder; a folder that does not exist returns empty.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!dir.exists()) return {};
    const QString exact = dir.filePath(name);
    // The exact name is tried first; otherwise the first entry, in name order, that matches while
    // ignoring letter case wins.
    if (QFileInfo::exists(exact)) return exact;
    QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return {};
}

QString findKorvelIniIn(const QString& folder)
{
    const QString cfg = findEntryNoCase(folder, kKorvelCfg);
    // Kinds are checked: a file named Korvel.Cfg, or a folder named Korvel.ini, does not count.
    if (cfg.isEmpty() || !QFileInfo(cfg).isDir()) return {};
    const QString ini = findEntryNoCase(cfg, kKorvelIniName);
    if (ini.isEmpty() || !QFileInfo(ini).isFile()) return {};
    return ini;
}

SiteSearchResult findSiteIniFile(const SiteSearchEnvironment& env)
{
    SiteSearchResult r;

    // 0. KORVEL_INI names the file.
    const QString variable = env.resolvedKorvelIniVariable().trimmed();
    // A set variable that does not name a file throws instead of falling through to the later
    // rules.
    if (!variable.isEmpty()) {
        if (!QFileInfo(variable).isFile())
            throw EIniFileException(
                QStringLiteral("Korvel.ini not found. (KORVEL_INI names %1, which does not exist)")
                    .arg(quotedStr(variable)));
        r.path = QFileInfo(variable).absoluteFilePath();
        r.rule = SiteIniRule::EnvironmentVariable;
        r.description = QStringLiteral("named by the environment variable KORVEL_INI");
        return r;
    }

    const QString programFolder = env.programFolder();

    // 1. Palomet.ini beside the program: a mobile installation.
    const QString palomet = findEntryNoCase(programFolder, kPalomet);
    if (!palomet.isEmpty()) {
        if (!QFileInfo::exists(palomet)) throw EIniFileException(QStringLiteral("Palomet.ini not found"));
        // Palomet.ini itself becomes the site file; no Korvel.Cfg folder is searched for.
        r.path = palomet;
        r.rule = SiteIniRule::MobileFile;
        r.description = QStringLiteral("Palomet.ini beside the program (mobile installation)");
        return r;
    }

    // 2. Korvel.Cfg beside the KORVEL.APP folder of the program's path.
    {
        QString folder = programFolder.trimmed();
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The base is everything before the first KORVEL.APP, matched in any letter case. For
        // example, "/opt/Korvel.App/bin/" gives "/opt/", where "/opt/Korvel.Cfg/Korvel.ini" is
        // then looked for.
        const qsizetype marker = folder.toUpper().indexOf(QLatin1String("KORVEL.APP"));
        const QString kept = marker < 0 ? QString() : folder.left(marker);
        // The current folder is used when there is no marker, and also when the marker starts the
        // path and leaves nothing before it.
        const QString base = kept.isEmpty() ? env.resolvedCurrentFolder() : kept;
        const QString found = findKorvelIniIn(base);
        if (!found.isEmpty()) {
            r.path = QFileInfo(found).absoluteFilePath();
            r.rule = SiteIniRule::KorvelAppMarker;
            r.description =
                marker < 0 ? QStringLiteral("Korvel.Cfg in the current folder %1 (no KORVEL.APP folder in "
                                            "the program's path)")
                                 .arg(withSlash(base))
                           : QStringLiteral("Korvel.Cfg beside the KORVEL.APP folder of the program's "
                                            "path, in %1")
                                 .arg(withSlash(base));
            return r;
        }
    }

    const QList<OsFacts::MountPoint> mounts = env.resolvedMounts();

    // 3. The root of the file system holding the program.
    {
        // Uses the root that the resolved mounts give for the program folder, so a pinned mount
        // list changes this rule too.
        const QString root = OsFacts::fileSystemRoot(programFolder, mounts);
        const QString found = findKorvelIniIn(root);
        if (!found.isEmpty()) {
            r.path = found;
            r.rule = SiteIniRule::ProgramDriveRoot;
            r.description =
                QStringLiteral("Korvel.Cfg at the root of the program's file system (%1)").arg(root);
            return r;
        }
    }

    // 4. Every mounted local-disk or network file system, in mount order.
    for (const OsFacts::MountPoint& m : OsFacts::searchableMounts(mounts)) {
        const QString found = findKorvelIniIn(m.path);
        if (found.isEmpty()) continue;
        r.path = found;
        r.rule = SiteIniRule::MountedFileSystem;
        r.description = QStringLiteral("Korvel.Cfg on the mounted %1 file system %2 (%3)")
                            .arg(OsFacts::fileSystemKindName(m.kind), m.path, m.type);
        return r;
    }

    // Reached only when every rule above has failed.
    throw EIniFileException(QStringLiteral("Korvel.ini not found."));
}

} // namespace KorvelCfg

// ---- TKorvelIni ---------------------------------------------------------------------

TKorvelIni::TKorvelIni(QObject* owner, CreateMode mode)
    : QObject(owner), m_searchEnvironment(KorvelCfg::defaultSearchEnvironment())
{
    // Any other mode leaves loading to a later call to Loaded().
    if (mode == LoadNow) Loaded();
}

TKorvelIni::~TKorvelIni() = default;

void TKorvelIni::Loaded()
{
    // ReadSettings throws when there is no connection string, so constructing with LoadNow can
    // throw.
    DetectMobile();
    if (!FOverrideIniFileName) FKorvelIni = FindSiteIniFile();
    ReadSettings();
}

QString TKorvelIni::FindSiteIniFile()
{
    const SiteSearchResult r = KorvelCfg::findSiteIniFile(m_searchEnvironment);
    m_foundBy = r.rule;
    m_foundByText = r.description;
    return r.path;
}

void TKorvelIni::DetectMobile()
{
    if (FOverrideSettings) return;
    // Mobile means that a Palomet.ini sits beside the program, whatever file was actually chosen.
    FIsMobile = !KorvelCfg::findEntryNoCase(m_searchEnvironment.programFolder(), kPalomet).isEmpty();
}

void TKorvelIni::ReadSettings()
{
    // While settings are overridden the file is not read, so values set by code are kept.
    if (FOverrideSettings) return;
    IniFile ini;
    QString error;
    // A file that cannot be read reads as empty (as the Windows reader does), and so
    // fails below for its missing connection string; the reason is added.
    const bool read = !FKorvelIni.isEmpty() && ini.load(FKorvelIni, &error);
    const QString conn = ini.readString(QStringLiteral("DataProvider"), QStringLiteral("ConnStr"));
    if (conn.isEmpty()) {
        QString message = QStringLiteral("Database connection information not found in ") + FKorvelIni +
                          QStringLiteral(" (DataProvider.ConnStr)");
        if (!FKorvelIni.isEmpty() && !read && !error.isEmpty()) message += QStringLiteral(": ") + error;
        throw EIniFileException(message);
    }
    FHelpFilePath = ini.readString(QStringLiteral("Paths"), QStringLiteral("HelpPath"));
    FLogFilePath = ini.readString(QStringLiteral("Paths"), QStringLiteral("LogPath"));
    FLibPathUnexpanded = ini.readString(QStringLiteral("Paths"), QStringLiteral("LibPath"));
    FPagingEnabled = ini.readBool(QStringLiteral("Paging"), QStringLiteral("Enabled"), false);
    FServerKey = ini.readString(QStringLiteral("Server"), QStringLiteral("ServerKey"));
    // The base string is stored last, after every check has passed.
    FBaseConnectionString = conn;
}

void TKorvelIni::requireOverrideSettings(const char* property) const
{
    if (!FOverrideSettings)
        throw EKvException(
            QStringLiteral("Cannot set %1 when OverrideSettings is False").arg(QLatin1String(property)));
}

// Turning the override off searches and reads again, discarding any name set through setKorvelIni.
// Turning it on only re-detects mobile mode and keeps the current file.
void TKorvelIni::setOverrideIniFileName(bool value)
{
    FOverrideIniFileName = value;
    DetectMobile();
    if (!value) {
        FKorvelIni = FindSiteIniFile();
        ReadSettings();
    }
}

void TKorvelIni::setOverrideSettings(bool value)
{
    FOverrideSettings = value;
    // Turning the override off re-reads the file, replacing the values that were set by code.
    if (!value) ReadSettings();
}

void TKorvelIni::setPagingEnabled(bool value)
{
    requireOverrideSettings("PagingEnabled");
    FPagingEnabled = value;
}

void TKorvelIni::setIsMobile(bool value)
{
    requireOverrideSettings("IsMobile");
    FIsMobile = value;
}

void TKorvelIni::setKorvelIni(const QString& value)
{
    if (!FOverrideIniFileName)
        throw EKvException(QStringLiteral("Cannot set KorvelIni when OverrideIniFileName is False"));
    // The file is checked before any state changes, so a missing file leaves everything as it was.
    if (!QFileInfo(value).isFile())
        throw EIniFileException(QStringLiteral("File not found: ") + KorvelCfg::quotedStr(value));
    const QString old = FKorvelIni;
    const SiteIniRule oldRule = m_foundBy;
    const QString oldText = m_foundByText;
    FKorvelIni = value;
    m_foundBy = SiteIniRule::SetByCode;
    m_foundByText = QStringLiteral("set by code");
    // ReadSettings throws before it assigns any field, so restoring the path and rule returns the
    // object to its prior state.
    try {
        ReadSettings();
    } catch (...) {
        FKorvelIni = old;
        m_foundBy = oldRule;
        m_foundByText = oldText;
        throw;
    }
}

QString TKorvelIni::ConnectionString() const
{
    // The overlay is applied on every read, so FBaseConnectionString always stays as it was read
    // or set.
    return ApplyConnectionStringOverlay(FBaseConnectionString, FConnectionStringOverlay);
}

void TKorvelIni::setConnectionString(const QString& value)
{
    requireOverrideSettings("ConnectionString");
    FBaseConnectionString = value;
}

void TKorvelIni::setHelpFilePath(const QString& value)
{
    requireOverrideSettings("HelpFilePath");
    FHelpFilePath = value;
}

void TKorvelIni::setLogFilePath(const QString& value)
{
    requireOverrideSettings("LogFilePath");
    FLogFilePath = value;
}

void TKorvelIni::setServerKey(const QString& value)
{
    requireOverrideSettings("ServerKey");
    FServerKey = value;
}

void TKorvelIni::setLibPathUnexpanded(const QString& value)
{
    requireOverrideSettings("LibPathUnexpanded");
    FLibPathUnexpanded = value;
}

QString TKorvelIni::SiteFolder() const
{
    if (FKorvelIni.isEmpty()) return {};
    // The folder that holds the site file, with a trailing slash; empty before any file is known.
    return withSlash(QFileInfo(FKorvelIni).absolutePath());
}

QString TKorvelIni::LibPath() const
{
    const QString v = FLibPathUnexpanded;
    // Network and drive forms, and absolute Linux paths, are returned unchanged.
    if (v.size() >= 2 && (v.startsWith(QLatin1String("\\\\")) || v.at(1) == QLatin1Char(':'))) return v;
    if (v.startsWith(QLatin1Char('/'))) return v;
    // Without a site file there is nothing to resolve against, so the raw text is returned.
    if (FKorvelIni.isEmpty()) return v;
    QString rest = v;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Tested on v, because rest already has its "\" changed to "/".
    if (v.startsWith(QLatin1Char('\\'))) {
        // "\Lib": against the root of the file system that holds the site file.
        const QString root = OsFacts::fileSystemRoot(QFileInfo(FKorvelIni).absolutePath(),
                                                     m_searchEnvironment.resolvedMounts());
        // Every leading slash is removed, so "\Lib" becomes root + "Lib".
        while (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        return withSlash(root) + rest;
    }
    // The site file's folder in its canonical form (the UNC form of a mapped drive).
    QString folder = QFileInfo(QFileInfo(FKorvelIni).absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) folder = QFileInfo(FKorvelIni).absolutePath();
    // A relative "Lib\x" resolves beside the site file as folder + "Lib/x".
    return withSlash(folder) + rest;
}

// An overlay item name=value replaces the base item with that name, or is appended; a bare name or
// name= removes it. For example, base "A=1;B=2" with overlay "b=3;A;C=4" gives "b=3;C=4", and the
// replaced item takes the overlay's spelling of the name.
QString TKorvelIni::ApplyConnectionStringOverlay(const QString& baseConnectionString, const QString& overlay)
{
    // Split at every ";": an empty text gives one empty item, a trailing ";" no empty item.
    const auto split = [](const QString& text) {
        QStringList items = text.split(QLatin1Char(';'));
        if (items.size() > 1 && items.last().isEmpty()) items.removeLast();
        return items;
    };
    // The index of the item named name (text before its first "="), letter case ignored.
    const auto indexOfName = [](const QStringList& items, const QString& name) -> qsizetype {
        for (qsizetype i = 0; i < items.size(); ++i) {
            const qsizetype eq = items.at(i).indexOf(QLatin1Char('='));
            // An item without "=" has no name, so it never matches and is never replaced or
            // removed.
            if (eq < 0) continue;
            if (items.at(i).left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return i;
        }
        return -1;
    };

    QStringList items = split(baseConnectionString);
    for (const QString& o : split(overlay)) {
        const qsizetype eq = o.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? o : o.left(eq);
        const QString value = eq < 0 ? QString() : o.mid(eq + 1);
        const qsizetype at = indexOfName(items, name);
        if (!value.isEmpty()) {
            if (at >= 0)
                items[at] = name + QLatin1Char('=') + value;
            else
                items << name + QLatin1Char('=') + value;
        } else if (at >= 0) {
            items.removeAt(at);
        }
    }
    return items.join(QLatin1Char(';'));
}

// ---- TKvCustomConfigInfo -------------------------------------------------------------

QString TKvCustomConfigInfo::GetConnectString(const QString& AProgramID)
{
    const QString conn = ConnectionString();
    if (conn.isEmpty() || AProgramID.isEmpty()) return {};
    // The program's own value takes the connection string as its default, and the overlay is
    // applied to whichever one results.
    const QString value = LookupProgramValue(AProgramID, QStringLiteral("ConnString"), conn);
    if (value.isEmpty()) return value;
    return ApplyConnectionStringOverlay(value, FConnectionStringOverlay);
}

QString TKvCustomConfigInfo::GetHelpPath(const QString& AProgramID)
{
    // Without a connection string the help path is empty, even when FHelpFilePath is set.
    if (ConnectionString().isEmpty() || AProgramID.isEmpty()) return {};
    return LookupProgramValue(AProgramID, QStringLiteral("HelpFile"), FHelpFilePath);
}

QString TKvCustomConfigInfo::GetLogPath(const QString& AProgramID)
{
    // The same connection-string gate applies to the log path.
    if (ConnectionString().isEmpty() || AProgramID.isEmpty()) return {};
    return LookupProgramValue(AProgramID, QStringLiteral("LogFile"), FLogFilePath);
}
