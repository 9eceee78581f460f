// The mask language: parsing, matching (whole values, beginnings, refusals), forced
// case, literal filling, and the line-edit validator built on it.
#include "platform/EditMask.h"
#include "widgets/EditMaskValidator.h"

#include <QLineEdit>
#include <QTest>

namespace {
// Per the rows below, this takes five digits with an optional dash and four digits after it, so
// "12345" and "12345-6789" are whole values.
const QString Zip = QStringLiteral("*5{#}[-*4#]");
// The commas split the mask into alternatives: seven digits as "555-1234", or an area code in
// parentheses or followed by a dash before the same seven.
const QString Phone = QStringLiteral("*3{#}-*4{#},{(*3{#}),*3{#}-}*3{#}-*4{#}");
} // namespace

// Declared so that State can be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(EditMask::State)

class TestEditMask : public QObject
{
    Q_OBJECT
private slots:
    void matching_data();
    void matching();
    void filling_data();
    void filling();
    void badMasks_data();
    void badMasks();
    void emptyMaskAcceptsAnything();
    void longTextsAgainstLoopingMasks_data();
    void longTextsAgainstLoopingMasks();
    void validatorDrivesLineEdit();
};

void TestEditMask::matching_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<EditMask::State>("state");
    // stored is the text the check gives back, which can differ from what was typed in case, as in
    // "ab-12" stored as "AB-12".
    QTest::addColumn<QString>("stored");
    using S = EditMask::State;

    QTest::newRow("zip 5") << Zip << "12345" << S::Acceptable << "12345";
    QTest::newRow("zip 9") << Zip << "12345-6789" << S::Acceptable << "12345-6789";
    // A text that can still grow into a whole value is Intermediate, while "123456" is Invalid
    // because no continuation of a six-digit start fits the mask.
    QTest::newRow("zip begun") << Zip << "123" << S::Intermediate << "123";
    // Once the dash is typed the optional part has begun, so it must be finished with four digits.
    // "12345-" and "12345-67" are beginnings and "12345-67890" is refused.
    QTest::newRow("zip dash only") << Zip << "12345-" << S::Intermediate << "12345-";
    QTest::newRow("zip short plus4") << Zip << "12345-67" << S::Intermediate << "12345-67";
    QTest::newRow("zip letter") << Zip << "12a45" << S::Invalid << "12a45";
    QTest::newRow("zip too long") << Zip << "123456" << S::Invalid << "123456";
    QTest::newRow("zip plus5") << Zip << "12345-67890" << S::Invalid << "12345-67890";
    // The empty text is the start of every value, so it is Intermediate rather than Invalid.
    QTest::newRow("empty is a beginning") << Zip << "" << S::Intermediate << "";

    QTest::newRow("phone 7") << Phone << "555-1234" << S::Acceptable << "555-1234";
    QTest::newRow("phone paren") << Phone << "(555)555-1234" << S::Acceptable << "(555)555-1234";
    QTest::newRow("phone dashes") << Phone << "555-555-1234" << S::Acceptable << "555-555-1234";
    QTest::newRow("phone begun 10") << Phone << "555-555-12" << S::Intermediate << "555-555-12";
    // An opening parenthesis followed by a dash fits neither area-code alternative, so the whole
    // text is refused.
    QTest::newRow("phone mixed") << Phone << "(555-555-1234" << S::Invalid << "(555-555-1234";
    QTest::newRow("phone blank") << Phone << "555 1234" << S::Invalid << "555 1234";

    // Forced case and the other classes.
    QTest::newRow("upper forced") << "&&-*#"
                                  << "ab-12" << S::Acceptable << "AB-12";
    // "*#" with no count may match no digits at all, so "AB-" is already a whole value.
    QTest::newRow("any star none") << "&&-*#"
                                   << "AB-" << S::Acceptable << "AB-";
    QTest::newRow("letter class") << "?#"
                                  << "x1" << S::Acceptable << "x1";
    QTest::newRow("letter refuses digit") << "?#"
                                          << "11" << S::Invalid << "11";
    // "*3!" takes three characters of any kind and stores letters upper-cased, so "a1-" is stored
    // as "A1-".
    QTest::newRow("any char upper") << "*3!"
                                    << "a1-" << S::Acceptable << "A1-";
    // A literal in the mask matches either case when typed and is stored as the mask writes it:
    // "id7" becomes "ID7".
    QTest::newRow("literal case-insensitive") << "ID*#"
                                              << "id7" << S::Acceptable << "ID7";
    // ";" makes the next mask character a literal, so the first "#" must be typed as "#" and only
    // the second is a digit.
    QTest::newRow("escaped special") << ";#*#"
                                     << "#12" << S::Acceptable << "#12";
    // Square brackets hold optional alternatives: here "bc" is taken between the two digits, and
    // "a" or nothing would also fit.
    QTest::newRow("optional alternatives") << "#[a,bc]#"
                                           << "1bc2" << S::Acceptable << "1bc2";
    QTest::newRow("repeat of group") << "*2{#-}"
                                     << "1-2-" << S::Acceptable << "1-2-";
    // A star before a group repeats the whole group, so "ab" twice then "c" is a whole value.
    QTest::newRow("nested repeat any") << "*{ab}c"
                                       << "ababc" << S::Acceptable << "ababc";
}

