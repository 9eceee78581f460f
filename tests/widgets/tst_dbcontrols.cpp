// Data-aware controls over a real SQLite table: reading on record change, writing back
// (the dataset goes into edit on the first change and the value reaches the table on
// post), read-only rules, forced case and length, masks, the stored values of check
// boxes and lists, lookups, bounds, dates and times, pictures, colours, refused values.
#include "platform/MessageService.h"
#include "widgets/DbControls.h"

#include "uiTestDb.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
struct Setup : UiTestSource
{
    QVariant stored(const QString& column, const QString& code)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM CFGTEST WHERE CODE = ?").arg(column), {code});
    }
};
} // namespace

class TestDbControls : public QObject
{
    Q_OBJECT
private slots:
    void editReadsOnScrollAndWritesOnPost();
    void upperCaseAndMaximumLength();
    void readOnlyRules_data();
    void readOnlyRules();
    void maskedEditStoresOnlyWholeValues();
    void checkBoxStoredValues_data();
    void checkBoxStoredValues();
    void valueListCombo();
    void radioGroupStoredValues_data();
    void radioGroupStoredValues();
    void lookupComboStoresKey();
    void spinEditKeepsBounds();
    void dateAndTimeEdits();
    void memoAndPicture();
    void colourComboRoundTrips();
    void refusedValueIsShownAndReverted();
};

// The dataset starts on its first record, so binding the control shows record one at once. Moving
// the dataset with next() updates the text through the data link, with no call on the control.
void TestDbControls::editReadsOnScrollAndWritesOnPost()
{
    Setup s;
    DbEdit edit;
    edit.setDataSource(s.src);
    // Binding reads the current record immediately. Both the source and the field name must be set
    // before the first comparison.
    edit.setDataField("DESCRIPT");
    QCOMPARE(edit.text(), QStringLiteral("Description 1"));
    s.ds->next();
    QCOMPARE(edit.text(), QStringLiteral("Description 2"));

    // Selecting everything first makes the typed keys replace the shown value rather than append
    // to it. The later selectAll calls serve the same purpose.
    edit.selectAll();
    QTest::keyClicks(&edit, "Second row");
    QCOMPARE(s.ds->state(), DataSetState::Edit); // the first key put the dataset into edit
    s.ds->post();                                // post collects the pending text
    // stored() queries SQLite directly, so this proves post reached the table and not only the
    // field buffer.
    QCOMPARE(s.stored("DESCRIPT", "C00002").toString(), QStringLiteral("Second row"));

    // Cancel shows the stored value again.
    edit.selectAll();
    QTest::keyClicks(&edit, "Thrown away");
    // After cancel the control shows the field's value again. The table still holds the text
    // posted earlier, not the thrown-away keys.
    s.ds->cancel();
    QCOMPARE(edit.text(), QStringLiteral("Second row"));
    QCOMPARE(s.stored("DESCRIPT", "C00002").toString(), QStringLiteral("Second row"));

    // A change made by code shows at once.
    s.ds->edit();
    // The dataset was put into edit just above. A value set on the field from code reaches the
    // control through the link without any key press.
    s.ds->fieldByName("DESCRIPT")->setValue("Set by code");
    QCOMPARE(edit.text(), QStringLiteral("Set by code"));
}

// Upper case is switched on before binding. The limit comes from the field: "abc-12345678" is
// twelve characters, comes out upper-cased and cut to the first eight, "ABC-1234".
void TestDbControls::upperCaseAndMaximumLength()
{
    Setup s;
    DbEdit edit;
    edit.setCharCase(DbEdit::CharCase::Upper);
    edit.setDataSource(s.src);
    edit.setDataField("CODE");
    // maxLength is taken from the bound column's declared size when the field is linked, not set
    // on the control.
    QCOMPARE(edit.maxLength(), 8); // varchar(8)
    edit.selectAll();
    QTest::keyClicks(&edit, "abc-12345678");
    QCOMPARE(edit.text(), QStringLiteral("ABC-1234"));
    s.ds->post();
    // The row is looked up by its new code, so a match shows the key column itself was rewritten
    // on post.
    QCOMPARE(s.stored("CODE", "ABC-1234").toString(), QStringLiteral("ABC-1234"));
}

