#pragma once
// The spelling check of a text, word by word, in a dialog: each word the checker does not
// know is shown in its place with the checker's suggestions, and the user changes it (this
// once or everywhere), ignores it (this once or everywhere) or adds it to the user's own
// dictionary.
//
//   QString text = memo->toPlainText();
//   if (CheckSpelling(checker, text, this) == SpellCheckResult::Completed) memo->setPlainText(text);
//
// CheckSpelling says when it is done ("The spelling check is complete."), and says why when
// the checker has no dictionary; tests answer those boxes with a MessageScript and drive
// the dialog through onNextModal<SpellCheckDialog>.
#include <QDialog>
#include <QHash>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class SpellChecker;

enum class SpellCheckResult
{
    NotReady,  // no dictionary: the checker's reason was shown, the text is unchanged
    Completed, // every word was looked at; the text holds the changes made
    Stopped,   // the dialog was closed early; the text holds the changes made until then
};

inline const QString SpellCheckCompleteText = QStringLiteral("The spelling check is complete.");

SpellCheckResult CheckSpelling(SpellChecker& checker, QString& text, QWidget* parent = nullptr);

class SpellCheckDialog : public QDialog
{
    Q_OBJECT
public:
    // Starts at the first unknown word of text (atEnd() when there is none).
    SpellCheckDialog(SpellChecker& checker, const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool atEnd() const { return m_length == 0; }
    // The unknown word shown.
    QString word() const;

    QPlainTextEdit* txtContext = nullptr; // the text, the word marked
    QLineEdit* edtChangeTo = nullptr;
    QListWidget* lstSuggestions = nullptr;
    QPushButton* btnIgnore = nullptr;
    QPushButton* btnIgnoreAll = nullptr;
    QPushButton* btnChange = nullptr;
    QPushButton* btnChangeAll = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClose = nullptr;

private:
    // Moves to the next unknown word at or after from (changing those the user chose to
    // change everywhere); accepts the dialog at the end of the text.
    void advance(qsizetype from);
    void replaceCurrent(const QString& replacement);
    void showCurrent();

    SpellChecker& m_checker;
    QString m_text;
    qsizetype m_start = 0;
    qsizetype m_length = 0;
    QHash<QString, QString> m_changeAll;
};
