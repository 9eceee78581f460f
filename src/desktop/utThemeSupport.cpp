#include "desktop/utThemeSupport.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPalette>
#include <QTextEdit>
#include <QTreeView>

namespace {

std::optional<QFont>& systemFontOverride()
{
    static std::optional<QFont> font;
    return font;
}

QPointer<QWidget>& applicationMainForm()
{
    static QPointer<QWidget> form;
    return form;
}

bool mainFormOnTaskBarFlag = true;

// The signal a record-view dialog or panel emits for each control it creates.
const char* const AfterCreateControlSignal = "afterCreateControl(QWidget*)";

} // namespace

// Receives the created-control signal of one record-view dialog or panel for its window.
class TOrvRecordViewHook : public QObject
{
    Q_OBJECT
public:
    TOrvRecordViewHook(TOrvThemeSupport* owner, QObject* parent) : QObject(parent), m_owner(owner) {}

public slots:
    void onAfterCreateControl(QWidget* control) { m_owner->RecordViewAfterCreateControl(sender(), control); }

private:
    TOrvThemeSupport* m_owner;
};

QString TOrvThemeSupport::DesignFontFamily()
{
    return QStringLiteral("Tahoma");
}

QFont TOrvThemeSupport::DesignFont()
{
    QFont font(DesignFontFamily());
    font.setPointSize(DesignPointSize);
    return font;
}

QFont TOrvThemeSupport::SystemMessageFont()
{
    QFont font =
        systemFontOverride() ? *systemFontOverride() : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    int size = PointSizeOf(font);
    if (size <= 0) {
        // The desktop gave no usable font: fall back to the application's default.
        font = QGuiApplication::font();
        size = PointSizeOf(font);
    }
    font.setPointSize(qBound(MinSystemPointSize, size, MaxSystemPointSize));
    return font;
}

void TOrvThemeSupport::SetSystemFontOverride(std::optional<QFont> font)
{
    systemFontOverride() = std::move(font);
}

int TOrvThemeSupport::PointSizeOf(const QFont& font)
{
    if (font.pointSizeF() > 0) return qRound(font.pointSizeF());
    if (font.pixelSize() > 0) return qRound(font.pixelSize() * 72.0 / 96.0);
    return 0;
}

bool TOrvThemeSupport::AdjustFont(QFont& font, const QFont& oldFont, const QFont& newFont)
{
    if (font.family().compare(oldFont.family(), Qt::CaseInsensitive) != 0) return false;
    const int size = PointSizeOf(font) + (PointSizeOf(newFont) - PointSizeOf(oldFont));
    font.setFamily(newFont.family());
    font.setPointSize(qMax(1, size));
    return true;
}

QWidget* TOrvThemeSupport::ApplicationMainForm()
{
    return applicationMainForm();
}

void TOrvThemeSupport::SetApplicationMainForm(QWidget* form)
{
    applicationMainForm() = form;
}

const QStringList& TOrvThemeSupport::KeepFontClassNames()
{
    static const QStringList names{QStringLiteral("TDBRichEdit"), QStringLiteral("TAddictDBRichEdit")};
    return names;
}

TOrvThemeSupport::TOrvThemeSupport(QWidget* form) : m_themedForm(form)
{
    m_themedForm->setFont(DesignFont());
}

TOrvThemeSupport::~TOrvThemeSupport()
{
    // A record view may outlive this window (moved elsewhere); it must not call back here.
    for (const QPointer<QObject>& hook : m_hooks)
        delete hook.data();
}

void TOrvThemeSupport::AfterConstruction()
{
    if (m_constructed) return;
    m_constructed = true;
    HookRecordViews(m_themedForm);
    ApplyThemes();
    ApplySystemFont();
}

void TOrvThemeSupport::ApplyThemes()
{
    ApplyThemeToTreeViews(m_themedForm);
}

void TOrvThemeSupport::ThemeChange(QObject*)
{
    ApplyThemes();
}

