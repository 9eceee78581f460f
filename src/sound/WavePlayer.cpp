#include "sound/WavePlayer.h"

#include "platform/MessageService.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

// Plays through Qt Multimedia; one sound at a time (a new one stops the last).
class QtWavePlayer : public WavePlayer
{
public:
    bool play(const QString& path, QString* error) override
    {
        if (QMediaDevices::audioOutputs().isEmpty()) {
            if (error) *error = QStringLiteral("This station has no sound output device.");
            return false;
        }
        if (m_effect) m_effect->deleteLater();
        m_effect = new QSoundEffect(QCoreApplication::instance());
        QSoundEffect* effect = m_effect;
        const QString name = QFileInfo(path).fileName();
        // The file is read after this returns: a failure then is said when it is known.
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, name] {
            if (effect->status() == QSoundEffect::Error)
                MessageService::instance().error(
                    QStringLiteral("The sound file %1 could not be played.").arg(name));
        });
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
            if (!effect->isPlaying() && effect->status() != QSoundEffect::Loading) effect->deleteLater();
        });
        effect->setSource(QUrl::fromLocalFile(path));
        effect->play();
        return true;
    }

private:
    QPointer<QSoundEffect> m_effect;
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
    static QtWavePlayer qtPlayer;
    return g_player ? *g_player : qtPlayer;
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
