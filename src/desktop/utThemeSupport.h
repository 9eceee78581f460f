#pragma once
// Theme base windows. Every window of the program derives from one of these:
//   TOrvThemeForm      a dialog-style window (QDialog), the base of every editor and dialog;
//   TOrvStartupForm    the variant for the windows shown before the main window exists
//                      (splash, login dialog);
//   TOrvMainThemeForm  the main window (QMainWindow).
// All three share TOrvThemeSupport, which does the work:
//   - the desktop's general font, clamped to 8..9 points, becomes the window's font; fonts
//     of child controls that follow the window's design face move to the new face and keep
//     their distance from the base size; fonts of another face are left alone; controls that
//     inherit their font from their parent simply follow it;
//   - the same is done again when the desktop font changes while the program runs;
//   - date pickers' calendars whose month background or title text is pure white take the
//     desktop palette's colours instead;
//   - record-view dialogs and panels that create controls at run time get the calendar rule
//     applied to the controls they create;
//   - tree views get the desktop's item hover tracking and full-row focus;
//   - the menu bar is rebuilt on show so it picks up the current font.
//
// Windows derived from these bases build their controls in their own constructor and then
// call AfterConstruction() as its last statement (the fonts set by the constructor are only
// known then). A window that forgets it is themed the first time it is polished (before it
// is first shown).
#include <QDialog>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QMenuBar;
class QEvent;

class TOrvThemeSupport
{
public:
    // The face every window is designed in; fonts with this face follow the desktop font.
    static QString DesignFontFamily(); // "Tahoma"
    static constexpr int DesignPointSize = 8;
    static constexpr int MinSystemPointSize = 8;
    static constexpr int MaxSystemPointSize = 9;

    // The design font of a window ("Tahoma", 8 points).
    static QFont DesignFont();

    // The desktop's general font (QFontDatabase::GeneralFont) clamped to 8..9 points.
    static QFont SystemMessageFont();
    // Replaces the desktop font query (tests; nullopt restores the real query).
    static void SetSystemFontOverride(std::optional<QFont> font);

    // Size in whole points of a font given in points or pixels (pixels at 96 dots per inch).
    static int PointSizeOf(const QFont& font);

    // Moves one font to the new face when it has the old font's face (case-insensitive),
    // adding (new size - old size) to its own size. Returns true when it was changed.
    static bool AdjustFont(QFont& font, const QFont& oldFont, const QFont& newFont);

    // The application's main window (set by the start-up once it is created).
    static QWidget* ApplicationMainForm();
    static void SetApplicationMainForm(QWidget* form);

    explicit TOrvThemeSupport(QWidget* form);
    virtual ~TOrvThemeSupport();
    TOrvThemeSupport(const TOrvThemeSupport&) = delete;
    TOrvThemeSupport& operator=(const TOrvThemeSupport&) = delete;

    // Applies the themes and then the desktop font; run once at the end of construction.
    void AfterConstruction();
    bool IsConstructed() const { return m_constructed; }

    virtual void ApplyThemeToTreeViews(QWidget* control);
    virtual void AdjustChildFonts(QWidget* parent, const QFont& oldFont, const QFont& newFont);
    virtual void RefreshMenuImages(QMenuBar* menu);
    virtual void HookRecordViews(QObject* component);
    virtual void ApplySystemFont();
    virtual void ApplyThemes();
    virtual void FixCalendarColors(QObject* component);
    // Run when a record-view dialog or panel has created one of its controls.
    virtual void RecordViewAfterCreateControl(QObject* sender, QWidget* control);
    virtual void ThemeChange(QObject* sender);

    // Class names of controls whose font is never touched, besides every QTextEdit that
    // accepts rich text (rich-text editors keep the formatting of their content). Compared
    // as exact texts.
    static const QStringList& KeepFontClassNames();

protected:
    // Shared event handling of the three bases: themes the window when it is polished
    // before construction finished, re-applies the desktop font on an application font
    // change, rebuilds the menu bar on show.
    void HandleThemeEvent(QEvent* event);
    QMenuBar* FormMenuBar() const;

private:
    void AdjustOneControl(QWidget* control, const QFont& oldFont, const QFont& newFont);
    void HookOne(QObject* object);

    QWidget* m_themedForm;
    bool m_constructed = false;
    bool m_applyingFont = false;
    QList<QPointer<QObject>> m_hookedRecordViews;
    QList<QPointer<QObject>> m_hooks; // one receiver per hooked record view
};

// The base of every dialog and editor window.
class TOrvThemeForm : public QDialog, public TOrvThemeSupport
{
    Q_OBJECT
public:
    explicit TOrvThemeForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TOrvThemeForm() override;

public slots:
    void ThemeChange(QObject* sender) override { TOrvThemeSupport::ThemeChange(sender); }

protected:
    bool event(QEvent* event) override;
};

// The base of the windows shown at start-up before the main window (splash, login).
class TOrvStartupForm : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TOrvStartupForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Whether the application shows its main window on the task bar; this program turns it
    // off at start-up. A start-up window shown while it is on and no main window is active
    // is given its own task-bar entry.
    static bool MainFormOnTaskBar();
    static void SetMainFormOnTaskBar(bool value);

    // Older desktops needed the application's hidden window to carry the title while a
    // start-up window was shown; no desktop here has that window, so this stays false.
    bool SetAppWindowText() const { return FSetAppWindowText; }

private:
    bool FSetAppWindowText = false;
};

// The base of the main window.
class TOrvMainThemeForm : public QMainWindow, public TOrvThemeSupport
{
    Q_OBJECT
public:
    explicit TOrvMainThemeForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TOrvMainThemeForm() override;

public slots:
    void ThemeChange(QObject* sender) override { TOrvThemeSupport::ThemeChange(sender); }

protected:
    bool event(QEvent* event) override;
};