void TOrvThemeSupport::ApplyThemeToTreeViews(QWidget* control)
{
    // The desktop style draws tree views natively already; what the themed look adds is
    // hover tracking of items and focus over the whole row.
    if (!control) return;
    for (QTreeView* tree : control->findChildren<QTreeView*>()) {
        tree->viewport()->setAttribute(Qt::WA_Hover, true);
        tree->setMouseTracking(true);
        tree->setAllColumnsShowFocus(true);
    }
}

void TOrvThemeSupport::ApplySystemFont()
{
    const QFont oldFont = m_themedForm->font();
    const QFont newFont = SystemMessageFont();

    // Controls with a font of their own keep it whole from now on (as the window's own
    // font changes below); controls without one follow the window.
    for (QWidget* child : m_themedForm->findChildren<QWidget*>()) {
        if (child->isWindow() || !child->testAttribute(Qt::WA_SetFont)) continue;
        QFont own = child->font();
        own.setResolveMask(QFont::AllPropertiesResolved);
        child->setFont(own);
    }

    m_applyingFont = true;
    m_themedForm->setFont(newFont);
    AdjustChildFonts(m_themedForm, oldFont, newFont);
    m_applyingFont = false;
}

void TOrvThemeSupport::AdjustOneControl(QWidget* control, const QFont& oldFont, const QFont& newFont)
{
    const QString className = QString::fromLatin1(control->metaObject()->className());
    // Rich-text editors keep their font: their content carries its own formatting.
    auto* textEdit = qobject_cast<QTextEdit*>(control);
    const bool richText = textEdit && textEdit->acceptRichText();
    if (!richText && !KeepFontClassNames().contains(className) && control->testAttribute(Qt::WA_SetFont)) {
        QFont font = control->font();
        if (AdjustFont(font, oldFont, newFont)) control->setFont(font);
    }
    if (auto* dateEdit = qobject_cast<QDateTimeEdit*>(control); dateEdit && dateEdit->calendarPopup()) {
        if (QCalendarWidget* calendar = dateEdit->calendarWidget();
            calendar && calendar->testAttribute(Qt::WA_SetFont)) {
            QFont font = calendar->font();
            if (AdjustFont(font, oldFont, newFont)) calendar->setFont(font);
        }
    }
}

void TOrvThemeSupport::AdjustChildFonts(QWidget* parent, const QFont& oldFont, const QFont& newFont)
{
    if (!parent) return;
    for (QObject* object : parent->children()) {
        auto* control = qobject_cast<QWidget*>(object);
        if (control && !control->isWindow()) {
            AdjustOneControl(control, oldFont, newFont);
            AdjustChildFonts(control, oldFont, newFont);
        }
        // Record-view dialogs and panels keep a separate font for their labels.
        const QVariant labelFont = object->property("labelFont");
        if (labelFont.isValid() && labelFont.canConvert<QFont>()) {
            QFont font = labelFont.value<QFont>();
            if (AdjustFont(font, oldFont, newFont)) object->setProperty("labelFont", font);
        }
    }
}

void TOrvThemeSupport::RefreshMenuImages(QMenuBar* menu)
{
    if (!menu) return;
    const QList<QAction*> items = menu->actions();
    if (items.isEmpty()) return;
    // Toggling the first item rebuilds the bar with the current font and leaves the item as
    // it was.
    QAction* first = items.first();
    const bool visible = first->isVisible();
    first->setVisible(!visible);
    first->setVisible(visible);
}

void TOrvThemeSupport::HookOne(QObject* object)
{
    if (qobject_cast<QDateTimeEdit*>(object) || qobject_cast<QCalendarWidget*>(object))
        FixCalendarColors(object);

    const QMetaObject* meta = object->metaObject();
    const int signal = meta->indexOfSignal(QMetaObject::normalizedSignature(AfterCreateControlSignal));
    if (signal < 0) return;
    for (const QPointer<QObject>& hooked : m_hookedRecordViews)
        if (hooked == object) return;
    auto* hook = new TOrvRecordViewHook(this, object);
    const QMetaMethod slot =
        hook->metaObject()->method(hook->metaObject()->indexOfSlot("onAfterCreateControl(QWidget*)"));
    QObject::connect(object, meta->method(signal), hook, slot);
    m_hookedRecordViews.append(object);
    m_hooks.append(hook);
}

