#pragma once
// A wave player for tests (test machines have no sound device): installed while it lives,
// it records each file it is asked to play and answers as told. writeWave makes a small
// wave file for it to find.
#include "sound/WavePlayer.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

class RecordingWavePlayer : public WavePlayer
{
public:
    RecordingWavePlayer() : m_previous(WavePlayer::install(this)) {}
    ~RecordingWavePlayer() override { WavePlayer::install(m_previous); }
    RecordingWavePlayer(const RecordingWavePlayer&) = delete;
    RecordingWavePlayer& operator=(const RecordingWavePlayer&) = delete;

    bool play(const QString& path, QString* error) override
    {
        played << path;
        if (!failWith.isEmpty() && error) *error = failWith;
        return failWith.isEmpty();
    }

    // A wave file of a few silent samples; false when it cannot be written.
    static bool writeWave(const QString& path)
    {
        QByteArray b("RIFF");
        auto le = [&b](quint32 v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                b.append(char((v >> (8 * i)) & 0xFF));
        };
        le(44, 4);
        b.append("WAVEfmt ");
        le(16, 4);
        le(1, 2);
        le(1, 2);
        le(8000, 4);
        le(16000, 4);
        le(2, 2);
        le(16, 2);
        b.append("data");
        le(8, 4);
        b.append(QByteArray(8, '\0'));
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
    }

    QStringList played;
    QString failWith; // non-empty: every play fails with this reason

private:
    WavePlayer* m_previous;
};