void TestDbControls::readOnlyRules_data()
{
    QTest::addColumn<bool>("dataSetReadOnly");
    QTest::addColumn<bool>("fieldReadOnly");
    QTest::addColumn<bool>("controlReadOnly");
    QTest::addColumn<bool>("sourceDisabled");
    QTest::addColumn<bool>("autoEdit");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("expectReadOnly");
    // Each of the next five rows turns on one reason to be read-only, with auto edit on. The last
    // two rows turn auto edit off and differ only in whether the dataset is already editing.
    QTest::newRow("plain") << false << false << false << false << true << false << false;
    QTest::newRow("dataset read-only") << true << false << false << false << true << false << true;
    QTest::newRow("field read-only") << false << true << false << false << true << false << true;
    QTest::newRow("control read-only") << false << false << true << false << true << false << true;
    QTest::newRow("source disabled") << false << false << false << true << true << false << true;
    // With auto edit off and the dataset browsing, no key may start an edit, so the controls must
    // present themselves as read-only.
    QTest::newRow("no auto edit, browsing") << false << false << false << false << false << false << true;
    QTest::newRow("no auto edit, editing") << false << false << false << false << false << true << false;
}

// The same switches are applied to an edit and a check box. Both controls must agree on the
// outcome, and each is then tried with real input.
void TestDbControls::readOnlyRules()
{
    QFETCH(bool, dataSetReadOnly);
    QFETCH(bool, fieldReadOnly);
    QFETCH(bool, controlReadOnly);
    QFETCH(bool, sourceDisabled);
    QFETCH(bool, autoEdit);
    QFETCH(bool, editing);
    QFETCH(bool, expectReadOnly);
    Setup s;
    DbEdit edit;
    DbCheckBox check;
    edit.setDataSource(s.src);
    edit.setDataField("DESCRIPT");
    check.setDataSource(s.src);
    check.setDataField("ACTIVE");
    s.src->setAutoEdit(autoEdit);
    s.ds->fieldByName("DESCRIPT")->setReadOnly(fieldReadOnly);
    s.ds->fieldByName("ACTIVE")->setReadOnly(fieldReadOnly);
    edit.setDbReadOnly(controlReadOnly);
    check.setDbReadOnly(controlReadOnly);
    // Edit is entered while the dataset is still writable. Only the "no auto edit, editing" row
    // does this, and it leaves every other switch off.
    if (editing) s.ds->edit();
    s.ds->setReadOnly(dataSetReadOnly);
    s.src->setEnabled(!sourceDisabled);
    edit.link()->refresh(); // read-only switches of datasets and fields carry no signal
    check.link()->refresh();
    QCOMPARE(edit.isReadOnly(), expectReadOnly);
    // The check box has no read-only look of its own; it shows the same rule by being disabled.
    QCOMPARE(check.isEnabled(), !expectReadOnly);

    // Both inputs are tried in every row. The expected state after a refused input depends on
    // whether the dataset was already editing before the test began.
    const bool wasChecked = check.isChecked();
    check.click();
    QTest::keyClicks(&edit, "x");
    if (expectReadOnly) {
        QCOMPARE(check.isChecked(), wasChecked);
        QCOMPARE(s.ds->state(), editing ? DataSetState::Edit : DataSetState::Browse);
    } else {
        // When the controls are writable, the click toggles the box and the first input puts the
        // dataset into edit.
        QCOMPARE(check.isChecked(), !wasChecked);
        QCOMPARE(s.ds->state(), DataSetState::Edit);
    }
}

