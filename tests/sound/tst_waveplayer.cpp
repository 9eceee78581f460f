// The site's wave files: listed from the site folder and the program's folder (the site's
// first, each name once, "*.wav" in any case, no sub-folder), found by bare name only,
// and played through the installed player; a missing, unreadable or broken file, or a
// player that fails, is said in an error box.
#include "RecordingWavePlayer.h"
#include "platform/MessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Folders
{
    QTemporaryDir site;
    QTemporaryDir program;
    WaveFolders folders{site.path(), program.path()};

    Folders()
    {
        QVERIFY(RecordingWavePlayer::writeWave(program.filePath("Alarm.wav")));
        QVERIFY(RecordingWavePlayer::writeWave(program.filePath("chime.WAV")));
        write(program.filePath("notes.txt"), "x");
        QVERIFY(RecordingWavePlayer::writeWave(site.filePath("alarm.wav")));
        write(site.filePath("broken.wav"), "not a wave file at all");
        QDir(site.path()).mkdir("sub");
        QVERIFY(RecordingWavePlayer::writeWave(site.filePath("sub/deep.wav")));
    }
};

} // namespace

class TestWavePlayer : public QObject
{
    Q_OBJECT
private slots:
    void listsTheFolders();
    void locate_data();
    void locate();
    void play_data();
    void play();
    void qtPlayerLoadsAtFirstSound();
};

void TestWavePlayer::listsTheFolders()
{
    Folders f;
    QCOMPARE(f.folders.files(), (QStringList{"alarm.wav", "broken.wav", "chime.WAV"}));
    QCOMPARE((WaveFolders{{}, f.program.path()}.files()), (QStringList{"Alarm.wav", "chime.WAV"}));
    QCOMPARE((WaveFolders{}.files()), QStringList{});
}

void TestWavePlayer::locate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("where"); // "site", "program" or "" (not found)
    QTest::newRow("site first") << "alarm.wav"
                                << "site";
    QTest::newRow("program") << "chime.WAV"
                             << "program";
    QTest::newRow("missing") << "bell.wav"
                             << "";
    QTest::newRow("sub-folder") << "sub/deep.wav"
                                << "";
    QTest::newRow("parent") << "../alarm.wav"
                            << "";
    QTest::newRow("backslash") << "sub\\deep.wav"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWavePlayer::locate()
{
    QFETCH(QString, name);
    QFETCH(QString, where);
    Folders f;
    const QString path = f.folders.locate(name);
    if (where.isEmpty())
        QCOMPARE(path, QString());
    else
        QCOMPARE(path, QDir(where == "site" ? f.site.path() : f.program.path()).filePath(name));
}

void TestWavePlayer::play_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("playerFails");
    QTest::addColumn<QString>("played");  // the file handed to the player; empty: none
    QTest::addColumn<QString>("message"); // part of the error shown; empty: none
    QTest::newRow("plays the site's file") << "alarm.wav"
                                           << ""
                                           << "site/alarm.wav"
                                           << "";
    QTest::newRow("missing") << "bell.wav"
                             << ""
                             << ""
                             << "The sound file bell.wav was not found in";
    QTest::newRow("not a wave file") << "broken.wav"
                                     << ""
                                     << ""
                                     << "The file broken.wav is not a wave sound file.";
    QTest::newRow("player fails") << "chime.WAV"
                                  << "This station has no sound output device."
                                  << "program/chime.WAV"
                                  << "This station has no sound output device.";
    QTest::newRow("path refused") << "../alarm.wav"
                                  << ""
                                  << ""
                                  << "../alarm.wav was not found";
}

void TestWavePlayer::play()
{
    QFETCH(QString, name);
    QFETCH(QString, playerFails);
    QFETCH(QString, played);
    QFETCH(QString, message);
    Folders f;
    RecordingWavePlayer player;
    player.failWith = playerFails;
    MessageScript script;
    if (!message.isEmpty()) script.answer(MsgButton::Ok);
    QCOMPARE(PlayWaveFile(f.folders, name), message.isEmpty());
    QStringList expected;
    if (!played.isEmpty())
        expected << played.replace("site/", f.site.path() + "/").replace("program/", f.program.path() + "/");
    QCOMPARE(player.played, expected);
    if (message.isEmpty()) {
        QVERIFY(script.shown().isEmpty());
    } else {
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains(message), qPrintable(script.shown().at(0).text));
    }
}

// The Qt Multimedia player is a module loaded at the first sound: it is found and plays, or
// (on a station without sound, such as a test machine) says so; never that it is missing.
void TestWavePlayer::qtPlayerLoadsAtFirstSound()
{
    Folders f;
    QString error;
    const bool played = WavePlayer::instance().play(f.site.filePath("alarm.wav"), &error);
    QVERIFY2(played || error == QStringLiteral("This station has no sound output device."),
             qPrintable(error));
    QVERIFY(error.isEmpty() || !played);
}

QTEST_MAIN(TestWavePlayer)
#include "tst_waveplayer.moc"
