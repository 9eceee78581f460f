// The wave player over Qt Multimedia, built as a module the program loads at its first
// sound (see WavePlayer.cpp). It links nothing of ours: a message goes back through the
// function the program hands over, so the program's own message service shows it.
#include "sound/WavePlayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

// One sound at a time (a new one stops the last).
class QtWavePlayer : public WavePlayer
{
public:
    explicit QtWavePlayer(void (*report)(const QString&)) : m_report(report) {}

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
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, name, report = m_report] {
            if (effect->status() == QSoundEffect::Error)
                report(QStringLiteral("The sound file %1 could not be played.").arg(name));
        });
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
            if (!effect->isPlaying() && effect->status() != QSoundEffect::Loading) effect->deleteLater();
        });
        effect->setSource(QUrl::fromLocalFile(path));
        effect->play();
        return true;
    }

private:
    void (*m_report)(const QString&);
    QPointer<QSoundEffect> m_effect;
};

} // namespace

extern "C" Q_DECL_EXPORT WavePlayer* jailcfg_create_wave_player(void (*report)(const QString&))
{
    static QtWavePlayer player(report);
    return &player;
}
