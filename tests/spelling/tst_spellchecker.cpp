// The spelling checker over the system's dictionary: unknown words are found where they
// stand, with suggestions; words with digits and quoted words are read as people write
// them; the user's own word list is kept per user in the site folder, under a cleaned
// name that never leaves it; a missing dictionary is said, not a crash.
#include "spelling/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Most cases use the system's dictionary through a default-built SpellChecker. The word-list cases
// pass .userDictionary as a path from userDictionaryFile, and missingDictionary points
// .dictionaryFolder at an empty folder.
class TestSpellChecker : public QObject
{
    Q_OBJECT
private slots:
    void findsUnknownWords_data();
    void findsUnknownWords();
    void offersSuggestions();
    void userDictionaryIsKeptPerUser();
    void twoStationsAddAtOnce();
    void userNamesStayInTheFolder_data();
    void userNamesStayInTheFolder();
    void unwritableUserDictionary();
    void missingDictionary();
};

// from is where the search starts in text; start is the expected index of the first unknown word,
// or -1 when there is none.
void TestSpellChecker::findsUnknownWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<QString>("word"); // the first unknown word; empty: none
    QTest::addColumn<qsizetype>("start");
    // "Increased risk of " is 18 characters long, so "bleding" starts at index 18.
    QTest::newRow("plain") << "Increased risk of bleding." << qsizetype(0) << "bleding" << qsizetype(18);
    QTest::newRow("all known") << "Take with water, twice a day." << qsizetype(0) << "" << qsizetype(-1);
    // "500MG" and "10xq" hold digits, so they are passed over instead of being reported as
    // unknown.
    QTest::newRow("digits are not checked")
        << "Give 500MG or 10xq daily" << qsizetype(0) << "" << qsizetype(-1);
    // The apostrophes in "Don't" and "inmate's" stay inside their words, but the quote marks
    // around 'medicne' are not part of it. The word is found at 33, just after the opening mark at
    // 32.
    QTest::newRow("apostrophes") << "Don't take it with the inmate's 'medicne'" << qsizetype(0) << "medicne"
                                 << qsizetype(33);
    // A search from index 2, inside the first "heavvy", skips that word. The one reported is the
    // second, at 7: six letters plus a blank.
    QTest::newRow("from inside a word") << "heavvy heavvy" << qsizetype(2) << "heavvy" << qsizetype(7);
    // A start beyond the end of the text finds nothing and does not fail.
    QTest::newRow("from past the end") << "heavvy" << qsizetype(40) << "" << qsizetype(-1);
    // Letters of a non-Latin script form a word like any other: the three letters after "Take "
    // are reported at 5.
    QTest::newRow("non-latin letters")
        << "Take \u0436\u0436\u0436 daily" << qsizetype(0) << "\u0436\u0436\u0436" << qsizetype(5);
}

void TestSpellChecker::findsUnknownWords()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, from);
    QFETCH(QString, word);
    QFETCH(qsizetype, start);
    SpellChecker checker;
    QVERIFY2(checker.isReady(), qPrintable(checker.errorText()));
    const auto miss = checker.nextMisspelling(text, from);
    if (word.isEmpty()) {
        QVERIFY2(!miss, qPrintable(miss ? miss->word : QString()));
        return;
    }
    QVERIFY(miss);
    QCOMPARE(miss->word, word);
    QCOMPARE(miss->start, start);
    // The reported start and length mark exactly that word in the text.
    QCOMPARE(text.mid(miss->start, miss->length), word);
}

void TestSpellChecker::offersSuggestions()
{
    SpellChecker checker;
    QVERIFY(checker.suggestions(QStringLiteral("hedache")).contains(QStringLiteral("headache")));
    QVERIFY(checker.isKnown(QStringLiteral("headache")));
    QVERIFY(!checker.isKnown(QStringLiteral("hedache")));
    // ignore makes the word known to this checker at once.
    checker.ignore(QStringLiteral("hedache"));
    QVERIFY(checker.isKnown(QStringLiteral("hedache")));
    // Ignoring lasts only as long as the checker.
    QVERIFY(!SpellChecker().isKnown(QStringLiteral("hedache")));
}