void TestEditMask::matching()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(EditMask::State, state);
    QFETCH(QString, stored);
    const EditMask m(mask);
    const EditMask::Result r = m.check(text);
    QCOMPARE(r.state, state);
    // The stored text is compared only for rows that are not refused.
    if (state != EditMask::State::Invalid) QCOMPARE(r.text, stored);
    // accepts() must agree with check() and be true only for Acceptable.
    QCOMPARE(m.accepts(text), state == EditMask::State::Acceptable);
}

void TestEditMask::filling_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<EditMask::State>("state");
    QTest::addColumn<QString>("result");
    using S = EditMask::State;
    // checkFilling puts in the mask's literals that the typed characters skip over: the sixth
    // digit of "123456789" can only come after the dash, so the dash is added to give
    // "12345-6789".
    QTest::newRow("zip dash filled") << Zip << "123456789" << S::Acceptable << "12345-6789";
    QTest::newRow("zip dash on sixth") << Zip << "123456" << S::Intermediate << "12345-6";
    // No dash is added after five digits, because "12345" is already whole and the dash is only
    // filled when a later digit needs it.
    QTest::newRow("zip no trailing dash") << Zip << "12345" << S::Acceptable << "12345";
    QTest::newRow("phone 7 digits") << Phone << "5551234" << S::Acceptable << "555-1234";
    QTest::newRow("phone 4th digit") << Phone << "5551" << S::Intermediate << "555-1";
    // Typing "(" picks the parenthesised area code, and ")" is filled after the third digit:
    // "(555555" becomes "(555)555".
    QTest::newRow("phone paren typed") << Phone << "(555555" << S::Intermediate << "(555)555";
    // Filling adds only literals; a letter where a digit is due is still refused.
    QTest::newRow("still refuses letters") << Zip << "1234x" << S::Invalid << "1234x";
}

void TestEditMask::filling()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(EditMask::State, state);
    QFETCH(QString, result);
    const EditMask::Result r = EditMask(mask).checkFilling(typed);
    QCOMPARE(r.state, state);
    if (state != EditMask::State::Invalid) QCOMPARE(r.text, result);
}

void TestEditMask::badMasks_data()
{
    QTest::addColumn<QString>("mask");
    // problem is a phrase the error message must contain.
    QTest::addColumn<QString>("problem");
    QTest::newRow("unclosed group") << "*5{#"
                                    << "missing '}'";
    QTest::newRow("unclosed option") << "#[-#"
                                     << "missing ']'";
    QTest::newRow("stray close") << "#}"
                                 << "unexpected '}'";
    QTest::newRow("star at end") << "##*3"
                                 << "'*' without an item";
    QTest::newRow("zero count") << "*0#"
                                << "at least 1";
    QTest::newRow("empty alternative") << "{#,}"
                                       << "empty alternative";
    QTest::newRow("leading comma") << ",#"
                                   << "empty alternative";
    QTest::newRow("escape at end") << "#;"
                                   << "';' at the end";
    // Bounds: what a designer could type that would run for ever or exhaust the stack.
    QTest::newRow("nested counts") << "*10000*10000[a]"
                                   << "more than 20000 items";
    // Counts multiply when nested: 200 × 200 is 40000 items and 10000 × 10000 is 100000000, both
    // over the 20000 bound.
    QTest::newRow("nested counts, small") << "*200*200#"
                                          << "more than 20000 items";
    // 100000 braces each side make a mask of 200001 characters, which the length bound of 1000
    // stops. The next row's 601 characters pass that bound but nest 300 deep, over 32.
    QTest::newRow("deep braces") << QString(100000, QLatin1Char('{')) + QLatin1Char('#') +
                                        QString(100000, QLatin1Char('}'))
                                 << "longer than 1000";
    QTest::newRow("deep braces within the length")
        << QString(300, QLatin1Char('{')) + QLatin1Char('#') + QString(300, QLatin1Char('}'))
        << "nested deeper than 32";
    // Each star before an item nests one level, so 200 stars in a row go past the depth of 32.
    QTest::newRow("long chain of stars")
        << QString(200, QLatin1Char('*')) + QLatin1Char('#') << "nested deeper than 32";
}

