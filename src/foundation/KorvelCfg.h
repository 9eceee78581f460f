#pragma once
// Unit KorvelCfg: the site configuration file "Korvel.ini" and the values it
// carries. TKorvelIni finds and reads the file; TKvCustomConfigInfo adds the per-program
// lookups that TKvConfigInfo answers from the connection registry.
//
// Accessors carry the components' property names: the getter is the property name
// (ConnectionString()), the setter "set" + the name (setConnectionString()). Setters are
// guarded (see each setter); a setter that raises leaves the old value in place.
//
// Finding the file (FindSiteIniFile), the Windows search mapped to Linux:
//   0. the environment variable KORVEL_INI, when set and not empty, names the file (a
//      Linux addition; when that file does not exist the search fails);
//   1. "Palomet.ini" in the program's folder (a mobile installation);
//   2. Korvel.Cfg/Korvel.ini beside the KORVEL.APP folder of the program's path (marker
//      in any letter case, "/" or "\"); without the marker, Korvel.Cfg/Korvel.ini in the
//      current folder (the relative folder of the Windows rule);
//   3. Korvel.Cfg/Korvel.ini at the root of the file system holding the program;
//   4. Korvel.Cfg/Korvel.ini at the mount point of every mounted local-disk or network
//      file system, in mount order (pseudo and removable file systems skipped).
// File and folder names are matched without regard to letter case, as on Windows.
// The rule that found the file is kept (FoundBy()).
#include "platform/OsFacts.h"

#include <QObject>
#include <QStringList>
#include <optional>

// Which rule of the search gave the site configuration file.
enum class SiteIniRule
{
    None,                // not searched (yet)
    SetByCode,           // KorvelIni set with OverrideIniFileName true
    EnvironmentVariable, // KORVEL_INI
    MobileFile,          // Palomet.ini beside the program
    KorvelAppMarker,     // beside the KORVEL.APP folder (or the current folder)
    ProgramDriveRoot,    // root of the program's file system
    MountedFileSystem    // a mounted local or network file system
};

// What the search looks at; every part can be replaced, so tests build each case in a
// temporary folder. Unset parts are taken from the system when the search runs.
struct SiteSearchEnvironment
{
    std::optional<QString> programFile;               // the program's module file (full path)
    std::optional<QList<OsFacts::MountPoint>> mounts; // all mounts, in mount order
    std::optional<QString> korvelIniVariable;         // value of KORVEL_INI ("" = not set)
    std::optional<QString> currentFolder;             // for the relative Korvel.Cfg rule

    QString resolvedProgramFile() const;
    QString programFolder() const; // with a trailing "/"
    QList<OsFacts::MountPoint> resolvedMounts() const;
    QString resolvedKorvelIniVariable() const;
    QString resolvedCurrentFolder() const;
};

struct SiteSearchResult
{
    QString path;
    SiteIniRule rule = SiteIniRule::None;
    QString description; // "Korvel.Cfg at the root of the program's file system (/)"
};

namespace KorvelCfg {
// The search described above. Raises EIniFileException "Korvel.ini not found."
// (or "Palomet.ini not found").
SiteSearchResult findSiteIniFile(const SiteSearchEnvironment& env);
// The entry of folder whose name equals name in any letter case (an exact match
// preferred); empty when there is none.
QString findEntryNoCase(const QString& folder, const QString& name);
// folder/Korvel.Cfg/Korvel.ini in any letter case; empty when absent.
QString findKorvelIniIn(const QString& folder);
// "File not found: 'x'" with quotes inside doubled, as the platform's QuotedStr.
QString quotedStr(const QString& s);

// The search environment new components use; tests may replace it for the process
// (std::nullopt restores the system's).
void setDefaultSearchEnvironment(const std::optional<SiteSearchEnvironment>& env);
SiteSearchEnvironment defaultSearchEnvironment();
} // namespace KorvelCfg

class TKorvelIni : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool OverrideIniFileName READ OverrideIniFileName WRITE setOverrideIniFileName)
    Q_PROPERTY(bool OverrideSettings READ OverrideSettings WRITE setOverrideSettings)
    Q_PROPERTY(bool PagingEnabled READ PagingEnabled WRITE setPagingEnabled)
    Q_PROPERTY(bool IsMobile READ IsMobile WRITE setIsMobile)
    Q_PROPERTY(QString KorvelIni READ KorvelIni WRITE setKorvelIni)
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE setConnectionString)
    Q_PROPERTY(QString ConnectionStringOverlay READ ConnectionStringOverlay WRITE setConnectionStringOverlay)
    Q_PROPERTY(QString HelpFilePath READ HelpFilePath WRITE setHelpFilePath)
    Q_PROPERTY(QString LogFilePath READ LogFilePath WRITE setLogFilePath)
    Q_PROPERTY(QString ServerKey READ ServerKey WRITE setServerKey)
    Q_PROPERTY(QString LibPath READ LibPath)
    Q_PROPERTY(QString LibPathUnexpanded READ LibPathUnexpanded WRITE setLibPathUnexpanded)
