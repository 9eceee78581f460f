// The spelling dialog, driven as a person drives it: each unknown word is shown with
// suggestions and is changed, changed everywhere, ignored, ignored everywhere or added to
// the user's dictionary (known to the next check); closing early keeps the changes made;
// the end of the check is said; a checker without a dictionary says why and changes
// nothing.
#include "ModalHelper.h"
#include "platform/MessageService.h"
#include "spelling/SpellChecker.h"
#include "widgets/SpellCheckDialog.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One step of the user: the word the dialog must show and the button pressed (with the
// "change to" text typed first when given).
struct Step
{
    // The word the dialog must be showing when this step starts.
    QString word;
    // Object name of the button to press; the test finds it with findChild.
    QString button;
    // When empty, nothing is typed and the change-to box is left as the dialog filled it. In the
    // first data row, that gives the suggestion "water".
    QString changeTo;
};

} // namespace

// QList<Step> must be a registered metatype to be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Step>)

class TestSpellCheckDialog : public QObject
{
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
    void wordAddedIsKnownNextTime();
    void noUnknownWordShowsNoDialog();
    void missingDictionaryIsSaid();
    void screenshot();
};

void TestSpellCheckDialog::steps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("completed");
    QTest::newRow("change to the first suggestion")
        << "Take with watter." << QList<Step>{{"watter", "btnChange", {}}} << "Take with water." << true;
    QTest::newRow("typed replacement")
        << "Take with watter." << QList<Step>{{"watter", "btnChange", "milk"}} << "Take with milk." << true;
    // Ignore skips only this occurrence, so the second "fod" is shown again and changed.
    QTest::newRow("ignore once, then asked again")
        << "fod and fod" << QList<Step>{{"fod", "btnIgnore", {}}, {"fod", "btnChange", "food"}}
        << "fod and food" << true;
    QTest::newRow("ignore all") << "fod and fod" << QList<Step>{{"fod", "btnIgnoreAll", {}}} << "fod and fod"
                                << true;
    // "pill" is shorter than "tabblet", and all three occurrences, separated by different
    // punctuation, must be replaced.
    QTest::newRow("change all, shorter and longer")
        << "tabblet, tabblet; tabblet" << QList<Step>{{"tabblet", "btnChangeAll", "pill"}}
        << "pill, pill; pill" << true;
    // Close at the second word stops the check, yet the first change stays in the text.
    QTest::newRow("close early keeps the changes made")
        << "watter and fod" << QList<Step>{{"watter", "btnChange", "water"}, {"fod", "btnClose", {}}}
        << "water and fod" << false;
}

void TestSpellCheckDialog::steps()
{
    QFETCH(QString, text);
    QFETCH(QList<Step>, steps);
    QFETCH(QString, result);
    QFETCH(bool, completed);
    QTemporaryDir site;
    // The user dictionary lives in a temporary folder, so added words never outlast the test.
    SpellChecker checker(
        {.userDictionary = SpellChecker::userDictionaryFile(site.path(), QStringLiteral("ADMIN"))});
    QStringList shownWords;
    bool suggested = false;
    // The callback runs while the dialog is modal. Each step records the shown word and whether
    // any suggestion was listed, and checks that the context contains the word.
    auto probe = onNextModal<SpellCheckDialog>([&](SpellCheckDialog* dialog) {
        for (const Step& step : steps) {
            shownWords << dialog->word();
            suggested = suggested || dialog->lstSuggestions->count() > 0;
            QVERIFY(dialog->txtContext->toPlainText().contains(dialog->word()));
            if (!step.changeTo.isEmpty()) {
                dialog->edtChangeTo->selectAll();
                QTest::keyClicks(dialog->edtChangeTo, step.changeTo);
            }
            // A missing button name gives a null pointer here, so the row's names must match the
            // dialog's object names.
            dialog->findChild<QPushButton*>(step.button)->click();
        }
    });
    MessageScript script;
    // Only a completed check announces its end, so only then is an answer queued.
    if (completed) script.answer(MsgButton::Ok);
    QString checked = text;
    // CheckSpelling changes checked in place and reports Completed, or Stopped when the dialog was
    // closed early.
    QCOMPARE(CheckSpelling(checker, checked, nullptr),
             completed ? SpellCheckResult::Completed : SpellCheckResult::Stopped);
    QVERIFY(probe->reached);
    // leftOpen must be false: the steps, not the helper, closed the dialog.
    QVERIFY(!probe->leftOpen);
    QStringList expectedWords;
    for (const Step& s : steps)
        expectedWords << s.word;
    QCOMPARE(shownWords, expectedWords);
    QVERIFY(suggested);
    QCOMPARE(checked, result);
    QCOMPARE(script.shownTexts(), completed ? QStringList{SpellCheckCompleteText} : QStringList{});
}