void TestDbControls::maskedEditStoresOnlyWholeValues()
{
    Setup s;
    DbEdit zip;
    // The mask is set before the field is bound.
    zip.setEditMask("*5{#}[-*4#]");
    zip.setDataSource(s.src);
    zip.setDataField("ZIP");
    QTest::keyClicks(&zip, "32301a4567"); // the letter is refused, the dash filled in
    QCOMPARE(zip.text(), QStringLiteral("32301-4567"));
    // inputError stays empty once the text fills the mask.
    QVERIFY(zip.inputError().isEmpty());
    s.ds->post();
    QCOMPARE(s.stored("ZIP", "C00001").toString(), QStringLiteral("32301-4567"));

    s.ds->edit();
    zip.selectAll();
    QTest::keyClicks(&zip, "323");
    // Three digits leave the mask incomplete, so inputError names the field in its message.
    QCOMPARE(zip.inputError(), QStringLiteral("Invalid input value for ZIP."));
    // Post goes through without throwing, although the control's text is incomplete.
    s.ds->post(); // the incomplete text is not stored
    QCOMPARE(s.stored("ZIP", "C00001").toString(), QStringLiteral("32301-4567"));

    // Leaving the control with an incomplete value says nothing and writes nothing: the
    // window reports it once when it posts (checkEditInputs), and Cancel drops it.
    QWidget window;
    // A second control in the same window gives focus somewhere to go, so leaving the masked
    // control can be exercised.
    auto* layout = new QVBoxLayout(&window);
    DbEdit phone;
    phone.setEditMask("*3{#}-*4{#},{(*3{#}),*3{#}-}*3{#}-*4{#}");
    phone.setDataSource(s.src);
    phone.setDataField("ZIP");
    DbEdit other;
    layout->addWidget(&phone);
    layout->addWidget(&other);
    window.show();
    // Waiting for an active window lets setFocus move keyboard focus for real. The hasFocus checks
    // depend on it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    phone.setFocus();
    phone.selectAll();
    QTest::keyClicks(&phone, "55512");
    // Five digits come out with the separator the mask inserts.
    QCOMPARE(phone.text(), QStringLiteral("555-12"));
    // MessageScript answers message boxes from a queue and records what was shown. The Ok is
    // queued so any box would be answered; none is expected while focus moves.
    MessageScript script;
    script.answer(MsgButton::Ok);
    other.setFocus();
    QVERIFY(!phone.hasFocus());
    QCOMPARE(script.shownTexts(), QStringList{});
    QCOMPARE(phone.text(), QStringLiteral("555-12"));
    // The incomplete text is still pending on the link after focus left, which is what
    // checkEditInputs later finds.
    QVERIFY(phone.link()->modified());
    // checkEditInputs returns false for the first control in its list with invalid input. It shows
    // one error box and gives that control focus; the unmasked control listed first passes.
    QVERIFY(!checkEditInputs({&other, &phone}));
    QCOMPARE(script.shownTexts(), QStringList{"Invalid input value for ZIP."});
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    QVERIFY(phone.hasFocus());

    // A mask with an unbalanced brace is refused with EEditMaskError when it is set.
    QVERIFY_THROWS_EXCEPTION(EEditMaskError, zip.setEditMask("*5{#"));
}

void TestDbControls::checkBoxStoredValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("on");
    QTest::addColumn<QVariant>("off");
    QTest::addColumn<QString>("storedOn");
    QTest::addColumn<QString>("storedOff");
    // The columns are the field, the stored on and off values, and the texts the table is expected
    // to hold after each click.
    QTest::newRow("Y/N") << "FLAG" << QVariant("Y") << QVariant("N") << "Y"
                         << "N";
    QTest::newRow("T/F") << "FLAG" << QVariant("T") << QVariant("F") << "T"
                         << "F";
    QTest::newRow("1/0 in a number") << "AMOUNT" << QVariant(1) << QVariant(0) << "1"
                                     << "0";
    // Invalid values leave a boolean field on its own true and false, which the table holds as 1
    // and 0.
    QTest::newRow("boolean field") << "ACTIVE" << QVariant() << QVariant() << "1"
                                   << "0";
    QTest::newRow("true/false text") << "ZIP" << QVariant("true") << QVariant("false") << "true"
                                     << "false";
}

