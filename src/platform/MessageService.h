#pragma once
// Every message box, confirmation, input box and timed message of the program goes
// through the one MessageService. Interactively it shows Qt dialogs; a test instead
// installs a script (MessageScript) that answers the boxes in advance and records each
// box shown (kind, caption, text, buttons), so nothing ever waits for a person.
//
//   MessageScript script;                       // while it lives, no dialog is shown
//   script.answer(MsgButton::Yes);              // the next box is answered Yes
//   window.deleteSelected();                    // asks "Delete ...?" and gets Yes
//   QCOMPARE(script.shown().at(0).text, ...);   // what the window asked
//
// A box shown while the script has no answer left is an error of the test: the
// service reports it through the script's unexpected-box handler (by default a fatal
// error naming the box) instead of blocking. Without a script, on a platform that
// cannot show windows to anyone (the "offscreen" and "minimal" platforms), any box is
// treated the same way.
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QWidget;

enum class MsgKind {
    Information,   // information icon
    Warning,       // warning icon
    Error,         // error icon
    Confirmation,  // question icon
    Input,         // text input box
    Timed,         // timed message window (closes itself)
};

enum class MsgButton {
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
};

class MessageScript;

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

    // Text input box. Returns true and sets value when the user confirmed with OK;
    // value holds the initial text on entry.
    bool inputText(const QString& caption, const QString& prompt, QString& value);

    // The timed message window: a stay-on-top window showing the text for the given
    // time, closing itself (also on a key or click). Returns when it has closed.
    void timedMessage(const QString& caption, const QString& text, int durationMs);

    // The window boxes are centred on; none means the active window.
    void setParentWidget(QWidget* parent) { m_parent = parent; }

private:
    MessageService() = default;
    MsgButton present(MsgRecord& rec, QString* value);
    MsgButton presentInteractive(MsgRecord& rec, QString* value);

    QWidget* m_parent = nullptr;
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
