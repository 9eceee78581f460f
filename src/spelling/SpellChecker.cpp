/*
 * Wraps a Hunspell dictionary, found by searching folders for the pair <language>.aff and
 * <language>.dic, and loads the user's word list into it line by line. Every word is converted to
 * the dictionary's encoding (UTF-8 or Latin-1) before each Hunspell call. Lookups first consult an
 * in-memory set of ignored words. nextMisspelling scans text for runs of word characters, trims
 * quotes, skips runs holding a digit, and returns the first run that isKnown rejects. A failed
 * load leaves m_hunspell null with m_error set, and every query then returns false, empty or
 * nullopt.
 */
#include "spelling/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <hunspell/hunspell.hxx>
#include <string>

namespace {

// Letters, digits and apostrophes make a word; a word with a digit in it (a code, a
// dose) is not checked.
bool isWordChar(QChar c)
{
    // The curly apostrophe 0x2019 counts too, so a word such as "don’t" stays one run; isKnown
    // later maps it to the plain apostrophe.
    return c.isLetterOrNumber() || c == QLatin1Char('\'') || c == QChar(0x2019);
}

} // namespace

// Delegates with default Options: en_US, the searched system folders, and no user list.
SpellChecker::SpellChecker() : SpellChecker(Options{})
{
}

SpellChecker::SpellChecker(const Options& options)
{
    // load reports a missing or unusable dictionary through m_error rather than by throwing, so
    // callers check isReady() afterwards.
    load(options);
}

SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::dictionaryFolders()
{
    QStringList folders;
    // A non-empty JAILCFG_HUNSPELL_DIR is searched ahead of the fixed folders; an unset or empty
    // variable adds nothing.
    const QString own = qEnvironmentVariable("JAILCFG_HUNSPELL_DIR");
    if (!own.isEmpty()) folders << own;
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell/dicts")
            << QStringLiteral("/usr/share/myspell");
    return folders;
}

void SpellChecker::load(const Options& options)
{
    // Stored before any dictionary check, so addToUserDictionary can still write the file when the
    // dictionary failed to load.
    m_userDictionary = options.userDictionary;
    const QStringList folders =
        options.dictionaryFolder.isEmpty() ? dictionaryFolders() : QStringList{options.dictionaryFolder};
    QString aff;
    QString dic;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QString a = dir.filePath(options.language + QStringLiteral(".aff"));
        const QString d = dir.filePath(options.language + QStringLiteral(".dic"));
        // The first folder where both files are readable wins; a folder with only one of the pair
        // is skipped, so both files always come from the same folder.
        if (QFileInfo(a).isReadable() && QFileInfo(d).isReadable()) {
            aff = a;
            dic = d;
            break;
        }
    }
    // No folder matched; m_hunspell stays null and the user list is not read at all.
    if (aff.isEmpty()) {
        m_error = QStringLiteral("The spelling dictionary %1 was not found in %2. Install it (Debian: the "
                                 "package hunspell-en-us) to check spelling.")
                      .arg(options.language, folders.join(QStringLiteral(", ")));
        return;
    }
    // Hunspell takes char paths, so the paths are passed in the local file-name encoding from
    // QFile::encodeName.
    m_hunspell =
        std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    const std::string encoding = m_hunspell->get_dict_encoding();
    // Only these two are accepted because every conversion below is either toUtf8 or toLatin1; any
    // other dictionary is dropped and the checker is not ready.
    if (encoding != "UTF-8" && encoding != "ISO8859-1") {
        m_hunspell.reset();
        m_error =
            QStringLiteral("The spelling dictionary %1 uses the character set %2, which the checker does "
                           "not read.")
                .arg(dic, QString::fromStdString(encoding));
        return;
    }

    QFile words(m_userDictionary);
    // A missing or unreadable user list is skipped without an error; each trimmed non-empty line
    // is one word, read as UTF-8 whatever the dictionary's encoding.
    if (!m_userDictionary.isEmpty() && words.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&words);
        in.setEncoding(QStringConverter::Utf8);
        QString line;
        while (in.readLineInto(&line)) {
            const QString word = line.trimmed();
            if (!word.isEmpty()) addToHunspell(word);
        }
    }
}

bool SpellChecker::addToHunspell(const QString& word)
{
    if (!m_hunspell) return false;
    // A Latin-1 dictionary gets toLatin1, which replaces characters above 0xFF with '?'.
    const bool utf8 = m_hunspell->get_dict_encoding() == "UTF-8";
    const QByteArray bytes = utf8 ? word.toUtf8() : word.toLatin1();
    // Hunspell's add returns 0 on success; any other value gives false, and addToUserDictionary
    // then puts the word in the ignored set instead.
    return m_hunspell->add(std::string(bytes.constData(), size_t(bytes.size()))) == 0;
}

bool SpellChecker::isKnown(const QString& word) const
{
    if (!m_hunspell) return false;
    // Ignored words match exactly and case-sensitively, before apostrophe normalisation, so an
    // ignored word typed with the curly apostrophe does not cover its plain form.
    if (m_ignored.contains(word)) return true;
    const bool utf8 = m_hunspell->get_dict_encoding() == "UTF-8";
    // A Latin-1 dictionary cannot hold characters above 0xFF, so such a word is reported unknown
    // instead of being converted to '?' and possibly matching.
    if (!utf8) {
        for (QChar c : word)
            if (c.unicode() > 0xFF) return false;
    }
    QString normalised = word;
    normalised.replace(QChar(0x2019), QLatin1Char('\''));
    const QByteArray bytes = utf8 ? normalised.toUtf8() : normalised.toLatin1();
    return m_hunspell->spell(std::string(bytes.constData(), size_t(bytes.size())));
}