void TestDbControls::checkBoxStoredValues()
{
    QFETCH(QString, field);
    QFETCH(QVariant, on);
    QFETCH(QVariant, off);
    QFETCH(QString, storedOn);
    QFETCH(QString, storedOff);
    Setup s;
    DbCheckBox box(QStringLiteral("Meal Service"));
    box.setValues(on, off);
    box.setDataSource(s.src);
    box.setDataField(field);
    // Row index 1 is record C00002, the code stored() queries below.
    s.ds->setCurrentRow(1); // starts with a value that means clear (or nothing)
    s.ds->edit();
    // The off value, or false for the boolean field, is posted first, so the box starts clear
    // whatever the row held.
    s.ds->fieldByName(field)->setValue(off.isValid() ? off : QVariant(false));
    s.ds->post();
    QVERIFY(!box.isChecked());
    // The click writes the on value into the field and starts the edit. The post that follows puts
    // that value in the table.
    box.click();
    QVERIFY(box.isChecked());
    s.ds->post();
    QCOMPARE(s.stored(field, "C00002").toString(), storedOn);
    box.click();
    s.ds->post();
    QCOMPARE(s.stored(field, "C00002").toString(), storedOff);
    QVERIFY(!box.isChecked());
    // Reading: a stored "on" value ticks the box on another record.
    s.db.exec(QStringLiteral("UPDATE CFGTEST SET %1 = ? WHERE CODE = 'C00003'").arg(field), {storedOn});
    s.ds->refresh();
    s.ds->setCurrentRow(2);
    QVERIFY(box.isChecked());
}

void TestDbControls::valueListCombo()
{
    Setup s;
    DbComboBox combo;
    // Each item pairs the shown text with the value stored in the field.
    combo.setItems({{"Activity", "A"}, {"Watch", "W"}, {"Activity/Watch", "B"}});
    combo.setDataSource(s.src);
    combo.setDataField("FLAG"); // row 1 holds "Y": no item
    QCOMPARE(combo.currentIndex(), -1);
    s.db.exec("UPDATE CFGTEST SET FLAG = 'W' WHERE CODE = 'C00002'");
    s.ds->refresh();
    s.ds->setCurrentRow(1);
    QCOMPARE(combo.currentText(), QStringLiteral("Watch"));
    // setCurrentIndex alone does not emit activated, which is the signal a user's choice raises.
    // The test emits it by hand so the combo writes the stored value and starts the edit.
    combo.setCurrentIndex(2);
    emit combo.activated(2);
    QCOMPARE(s.ds->state(), DataSetState::Edit);
    s.ds->post();
    // The third item's stored value, not its text, reaches the table.
    QCOMPARE(s.stored("FLAG", "C00002").toString(), QStringLiteral("B"));
}

void TestDbControls::radioGroupStoredValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("first");  // stored by the first item
    QTest::addColumn<QVariant>("second"); // stored by the second item
    QTest::addColumn<QString>("storedSecond");
    // In a boolean column the items' "True" and "False" map to the field's own values, so choosing
    // the second item stores 0.
    QTest::newRow("True/False in a boolean") << "ACTIVE" << QVariant("True") << QVariant("False") << "0";
    QTest::newRow("Y/N text") << "FLAG" << QVariant("Y") << QVariant("N") << "N";
    QTest::newRow("numbers") << "AMOUNT" << QVariant(1) << QVariant(2) << "2";
}