void TestSpellChecker::userDictionaryIsKeptPerUser()
{
    QTemporaryDir site;
    const QString mine = SpellChecker::userDictionaryFile(site.path(), QStringLiteral("jsmith"));
    const QString theirs = SpellChecker::userDictionaryFile(site.path(), QStringLiteral("CLERK"));
    // The user name is upper-cased, and the list lives in the site's Spelling sub-folder as
    // JSMITH_sp.dic.
    QCOMPARE(mine, QDir(site.path()).filePath(QStringLiteral("Spelling/JSMITH_sp.dic")));
    {
        // This checker lives only in the block, so the checker below finds the words only through
        // the file.
        SpellChecker checker({.userDictionary = mine});
        QVERIFY(!checker.isKnown(QStringLiteral("Xarelto")));
        QString error;
        QVERIFY2(checker.addToUserDictionary(QStringLiteral("Xarelto"), &error), qPrintable(error));
        QVERIFY(checker.addToUserDictionary(QStringLiteral("Eliquis")));
        QVERIFY(checker.isKnown(QStringLiteral("Xarelto")));
    }
    SpellChecker again({.userDictionary = mine});
    QVERIFY(again.isKnown(QStringLiteral("Xarelto")));
    QVERIFY(again.isKnown(QStringLiteral("Eliquis")));
    QVERIFY(!again.nextMisspelling(QStringLiteral("Xarelto and Eliquis")));
    // CLERK's list is a different file, so jsmith's words are unknown to it.
    SpellChecker other({.userDictionary = theirs});
    QVERIFY(!other.isKnown(QStringLiteral("Xarelto")));
    // Nothing of a site is for other accounts.
    QCOMPARE(QFileInfo(mine).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

// Two stations of one site adding words to the same user's list at the same moment: every
// word of both is in the list afterwards.
void TestSpellChecker::twoStationsAddAtOnce()
{
    QTemporaryDir site;
    const QString words = SpellChecker::userDictionaryFile(site.path(), QStringLiteral("ADMIN"));
    // Each station adds 200 words: the prefix, then letter i%26, then letter i/26. So i = 27 gives
    // "bb" and i = 199 gives "rh", and all 200 differ.
    const int count = 200;
    std::unique_ptr<QProcess> stations[2];
    const QString prefixes[2] = {QStringLiteral("zqx"), QStringLiteral("vjk")};
    for (int i = 0; i < 2; ++i) {
        stations[i] = std::make_unique<QProcess>();
        // Both helpers start before either is waited for, so their adds to the one file overlap.
        stations[i]->start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_addwords"),
                           {words, prefixes[i], QString::number(count)});
    }
    for (auto& p : stations) {
        QVERIFY(p->waitForFinished(60000));
        // NormalExit rules out a crash; exit code 0 means each of the helper's adds reported
        // success.
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    SpellChecker checker({.userDictionary = words});
    for (const QString& prefix : prefixes)
        for (int i = 0; i < count; ++i) {
            const QString word = prefix + QChar(u'a' + i % 26) + QChar(u'a' + i / 26);
            QVERIFY2(checker.isKnown(word), qPrintable(word));
        }
    QFile file(words);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // With one line per word, exactly 400 lines means no word was lost and none was written twice.
    QCOMPARE(file.readAll().count('\n'), 2 * count);
}

// The name is upper-cased, and the dots, slashes, backslash, blank and accented letter here each
// become "_". So "../x" gives "___X" and "j müller" gives "J_M_LLER"; an empty name gives
// "__sp.dic".
void TestSpellChecker::userNamesStayInTheFolder_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "ADMIN"
                           << "ADMIN_sp.dic";
    QTest::newRow("lower case") << "clerk"
                                << "CLERK_sp.dic";
    QTest::newRow("parent folder") << "../x"
                                   << "___X_sp.dic";
    QTest::newRow("sub-folder") << "a/b"
                                << "A_B_sp.dic";
    QTest::newRow("backslash") << "DOM\\user"
                               << "DOM_USER_sp.dic";
    QTest::newRow("dots only") << ".."
                               << "___sp.dic";
    QTest::newRow("empty") << ""
                           << "__sp.dic";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "_ETC_PASSWD_sp.dic";
    QTest::newRow("blank and accent") << "j m\u00fcller"
                                      << "J_M_LLER_sp.dic";
}

void TestSpellChecker::userNamesStayInTheFolder()
{
    QFETCH(QString, user);
    QFETCH(QString, fileName);
    QTemporaryDir site;
    const QString file = SpellChecker::userDictionaryFile(site.path(), user);
    QCOMPARE(QFileInfo(file).fileName(), fileName);
    // Whatever the name, the file sits directly in the site's Spelling folder.
    QCOMPARE(QFileInfo(file).absolutePath(), QDir(site.path()).filePath(QStringLiteral("Spelling")));
    SpellChecker checker({.userDictionary = file});
    QVERIFY(checker.addToUserDictionary(QStringLiteral("Zyrtecx")));
    QVERIFY(QFileInfo::exists(file));
    QDir spelling(QDir(site.path()).filePath(QStringLiteral("Spelling")));
    // The add leaves only the list itself in Spelling and, below, nothing but Spelling in the site
    // folder.
    QCOMPARE(spelling.entryList(QDir::Files), QStringList{fileName});
    QCOMPARE(QDir(site.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Spelling"});
}

void TestSpellChecker::unwritableUserDictionary()
{
    QTemporaryDir site;
    // A file where the folder should be: the list cannot be written.
    QFile blocker(QDir(site.path()).filePath(QStringLiteral("Spelling")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SpellChecker checker(
        {.userDictionary = SpellChecker::userDictionaryFile(site.path(), QStringLiteral("ADMIN"))});
    QString error;
    // The add fails, and its error names both the word and the list file.
    QVERIFY(!checker.addToUserDictionary(QStringLiteral("Xarelto"), &error));
    QVERIFY2(error.contains(QStringLiteral("Xarelto")) && error.contains(QStringLiteral("ADMIN_sp.dic")),
             qPrintable(error));
    // Known for the rest of the check all the same.
    QVERIFY(checker.isKnown(QStringLiteral("Xarelto")));
}

void TestSpellChecker::missingDictionary()
{
    QTemporaryDir empty;
    // The empty folder holds no en_US dictionary, so the checker cannot get ready.
    SpellChecker checker({.dictionaryFolder = empty.path(), .language = QStringLiteral("en_US")});
    QVERIFY(!checker.isReady());
    // The error text names the language and the folder that was searched.
    QVERIFY2(checker.errorText().contains(QStringLiteral("en_US")) &&
                 checker.errorText().contains(empty.path()),
             qPrintable(checker.errorText()));
    // Without a dictionary the checker reports no misspelling, offers no suggestions and adds no
    // word, instead of failing.
    QVERIFY(!checker.nextMisspelling(QStringLiteral("anything at al")));
    QVERIFY(checker.suggestions(QStringLiteral("al")).isEmpty());
    QVERIFY(!checker.addToUserDictionary(QStringLiteral("word")));
}

QTEST_GUILESS_MAIN(TestSpellChecker)
#include "tst_spellchecker.moc"
