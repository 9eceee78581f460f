/*
 * Routes every box through one place: show, the wrappers built on it, chooseBetween and inputText
 * fill a MsgRecord and hand it to present, which asks the active MessageScript first, then the
 * installed presenter, and otherwise writes the box to standard error and answers it as
 * escapeAnswer decides. A MessageScript registers itself with the singleton when constructed and
 * restores the script it displaced when destroyed, so scripts nest like a stack. Scripted answers
 * are taken from the front of the queue, and every box, answered or not, is appended to the
 * script's record list. The application title lives in a function-local static.
 */
#include "platform/MessageService.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

// Joins the offered buttons in the fixed order OK, Yes, No, Cancel, whatever order the caller
// named them in; Yes|No|Cancel gives "Yes/No/Cancel", and an empty set gives an empty string.
QString buttonsText(MsgButtons buttons)
{
    QStringList names;
    if (buttons & MsgButton::Ok) names << QStringLiteral("OK");
    if (buttons & MsgButton::Yes) names << QStringLiteral("Yes");
    if (buttons & MsgButton::No) names << QStringLiteral("No");
    if (buttons & MsgButton::Cancel) names << QStringLiteral("Cancel");
    return names.join(u'/');
}

} // namespace

// The checks run from the most cautious button down, so Yes|No gives No, Ok|Cancel gives Cancel
// and Yes alone gives Yes; an empty set gives None.
MsgButton MessageService::escapeAnswer(MsgButtons buttons)
{
    if (buttons & MsgButton::Cancel) return MsgButton::Cancel;
    if (buttons & MsgButton::No) return MsgButton::No;
    if (buttons & MsgButton::Ok) return MsgButton::Ok;
    if (buttons & MsgButton::Yes) return MsgButton::Yes;
    return MsgButton::None;
}

void MessageService::unexpectedBox(const MsgRecord& rec)
{
    // The text is converted to the local 8-bit encoding for qFatal, and passing it through "%s"
    // keeps any percent sign in the caption or text from being read as a format directive.
    const QByteArray msg = QStringLiteral("Unexpected %1 box \"%2\" [%3]: %4")
                               .arg(msgKindName(rec.kind), rec.caption, buttonsText(rec.buttons), rec.text)
                               .toLocal8Bit();
    qFatal("%s", msg.constData());
}

MessagePresenter* MessageService::setPresenter(MessagePresenter* presenter)
{
    // The pointer is not owned; returning the old one lets a caller reinstall it when done.
    MessagePresenter* previous = m_presenter;
    m_presenter = presenter;
    return previous;
}

QString msgKindName(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information:
        return QStringLiteral("information");
    case MsgKind::Warning:
        return QStringLiteral("warning");
    case MsgKind::Error:
        return QStringLiteral("error");
    case MsgKind::Confirmation:
        return QStringLiteral("confirmation");
    case MsgKind::Input:
        return QStringLiteral("input");
    case MsgKind::Timed:
        return QStringLiteral("timed message");
    case MsgKind::Choice:
        return QStringLiteral("choice");
    }
    // Reached only for a value outside the enum; it yields an empty name.
    return {};
}

MessageService& MessageService::instance()
{
    static MessageService service;
    return service;
}

// Input, timed and choice boxes have no caption of their own and fall through to the application
// title.
QString MessageService::defaultCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information:
        return QStringLiteral("Information");
    case MsgKind::Warning:
        return QStringLiteral("Warning");
    case MsgKind::Error:
        return QStringLiteral("Error");
    case MsgKind::Confirmation:
        return QStringLiteral("Confirm");
    case MsgKind::Input:
    case MsgKind::Timed:
    case MsgKind::Choice:
        break;
    }
    return applicationTitle();
}

namespace {
// A function-local static exists from its first use, so the title can be set or read before or
// after any other static is initialised.
QString& titleStore()
{
    static QString title;
    return title;
}
} // namespace

QString MessageService::applicationTitle()
{
    // A title never set, or set to an empty string, falls back to the toolkit's application name.
    return titleStore().isEmpty() ? QCoreApplication::applicationName() : titleStore();
}

void MessageService::setApplicationTitle(const QString& title)
{
    titleStore() = title;
}

MsgButton MessageService::show(MsgKind kind, const QString& text, MsgButtons buttons, MsgButton defaultButton,
                               const QString& caption)
{
    // An empty button set becomes OK, so each box shown through here has a button to answer with
    // and escapeAnswer never yields None for it.
    if (!buttons) buttons = MsgButton::Ok;
    MsgRecord rec;
    rec.kind = kind;
    // Only an empty caption is replaced; a Confirmation without one gets "Confirm", an Input box
    // gets the application title.
    rec.caption = caption.isEmpty() ? defaultCaption(kind) : caption;
    rec.text = text;
    rec.buttons = buttons;
    rec.defaultButton = defaultButton;
    return present(rec, nullptr);
}

void MessageService::information(const QString& text, const QString& caption)
{
    show(MsgKind::Information, text, MsgButton::Ok, MsgButton::Ok, caption);
}

void MessageService::warning(const QString& text, const QString& caption)
{
    show(MsgKind::Warning, text, MsgButton::Ok, MsgButton::Ok, caption);
}

void MessageService::error(const QString& text, const QString& caption)
{
    show(MsgKind::Error, text, MsgButton::Ok, MsgButton::Ok, caption);
}