QStringList SpellChecker::suggestions(const QString& word) const
{
    QStringList result;
    if (!m_hunspell) return result;
    const bool utf8 = m_hunspell->get_dict_encoding() == "UTF-8";
    // Unlike isKnown, no apostrophe normalisation happens here; each suggestion is decoded back
    // with the dictionary's encoding.
    const QByteArray bytes = utf8 ? word.toUtf8() : word.toLatin1();
    for (const std::string& s : m_hunspell->suggest(std::string(bytes.constData(), size_t(bytes.size())))) {
        const QByteArray b(s.data(), qsizetype(s.size()));
        result << (utf8 ? QString::fromUtf8(b) : QString::fromLatin1(b));
    }
    return result;
}

std::optional<SpellChecker::Misspelling> SpellChecker::nextMisspelling(const QString& text,
                                                                       qsizetype from) const
{
    if (!m_hunspell) return std::nullopt;
    // A negative from is clamped to 0.
    qsizetype i = qMax<qsizetype>(0, from);
    // A position inside a word starts at the word's end.
    while (i > 0 && i < text.size() && isWordChar(text.at(i - 1)) && isWordChar(text.at(i)))
        ++i;
    // Example: for "ab cd" with from 1, both text[0] and text[1] are word characters, so i moves
    // to 2 and "ab" is skipped; "cd" is then checked.
    while (i < text.size()) {
        if (!isWordChar(text.at(i))) {
            ++i;
            continue;
        }
        // end runs over the whole word and notes any digit, so a run like "x2" is skipped
        // entirely.
        qsizetype end = i;
        bool digit = false;
        while (end < text.size() && isWordChar(text.at(end))) {
            digit = digit || text.at(end).isDigit();
            ++end;
        }
        qsizetype start = i;
        qsizetype stop = end;
        auto isQuote = [&](qsizetype p) {
            return text.at(p) == QLatin1Char('\'') || text.at(p) == QChar(0x2019);
        };
        // Leading and trailing quotes are trimmed, so "'tis'" is checked as "tis" while the inner
        // apostrophe of "don't" stays; start and stop become the reported span.
        while (start < stop && isQuote(start))
            ++start;
        while (stop > start && isQuote(stop - 1))
            --stop;
        // i moves past the whole run, trimmed quotes included, so they are never revisited.
        i = end;
        // A run made only of quotes trims to nothing and is passed over, like any run containing a
        // digit.
        if (digit || start == stop) continue;
        const QString word = text.mid(start, stop - start);
        // The span is the trimmed word in text; passing start + length as from continues the scan
        // after it.
        if (!isKnown(word)) return Misspelling{start, stop - start, word};
    }
    return std::nullopt;
}

void SpellChecker::ignore(const QString& word)
{
    // Held only in memory for this checker, and matched exactly by isKnown.
    m_ignored.insert(word);
}

bool SpellChecker::addToUserDictionary(const QString& word, QString* error)
{
    const QString w = word.trimmed();
    // The file stores one word per line, so an empty word or one with a newline is refused;
    // nothing is recorded and *error is left as it was.
    if (w.isEmpty() || w.contains(QLatin1Char('\n'))) return false;
    // The word is made known in memory first, so it stays known for this checker even when the
    // file write below fails.
    if (!addToHunspell(w)) m_ignored.insert(w);
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The word \"%1\" could not be added to your dictionary %2: %3")
                         .arg(w, QDir::toNativeSeparators(m_userDictionary), why);
        return false;
    };
    // With no file set the word is known only in memory, and false is returned.
    if (m_userDictionary.isEmpty()) return fail(QStringLiteral("no dictionary file is set."));
    // Like every file of a site: for the site's owner and group only.
    const QString folder = QFileInfo(m_userDictionary).absolutePath();
    if (!QFileInfo::exists(folder)) {
        // mkpath also makes missing parent folders, but permissions are set only on the deepest
        // folder, and only when it was made here.
        if (!QDir().mkpath(folder)) return fail(QStringLiteral("its folder cannot be created."));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup);
    }
    // Checked before opening, because opening in append mode creates the file; only a new file
    // gets permissions set, so an existing list keeps its mode.
    const bool created = !QFileInfo::exists(m_userDictionary);
    // Appended, so that two stations adding words at once keep both.
    QFile file(m_userDictionary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return fail(file.errorString());
    // Written as UTF-8 to match how load reads the list back.
    const QByteArray line = w.toUtf8() + '\n';
    if (created)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    // A short write or a failed flush counts as failure, although the word is already known in
    // memory.
    if (file.write(line) != line.size() || !file.flush()) return fail(file.errorString());
    return true;
}

QString SpellChecker::cleanedUserName(const QString& userName)
{
    QString name;
    // Trimmed and upper-cased first; only ASCII letters, digits, '_' and '-' pass, so "ann lee"
    // becomes "ANN_LEE", and '/', '.' and non-ASCII letters become '_'.
    for (QChar c : userName.trimmed().toUpper()) {
        const bool plain = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                           c == QLatin1Char('-');
        name += plain ? c : QLatin1Char('_');
    }
    // Capped at 64 characters; an empty or all-blank name gives "_", so a file name is always
    // produced.
    name = name.left(64);
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QString SpellChecker::userDictionaryFile(const QString& siteConfigFolder, const QString& userName)
{
    // Example: a site folder "/site" and the user "j.doe" give "/site/Spelling/J_DOE_sp.dic".
    return QDir(siteConfigFolder)
        .filePath(QStringLiteral("Spelling/") + cleanedUserName(userName) + QStringLiteral("_sp.dic"));
}