void TestDbControls::radioGroupStoredValues()
{
    QFETCH(QString, field);
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(QString, storedSecond);
    Setup s;
    DbRadioGroup group(QStringLiteral("ANSWER"));
    group.setObjectName(QStringLiteral("grpAnswer"));
    group.setItems({{QStringLiteral("Yes"), first}, {QStringLiteral("No"), second}});
    group.setColumns(2);
    group.setDataSource(s.src);
    group.setDataField(field);
    // Each item button is named after the group's object name, an underscore and its index.
    QCOMPARE(group.itemButton(1)->objectName(), QStringLiteral("grpAnswer_1"));

    // A stored first value checks the first item; null checks none.
    s.db.exec(QStringLiteral("UPDATE CFGTEST SET %1 = ? WHERE CODE = 'C00002'").arg(field),
              {field == "ACTIVE" ? QVariant(1) : first});
    // The first record's value checks item 0. The NULL written to the third record must leave
    // every item unchecked, and storedValue then returns an invalid variant.
    s.db.exec(QStringLiteral("UPDATE CFGTEST SET %1 = NULL WHERE CODE = 'C00003'").arg(field));
    s.ds->refresh();
    s.ds->setCurrentRow(1);
    QCOMPARE(group.itemIndex(), 0);
    s.ds->setCurrentRow(2);
    QCOMPARE(group.itemIndex(), -1);
    QVERIFY(!group.storedValue().isValid());

    // A click on the second item writes its value at once and stays checked alone.
    s.ds->setCurrentRow(1);
    // A click writes the item's value into the field at once and puts the dataset into edit,
    // before any post.
    group.itemButton(1)->click();
    QCOMPARE(s.ds->state(), DataSetState::Edit);
    QCOMPARE(group.itemIndex(), 1);
    QVERIFY(!group.itemButton(0)->isChecked());
    s.ds->post();
    QCOMPARE(s.stored(field, "C00002").toString(), storedSecond);

    // Read-only dataset: the buttons refuse, the record is untouched.
    s.ds->setReadOnly(true);
    group.link()->refresh();
    QVERIFY(!group.itemButton(0)->isEnabled());
    // With the dataset read-only, chooseItem returns false. The checked item and the dataset's
    // browse state stay as the earlier post left them.
    QVERIFY(!group.chooseItem(0));
    QCOMPARE(group.itemIndex(), 1);
    QCOMPARE(s.ds->state(), DataSetState::Browse);
}

void TestDbControls::lookupComboStoresKey()
{
    Setup s;
    // The list dataset belongs to the fixture's owner and is ordered by NAME, so item 0 is the
    // first name in alphabetical order.
    DataSet* states = s.db.openDataSet("SELECT CODE, NAME FROM CFGSTATE ORDER BY NAME", &s.owner);
    DbLookupCombo combo;
    combo.setListSource(s.db.sourceFor(states, &s.owner));
    combo.setListField("NAME");
    combo.setKeyField("CODE");
    combo.setDataSource(s.src);
    combo.setDataField("STATE");
    // Three items come from CFGSTATE's three rows.
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), QStringLiteral("Alabama"));
    QCOMPARE(combo.currentIndex(), -1); // STATE is null
    // The index is found by shown text. activated is emitted by hand because setCurrentIndex does
    // not raise it, and the combo writes only on that signal.
    const int georgia = combo.findText("Georgia");
    combo.setCurrentIndex(georgia);
    emit combo.activated(georgia);
    s.ds->post();
    // The key column CODE is stored, not the NAME the user sees.
    QCOMPARE(s.stored("STATE", "C00001").toString(), QStringLiteral("GA"));
    // Finding the key happens without moving the list dataset's current row.
    QCOMPARE(states->currentRow(), 0); // the list dataset was not moved
    s.ds->next();
    // The second record has no STATE, so nothing is selected. Going back shows the posted key as
    // its name again.
    QCOMPARE(combo.currentIndex(), -1);
    s.ds->prior();
    QCOMPARE(combo.currentText(), QStringLiteral("Georgia"));
    // A new state in the list shows once the list dataset reopens.
    s.db.exec("INSERT INTO CFGSTATE VALUES ('S4', 'TX', 'Texas')");
    // Refreshing the list dataset reloads the items, and the combo keeps the choice it showed
    // before.
    states->refresh();
    QCOMPARE(combo.count(), 4);
    QCOMPARE(combo.currentText(), QStringLiteral("Georgia"));
}