void TOrvThemeSupport::HookRecordViews(QObject* component)
{
    if (!component) return;
    for (QObject* object : component->findChildren<QObject*>())
        HookOne(object);
}

void TOrvThemeSupport::FixCalendarColors(QObject* component)
{
    QCalendarWidget* calendar = qobject_cast<QCalendarWidget*>(component);
    if (auto* dateEdit = qobject_cast<QDateTimeEdit*>(component); dateEdit && dateEdit->calendarPopup())
        calendar = dateEdit->calendarWidget();
    if (!calendar) return;

    const QColor white(Qt::white);
    const QPalette desktop = QGuiApplication::palette();
    QPalette palette = calendar->palette();
    bool changed = false;
    // Month background: the desktop's window (edit) colour.
    if (palette.color(QPalette::Base) == white) {
        palette.setColor(QPalette::Base, desktop.color(QPalette::Base));
        changed = true;
    }
    // Title text (the navigation bar): the desktop's highlighted text colour.
    if (palette.color(QPalette::HighlightedText) == white) {
        palette.setColor(QPalette::HighlightedText, desktop.color(QPalette::HighlightedText));
        changed = true;
    }
    if (changed) calendar->setPalette(palette);
}

void TOrvThemeSupport::RecordViewAfterCreateControl(QObject*, QWidget* control)
{
    if (qobject_cast<QDateTimeEdit*>(control) || qobject_cast<QCalendarWidget*>(control))
        FixCalendarColors(control);
}

QMenuBar* TOrvThemeSupport::FormMenuBar() const
{
    if (auto* window = qobject_cast<QMainWindow*>(m_themedForm))
        return qobject_cast<QMenuBar*>(window->menuWidget());
    return m_themedForm->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void TOrvThemeSupport::HandleThemeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // A window that did not finish its construction explicitly is themed here, before
        // it is first shown.
        if (!m_constructed) AfterConstruction();
        break;
    case QEvent::ApplicationFontChange:
        // The desktop font changed while the program runs. (A font change of the window's
        // own, FontChange, comes from ApplySystemFont itself and is not answered.)
        if (m_constructed && !m_applyingFont) ApplySystemFont();
        break;
    case QEvent::Show:
        RefreshMenuImages(FormMenuBar());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------

TOrvThemeForm::TOrvThemeForm(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), TOrvThemeSupport(this)
{
}

TOrvThemeForm::~TOrvThemeForm() = default;

bool TOrvThemeForm::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        const bool handled = QDialog::event(event);
        HandleThemeEvent(event);
        return handled;
    }
    HandleThemeEvent(event);
    return QDialog::event(event);
}

TOrvStartupForm::TOrvStartupForm(QWidget* parent, Qt::WindowFlags flags) : TOrvThemeForm(parent, flags)
{
    // A start-up window shown while the main window is on the task bar and not active gets
    // its own task-bar entry: it must not be a tool window.
    QWidget* mainForm = ApplicationMainForm();
    if (MainFormOnTaskBar() && (!mainForm || !mainForm->isActiveWindow())) setWindowFlag(Qt::Tool, false);
}

bool TOrvStartupForm::MainFormOnTaskBar()
{
    return mainFormOnTaskBarFlag;
}

void TOrvStartupForm::SetMainFormOnTaskBar(bool value)
{
    mainFormOnTaskBarFlag = value;
}

TOrvMainThemeForm::TOrvMainThemeForm(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), TOrvThemeSupport(this)
{
}

TOrvMainThemeForm::~TOrvMainThemeForm() = default;

bool TOrvMainThemeForm::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        const bool handled = QMainWindow::event(event);
        HandleThemeEvent(event);
        return handled;
    }
    HandleThemeEvent(event);
    return QMainWindow::event(event);
}

#include "utThemeSupport.moc"
