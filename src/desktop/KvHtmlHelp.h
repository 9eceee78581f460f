#pragma once
// The help dispatcher: opens the program's help files in the desktop's viewer.
//
// Compiled help files (".chm") are shown by the help viewer (xchm, installed by the set-up
// scripts); other help files by whatever the desktop opens them with. A compiled help file
// on a network file system is first copied into a private temporary folder of this
// process and shown from there (the viewer reads it in many small pieces); the copy is
// reused while it exists, and the copies and the viewers shown on them go when the
// dispatcher does.
//
//   KvHtmlHelp().ApplicationOnHelp(TKvHtmlHelp::HelpContents, 0);   // F1 in the main window
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QProcess;
class QTemporaryDir;
class QWidget;

// Shows help files. Open gives the id of the viewer shown (above 0), -1 when the file was
// handed to the desktop without a viewer of this program's own, 0 when nothing could show
// it.
class TKvHelpViewer
{
public:
    virtual ~TKvHelpViewer() = default;
    virtual int Open(QWidget* owner, const QString& file, int command, int data) = 0;
    virtual void Close(int viewer) = 0;
};

// The local copy of one requested help file and the viewer shown on it.
struct TKvTempHelpInfo
{
    QString TempFileName;
    int HelpWindowHandle = 0;
};

class TKvHtmlHelp : public QObject
{
    Q_OBJECT
public:
    // Commands of OpenHTMLHelpFile.
    static constexpr int DisplayTopic = 0;
    static constexpr int DisplayContents = 1;
    // Commands of ApplicationOnHelp.
    static constexpr int HelpContents = 3;
    static constexpr int HelpContext = 1;

    // viewer: null shows files with the desktop's viewers.
    explicit TKvHtmlHelp(std::unique_ptr<TKvHelpViewer> viewer = nullptr, QObject* owner = nullptr);
    // Closes the viewers shown on local copies and deletes the copies.
    ~TKvHtmlHelp() override;

    // A help request of the application: the help file is TKvApplication's. A ".hlp" file
    // of the old format is handed to the desktop untouched; anything else is shown with
    // OpenHTMLHelpFile (a context request shows that topic, every other the contents).
    // False when no help file is set.
    bool ApplicationOnHelp(int command, int data);

    // Shows a help file: "Help file '<path>' not found." when it does not exist; the
    // local copy when the file was copied before and the copy is still there; a new copy
    // for a compiled help file on a network file system; else the file itself.
    void OpenHTMLHelpFile(QWidget* AOwner, const QString& AHelpFileName, int AData, int ACommand);

    // The help files requested (paths as requested) and their local copies.
    QStringList slTempFiles() const { return m_requested; }
    TKvTempHelpInfo TempHelpInfo(const QString& requested) const { return m_copies.value(requested); }

    // Whether a file lies on a network file system; tests replace it.
    using NetworkTest = std::function<bool(const QString& path)>;
    void SetNetworkTest(NetworkTest test) { m_isOnNetwork = std::move(test); }
    // The private folder of the local copies (made on first use).
    QString TempFolder();

private:
    QString localCopy(const QString& file);
    void showViewerFailure(const QString& file);

    std::unique_ptr<TKvHelpViewer> m_viewer;
    std::unique_ptr<QTemporaryDir> m_tempFolder;
    NetworkTest m_isOnNetwork;
    QStringList m_requested;
    QHash<QString, TKvTempHelpInfo> m_copies;
};

// The program's dispatcher, made on first use; F1 and Help > Help go through it.
TKvHtmlHelp& KvHtmlHelp();
// Frees the program's dispatcher (its local copies go with it); at the end of the program.
void FreeKvHtmlHelp();
