#pragma once
// Every message box, confirmation, input box and timed message of the program goes
// through the one MessageService. The service itself holds no window: a presenter shows
// the boxes (the desktop program installs the message boxes of widgets/MessageBoxes.h at
// start-up); a test instead installs a script (MessageScript) that answers the boxes in
// advance and records each box shown (kind, caption, text, buttons), so nothing ever
// waits for a person.
//
//   MessageScript script;                       // while it lives, no dialog is shown
//   script.answer(MsgButton::Yes);              // the next box is answered Yes
//   window.deleteSelected();                    // asks "Delete ...?" and gets Yes
//   QCOMPARE(script.shown().at(0).text, ...);   // what the window asked
//
// A box shown while the script has no answer left is an error of the test: the
// service reports it through the script's unexpected-box handler (by default a fatal
// error naming the box) instead of blocking. The message boxes treat any box the same way
// on a platform that cannot show windows to anyone (the "offscreen" and "minimal"
// platforms).
//
// Without a presenter (a console program such as jailcfg-admin) there is no one to ask:
// each box is written to standard error as one "Caption: text" line, and it gets the
// answer a person closing it would give (Cancel, else No, else OK; see show), so a
// question never says Yes by itself and an input box is cancelled. Timed messages are
// written the same way and return at once.
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

enum class MsgKind
{
    Information,  // information icon
    Warning,      // warning icon
    Error,        // error icon
    Confirmation, // question icon
    Input,        // text input box
    Timed,        // timed message window (closes itself)
    Choice,       // two choices named by the caller (choices); Yes is the first, No the second
};

enum class MsgButton
{
    None = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

// One box as it was shown (or would have been), and how it was answered.
struct MsgRecord
{
    MsgKind kind = MsgKind::Information;
    QString caption;
    QString text;
    MsgButtons buttons;
    MsgButton defaultButton = MsgButton::None;
    MsgButton answer = MsgButton::None;
    QString inputValue;  // input boxes: the initial text
    int durationMs = 0;  // timed messages
    QStringList choices; // two-choice boxes: the texts of the first and the second choice
};

class MessageScript;

// Shows the boxes for the service (see widgets/MessageBoxes.h). The record holds the box;
// present() sets rec.answer and returns it, and for input boxes sets *value on OK.
class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    virtual MsgButton present(MsgRecord& rec, QString* value) = 0;
    // Shows a timed message; returns when it has closed.
    virtual void showTimed(const MsgRecord& rec) = 0;
};

class MessageService
{
public:
    static MessageService& instance();

    // Default captions of the four box kinds when none is given.
    static QString defaultCaption(MsgKind kind);

    // The application's title ("Jail Configuration Module"): the caption of input boxes
    // and timed messages and the program's name in texts. Kept here rather than as the
    // toolkit's application display name, which the X11 window system integration
    // appends to every window title.
    static QString applicationTitle();
    static void setApplicationTitle(const QString& title);

    // The general form: shows a box and returns the button pressed. Closing the box
    // without a button gives Cancel when offered, else No when offered, else the
    // single button offered.
    MsgButton show(MsgKind kind, const QString& text, MsgButtons buttons,
                   MsgButton defaultButton = MsgButton::None, const QString& caption = {});

    void information(const QString& text, const QString& caption = {});
    void warning(const QString& text, const QString& caption = {});
    void error(const QString& text, const QString& caption = {});
    // Yes/No question with the question icon; true on Yes. Default button Yes.
    bool confirm(const QString& text, const QString& caption = {});
    // Yes/No with the warning icon (questions that warn of a permanent loss).
    bool warningYesNo(const QString& text, const QString& caption = {});
    // Yes/No/Cancel question: returns Yes, No or Cancel.
    MsgButton confirmYesNoCancel(const QString& text, const QString& caption = {});
    // OK/Cancel question: true on OK.
    bool confirmOkCancel(const QString& text, const QString& caption = {});

    // Two choices whose texts the caller names, under a caption and a message: true for
    // the first, false for the second. Esc or the close box picks the second. A script
    // answers Yes for the first choice and No for the second.
    bool chooseBetween(const QString& caption, const QString& text, const QString& firstChoice,
                       const QString& secondChoice);

    // Text input box. Returns true and sets value when the user confirmed with OK;
    // value holds the initial text on entry.
    bool inputText(const QString& caption, const QString& prompt, QString& value);

    // The timed message window: a stay-on-top window showing the text for the given
    // time, closing itself (also on a key or click). Returns when it has closed.
    void timedMessage(const QString& caption, const QString& text, int durationMs);

    // The presenter of boxes no script answers (not owned; null: the console behaviour
    // described above). Returns the one it replaces.
    MessagePresenter* setPresenter(MessagePresenter* presenter);
    MessagePresenter* presenter() const { return m_presenter; }

    // The answer closing a box without pressing a button gives: Cancel when offered,
    // else No, else OK, else Yes.
    static MsgButton escapeAnswer(MsgButtons buttons);
    // Stops the program with a fatal error naming the box: a box no one can answer.
    [[noreturn]] static void unexpectedBox(const MsgRecord& rec);

private:
    MessageService() = default;
    MsgButton present(MsgRecord& rec, QString* value);
    MsgButton presentOnConsole(MsgRecord& rec);

    MessagePresenter* m_presenter = nullptr;
    MessageScript* m_script = nullptr;
    friend class MessageScript;
};

// Answers the message service's boxes while it lives (one script at a time). Answers
// are used in the order queued; every box, answered or not, is recorded.
class MessageScript
{
public:
    using UnexpectedHandler = std::function<void(const MsgRecord&)>;

    MessageScript();
    ~MessageScript();
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;

    // The button the next box gets.
    MessageScript& answer(MsgButton button);
    // The next input box is confirmed with OK and this text.
    MessageScript& answerInput(const QString& text);
    // Timed messages take no answer: they are recorded and return at once.
    int pendingAnswers() const { return int(m_answers.size()); }

    const QList<MsgRecord>& shown() const { return m_shown; }
    QStringList shownTexts() const;
    void clearShown() { m_shown.clear(); }

    // Called for a box that has no answer queued; it then gets the answer a person
    // closing it would give (see MessageService::show). The default handler stops the
    // program with a fatal error naming the box.
    void setUnexpectedHandler(UnexpectedHandler handler) { m_unexpected = std::move(handler); }

private:
    struct Answer
    {
        MsgButton button = MsgButton::None;
        QString text;
        bool isInput = false;
    };
    std::deque<Answer> m_answers;
    QList<MsgRecord> m_shown;
    UnexpectedHandler m_unexpected;
    MessageScript* m_previous = nullptr;
    friend class MessageService;
};

QString msgKindName(MsgKind kind);