void TestDbControls::spinEditKeepsBounds()
{
    Setup s;
    DbSpinEdit spin;
    // The bounds are set before binding. The first record's AMOUNT of 10 lies inside them.
    spin.setBounds(1, 1440);
    spin.setDataSource(s.src);
    spin.setDataField("AMOUNT");
    QCOMPARE(spin.value(), 10.0);
    spin.selectAll();
    // Only the bound is asserted; whether the last digit is blocked or the value clamped is left
    // open.
    QTest::keyClicks(&spin, "1441"); // cannot go past the maximum
    QVERIFY(spin.value() <= 1440.0);
    // setValue writes through the link and starts the edit, so post stores 725.
    spin.setValue(725);
    s.ds->post();
    QCOMPARE(s.stored("AMOUNT", "C00001").toInt(), 725);
}

void TestDbControls::dateAndTimeEdits()
{
    Setup s;
    DbDateTimeEdit time(DbDateTimeEdit::Kind::Time);
    time.setDataSource(s.src);
    time.setDataField("STAMP");
    QVERIFY(time.isNull()); // null shows an empty box
    // Setting a time on a bound control writes the field and starts the edit at once.
    time.setTime(QTime(14, 30));
    QCOMPARE(s.ds->state(), DataSetState::Edit);
    s.ds->post();
    // With no stored date, the time is joined to the base date the field uses for a time-only
    // value.
    QCOMPARE(s.ds->fieldByName("STAMP")->asDateTime(), QDateTime(QDate(1899, 12, 30), QTime(14, 30)));

    // A time edit keeps the stored date; a date edit stores midnight.
    s.db.exec("UPDATE CFGTEST SET STAMP = '2024-05-06 08:00:00' WHERE CODE = 'C00002'");
    s.ds->refresh();
    s.ds->setCurrentRow(1);
    // The time edit shows only the time part of the stamp written behind the dataset.
    QCOMPARE(time.time(), QTime(8, 0));
    time.setTime(QTime(9, 15));
    s.ds->post();
    // The stored date part survives, and only the time changes.
    QCOMPARE(s.ds->fieldByName("STAMP")->asDateTime(), QDateTime(QDate(2024, 5, 6), QTime(9, 15)));

    // A second control on the same field. Each post below goes through the same dataset row.
    DbDateTimeEdit date(DbDateTimeEdit::Kind::Date);
    date.setDataSource(s.src);
    date.setDataField("STAMP");
    date.setDate(QDate(2025, 1, 31));
    s.ds->post();
    // The date edit drops the time just kept by the time edit and stores midnight.
    QCOMPARE(s.ds->fieldByName("STAMP")->asDateTime(), QDateTime(QDate(2025, 1, 31), QTime(0, 0)));

    // Clearing the box stores null.
    date.setNull();
    s.ds->post();
    QVERIFY(s.stored("STAMP", "C00002").isNull());
}