void TestEditMask::badMasks()
{
    QFETCH(QString, mask);
    QFETCH(QString, problem);
    QString error;
    QVERIFY(!EditMask::isValidMask(mask, &error));
    QVERIFY2(error.contains(problem), qPrintable(error));
    // The error must quote the mask itself, checked here only for masks of at most 1000
    // characters.
    if (mask.size() <= 1000) QVERIFY(error.contains(mask));
    // The constructor must reject the same masks, by throwing EEditMaskError.
    QVERIFY_THROWS_EXCEPTION(EEditMaskError, EditMask{mask});
}

// Masks whose repetitions can match nothing or nest: the text is read once, so a long
// text finishes (the former matcher took time growing with a power of the length).
void TestEditMask::longTextsAgainstLoopingMasks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<EditMask::State>("state");
    using S = EditMask::State;
    // 20000 characters: long enough that a matcher trying each way to split the text among the
    // repeats would not finish in the test's time.
    const QString as(20000, QLatin1Char('a'));
    QTest::newRow("star of optional") << "*[a]" << as << S::Acceptable;
    QTest::newRow("nested stars") << "*{*{*{*a}}}b" << as + QLatin1Char('b') << S::Acceptable;
    QTest::newRow("nested stars, begun") << "*{*{*{*a}}}b" << as << S::Intermediate;
    // A "c" where the closing "b" is due is refused even after 20000 matched characters.
    QTest::newRow("nested stars, refused") << "*{*{*{*a}}}b" << as + QStringLiteral("c") << S::Invalid;
    QTest::newRow("alternatives in a star") << "*{a,aa,[a]a}#" << as + QLatin1Char('1') << S::Acceptable;
    // Ten repeats of up to 100 optional "a"s allow up to 1000 of them, so 800 "a"s followed by the
    // digit fit.
    QTest::newRow("large written-out mask")
        << "*10{*100[a]}#" << as.left(800) + QLatin1Char('7') << S::Acceptable;
}

void TestEditMask::longTextsAgainstLoopingMasks()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(EditMask::State, state);
    const EditMask m(mask);
    QCOMPARE(m.check(text).state, state);
    // Filling must reach the same state on these texts, since none of these masks has a literal to
    // put in.
    QCOMPARE(m.checkFilling(text).state, state);
}

void TestEditMask::emptyMaskAcceptsAnything()
{
    // A default-built mask is empty and puts no limit on the text.
    const EditMask m;
    QVERIFY(m.isEmpty());
    QVERIFY(m.accepts(QStringLiteral("anything at all")));
    // A null string counts as a valid mask.
    QVERIFY(EditMask::isValidMask(QString()));
}

void TestEditMask::validatorDrivesLineEdit()
{
    QLineEdit edit;
    // The validator is given the line edit as its parent, so it is deleted with it.
    edit.setValidator(new EditMaskValidator(EditMask(Phone), &edit));
    // The dash typed nowhere is filled after the third digit, and the letter is dropped rather
    // than stopping the typing.
    QTest::keyClicks(&edit, QStringLiteral("555a1234")); // the letter is refused
    QCOMPARE(edit.text(), QStringLiteral("555-1234"));
    QVERIFY(edit.hasAcceptableInput());

    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("55512"));
    QCOMPARE(edit.text(), QStringLiteral("555-12"));
    // "555-12" is only a beginning: the seven-digit form still needs two more digits.
    QVERIFY(!edit.hasAcceptableInput());
    // Deleting back over a filled-in literal is allowed, it is not put back.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("555-"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("555"));

    QLineEdit upper;
    upper.setValidator(new EditMaskValidator(EditMask(QStringLiteral("&&*#")), &upper));
    QTest::keyClicks(&upper, QStringLiteral("ab12"));
    // The validator stores the forced upper case in the line edit, not just in its check result.
    QCOMPARE(upper.text(), QStringLiteral("AB12"));
}

QTEST_MAIN(TestEditMask)
#include "tst_editmask.moc"
