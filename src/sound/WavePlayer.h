#pragma once
// The site's wave files and playing them.
//
// Where they live: the folder of the site configuration file first (what a site puts
// there is heard at every station of the site), then the program's own folder; only the
// files directly in those folders, named "*.wav" in any letter case. A setting keeps the
// bare file name, and the name is looked up in those folders each time it is played, so
// a file moved between them is still found.
//
//   const WaveFolders folders{siteFolder, QCoreApplication::applicationDirPath()};
//   combo->addItems(folders.files());
//   PlayWaveFile(folders, QStringLiteral("alarm.wav"));   // says why when it cannot
//
// Playing goes through the installed WavePlayer (the Qt Multimedia one unless a test
// installed its own): playing is asynchronous, the caller does not wait for the sound.
#include <QString>
#include <QStringList>

class WavePlayer
{
public:
    virtual ~WavePlayer() = default;
    // Starts playing the file and returns at once; false, with the reason in *error, when
    // it cannot be played.
    virtual bool play(const QString& path, QString* error) = 0;

    // The player in use.
    static WavePlayer& instance();
    // Installs a player (not owned; null: the Qt Multimedia one); returns the one it replaces.
    static WavePlayer* install(WavePlayer* player);
};

struct WaveFolders
{
    QString siteFolder;    // the folder of the site configuration file
    QString programFolder; // the program's folder

    // The wave files' names, each once (the site folder's file wins), sorted without regard
    // to letter case.
    QStringList files() const;
    // The full path of the bare file name in the first folder that has it; empty when
    // neither has it, or when the name is not a bare file name ("../x.wav", "a/b.wav").
    QString locate(const QString& fileName) const;
};

// Why the file cannot be played as a wave file (empty when it can): missing, unreadable,
// or not a RIFF/WAVE file.
QString waveFileProblem(const QString& path);

// Plays the bare file name from the folders; a file that is missing, unreadable or cannot
// be played is said in an error box, and false is returned.
bool PlayWaveFile(const WaveFolders& folders, const QString& fileName);