void TestDbControls::memoAndPicture()
{
    Setup s;
    DbMemo memo;
    memo.setDataSource(s.src);
    memo.setDataField("NOTES");
    // setPlainText is enough to write the field; the line break is stored as written.
    memo.setPlainText("line one\nline two");
    s.ds->post();
    QCOMPARE(s.stored("NOTES", "C00001").toString(), QStringLiteral("line one\nline two"));

    DbImage image;
    image.resize(60, 40);
    image.setDataSource(s.src);
    image.setDataField("PICTURE");
    QVERIFY(!image.hasPicture());
    // The temporary directory and the files in it are removed when it goes out of scope.
    QTemporaryDir dir;
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = dir.filePath("logo.png");
    QVERIFY(red.save(png));
    // The file's bytes go into the field. The posted bytes decode back to the original 20 by 10
    // picture, not to the 60 by 40 size of the widget.
    image.loadFromFile(png);
    QVERIFY(image.hasPicture());
    s.ds->post();
    QImage back;
    QVERIFY(back.loadFromData(s.stored("PICTURE", "C00001").toByteArray()));
    QCOMPARE(back.size(), QSize(20, 10));

    // Not a picture: refused, the stored one stays.
    const QString text = dir.filePath("notes.txt");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // Both a file that is not a picture and a missing file throw EKvException. In both cases the
    // picture already loaded stays in place.
    QVERIFY_THROWS_EXCEPTION(EKvException, image.loadFromFile(text));
    QVERIFY_THROWS_EXCEPTION(EKvException, image.loadFromFile(dir.filePath("missing.png")));
    QVERIFY(image.hasPicture());

    // Clearing the picture makes the field null, and post stores NULL.
    image.clearPicture();
    QVERIFY(!image.hasPicture());
    s.ds->post();
    QVERIFY(s.stored("PICTURE", "C00001").isNull());
}

void TestDbControls::colourComboRoundTrips()
{
    Setup s;
    DbColourCombo colour;
    colour.setDataSource(s.src);
    colour.setDataField("COLOR");
    // colourText is the stored text and colour() the colour it reads as. The first record holds a
    // value outside the named list.
    QCOMPARE(colour.colourText(), QStringLiteral("$000080FF")); // row 1: a custom colour
    QCOMPARE(colour.colour(), QColor(255, 128, 0));
    s.ds->next();
    QCOMPARE(colour.currentIndex(), -1); // row 2: no colour stored
    s.ds->next();
    QCOMPARE(colour.colourText(), QStringLiteral("clRed"));
    // A named stored value shows a readable name in the combo.
    QCOMPARE(colour.currentText(), QStringLiteral("Red"));
    // findData matches the stored text that each item carries as its data.
    const int blue = colour.findData("clBlue");
    colour.setCurrentIndex(blue);
    emit colour.activated(blue);
    s.ds->post();
    QCOMPARE(s.stored("COLOR", "C00003").toString(), QStringLiteral("clBlue"));
    // Whatever the combo stores must fit within ColourList::MaxStoredLength.
    QVERIFY(s.stored("COLOR", "C00003").toString().size() <= ColourList::MaxStoredLength);
    s.ds->first();
    // Visiting the other rows left the first record's stored colour as it was.
    QCOMPARE(colour.colourText(), QStringLiteral("$000080FF")); // unchanged by the visit
}

void TestDbControls::refusedValueIsShownAndReverted()
{
    Setup s;
    // The validate hook runs when a value reaches the CODE field and refuses any code that begins
    // with X by throwing.
    s.ds->fieldByName("CODE")->onValidate = [](Field* f) {
        if (f->asString().startsWith(u'X'))
            throw EDatabaseError(QStringLiteral("Codes may not start with X"));
    };
    DbEdit edit;
    edit.setDataSource(s.src);
    edit.setDataField("CODE");
    edit.selectAll();
    QTest::keyClicks(&edit, "XYZ");
    MessageScript script;
    script.answer(MsgButton::Ok);
    // updateRecord makes the control hand its pending text to the field, which runs the hook. The
    // error is shown through the message service, and the control falls back to the field's value.
    s.ds->updateRecord();
    QCOMPARE(script.shownTexts(), QStringList{"Codes may not start with X"});
    QCOMPARE(edit.text(), QStringLiteral("C00001"));
    // Post writes nothing new. The row keyed by UNIQUEKEY still has its old code, and no row has
    // that key as its CODE, so scalar returns an empty string.
    s.ds->post();
    QCOMPARE(s.stored("CODE", "K000000000000000000001").toString(), QString()); // no such code
    QCOMPARE(s.db.scalar("SELECT CODE FROM CFGTEST WHERE UNIQUEKEY = 'K000000000000000000001'").toString(),
             QStringLiteral("C00001"));
}

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestDbControls)
#include "tst_dbcontrols.moc"