bool MessageService::confirm(const QString& text, const QString& caption)
{
    // Any answer other than Yes, including the No that closing the box or the console gives, reads
    // as false.
    return show(MsgKind::Confirmation, text, MsgButton::Yes | MsgButton::No, MsgButton::Yes, caption) ==
           MsgButton::Yes;
}

bool MessageService::warningYesNo(const QString& text, const QString& caption)
{
    return show(MsgKind::Warning, text, MsgButton::Yes | MsgButton::No, MsgButton::Yes, caption) ==
           MsgButton::Yes;
}

MsgButton MessageService::confirmYesNoCancel(const QString& text, const QString& caption)
{
    // The button is returned as is; on the console, or from a script with no answer left whose
    // handler returns, it is Cancel.
    return show(MsgKind::Confirmation, text, MsgButton::Yes | MsgButton::No | MsgButton::Cancel,
                MsgButton::Yes, caption);
}

bool MessageService::confirmOkCancel(const QString& text, const QString& caption)
{
    return show(MsgKind::Confirmation, text, MsgButton::Ok | MsgButton::Cancel, MsgButton::Ok, caption) ==
           MsgButton::Ok;
}

bool MessageService::chooseBetween(const QString& caption, const QString& text, const QString& firstChoice,
                                   const QString& secondChoice)
{
    MsgRecord rec;
    rec.kind = MsgKind::Choice;
    // Unlike show, an empty caption stays empty here, and no default button is set.
    rec.caption = caption;
    rec.text = text;
    rec.buttons = MsgButton::Yes | MsgButton::No;
    rec.choices = {firstChoice, secondChoice};
    return present(rec, nullptr) == MsgButton::Yes;
}

bool MessageService::inputText(const QString& caption, const QString& prompt, QString& value)
{
    MsgRecord rec;
    rec.kind = MsgKind::Input;
    rec.caption = caption;
    rec.text = prompt;
    rec.buttons = MsgButton::Ok | MsgButton::Cancel;
    rec.defaultButton = MsgButton::Ok;
    rec.inputValue = value;
    // The box writes into a copy, so the caller's text changes only on OK; a cancelled box, or the
    // console, which never writes the copy, leaves it as it was.
    QString result = value;
    const bool ok = present(rec, &result) == MsgButton::Ok;
    if (ok) value = result;
    return ok;
}

void MessageService::timedMessage(const QString& caption, const QString& text, int durationMs)
{
    MsgRecord rec;
    rec.kind = MsgKind::Timed;
    rec.caption = caption;
    rec.text = text;
    rec.durationMs = durationMs;
    // Timed messages bypass present: a script records them without taking a queued answer and
    // without calling the unexpected handler.
    if (m_script) {
        m_script->m_shown.append(rec);
        return;
    }
    if (m_presenter)
        m_presenter->showTimed(rec);
    else
        presentOnConsole(rec);
}

MsgButton MessageService::present(MsgRecord& rec, QString* value)
{
    if (m_script) {
        MessageScript& s = *m_script;
        // The record is appended before the handler runs, so a handler can see the box through
        // shown(); if the handler returns, the box gets the escape answer.
        if (s.m_answers.empty()) {
            rec.answer = escapeAnswer(rec.buttons);
            s.m_shown.append(rec);
            if (s.m_unexpected)
                s.m_unexpected(rec);
            else
                unexpectedBox(rec);
            return rec.answer;
        }
        const MessageScript::Answer a = s.m_answers.front();
        s.m_answers.pop_front();
        // An input answer confirms any box with OK, whatever buttons it offers; the text is
        // dropped when the box has no value to write to.
        if (a.isInput) {
            rec.answer = MsgButton::Ok;
            if (value) *value = a.text;
        } else {
            // A button answer is returned as queued even if the box does not offer it; for an
            // input box the value is left alone, so answer(Ok) confirms the initial text.
            rec.answer = a.button;
        }
        s.m_shown.append(rec);
        return rec.answer;
    }
    if (m_presenter) return m_presenter->present(rec, value);
    return presentOnConsole(rec);
}

MsgButton MessageService::presentOnConsole(MsgRecord& rec)
{
    // Carriage returns are the boxes' line breaks; on a console they would overwrite the
    // line, so they become spaces and the box stays one line.
    QString text = rec.text;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // simplified() also trims and collapses the runs of blanks left by the replacements, so
    // "a\r\n\r\nb" prints as "a b".
    QTextStream(stderr) << rec.caption << ": " << text.simplified() << Qt::endl;
    // The console answers as a person closing the box would, so a question never gets Yes here.
    rec.answer = escapeAnswer(rec.buttons);
    return rec.answer;
}

MessageScript::MessageScript()
{
    MessageService& service = MessageService::instance();
    // The displaced script's queue is hidden, not consumed, until this one is destroyed.
    m_previous = service.m_script;
    service.m_script = this;
}

MessageScript::~MessageScript()
{
    // Restores the script displaced at construction, so scripts must end in reverse order of
    // creation.
    MessageService::instance().m_script = m_previous;
}

MessageScript& MessageScript::answer(MsgButton button)
{
    m_answers.push_back({button, {}, false});
    return *this;
}

MessageScript& MessageScript::answerInput(const QString& text)
{
    m_answers.push_back({MsgButton::Ok, text, true});
    return *this;
}

QStringList MessageScript::shownTexts() const
{
    QStringList texts;
    // Texts come in the order shown, timed messages included.
    for (const MsgRecord& r : m_shown)
        texts << r.text;
    return texts;
}
