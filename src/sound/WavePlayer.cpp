#include "sound/WavePlayer.h"

#include "platform/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMap>

namespace {

// The Qt Multimedia player lives in a module of its own, loaded at the first sound played:
// linked into the program, Qt Multimedia and the sound system's libraries it brings (some
// twenty) were loaded at every start, and most sessions play no sound at all.
class ModuleWavePlayer : public WavePlayer
{
public:
    bool play(const QString& path, QString* error) override
    {
        if (!m_tried) load();
        if (!m_player) {
            if (error) *error = m_loadError;
            return false;
        }
        return m_player->play(path, error);
    }

private:
    void load()
    {
        m_tried = true;
        using Create = WavePlayer* (*)(void (*)(const QString&));
        QStringList tried;
        // Beside the program when installed; the build's own folder for the tests.
        for (const QString& folder :
             {QCoreApplication::applicationDirPath(), QStringLiteral(JAILCFG_SOUND_MODULE_DIR)}) {
            const QString file = QDir(folder).filePath(QStringLiteral(JAILCFG_SOUND_MODULE));
            if (!QFileInfo::exists(file)) continue;
            // Never unloaded (QLibrary leaves a loaded library in place when it goes): the
            // player and the sounds it started live until the program ends.
            m_library.setFileName(file);
            const auto create = reinterpret_cast<Create>(m_library.resolve("jailcfg_create_wave_player"));
            if (create) {
                m_player = create(&reportFailure);
                return;
            }
            tried << m_library.errorString();
        }
        m_loadError = QStringLiteral("Sounds cannot be played: the sound module %1 could not be loaded%2")
                          .arg(QStringLiteral(JAILCFG_SOUND_MODULE),
                               tried.isEmpty() ? QStringLiteral(" (not found).")
                                               : QStringLiteral(": ") + tried.join(QStringLiteral("; ")));
    }

    // A file that turns out unplayable once the module has read it (after play() returned).
    static void reportFailure(const QString& message) { MessageService::instance().error(message); }

    bool m_tried = false;
    QLibrary m_library;
    WavePlayer* m_player = nullptr; // owned by the module
    QString m_loadError;
};

WavePlayer* g_player = nullptr;

bool isBareName(const QString& fileName)
{
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) &&
           !fileName.contains(QLatin1Char('\\')) && fileName != QLatin1String(".") &&
           fileName != QLatin1String("..");
}

QStringList wavesIn(const QString& folder)
{
    if (folder.isEmpty()) return {};
    // "*.wav" in any letter case (QDir's name filters match the exact case here).
    QStringList result;
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        if (f.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) result << f;
    return result;
}

} // namespace

WavePlayer& WavePlayer::instance()
{
    static ModuleWavePlayer modulePlayer;
    return g_player ? *g_player : modulePlayer;
}

WavePlayer* WavePlayer::install(WavePlayer* player)
{
    WavePlayer* previous = g_player;
    g_player = player;
    return previous;
}

QStringList WaveFolders::files() const
{
    QMap<QString, QString> byName; // lower-case name -> name as found
    for (const QString& folder : {programFolder, siteFolder})
        for (const QString& f : wavesIn(folder))
            byName.insert(f.toLower(), f);
    return byName.values();
}

QString WaveFolders::locate(const QString& fileName) const
{
    if (!isBareName(fileName)) return {};
    for (const QString& folder : {siteFolder, programFolder}) {
        if (folder.isEmpty()) continue;
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

QString waveFileProblem(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!QFileInfo(path).isFile()) return QStringLiteral("The sound file %1 was not found.").arg(name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The sound file %1 cannot be read: %2").arg(name, file.errorString());
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return QStringLiteral("The file %1 is not a wave sound file.").arg(name);
    return {};
}

bool PlayWaveFile(const WaveFolders& folders, const QString& fileName)
{
    const QString path = folders.locate(fileName);
    QString problem;
    if (path.isEmpty()) {
        QStringList where;
        for (const QString& f : {folders.siteFolder, folders.programFolder})
            if (!f.isEmpty()) where << QDir::toNativeSeparators(f);
        problem = QStringLiteral("The sound file %1 was not found in %2.")
                      .arg(fileName, where.join(QStringLiteral(" or ")));
    } else {
        problem = waveFileProblem(path);
    }
    if (problem.isEmpty() && WavePlayer::instance().play(path, &problem)) return true;
    MessageService::instance().error(problem);
    return false;
}