void TestSpellCheckDialog::wordAddedIsKnownNextTime()
{
    QTemporaryDir site;
    const QString words = SpellChecker::userDictionaryFile(site.path(), QStringLiteral("ADMIN"));
    const QString text = QStringLiteral("Give Xarelto with fod.");
    {
        SpellChecker checker({.userDictionary = words});
        auto probe = onNextModal<SpellCheckDialog>([](SpellCheckDialog* dialog) {
            QCOMPARE(dialog->word(), QStringLiteral("Xarelto"));
            // Add moves on to the next unknown word, "fod", which is ignored only for this check.
            dialog->btnAdd->click();
            QCOMPARE(dialog->word(), QStringLiteral("fod"));
            dialog->btnIgnore->click();
        });
        MessageScript script;
        script.answer(MsgButton::Ok);
        QString checked = text;
        QCOMPARE(CheckSpelling(checker, checked), SpellCheckResult::Completed);
        QVERIFY(probe->reached);
    }
    // Another check for the same user stops only at the word not added.
    SpellChecker next({.userDictionary = words});
    auto probe = onNextModal<SpellCheckDialog>([](SpellCheckDialog* dialog) {
        QCOMPARE(dialog->word(), QStringLiteral("fod"));
        dialog->btnClose->click();
    });
    QString checked = text;
    // Only "fod" stops the second check; closing there gives Stopped.
    QCOMPARE(CheckSpelling(next, checked), SpellCheckResult::Stopped);
    QVERIFY(probe->reached);
}

void TestSpellCheckDialog::noUnknownWordShowsNoDialog()
{
    SpellChecker checker;
    MessageScript script;
    script.answer(MsgButton::Ok);
    QString text = QStringLiteral("Take one tablet with water.");
    // Text with no unknown word opens no dialog, yet the completion message is still shown, and
    // the text is unchanged.
    QCOMPARE(CheckSpelling(checker, text), SpellCheckResult::Completed);
    QCOMPARE(script.shownTexts(), QStringList{SpellCheckCompleteText});
    QCOMPARE(text, QStringLiteral("Take one tablet with water."));
}

void TestSpellCheckDialog::missingDictionaryIsSaid()
{
    QTemporaryDir empty;
    // A dictionary folder with no files leaves the checker not ready: the check shows its
    // errorText once as an error and returns the text untouched.
    SpellChecker checker({.dictionaryFolder = empty.path()});
    MessageScript script;
    script.answer(MsgButton::Ok);
    QString text = QStringLiteral("Take with watter.");
    QCOMPARE(CheckSpelling(checker, text), SpellCheckResult::NotReady);
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    QCOMPARE(script.shown().at(0).text, checker.errorText());
    QCOMPARE(text, QStringLiteral("Take with watter."));
}

void TestSpellCheckDialog::screenshot()
{
    SpellChecker checker;
    SpellCheckDialog dialog(checker, QStringLiteral("Increased risk of bleding when taken together."));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Every button must be at least as wide as its size hint; a failure names the button by its
    // text.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
    // The picture is saved only when the variable names a folder.
    if (!folder.isEmpty()) QVERIFY(dialog.grab().save(QDir(folder).filePath("spelling-dialog.png")));
}

QTEST_MAIN(TestSpellCheckDialog)
#include "tst_spellcheckdialog.moc"
