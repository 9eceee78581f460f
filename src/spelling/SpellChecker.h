#pragma once
// The spelling checker: a hunspell dictionary of the system (en_US by default, from
// /usr/share/hunspell or the folder named by JAILCFG_HUNSPELL_DIR), the user's own word
// list, and the words the user chose to ignore while the checker lives.
//
//   SpellChecker checker({.userDictionary = SpellChecker::userDictionaryFile(siteFolder, userName)});
//   if (!checker.isReady()) MessageService::instance().error(checker.errorText());
//   auto miss = checker.nextMisspelling(text, 0);   // the first unknown word, if any
//
// The user's word list is a text file of one word a line, in the folder "Spelling" of the
// site configuration folder, named after the user: a word added is written there at once
// and is known to every checker made for that user afterwards.
//
// A checker whose dictionary cannot be read is not ready: it knows no word, finds no
// misspelling and says why in errorText(); it never fails otherwise.
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Hunspell;

class SpellChecker
{
public:
    struct Options
    {
        QString dictionaryFolder; // empty: JAILCFG_HUNSPELL_DIR, else the system's folders
        QString language = QStringLiteral("en_US");
        QString userDictionary; // the user's word list (empty: none)
    };

    // A word not in the dictionaries, where it stands in the text.
    struct Misspelling
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QString word;
    };

    explicit SpellChecker(const Options& options);
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool isReady() const { return bool(m_hunspell); }
    // Why the checker is not ready (empty when it is).
    QString errorText() const { return m_error; }

    // A word in the dictionary, the user's list or the ignored words.
    bool isKnown(const QString& word) const;
    QStringList suggestions(const QString& word) const;
    // The first unknown word that starts at or after from; none at the end of the text.
    std::optional<Misspelling> nextMisspelling(const QString& text, qsizetype from = 0) const;

    // Known until the checker goes.
    void ignore(const QString& word);
    // Adds the word to the user's list (file and checker). False, with the reason in
    // *error, when the list cannot be written; the word is then known until the checker
    // goes.
    bool addToUserDictionary(const QString& word, QString* error = nullptr);

    // The user's word list in the site configuration folder: <folder>/Spelling/<NAME>_sp.dic,
    // NAME being the user name cleaned to letters, digits, "_" and "-" (any other character
    // becomes "_"), so that no user name reaches another folder.
    static QString userDictionaryFile(const QString& siteConfigFolder, const QString& userName);
    static QString cleanedUserName(const QString& userName);
    // The folders searched for the system's dictionaries, in order.
    static QStringList dictionaryFolders();

private:
    void load(const Options& options);
    bool addToHunspell(const QString& word);

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_error;
    QString m_userDictionary;
    QSet<QString> m_ignored;
};
