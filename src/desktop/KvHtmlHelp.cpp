/*
 * Opens a program's help file through a replaceable viewer object. The default viewer starts
 * compiled help as a separate process whose id it returns, and hands other files to the desktop.
 * Compiled help on a network mount is first copied into a private temporary folder. Each copy and
 * its viewer handle is remembered under the requested file name, so later requests reuse the copy.
 * The destructor closes those viewers and deletes the copies. KvHtmlHelp creates one shared
 * dispatcher on first use, and FreeKvHtmlHelp or the application's quit signal destroys it.
 */
#include "desktop/KvHtmlHelp.h"

#include "desktop/Vardo.h"
#include "platform/MessageService.h"
#include "platform/OsFacts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <csignal>

namespace {

bool hasSuffix(const QString& file, const char* suffix)
{
    return QFileInfo(file).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// Compiled help files go to xchm, started as a process of its own that this program can
// end again; everything else, and compiled help when xchm is missing, to the desktop.
class DesktopHelpViewer : public TKvHelpViewer
{
public:
    // Returns a process id above 0 for a started viewer, -1 when the desktop accepted the file,
    // and 0 on failure. The owner, command and data arguments are ignored.
    int Open(QWidget*, const QString& file, int, int) override
    {
        // The compiled-help viewer is looked up on PATH at each call.
        const QString xchm = QStandardPaths::findExecutable(QStringLiteral("xchm"));
        if (hasSuffix(file, "chm") && !xchm.isEmpty()) {
            qint64 pid = 0;
            if (QProcess::startDetached(xchm, {file}, QString(), &pid) && pid > 0) return int(pid);
            return 0;
        }
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file)) ? -1 : 0;
    }
    void Close(int viewer) override
    {
        // Only positive handles are process ids; the -1 from a desktop hand-off has no process to
        // end.
        if (viewer > 0) ::kill(pid_t(viewer), SIGTERM);
    }
};

bool onNetwork(const QString& path)
{
    return OsFacts::mountHolding(path).kind == OsFacts::FileSystemKind::Network;
}

// Copies in blocks of 4096 bytes, then gives the copy the source's times and permissions.
bool copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    // NewOnly refuses an existing target, so no file is overwritten. localCopy picks a free name
    // first.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    char block[4096];
    for (;;) {
        const qint64 read = in.read(block, sizeof block);
        // A failed read or write returns with a partial target left behind. localCopy removes it.
        if (read < 0) return false;
        if (read == 0) break;
        if (out.write(block, read) != read) return false;
    }
    if (!out.flush()) return false;
    // Failures to set the time or permissions are ignored, and the copy still counts as made.
    out.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    out.setPermissions(in.permissions());
    return true;
}

std::unique_ptr<TKvHtmlHelp>& programHelp()
{
    static std::unique_ptr<TKvHtmlHelp> help;
    return help;
}

} // namespace

// A null viewer selects the default viewer. The network test defaults to checking the kind of
// mount that holds the path.
TKvHtmlHelp::TKvHtmlHelp(std::unique_ptr<TKvHelpViewer> viewer, QObject* owner)
    : QObject(owner), m_viewer(viewer ? std::move(viewer) : std::make_unique<DesktopHelpViewer>()),
      m_isOnNetwork(onNetwork)
{
}

TKvHtmlHelp::~TKvHtmlHelp()
{
    // Handles of -1 or 0 are not closed, but every remembered copy is removed.
    for (const QString& requested : std::as_const(m_requested)) {
        const TKvTempHelpInfo info = m_copies.value(requested);
        if (info.HelpWindowHandle > 0) m_viewer->Close(info.HelpWindowHandle);
        QFile::remove(info.TempFileName);
    }
}

QString TKvHtmlHelp::TempFolder()
{
    // Created on the first copy only. After a failure the pointer is reset, so the next call tries
    // again.
    if (!m_tempFolder) {
        // Private to this user (0700) and gone with the dispatcher.
        m_tempFolder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/jailcfg-help-XXXXXX"));
        if (!m_tempFolder->isValid()) {
            m_tempFolder.reset();
            return {};
        }
    }
    return m_tempFolder->path();
}

