#include "app/fmVardo.h"

#include "app/EditorRegistry.h"
#include "app/IntegerInputBox.h"
#include "app/dmVARDO.h"
#include "app/fmVardoMenu.h"
#include "desktop/KvHtmlHelp.h"
#include "desktop/Vardo.h"
#include "desktop/fmSharedINIConfig.h"
#include "desktop/fmSplash.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "session/SessionCheck.h"
#include "session/dmAccess.h"
#include "settings/SettingsCatalogue.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"
#include "widgets/DbControls.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>

TfrmJBCFGMainMenu* frmJBCFGMainMenu = nullptr;

namespace {

// Set while a click is checking an item that was not checked before.
constexpr char kCheckingNow[] = "_checkingNow";
// The item property holding the menu group of a setting item.
constexpr char kGroupIndex[] = "GroupIndex";

// The value of a setting as its items store it (booleans 1 and 0).
int ReadChoiceValue(const SiteSetting& setting)
{
    if (setting.encoding == SettingEncoding::Number) return SettingsCatalogue::ReadInteger(setting);
    return SettingsCatalogue::ReadBoolean(setting) ? 1 : 0;
}

void WriteChoiceValue(const SiteSetting& setting, int value)
{
    if (setting.encoding == SettingEncoding::Number)
        SettingsCatalogue::WriteInteger(setting, value);
    else
        SettingsCatalogue::WriteBoolean(setting, value != 0);
}

// Restores the normal cursor when a write under the hour-glass ends, also by an exception.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

QString TfrmJBCFGMainMenu::Caption()
{
    return QStringLiteral("Jail Configuration");
}
QString TfrmJBCFGMainMenu::LoginDialogCaption()
{
    return QStringLiteral("Jail Configuration Module");
}
QString TfrmJBCFGMainMenu::NoRightsMessage()
{
    return QStringLiteral("You do not have rights to access this module. Contact your System Administrator.");
}
QString TfrmJBCFGMainMenu::CloseQuestion()
{
    return QStringLiteral("Do you want to close VarDO?");
}
QString TfrmJBCFGMainMenu::SettingsCaption()
{
    return QStringLiteral("&Application Settings");
}
QString TfrmJBCFGMainMenu::SettingsCaptionFA()
{
    return QStringLiteral("Application Settings");
}
QString TfrmJBCFGMainMenu::SettingsCaptionLA()
{
    return QStringLiteral("You do not have rights To Configure the Jail System");
}

TfrmJBCFGMainMenu::TfrmJBCFGMainMenu(QWidget* parent) : TOrvMainThemeForm(parent)
{
    setObjectName(QStringLiteral("frmJBCFGMainMenu"));
    setWindowTitle(Caption());
    resize(FormWidth, FormHeight);

    m_terminateHandler = [] {
        // Like the application's Terminate: the loop ends once the current event is done,
        // also when it has not started yet.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };

    // The windows of the menu work on the modules the start-up made before this window;
    // this is the one place that hands them on (EditorContext).
    m_editorModules = EditorContext{dtmVARDO, dtmMastCfg, dtmSharedINI, dtmAccess};
    EditorRegistry::instance().setModules(m_editorModules);

    imgLogo = new DbImage(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setDbReadOnly(true);
    setCentralWidget(imgLogo);

    BuildMenu();
    UpdateEditorCommands();
    AfterConstruction();
}

TfrmJBCFGMainMenu::~TfrmJBCFGMainMenu()
{
    if (frmJBCFGMainMenu == this) frmJBCFGMainMenu = nullptr;
    // The modules may go after this window: the registry must not hand them on then.
    EditorRegistry& registry = EditorRegistry::instance();
    if (registry.modules() == m_editorModules) registry.setModules({});
}

void TfrmJBCFGMainMenu::DoCreate()
{
    resize(FormWidth, FormHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(FormWidth / 2, FormHeight / 2));
    }
    if (dtmMastCfg) {
        imgLogo->setDataSource(dtmMastCfg->dtsCFGLOGO);
        imgLogo->setDataField(QStringLiteral("AGENCYLOGO"));
        if (dtmMastCfg->tblCFGLOGO && !dtmMastCfg->tblCFGLOGO->active()) dtmMastCfg->tblCFGLOGO->open();
    }
}

// ---- menu construction ---------------------------------------------------------------------

void TfrmJBCFGMainMenu::BuildMenu()
{
    mnuVARDO = menuBar();
    mnuVARDO->setObjectName(QStringLiteral("mnuVARDO"));

    // The open submenus; the bar itself at the bottom (nullptr).
    QList<QMenu*> open{nullptr};
    QActionGroup* group = nullptr;
    for (const MainMenuRow& row : MainMenuRows()) {
        if (row.kind == MainMenuRow::EndSubmenu) {
            open.removeLast();
            group = nullptr;
            continue;
        }
        QAction* item = AddRow(open.last(), row, group);
        m_rows.insert(item, &row);
        m_rowItems.append(item);
        if (row.kind == MainMenuRow::Submenu) {
            open.append(item->menu());
            group = nullptr;
        }
    }
    File1 = Submenu(QStringLiteral("File1"));
    ApplicationOptions1 = Submenu(QStringLiteral("ApplicationOptions1"));
    Help2 = Submenu(QStringLiteral("Help2"));
}

QAction* TfrmJBCFGMainMenu::AddRow(QMenu* parent, const MainMenuRow& row, QActionGroup*& group)
{
    const QString name = QString::fromLatin1(row.name);
    QAction* item = nullptr;
    switch (row.kind) {
    case MainMenuRow::Submenu: {
        QMenu* menu = parent ? parent->addMenu(row.caption) : mnuVARDO->addMenu(row.caption);
        menu->setObjectName(name);
        m_menus.insert(name, menu);
        item = menu->menuAction();
        break;
    }
    case MainMenuRow::Separator:
        item = parent->addSeparator();
        item->setEnabled(!row.disabled);
        break;
    default:
        item = parent->addAction(row.caption);
        break;
    }
    item->setObjectName(name);
    if (!row.shortcut.isEmpty()) item->setShortcut(row.shortcut);
    if (row.hidden) item->setVisible(false);
    if (row.kind != MainMenuRow::Submenu) m_items.insert(name, item);
    if (row.groupIndex) item->setProperty(kGroupIndex, row.groupIndex);

    switch (row.kind) {
    case MainMenuRow::Editor:
        m_editorCommands << name;
        connect(item, &QAction::triggered, this, [this, name] { RunEditorCommand(name); });
        break;
    case MainMenuRow::Command:
        if (row.slot) connect(item, &QAction::triggered, this, row.slot);
        break;
    case MainMenuRow::Choice:
        // The radio items of a submenu form one exclusive group.
        if (!group) {
            group = new QActionGroup(this);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        }
        item->setCheckable(true);
        group->addAction(item);
        // A click on an unchecked item checks it (toggled, then triggered); a click on the
        // checked item of an exclusive group only triggers.
        connect(item, &QAction::toggled, this, [item](bool on) { item->setProperty(kCheckingNow, on); });
        connect(item, &QAction::triggered, this, [this, item] {
            const bool wasChecked = !item->property(kCheckingNow).toBool();
            item->setProperty(kCheckingNow, false);
            SettingChoiceClick(item, wasChecked);
        });
        break;
    case MainMenuRow::Flag:
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { SetIdReportMenuItems(item); });
        break;
    case MainMenuRow::NumberSetting:
        connect(item, &QAction::triggered, this, [this, item] { NumberSettingClick(item); });
        break;
    default:
        break;
    }
    return item;
}

void TfrmJBCFGMainMenu::UpdateEditorCommands()
{
    const EditorRegistry& registry = EditorRegistry::instance();
    for (const QString& command : std::as_const(m_editorCommands)) {
        QAction* item = m_items.value(command);
        // An item shown only by a setting is usable only while shown.
        const MainMenuRow* row = RowOf(item);
        const bool shownBySetting = row && row->setting;
        item->setEnabled(registry.contains(command) && (!shownBySetting || item->isVisible()));
    }
}

// ---- start ------------------------------------------------------------------------------------

void TfrmJBCFGMainMenu::showEvent(QShowEvent* event)
{
    TOrvMainThemeForm::showEvent(event);
    if (!m_started && !event->spontaneous()) FormShow();
}

void TfrmJBCFGMainMenu::FormShow()
{
    if (m_started) return;
    m_started = true;
    FreeSplash();
    QApplication::restoreOverrideCursor();

    if (!SignIn()) return;

    const QString level = dtmVARDO ? dtmVARDO->xsAccessLevel.trimmed() : QString();
    if (level.isEmpty() || level == QLatin1String("XX")) {
        RefuseAndTerminate();
        return;
    }
    ReadMenuSettings();
    ApplyAccessLevel(level);
}

bool TfrmJBCFGMainMenu::SignIn()
{
    if (!dtmVARDO || !dtmAccess) {
        Terminate();
        return false;
    }
    const auto accessLevelOf = [](const QString& loginName) {
        return dtmAccess->GetAccessLevel(loginName, QStringLiteral("JAIL"), QStringLiteral("VARDO"),
                                         QStringLiteral("RUN"));
    };

    if (m_arguments.isEmpty()) {
        dtmVARDO->xsUserName = AccessLogin(LoginDialogCaption(), true);
        if (dtmVARDO->xsUserName.trimmed().isEmpty()) {
            Terminate();
            return false;
        }
        dtmVARDO->xsAccessLevel = accessLevelOf(dtmVARDO->xsUserName);
        return true;
    }

    // Started by another program of the family for its signed-in user. The name alone
    // proves nothing, so the user is taken only with that program's open login session,
    // whose key comes in the environment.
    const QString loginName = m_arguments.value(0).trimmed();
    const QString claimedLevel = m_arguments.value(1).trimmed();
    dtmVARDO->xsUserName = loginName;
    if (loginName.isEmpty()) {
        Terminate();
        return false;
    }
    if (m_arguments.size() > 2) {
        // A key on the command line has been on show to every user of the station.
        dtmAccess->Logout();
        dtmAccess->RecordRefusedCommandLineLogin(loginName);
        MessageService::instance().error(SessionCheck::KeyOnCommandLineMessage());
        Terminate();
        return false;
    }
    if (!dtmAccess->CommandLineLogin(loginName, m_sessionKey.trimmed())) {
        RefuseAndTerminate();
        return false;
    }
    dtmVARDO->xsAccessLevel = accessLevelOf(loginName);
    if (claimedLevel != dtmVARDO->xsAccessLevel) {
        RefuseAndTerminate();
        return false;
    }
    return true;
}

void TfrmJBCFGMainMenu::Terminate()
{
    m_terminated = true;
    if (m_terminateHandler) m_terminateHandler();
}

void TfrmJBCFGMainMenu::RefuseAndTerminate()
{
    MessageService::instance().error(NoRightsMessage());
    Terminate();
}

void TfrmJBCFGMainMenu::ReadMenuSettings()
{
    // Each setting is read once, however many items show it.
    QHash<const SiteSetting*, int> values;
    auto valueOf = [&values](const SiteSetting& setting) {
        auto found = values.constFind(&setting);
        if (found == values.constEnd()) found = values.insert(&setting, ReadChoiceValue(setting));
        return found.value();
    };

    const EditorRegistry& registry = EditorRegistry::instance();
    for (QAction* item : std::as_const(m_rowItems)) {
        const MainMenuRow& row = *RowOf(item);
        if (!row.setting) continue;
        switch (row.kind) {
        case MainMenuRow::Editor: {
            const bool shown = valueOf(*row.setting) != 0;
            item->setVisible(shown);
            item->setEnabled(shown && registry.contains(item->objectName()));
            break;
        }
        case MainMenuRow::Choice:
            // A stored value that no item stands for leaves every item unchecked.
            item->setChecked(valueOf(*row.setting) == row.value);
            break;
        case MainMenuRow::Flag:
            item->setChecked(valueOf(*row.setting) != 0);
            break;
        case MainMenuRow::Submenu: {
            // Read with the master configuration module's reader, as the family's other
            // programs read this label.
            QString text = row.setting->DefaultText();
            if (dtmMastCfg) {
                try {
                    text = dtmMastCfg->SharedIniReadString(row.setting->Group(), row.setting->Name(), text);
                } catch (const std::exception& error) {
                    ReportHandledError(error, QStringLiteral("TfrmJBCFGMainMenu.FormShow"));
                }
            }
            item->menu()->setTitle(row.captionTemplate.arg(text));
            break;
        }
        default:
            break;
        }
    }
    // The fallback item of a submenu of check items: checked exactly when no other is.
    for (QAction* fallback : std::as_const(m_rowItems)) {
        const MainMenuRow& row = *RowOf(fallback);
        if (row.kind != MainMenuRow::Flag || row.setting) continue;
        bool any = false;
        for (QAction* other : qobject_cast<QMenu*>(fallback->parent())->actions())
            if (other != fallback && RowOf(other) && RowOf(other)->setting) any = any || other->isChecked();
        fallback->setChecked(!any);
    }

    // Checked here, not by a click: the next click on one of these is a click on a
    // checked item.
    for (QAction* item : std::as_const(m_items))
        item->setProperty(kCheckingNow, QVariant());
}

void TfrmJBCFGMainMenu::ApplyAccessLevel(const QString& level)
{
    QAction* settings = ApplicationOptions1->menuAction();
    if (level == QLatin1String("FA")) {
        ApplicationOptions1->setTitle(SettingsCaptionFA());
        settings->setEnabled(true);
    } else if (level == QLatin1String("LA")) {
        ApplicationOptions1->setTitle(SettingsCaptionLA());
        settings->setEnabled(false);
    } else {
        RefuseAndTerminate();
    }
}

// ---- settings handlers ---------------------------------------------------------------------------

void TfrmJBCFGMainMenu::SettingChoiceClick(QAction* item, bool wasChecked)
{
    const MainMenuRow* row = RowOf(item);
    if (!row || (row->writesOnlyOnChange && wasChecked)) return;
    WriteChoiceValue(*row->setting, row->value);
}

void TfrmJBCFGMainMenu::SetIdReportMenuItems(QAction* item)
{
    // The click has already toggled the check mark.
    QMenu* menu = qobject_cast<QMenu*>(item->parent());
    if (!menu) return;
    const QList<QAction*> items = menu->actions();
    if (item->isChecked()) {
        const QVariant groupIndex = item->property(kGroupIndex);
        for (QAction* other : items)
            if (other != item && other->property(kGroupIndex) == groupIndex) other->setChecked(false);
    } else {
        for (QAction* other : items)
            if (RowOf(other) && RowOf(other)->kind == MainMenuRow::Flag && !RowOf(other)->setting)
                other->setChecked(true);
    }
    for (QAction* other : items)
        if (const MainMenuRow* row = RowOf(other); row && row->kind == MainMenuRow::Flag && row->setting)
            SettingsCatalogue::WriteBoolean(*row->setting, other->isChecked());
}

void TfrmJBCFGMainMenu::NumberSettingClick(QAction* item)
{
    const MainMenuRow* row = RowOf(item);
    if (!row) return;
    const SiteSetting& setting = *row->setting;
    const int current = SettingsCatalogue::ReadInteger(setting);
    // A cancelled dialog gives back the current value, which is written all the same.
    const auto ask = row->cutoff ? InputCutoffMinutes : InputInteger;
    const int value = ask(row->dialogCaption, row->prompt, setting.HasMinimum(), setting.minimum,
                          setting.HasMaximum(), setting.maximum, current);
    WaitCursor wait;
    SettingsCatalogue::WriteInteger(setting, value);
}

void TfrmJBCFGMainMenu::miUserDefinedLabelsClick()
{
    ShowSharedINIConfig(QStringLiteral("JailUserStrings"), QStringLiteral("User Defined Labels"));
}

void TfrmJBCFGMainMenu::Help1Click()
{
    if (!dtmVARDO || !dtmVARDO->KvConfigInfo) return;
    QString folder = dtmVARDO->KvConfigInfo->HelpFilePath();
    if (folder.isEmpty()) {
        // Pressing F1 and seeing nothing happen helps no one.
        MessageService::instance().information(NoHelpFolderMessage());
        return;
    }
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    const QString helpFile = folder + QStringLiteral("WardLINE_Jail_Configuration.chm");
    TKvApplication::Instance().SetHelpFile(helpFile);
    KvHtmlHelp().ApplicationOnHelp(TKvHtmlHelp::HelpContents, 0);
}

QString TfrmJBCFGMainMenu::NoHelpFolderMessage()
{
    return QStringLiteral("No help folder is set for this site (HelpPath in the [Paths] section of the site "
                          "configuration file).");
}

void TfrmJBCFGMainMenu::RunEditorCommand(const QString& command)
{
    try {
        EditorRegistry& registry = EditorRegistry::instance();
        // This window's modules (another main window may have given its own since).
        registry.setModules(m_editorModules);
        registry.run(command, nullptr);
    } catch (const std::exception& error) {
        // The window is already freed; the failure is shown and the menu stays usable.
        ReportHandledError(error, QStringLiteral("TfrmJBCFGMainMenu.") + command + QStringLiteral("Click"));
    } catch (...) {
        TKvApplication::Instance().HandleException(std::current_exception());
    }
}

// ---- closing ---------------------------------------------------------------------------------------

void TfrmJBCFGMainMenu::mmiExitClick()
{
    close();
}

void TfrmJBCFGMainMenu::closeEvent(QCloseEvent* event)
{
    if (m_terminated || MessageService::instance().confirm(CloseQuestion())) {
        event->accept();
        return;
    }
    event->ignore();
}