public:
    // LoadNow: the component is "created in code" and runs the load step (Loaded) at once.
    // LoadLater: as if loaded from a form resource: the owner sets properties first
    // (OverrideIniFileName, OverrideSettings, setSearchEnvironment) and then calls Loaded().
    enum CreateMode
    {
        LoadNow,
        LoadLater
    };
    explicit TKorvelIni(QObject* owner = nullptr, CreateMode mode = LoadNow);
    ~TKorvelIni() override;

    // DetectMobile; if OverrideIniFileName is false, KorvelIni := FindSiteIniFile; ReadSettings.
    virtual void Loaded();

    bool OverrideIniFileName() const { return FOverrideIniFileName; }
    void setOverrideIniFileName(bool value);
    bool OverrideSettings() const { return FOverrideSettings; }
    void setOverrideSettings(bool value);
    bool PagingEnabled() const { return FPagingEnabled; }
    void setPagingEnabled(bool value);
    bool IsMobile() const { return FIsMobile; }
    void setIsMobile(bool value);
    QString KorvelIni() const { return FKorvelIni; }
    void setKorvelIni(const QString& value);
    // Base connection string with the overlay applied; the setter sets the base string.
    QString ConnectionString() const;
    void setConnectionString(const QString& value);
    QString ConnectionStringOverlay() const { return FConnectionStringOverlay; }
    void setConnectionStringOverlay(const QString& value) { FConnectionStringOverlay = value; }
    QString HelpFilePath() const { return FHelpFilePath; }
    void setHelpFilePath(const QString& value);
    QString LogFilePath() const { return FLogFilePath; }
    void setLogFilePath(const QString& value);
    QString ServerKey() const { return FServerKey; }
    void setServerKey(const QString& value);
    // LibPathUnexpanded expanded against the site configuration file's location:
    //   "/x" or "//server/share" (absolute), "\\server\share" and "X:..." unchanged;
    //   "\Lib" against the root of the file system holding the site file;
    //   anything else (also empty) appended to the canonical folder of the site file
    //   ("\" read as "/").
    QString LibPath() const;
    QString LibPathUnexpanded() const { return FLibPathUnexpanded; }
    void setLibPathUnexpanded(const QString& value);

    // The base connection string as read from the file (without the overlay).
    QString BaseConnectionString() const { return FBaseConnectionString; }
    // The folder of the site configuration file, with a trailing "/" (empty when none).
    QString SiteFolder() const;

    // Which rule found KorvelIni, and a sentence that says so.
    SiteIniRule FoundBy() const { return m_foundBy; }
    QString FoundByText() const { return m_foundByText; }

    static QString ApplyConnectionStringOverlay(const QString& baseConnectionString, const QString& overlay);

    // The search, with this component's environment; records the rule.
    QString FindSiteIniFile();
    // Reads the six keys (skipped when OverrideSettings); raises EIniFileException when
    // [DataProvider] ConnStr is empty. Atomic: on failure no value changes.
    void ReadSettings();
    // IsMobile := Palomet.ini beside the program (skipped when OverrideSettings).
    void DetectMobile();

    const SiteSearchEnvironment& searchEnvironment() const { return m_searchEnvironment; }
    void setSearchEnvironment(const SiteSearchEnvironment& env) { m_searchEnvironment = env; }

protected:
    bool FOverrideSettings = false;
    bool FOverrideIniFileName = false;
    bool FPagingEnabled = false;
    QString FLogFilePath;
    QString FHelpFilePath;
    QString FLibPathUnexpanded;
    QString FKorvelIni;
    bool FIsMobile = false;
    QString FServerKey;
    QString FBaseConnectionString;
    QString FConnectionStringOverlay;

private:
    void requireOverrideSettings(const char* property) const;

    SiteSearchEnvironment m_searchEnvironment;
    SiteIniRule m_foundBy = SiteIniRule::None;
    QString m_foundByText;
};

// Adds the per-program lookups; TKvConfigInfo implements the two abstract ones.
class TKvCustomConfigInfo : public TKorvelIni
{
    Q_OBJECT
    Q_PROPERTY(bool SkipLookups READ SkipLookups WRITE setSkipLookups)
public:
    using TKorvelIni::TKorvelIni;

    // Only meaningful in a design environment, which this program does not have: lookups
    // are never skipped in a running program and their failures propagate.
    bool SkipLookups() const { return m_skipLookups; }
    void setSkipLookups(bool value) { m_skipLookups = value; }

    // Value of column AFieldName of AProgramID's registry row; ADefault when the row has
    // UseInitial true; empty when there is no row.
    virtual QString LookupProgramValue(const QString& AProgramID, const QString& AFieldName,
                                       const QString& ADefault) = 0;
    // Empty when ConnectionString or AProgramID is empty; else the registry's value (or
    // the site default) with the overlay applied.
    virtual QString GetConnectString(const QString& AProgramID);
    virtual QString GetHelpPath(const QString& AProgramID);
    virtual QString GetLogPath(const QString& AProgramID);
    // Clears APrograms and fills it with every ProgramID of the registry, ascending.
    virtual void GetProgramList(QStringList& APrograms) = 0;

protected:
    bool m_skipLookups = false;
};