bool TKvHtmlHelp::ApplicationOnHelp(int command, int data)
{
    // Returns false only when no help file is configured; every other case counts as handled.
    const QString file = TKvApplication::Instance().HelpFile();
    if (file.isEmpty()) return false;
    if (hasSuffix(file, "hlp")) {
        // These files go to the viewer as they are, with the raw command and data, and are never
        // copied.
        if (m_viewer->Open(nullptr, file, command, data) == 0) showViewerFailure(file);
        return true;
    }
    OpenHTMLHelpFile(QApplication::activeWindow(), file, data,
                     command == HelpContext ? DisplayTopic : DisplayContents);
    return true;
}

void TKvHtmlHelp::OpenHTMLHelpFile(QWidget* AOwner, const QString& AHelpFileName, int AData, int ACommand)
{
    const QString file = QFileInfo(AHelpFileName).absoluteFilePath();
    if (!QFileInfo(file).isFile()) {
        MessageService::instance().error(QStringLiteral("Help file '%1' not found.").arg(file));
        return;
    }
    // The cache key is the name as passed, not the absolute path, so two spellings of one file get
    // separate copies.
    if (m_copies.contains(AHelpFileName)) {
        TKvTempHelpInfo& info = m_copies[AHelpFileName];
        if (QFileInfo::exists(info.TempFileName)) {
            info.HelpWindowHandle = m_viewer->Open(AOwner, info.TempFileName, ACommand, AData);
            if (info.HelpWindowHandle == 0) showViewerFailure(info.TempFileName);
            return;
        }
        // The copy has vanished, so the entry is forgotten and a new copy is made below.
        m_copies.remove(AHelpFileName);
        m_requested.removeAll(AHelpFileName);
    }
    // Only compiled help on a network mount is copied. If the copy fails, the original file is
    // opened below.
    if (hasSuffix(file, "chm") && m_isOnNetwork(file)) {
        const QString copy = localCopy(file);
        if (!copy.isEmpty()) {
            TKvTempHelpInfo info;
            info.TempFileName = copy;
            info.HelpWindowHandle = m_viewer->Open(AOwner, copy, ACommand, AData);
            m_requested << AHelpFileName;
            m_copies.insert(AHelpFileName, info);
            if (info.HelpWindowHandle == 0) showViewerFailure(copy);
            return;
        }
    }
    QWidget* mainWindow = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QMainWindow")) mainWindow = w;
    if (m_viewer->Open(mainWindow, file, ACommand, AData) == 0) showViewerFailure(file);
}

QString TKvHtmlHelp::localCopy(const QString& file)
{
    const QString folder = TempFolder();
    if (folder.isEmpty()) return {};
    const QFileInfo source(file);
    QString target = folder + QLatin1Char('/') + source.fileName();
    // Example: if help.chm already exists in the folder, the copy becomes help0.CHM, then
    // help1.CHM, and so on.
    for (int n = 0; QFileInfo::exists(target); ++n)
        target = folder + QLatin1Char('/') + source.completeBaseName() + QString::number(n) +
                 QStringLiteral(".CHM");
    if (copyFile(file, target)) return target;
    QFile::remove(target);
    return {};
}

void TKvHtmlHelp::showViewerFailure(const QString& file)
{
    MessageService::instance().error(
        QStringLiteral("The help file '%1' could not be shown: no help viewer could be started.").arg(file));
}

TKvHtmlHelp& KvHtmlHelp()
{
    std::unique_ptr<TKvHtmlHelp>& help = programHelp();
    // The quit hook is connected only when an application object exists. Otherwise only
    // FreeKvHtmlHelp removes the copies.
    if (!help) {
        help = std::make_unique<TKvHtmlHelp>();
        // The local copies go when the program ends normally.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             [] { FreeKvHtmlHelp(); });
    }
    return *help;
}

void FreeKvHtmlHelp()
{
    programHelp().reset();
}
