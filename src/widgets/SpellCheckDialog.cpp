/*
 * Runs an interactive spelling check over the dialog's own copy of the text. advance() asks the
 * checker for the next unknown word from a position, applies any change-all replacement without
 * asking, and stops at the first word that needs a decision; showCurrent() then displays it.
 * m_start and m_length mark that word inside m_text. Each button acts on it and then resumes from
 * just past it. At the end of the text m_length is 0, so atEnd() is true, and a visible dialog
 * accepts itself; CheckSpelling wraps the dialog, copies the edited text back and reports the
 * result.
 */
#include "widgets/SpellCheckDialog.h"

#include "platform/MessageService.h"
#include "spelling/SpellChecker.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

SpellCheckResult CheckSpelling(SpellChecker& checker, QString& text, QWidget* parent)
{
    if (!checker.isReady()) {
        MessageService::instance().error(checker.errorText());
        return SpellCheckResult::NotReady;
    }
    SpellCheckDialog dialog(checker, text, parent);
    // When the text has no unknown word, the constructor has already reached the end, so the
    // dialog is never shown and the check counts as completed; otherwise only an accepted dialog
    // completes it.
    const bool completed = dialog.atEnd() || dialog.exec() == QDialog::Accepted;
    // The text is copied back in both cases, so a stopped check keeps the changes made before
    // Close.
    text = dialog.text();
    if (completed) MessageService::instance().information(SpellCheckCompleteText);
    return completed ? SpellCheckResult::Completed : SpellCheckResult::Stopped;
}

SpellCheckDialog::SpellCheckDialog(SpellChecker& checker, const QString& text, QWidget* parent)
    : QDialog(parent), m_checker(checker), m_text(text)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    setWindowTitle(QStringLiteral("Spelling"));
    txtContext = new QPlainTextEdit(this);
    txtContext->setObjectName(QStringLiteral("txtContext"));
    txtContext->setReadOnly(true);
    // Room for about 50 average characters and 5 lines of context.
    txtContext->setMinimumSize(fontMetrics().averageCharWidth() * 50, fontMetrics().lineSpacing() * 5);
    edtChangeTo = new QLineEdit(this);
    edtChangeTo->setObjectName(QStringLiteral("edtChangeTo"));
    lstSuggestions = new QListWidget(this);
    lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    auto button = [this](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // No button is auto-default, so Enter goes to btnChange, the default button set below.
        b->setAutoDefault(false);
    };
    button(btnIgnore, "btnIgnore", "&Ignore");
    button(btnIgnoreAll, "btnIgnoreAll", "I&gnore All");
    button(btnChange, "btnChange", "&Change");
    button(btnChangeAll, "btnChangeAll", "Change A&ll");
    button(btnAdd, "btnAdd", "&Add to My Dictionary");
    button(btnClose, "btnClose", "Cl&ose");
    btnChange->setDefault(true);

    auto* notFound = new QLabel(QStringLiteral("Not in dictionary:"), this);
    auto* changeTo = new QLabel(QStringLiteral("C&hange to:"), this);
    changeTo->setBuddy(edtChangeTo);
    auto* suggestions = new QLabel(QStringLiteral("&Suggestions:"), this);
    suggestions->setBuddy(lstSuggestions);
    auto* grid = new QGridLayout(this);
    grid->addWidget(notFound, 0, 0, 1, 2);
    grid->addWidget(txtContext, 1, 0, 1, 2);
    grid->addWidget(changeTo, 2, 0);
    grid->addWidget(edtChangeTo, 2, 1);
    grid->addWidget(suggestions, 3, 0, Qt::AlignTop);
    grid->addWidget(lstSuggestions, 3, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnIgnore, btnIgnoreAll, btnChange, btnChangeAll, btnAdd})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    grid->addLayout(buttons, 0, 2, 4, 1);

    // Picking a suggestion copies it into the Change to box, which Change and Change All read.
    connect(lstSuggestions, &QListWidget::currentTextChanged, edtChangeTo, &QLineEdit::setText);
    connect(lstSuggestions, &QListWidget::itemDoubleClicked, btnChange, &QPushButton::click);
    connect(btnIgnore, &QPushButton::clicked, this, [this] { advance(m_start + m_length); });
    connect(btnIgnoreAll, &QPushButton::clicked, this, [this] {
        m_checker.ignore(word());
        advance(m_start + m_length);
    });
    connect(btnChange, &QPushButton::clicked, this, [this] {
        replaceCurrent(edtChangeTo->text());
        advance(m_start + m_length);
    });
    connect(btnChangeAll, &QPushButton::clicked, this, [this] {
        // The map is keyed by the word before it is replaced, which is the text advance() later
        // compares with each new miss.
        m_changeAll.insert(word(), edtChangeTo->text());
        replaceCurrent(edtChangeTo->text());
        advance(m_start + m_length);
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        QString error;
        if (!m_checker.addToUserDictionary(word(), &error)) MessageService::instance().error(error);
        // The check moves on even when the word could not be added; the error has already been
        // shown.
        advance(m_start + m_length);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // This runs before the dialog is shown, so reaching the end here does not accept it (see the
    // isVisible() check in advance).
    advance(0);
}

QString SpellCheckDialog::word() const
{
    return m_text.mid(m_start, m_length);
}

void SpellCheckDialog::replaceCurrent(const QString& replacement)
{
    m_text.replace(m_start, m_length, replacement);
    // The length follows the replacement so the next search starts after it: changing "teh" at 0
    // to "then" gives length 4 and resumes at 4.
    m_length = replacement.size();
}

void SpellCheckDialog::advance(qsizetype from)
{
    for (;;) {
        const auto miss = m_checker.nextMisspelling(m_text, from);
        if (!miss) {
            // A start at the text's end with length 0 makes atEnd() true.
            m_start = m_text.size();
            m_length = 0;
            // A hidden dialog is not accepted, as during the constructor; CheckSpelling reads
            // atEnd() instead.
            if (isVisible()) accept();
            return;
        }
        m_start = miss->start;
        m_length = miss->length;
        const auto change = m_changeAll.constFind(miss->word);
        if (change == m_changeAll.constEnd()) break;
        replaceCurrent(*change);
        // A change-all replacement is applied without asking, and the search continues past the
        // replaced text.
        from = m_start + m_length;
    }
    showCurrent();
}

void SpellCheckDialog::showCurrent()
{
    txtContext->setPlainText(m_text);
    QTextCursor cursor(txtContext->document());
    cursor.setPosition(int(m_start));
    cursor.setPosition(int(m_start + m_length), QTextCursor::KeepAnchor);
    QTextEdit::ExtraSelection marked;
    marked.cursor = cursor;
    marked.format.setFontWeight(QFont::Bold);
    marked.format.setForeground(Qt::red);
    marked.format.setFontUnderline(true);
    txtContext->setExtraSelections({marked});
    txtContext->setTextCursor(cursor);
    txtContext->ensureCursorVisible();

    const QStringList suggestions = m_checker.suggestions(word());
    lstSuggestions->clear();
    lstSuggestions->addItems(suggestions);
    // With no suggestion the word itself is offered; otherwise selecting row 0 fills the Change to
    // box through the currentTextChanged connection.
    if (suggestions.isEmpty())
        edtChangeTo->setText(word());
    else
        lstSuggestions->setCurrentRow(0);
    edtChangeTo->setFocus();
    edtChangeTo->selectAll();
}
