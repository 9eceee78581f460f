// The stored-form stream on streams written byte by byte from its layout: every value tag
// and both prefix flags read and written back identically, edits that change nothing
// but their own bytes, the tag a changed value takes, the text notation, and damaged or
// hostile streams refused with the offset of the fault.
#include "FormStreamBytes.h"
#include "formstream/FormDocument.h"
#include "platform/CodePage.h"

#include <QTest>

// Lets FormStreamLimits travel in a QTest data column, which damagedStreams_data uses for per-row
// limits.
Q_DECLARE_METATYPE(FormStreamLimits)

namespace {

// These class and component names open every form built here. Their lengths, 27 and 26 bytes, feed
// valueOffset.
const QByteArray kFormClass = "TfrmClassificationInterview";
const QByteArray kFormName = "frmClassificationInterview";

// The root form with one property whose value bytes (tag included) are given.
FormStreamBytes formWith(const QByteArray& property, const QByteArray& value)
{
    FormStreamBytes s;
    // The first end closes the root's property list and the second closes its empty child list.
    s.signature().object(kFormClass, kFormName).name(property).raw(value).end().end();
    return s;
}

// Where formWith() puts the value's tag.
qsizetype valueOffset(const QByteArray& property)
{
    // Counts the 4 signature bytes plus each short string's length byte and text. With property
    // "P" this is 4 + 28 + 27 + 2 = 61.
    return 4 + 1 + kFormClass.size() + 1 + kFormName.size() + 1 + property.size();
}

// Returns whatever the callback writes into a fresh builder. Rows use it to make single values
// together with their tags.
QByteArray value(const std::function<void(FormStreamBytes&)>& write)
{
    FormStreamBytes s;
    write(s);
    return s.bytes;
}

// A form with every kind of value, objects with each prefix flag, a collection with and
// without order values, a picture and nested children.
FormStreamBytes richForm()
{
    QByteArray picture("\x89PNG\r\n\x1a\n", 8);
    picture.append(QByteArray(40, '\x07'));
    FormStreamBytes s;
    s.signature().object(kFormClass, kFormName);
    s.name("Left").int16(300).name("Tag").int8(-5).name("Width").int32(70000).name("Big").int64(1LL << 40);
    s.name("Ratio").extended(extendedPointOne()).name("Scale").extended(extendedOneAndAHalf());
    s.name("Caption").string("Caf\xe9 \x80").name("Align").ident("alClient");
    s.name("Visible").boolean(false).name("Enabled").boolean(true);
    s.name("Font.Style").set({"fsBold", "fsItalic"});
    // Tag 13 is written raw as nil and tag 0 as a null value; neither has a payload after the tag.
    s.name("Hint").longString("long\xff").name("PopupMenu").raw({13}).name("Empty").raw({0});
    s.name("Weight").single(1.5f).name("Price").currency(15000).name("Since").date(45000.5);
    s.name("Title")
        .wide(QStringLiteral("Zoe \U0001F600 \u0416"))
        .name("Note")
        .utf8(QStringLiteral("\u00e9t\u00e9"));
    s.name("Factor").doubleFloat(0.25);
    // A list (tag 1) of two strings, an int8 and an empty list. The last end closes the outer
    // list.
    s.name("Items.Strings").raw({1}).string("Yes").string("No").int8(3).raw({1}).end().end();
    s.name("Columns").raw({14});
    s.raw({1}).name("FieldName").string("BOOKNO").end(); // an item without order value
    s.int8(4).raw({1}).name("Width").int16(120).end();   // one with
    // Its order value uses tag 4 and its property list is empty, so item 2 is read with an Int32
    // order and no properties.
    s.int32(7).raw({1}).end();                           // one without properties
    s.end();
    s.name("Picture.Data").binary(picture);
    // Ends the root's property list. Every object written below is one of the root's children.
    s.end();
    // The 0xF1 prefix marks the label inherited with no position value.
    s.raw({0xF1}).object("TLabel", "lblInherited").name("Caption").string("A").end().end();
    s.raw({0xF2}).int8(2).object("TPanel", "pnlOrdered").end();
    s.object("TButton", "btnInside").name("Default").boolean(true).end().end();
    s.end();
    // The 0xF4 prefix marks the frame inline.
    s.raw({0xF4}).object("TFrame1", "fraInline").end().end();
    s.raw({0xF3}).int16(1).object("TEdit", "").end().end(); // inherited and ordered, unnamed
    // Closes the root's child list; nothing follows the root, so trailingBytes stays empty.
    s.end();
    return s;
}

} // namespace

class TestFormStream : public QObject
{
    Q_OBJECT
private slots:
    void readWriteIsIdentical_data();
    void readWriteIsIdentical();
    void richFormReadsAndWritesBack();
    void extendedFloatsKeepTheirBytes();
    void editChangesOnlyItsValue_data();
    void editChangesOnlyItsValue();
    void newValuesTakeTheSmallestTag_data();
    void newValuesTakeTheSmallestTag();
    void propertyTheClassLacksIsNotWritten();
    void treeCopiesAndFinds();
    void textNotation();
    void everyTruncationFails();
    void damagedStreams_data();
    void damagedStreams();
    void writeRefusesWhatTheStreamCannotHold();
};

// One value of each tag in a form of its own: read, written back to the same bytes, and
// shown in the text notation as it means.
void TestFormStream::readWriteIsIdentical_data()
{
    QTest::addColumn<QByteArray>("valueBytes");
    QTest::addColumn<QString>("textLine");
    auto row = [](const char* name, const QByteArray& bytes, const QString& text) {
        QTest::newRow(name) << bytes << text;
    };
    // A bare zero after the property name is read as a null value, not as the end of the property
    // list.
    row("0 null", QByteArray(1, '\0'), QStringLiteral("Null"));
    row("1 list", value([](auto& s) { s.raw({1}).int8(1).string("a").raw({1}).end().end(); }),
        QStringLiteral("(\n    1\n    'a'\n    ())"));
    row("2 int8", value([](auto& s) { s.int8(-128); }), QStringLiteral("-128"));
    // An int8 holding 0 stays int8. The next two rows show that a wider tag holding a small number
    // is read and written with that same tag, not shrunk.
    row("2 int8 that would fit nothing smaller", value([](auto& s) { s.int8(0); }), QStringLiteral("0"));
    row("3 int16 holding a small number", value([](auto& s) { s.int16(5); }), QStringLiteral("5"));
    row("4 int32 holding a small number", value([](auto& s) { s.int32(-1); }), QStringLiteral("-1"));
    row("5 extended 0.1", value([](auto& s) { s.extended(extendedPointOne()); }), QStringLiteral("0.1"));
    row("5 extended 1.5", value([](auto& s) { s.extended(extendedOneAndAHalf()); }), QStringLiteral("1.5"));
    // The bytes are read as Windows-1252, so 0xE9 becomes é and 0x80 becomes €. 0x81 has no
    // character there and appears as #129 outside quotes, and the quote is doubled inside a quoted
    // run.
    row("6 string with bytes above 127", value([](auto& s) { s.string("Caf\xe9\x80\x81'"); }),
        QStringLiteral("'Caf\u00e9\u20ac'#129''''"));
    row("6 empty string", value([](auto& s) { s.string(""); }), QStringLiteral("''"));
    row("7 identifier", value([](auto& s) { s.ident("btnOKClick"); }), QStringLiteral("btnOKClick"));
    row("8 false", value([](auto& s) { s.boolean(false); }), QStringLiteral("False"));
    row("9 true", value([](auto& s) { s.boolean(true); }), QStringLiteral("True"));
    // Binary data appears as hex in braces, beginning on its own indented line.
    row("10 binary", value([](auto& s) { s.binary(QByteArray("\x00\x01\xfe", 3)); }),
        QStringLiteral("{\n    0001FE}"));
    row("11 set", value([](auto& s) { s.set({"akLeft", "akTop"}); }), QStringLiteral("[akLeft, akTop]"));
    row("11 empty set", value([](auto& s) { s.set({}); }), QStringLiteral("[]"));
    // The tab appears as #9 between quoted runs. The value keeps tag 12 even though the text would
    // fit a short string.
    row("12 long string holding a short text", value([](auto& s) { s.longString("ab\tc"); }),
        QStringLiteral("'ab'#9'c'"));
    row("13 nil", QByteArray(1, '\x0d'), QStringLiteral("nil"));
    row("14 collection", value([](auto& s) {
            // Tag 14 followed by tag 1 opens one item without an order value. The first end closes
            // its properties and the second closes the collection.
            s.raw({14, 1}).name("Width").int8(5).end().end();
        }),
        QStringLiteral("<\n    item\n      Width = 5\n    end>"));
    row("14 empty collection", QByteArray("\x0e\x00", 2), QStringLiteral("<>"));
    // In the text, a single gets an s suffix, a currency gets c with the stored integer divided by
    // 10000 (-15000 becomes -1.5), and a date gets d.
    row("15 single", value([](auto& s) { s.single(-2.5f); }), QStringLiteral("-2.5s"));
    row("16 currency", value([](auto& s) { s.currency(-15000); }), QStringLiteral("-1.5c"));
    row("17 date", value([](auto& s) { s.date(36526.25); }), QStringLiteral("36526.25d"));
    row("18 wide string outside the basic plane",
        value([](auto& s) { s.wide(QStringLiteral("\u0416 \U0001F600")); }),
        QStringLiteral("'\u0416 \U0001F600'"));
    row("18 wide string with a lone surrogate", value([](auto& s) {
            // The length is 2 units. 0xD83D is a high surrogate with no low one after it, so it
            // shows as #55357, followed by 'x' as a quoted run, and writing back must keep both
            // units.
            s.raw({18, 2, 0, 0, 0, 0x3D, 0xD8, 'x', 0});
        }),
        QStringLiteral("#55357'x'"));
    row("19 int64", value([](auto& s) { s.int64(-(1LL << 62)); }), QStringLiteral("-4611686018427387904"));
    row("20 utf-8 string", value([](auto& s) { s.utf8(QStringLiteral("\u00e9\U0001F600")); }),
        QStringLiteral("'\u00e9\U0001F600'"));
    row("20 utf-8 string that is not UTF-8", value([](auto& s) {
            // The byte 0xFF is not valid UTF-8, so the text shows U+FFFD. write() must still
            // return the original byte, so the value keeps its stored bytes.
            s.raw({20, 1, 0, 0, 0, 0xff});
        }),
        QStringLiteral("'\ufffd'"));
    row("21 double", value([](auto& s) { s.doubleFloat(1e300); }), QStringLiteral("1e+300"));
    // A double with no fraction prints as 2.0, so its text differs from an integer's.
    row("21 double without fraction", value([](auto& s) { s.doubleFloat(2); }), QStringLiteral("2.0"));
}

void TestFormStream::readWriteIsIdentical()
{
    QFETCH(QByteArray, valueBytes);
    QFETCH(QString, textLine);
    // Each row's value becomes the only property, "Value", of a root with no children.
    const QByteArray stream = formWith("Value", valueBytes).bytes;
    FormStreamError error;
    const std::optional<FormDocument> form = FormDocument::read(stream, &error);
    QVERIFY2(form, qPrintable(error.text()));
    // The enum value is compared with the tag byte itself, so FormValueType numbers equal the
    // stream tags.
    QCOMPARE(int(form->root().value("Value")->type()), int(quint8(valueBytes.at(0))));
    QCOMPARE(form->write(), stream);
    QCOMPARE(form->toText(), QStringLiteral("object %1: %2\n  Value = %3\nend\n")
                                 .arg(QLatin1String(kFormName), QLatin1String(kFormClass), textLine));
}

// All tags together, prefix flags, children: read as the layout says, written back.
void TestFormStream::richFormReadsAndWritesBack()
{
    const QByteArray stream = richForm().bytes;
    FormStreamError error;
    const std::optional<FormDocument> form = FormDocument::read(stream, &error);
    QVERIFY2(form, qPrintable(error.text()));
    QCOMPARE(form->write(), stream);
    // richForm ends exactly at the root's last end, so no trailing bytes are kept.
    QVERIFY(form->trailingBytes().isEmpty());

    const FormObject& root = form->root();
    QCOMPARE(root.className(), kFormClass);
    // These are the 23 root properties that richForm writes, from Left through Picture.Data.
    QCOMPARE(root.properties().size(), 23);
    QCOMPARE(root.value("Left")->type(), FormValueType::Int16);
    QCOMPARE(root.value("Left")->toInteger(), 300);
    // toString decodes the 8-bit bytes as Windows-1252, while rawBytes keeps them exactly as
    // stored.
    QCOMPARE(root.value("Caption")->toString(), QStringLiteral("Caf\u00e9 \u20ac"));
    QCOMPARE(root.value("Caption")->rawBytes(), QByteArray("Caf\xe9 \x80"));
    QCOMPARE(root.value("Title")->toString(), QStringLiteral("Zoe \U0001F600 \u0416"));
    QCOMPARE(root.value("Font.Style")->setNameStrings(), QStringList({"fsBold", "fsItalic"}));
    QCOMPARE(root.value("Price")->toDouble(), 1.5);
    QCOMPARE(root.value("Picture.Data")->rawBytes().left(4), QByteArray("\x89PNG"));

    const auto& columns = root.value("Columns")->collectionItems();
    QCOMPARE(columns.size(), size_t(3));
    // The first item has no order value, so its order is empty. The third item's order keeps the
    // Int32 tag it was written with.
    QVERIFY(!columns[0].order);
    QCOMPARE(columns[0].properties.value("FieldName")->toString(), QStringLiteral("BOOKNO"));
    QCOMPARE(columns[1].order->toInteger(), 4);
    QCOMPARE(columns[1].properties.value("Width")->type(), FormValueType::Int16);
    QCOMPARE(columns[2].order->type(), FormValueType::Int32);
    QVERIFY(columns[2].properties.isEmpty());

    // The four children are lblInherited, pnlOrdered, fraInline and the unnamed TEdit. btnInside
    // is a grandchild under pnlOrdered.
    QCOMPARE(root.childCount(), 4);
    const FormObject* inherited = root.child(0);
    // The 0xF1 prefix sets the inherited flag but no position, so childPosition is empty.
    QVERIFY(inherited->hasPrefix() && inherited->isInherited() && !inherited->childPosition());
    const FormObject* ordered = root.child(1);
    QCOMPARE(ordered->prefixFlags(), quint8(FormObject::ChildPosition));
    QCOMPARE(ordered->childPosition()->toInteger(), 2);
    QCOMPARE(ordered->child(0)->name(), QByteArray("btnInside"));
    QCOMPARE(ordered->child(0)->parent(), ordered);
    QVERIFY(root.child(2)->isInline());
    QCOMPARE(root.child(3)->prefixFlags(), quint8(FormObject::Inherited | FormObject::ChildPosition));
    QCOMPARE(root.child(3)->childPosition()->type(), FormValueType::Int16);
    QVERIFY(root.child(3)->name().isEmpty());
    QVERIFY(root.child(3)->hasPrefix());

    // Bytes after the root object stay.
    const QByteArray trailing = stream + QByteArray("\x00\x01tail", 6);
    // The bytes after the root's end, including a zero and a one, are not parsed as objects, and
    // write() returns them unchanged.
    const std::optional<FormDocument> withTail = FormDocument::read(trailing);
    QVERIFY(withTail);
    QCOMPARE(withTail->write(), trailing);
}

// Ten bytes in, ten bytes out: 0.1 has no double of its own, so a trip through double
// would change them; 1.5 has one, and a new value of 1.5 is written the same way.
void TestFormStream::extendedFloatsKeepTheirBytes()
{
    const std::optional<FormDocument> form = FormDocument::read(richForm().bytes);
    QVERIFY(form);
    const FormValue* ratio = form->root().value("Ratio");
    QCOMPARE(ratio->rawBytes(), extendedPointOne());
    QCOMPARE(ratio->toDouble(), 0.1);
    // A value built from the double 0.1 gets bytes that differ from the stored ones. A value built
    // from 1.5, which is exact, gets the same ten bytes.
    QVERIFY(FormValue::extended(0.1).rawBytes() != extendedPointOne());
    QCOMPARE(FormValue::extended(1.5).rawBytes(), extendedOneAndAHalf());
    // Only the last byte differs from +1.5, the byte holding the sign.
    QCOMPARE(FormValue::extended(-1.5).rawBytes(), QByteArray::fromHex("00000000000000C0FFBF"));
    QCOMPARE(FormValue::extended(0).rawBytes(), QByteArray(10, '\0'));
    // Each double must survive the trip to ten bytes and back exactly, including the subnormal
    // 1e-310 and 1e308, which is near the top of the range.
    for (const double d : {0.1, -3.75, 1e-310, 6.02e23, 1e308})
        QCOMPARE(FormValue::extended(d).toDouble(), d);
}

// A form of three labels; the middle one's property is changed. The stream written is
// the same form with only that value's bytes replaced.
void TestFormStream::editChangesOnlyItsValue_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QVariant>("newValue");
    QTest::addColumn<QByteArray>("after");
    auto row = [](const char* name, const char* property, const QByteArray& before, const QVariant& v,
                  const QByteArray& after) {
        QTest::newRow(name) << QByteArray(property) << before << v << after;
    };
    // Shared "before" value for the caption rows: a short string with tag 6.
    const QByteArray caption = value([](auto& s) { s.string("Old"); });
    row("caption, same tag", "Caption", caption, QStringLiteral("Housing"),
        value([](auto& s) { s.string("Housing"); }));
    // é and € both exist in Windows-1252, so the short string keeps tag 6 and holds one byte for
    // each.
    row("caption above 127 stays 8-bit", "Caption", caption, QStringLiteral("Caf\u00e9 \u20ac"),
        value([](auto& s) { s.string("Caf\xe9 \x80"); }));
    // 300 bytes exceed the 255 that a short string's length byte allows, so the value becomes tag
    // 12.
    row("caption longer than 255 becomes long", "Caption", caption, QString(300, QLatin1Char('x')),
        value([](auto& s) { s.longString(QByteArray(300, 'x')); }));
    // Neither character exists in Windows-1252, so the value becomes tag 18. The emoji takes two
    // UTF-16 units.
    row("caption outside Windows-1252 becomes wide", "Caption", caption, QStringLiteral("\u0416\U0001F600"),
        value([](auto& s) { s.wide(QStringLiteral("\u0416\U0001F600")); }));
    // Long, wide and UTF-8 values keep their tags even when a short string would hold the new
    // text.
    row("long string keeps its tag", "Caption", value([](auto& s) { s.longString("ab"); }),
        QStringLiteral("cd"), value([](auto& s) { s.longString("cd"); }));
    row("wide string keeps its tag", "Caption", value([](auto& s) { s.wide(QStringLiteral("ab")); }),
        QStringLiteral("cd"), value([](auto& s) { s.wide(QStringLiteral("cd")); }));
    row("utf-8 string keeps its tag", "Caption", value([](auto& s) { s.utf8(QStringLiteral("ab")); }),
        QStringLiteral("\u0416"), value([](auto& s) { s.utf8(QStringLiteral("\u0416")); }));
    const QByteArray left = value([](auto& s) { s.int8(8); });
    // 127 is the largest int8, so the int8 tag is kept.
    row("int8 keeps its tag", "Left", left, 127LL, value([](auto& s) { s.int8(127); }));
    row("int16 keeps its tag for a small number", "Left", value([](auto& s) { s.int16(300); }), 5LL,
        value([](auto& s) { s.int16(5); }));
    // When the new number does not fit the old tag, it takes the smallest tag that does: 300 and
    // -129 need int16, 70000 needs int32, and 2^40 needs int64.
    row("int8 grows to int16", "Left", left, 300LL, value([](auto& s) { s.int16(300); }));
    row("int8 grows to int16 below", "Left", left, -129LL, value([](auto& s) { s.int16(-129); }));
    row("int8 grows to int32", "Left", left, 70000LL, value([](auto& s) { s.int32(70000); }));
    row("int32 grows to int64", "Left", value([](auto& s) { s.int32(1); }), 1LL << 40,
        value([](auto& s) { s.int64(1LL << 40); }));
}

void TestFormStream::editChangesOnlyItsValue()
{
    QFETCH(QByteArray, property);
    QFETCH(QByteArray, before);
    QFETCH(QVariant, newValue);
    QFETCH(QByteArray, after);
    // Label1 and Label3 carry the same Caption and Left values that the edited label may hold, so
    // an edit landing on the wrong object changes their bytes. Top before and Width after the
    // edited property catch damage to its neighbours.
    auto form = [&](const QByteArray& middle) {
        FormStreamBytes s;
        s.signature().object(kFormClass, kFormName).name("Caption").string("Form").end();
        s.object("TLabel", "Label1").name("Caption").string("Old").name("Left").int8(8).end().end();
        s.object("TLabel", "Label2")
            .name("Top")
            .int8(1)
            .name(property)
            .raw(middle)
            .name("Width")
            .int16(9)
            .end()
            .end();
        s.object("TLabel", "Label3").name("Caption").string("Old").name("Left").int8(8).end().end();
        s.end();
        return s.bytes;
    };
    std::optional<FormDocument> doc = FormDocument::read(form(before));
    QVERIFY(doc);
    // findChild looks the label up by component name among the root's descendants.
    FormObject* label = doc->root().findChild("Label2");
    QVERIFY(label);
    // String rows go through setText and the others through setInteger, so choosing the tag is
    // left to the property list.
    if (newValue.typeId() == QMetaType::QString)
        label->properties().setText(property, newValue.toString());
    else
        label->properties().setInteger(property, newValue.toLongLong());
    // The whole stream is compared, so a value that changes size may shift the later bytes but
    // must change nothing else.
    QCOMPARE(doc->write(), form(after));
}

// Values new to a property take the smallest tag that holds them.
void TestFormStream::newValuesTakeTheSmallestTag_data()
{
    QTest::addColumn<QVariant>("newValue");
    QTest::addColumn<QByteArray>("expected");
    // Each row sits just past the range of the next smaller tag: 128 just above int8, -32769 just
    // below int16, and 2^31 just above int32.
    QTest::newRow("0") << QVariant(0LL) << value([](auto& s) { s.int8(0); });
    QTest::newRow("-128") << QVariant(-128LL) << value([](auto& s) { s.int8(-128); });
    QTest::newRow("128") << QVariant(128LL) << value([](auto& s) { s.int16(128); });
    QTest::newRow("-32769") << QVariant(-32769LL) << value([](auto& s) { s.int32(-32769); });
    QTest::newRow("2^31") << QVariant(1LL << 31) << value([](auto& s) { s.int64(1LL << 31); });
    QTest::newRow("short text") << QVariant(QStringLiteral("Print"))
                                << value([](auto& s) { s.string("Print"); });
    // An empty text still writes a short string, with a length of 0.
    QTest::newRow("empty text") << QVariant(QString()) << value([](auto& s) { s.string(""); });
    // 255 bytes is the most a short string holds; 256 already needs a long string.
    QTest::newRow("255 bytes") << QVariant(QString(255, QLatin1Char('y')))
                               << value([](auto& s) { s.string(QByteArray(255, 'y')); });
    QTest::newRow("256 bytes") << QVariant(QString(256, QLatin1Char('y')))
                               << value([](auto& s) { s.longString(QByteArray(256, 'y')); });
    // U+0081 maps back to the byte 0x81, which Windows-1252 leaves undefined, so the value stays a
    // short string instead of becoming wide.
    QTest::newRow("undefined byte kept as its control")
        << QVariant(QStringLiteral("\u0081")) << value([](auto& s) { s.string("\x81"); });
    // Bytes 1 to 255, decoded by CodePage::fromWindows1252, must encode back to the same 255 bytes
    // in one short string. Byte 0 is left out.
    QByteArray everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte.append(char(b));
    QTest::newRow("every byte of Windows-1252")
        << QVariant(CodePage::fromWindows1252(everyByte)) << value([&](auto& s) { s.string(everyByte); });
    // Omega has no Windows-1252 byte, so it needs a wide string.
    QTest::newRow("Greek") << QVariant(QStringLiteral("\u03a9"))
                           << value([](auto& s) { s.wide(QStringLiteral("\u03a9")); });
}

void TestFormStream::newValuesTakeTheSmallestTag()
{
    QFETCH(QVariant, newValue);
    QFETCH(QByteArray, expected);
    // A document built in memory with an empty root. setText or setInteger adds "Value" as a new
    // property.
    FormDocument doc(FormObject(kFormClass, kFormName));
    if (newValue.typeId() == QMetaType::QString)
        doc.root().properties().setText("Value", newValue.toString());
    else
        doc.root().properties().setInteger("Value", newValue.toLongLong());
    QCOMPARE(doc.write(), formWith("Value", expected).bytes);
}

// A caller that knows its classes cannot add a property a class lacks; properties the
// stream already has, and classes it does not know, stay as they are.
void TestFormStream::propertyTheClassLacksIsNotWritten()
{
    FormStreamBytes s;
    s.signature().object(kFormClass, kFormName).end();
    s.object("TLabel", "lblName").name("Legacy").int8(1).end().end();
    s.object("TThirdParty", "xyz").end().end();
    s.end();
    std::optional<FormDocument> doc = FormDocument::read(s.bytes);
    QVERIFY(doc);
    // The check returns nullopt for every class other than TLabel, meaning no answer. For TLabel
    // it allows only Caption.
    const FormPropertyCheck labels = [](QByteArrayView cls, QByteArrayView property) -> std::optional<bool> {
        if (cls != QByteArrayView("TLabel")) return std::nullopt;
        return property == QByteArrayView("Caption");
    };
    FormObject* label = doc->root().findChild("lblName");
    FormObject* other = doc->root().findChild("xyz");
    QVERIFY(!FormDocument::setValue(*label, "DataField", FormValue::text(QStringLiteral("BOOKNO")), labels));
    QVERIFY(!FormDocument::allows(*label, "DataField", labels));
    // With no check at all, any property is allowed.
    QVERIFY(FormDocument::allows(*label, "DataField", nullptr));
    QCOMPARE(doc->write(), s.bytes);
    // The check answers false for Legacy, yet setValue accepts it because the label already has
    // that property. The new value 2 keeps the int8 tag.
    QVERIFY(FormDocument::setValue(*label, "Legacy", FormValue::integer(2), labels));
    QVERIFY(FormDocument::setValue(*label, "Caption", FormValue::text(QStringLiteral("Name")), labels));
    // The check returns nullopt for TThirdParty, so the new property is accepted.
    QVERIFY(FormDocument::setValue(*other, "Anything", FormValue::boolean(true), labels));

    // New properties are appended after the existing ones in each object's property list.
    FormStreamBytes expected;
    expected.signature().object(kFormClass, kFormName).end();
    expected.object("TLabel", "lblName").name("Legacy").int8(2).name("Caption").string("Name").end().end();
    expected.object("TThirdParty", "xyz").name("Anything").boolean(true).end().end();
    expected.end();
    QCOMPARE(doc->write(), expected.bytes);
}

// Children keep their parent through copies and moves; a copy is a tree of its own.
void TestFormStream::treeCopiesAndFinds()
{
    std::optional<FormDocument> doc = FormDocument::read(richForm().bytes);
    QVERIFY(doc);
    // The copy is deep: its objects are distinct from the original's, and its parent pointers
    // point inside the copy.
    FormDocument copy = *doc;
    FormObject* button = copy.root().findChild("btnInside");
    QVERIFY(button);
    QCOMPARE(button->parent(), copy.root().findChild("pnlOrdered"));
    QCOMPARE(button->parent()->parent(), &copy.root());
    QVERIFY(button != doc->root().findChild("btnInside"));
    // The empty name finds nothing, even though the unnamed TEdit is one of the root's children.
    QVERIFY(!copy.root().findChild(""));
    button->properties().setBool("Default", false);
    // Changing only the copy's button makes the roots compare unequal, so comparison looks at
    // content and the original's button is left untouched.
    QVERIFY(copy.root() != doc->root());

    FormObject* panel = copy.root().findChild("pnlOrdered");
    // takeChild removes the child, hands over ownership and clears its parent.
    std::unique_ptr<FormObject> taken = panel->takeChild(0);
    QCOMPARE(taken.get(), button);
    QCOMPARE(taken->parent(), nullptr);
    // insertChild moves the object in and returns its new address, now parented to the root. The
    // former first child, lblInherited, shifts to index 1.
    FormObject* again = copy.root().insertChild(0, std::move(*taken));
    QCOMPARE(again->parent(), &copy.root());
    QCOMPARE(copy.root().indexOfChild(again), 0);
    QCOMPARE(copy.root().child(1)->name(), QByteArray("lblInherited"));
}

void TestFormStream::textNotation()
{
    FormStreamBytes s;
    s.signature().object(kFormClass, kFormName).name("Caption").string("Interview").end();
    s.object("TScrollBox", "sbxClassificationForm").name("Align").ident("alClient").end();
    s.object("TLabel", "lblHeading").name("Font.Style").set({"fsBold"}).end().end();
    s.end();
    // The 0xF1 prefix prints with the inherited keyword instead of object.
    s.raw({0xF1}).object("TMainMenu", "MainMenu1").end().end();
    // 0xF6 sets the inline and position flags. The text uses the inline keyword and shows the
    // position as [3].
    s.raw({0xF6}).int8(3).object("TDataSource", "dsDataSource").end().end();
    // An unnamed object prints with its class only, without the name and colon.
    s.object("TImage", "").name("Picture.Data").binary(QByteArray(40, '\xab')).end().end();
    s.end();
    // Binary data wraps at 32 bytes, or 64 hex digits, per line, so 40 bytes give one full line
    // and then 8 bytes.
    const QString expected =
        QStringLiteral("object frmClassificationInterview: TfrmClassificationInterview\n"
                       "  Caption = 'Interview'\n"
                       "  object sbxClassificationForm: TScrollBox\n"
                       "    Align = alClient\n"
                       "    object lblHeading: TLabel\n"
                       "      Font.Style = [fsBold]\n"
                       "    end\n"
                       "  end\n"
                       "  inherited MainMenu1: TMainMenu\n"
                       "  end\n"
                       "  inline dsDataSource: TDataSource [3]\n"
                       "  end\n"
                       "  object TImage\n"
                       "    Picture.Data = {\n"
                       "      ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB\n"
                       "      ABABABABABABABAB}\n"
                       "  end\n"
                       "end\n");
    FormStreamError error;
    QCOMPARE(FormDocument::streamToText(s.bytes, &error), expected);
    // The stream cut to 20 bytes gives empty text and an error with a message.
    QVERIFY(FormDocument::streamToText(s.bytes.left(20), &error).isEmpty());
    QVERIFY(!error.message.isEmpty());
}

// Every proper beginning of a valid stream is refused, at an offset inside what was
// given, and no document comes out that could be written back.
void TestFormStream::everyTruncationFails()
{
    const QByteArray stream = richForm().bytes;
    // n starts at 0, so empty input is included; n never reaches the full size, which would be
    // valid.
    for (qsizetype n = 0; n < stream.size(); ++n) {
        FormStreamError error;
        const std::optional<FormDocument> doc = FormDocument::read(stream.left(n), &error);
        QVERIFY2(!doc, qPrintable(QStringLiteral("%1 of %2 bytes read").arg(n).arg(stream.size())));
        // The reported offset must lie within the bytes actually given, from 0 to n.
        QVERIFY2(error.offset >= 0 && error.offset <= n, qPrintable(error.text()));
        QVERIFY(!error.message.isEmpty());
    }
}

void TestFormStream::damagedStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<FormStreamLimits>("limits");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<QString>("message");
    // With property "P", at is 61; the length or payload of each value starts at at + 1.
    const qsizetype at = valueOffset("P"); // the value's tag
    auto row = [&](const char* name, const QByteArray& valueBytes, qsizetype offset, const char* message,
                   FormStreamLimits limits = {}) {
        QTest::newRow(name) << formWith("P", valueBytes).bytes << limits << offset
                            << QString::fromUtf8(message);
    };
    // The offset at + 1 is where the length follows the tag. The 3 bytes left are the value's last
    // byte and the two ends that formWith adds.
    row("binary of 4 GB", QByteArray::fromHex("0AFFFFFFFF00"), at + 1,
        "binary data of 4294967295 bytes is longer than the 3 bytes left in the stream");
    row("long string of 2 GB", QByteArray::fromHex("0CFFFFFF7F"), at + 1,
        "a long string of 2147483647 bytes is longer");
    // 2^31 two-byte units are reported as 4294967296 bytes, a size past 32 bits.
    row("wide string of 2^31 units", QByteArray::fromHex("1200000080"), at + 1,
        "a wide string of 4294967296 bytes is longer");
    row("utf-8 string past the end", QByteArray::fromHex("1408000000414243"), at + 1,
        "a UTF-8 string of 8 bytes is longer than the 5 bytes left");
    // Reported after the tag and the length byte: 200 bytes are needed and only formWith's two
    // ends are left.
    row("short string past the end", QByteArray::fromHex("06C8"), at + 2,
        "the stream ends inside a string (200 bytes needed, 2 left)");
    row("unknown tag 22", QByteArray::fromHex("16"), at, "unknown value tag 22");
    row("unknown tag 255", QByteArray::fromHex("FF"), at, "unknown value tag 255");
    // A collection item must start with the list tag or an integer order value. The string tag at
    // at + 1 is refused.
    row("collection item of another kind", QByteArray::fromHex("0E0601"), at + 1,
        "a collection item starts with tag 6 instead of a list");
    // After an int8 order value at at + 1 and at + 2, the string tag appears at at + 3 where a
    // list must start.
    row("collection order value without list", QByteArray::fromHex("0E020506"), at + 3,
        "a collection item starts with tag 6 instead of a list");
    // The fault is reported at at + 63, the 64th of the 100 list tags.
    row("lists 100 deep", QByteArray(100, '\x01'), at + 63, "nest deeper than 64 levels");
    // Judging by the messages of these rows, the three limits are depth, byte size and count. The
    // count of 6 is exceeded inside the list of int8 values, at at + 7.
    row("too many values", QByteArray::fromHex("010202020202020202020200"), at + 7,
        "more than 6 objects, properties and values", FormStreamLimits{64, 1 << 20, 6});

    FormStreamBytes s;
    // The signature reads TPF1 instead of TPF0, so the fault is at offset 0.
    QTest::newRow("no signature") << QByteArray("TPF1\x05TForm\0\0\0", 13) << FormStreamLimits{}
                                  << qsizetype(0) << QStringLiteral("not a form stream");
    QTest::newRow("empty") << QByteArray() << FormStreamLimits{} << qsizetype(0)
                           << QStringLiteral("not a form stream");
    // At offset 4 the class name's length byte is zero.
    QTest::newRow("root without class") << QByteArray("TPF0\x00\x00\x00\x00", 8) << FormStreamLimits{}
                                        << qsizetype(4) << QStringLiteral("without class name");
    // The child's 0xF2 prefix is followed by a string where the position belongs. Its tag lies
    // after the 4 signature bytes, the 6 of "TForm", the 2 of "f", the end and the prefix byte.
    s.signature().object("TForm", "f").end().raw({0xF2}).string("x").object("TLabel", "l").end().end().end();
    QTest::newRow("child position that is no integer")
        << s.bytes << FormStreamLimits{} << qsizetype(4 + 6 + 2 + 1 + 1)
        << QStringLiteral("a child position holds a value of tag 6 instead of an integer");
    // With a limit of 100 bytes the stream is refused at offset 0, before any object is read.
    QTest::newRow("larger than allowed")
        << richForm().bytes << FormStreamLimits{64, 100, 1000} << qsizetype(0)
        << QStringLiteral("larger than the 100 bytes allowed");
    FormStreamBytes deep;
    deep.signature();
    // Each object ends only its property list, so the next object nests inside it. Each takes 10
    // bytes, and the 65th starts at 4 + 640.
    for (int i = 0; i < 70; ++i)
        deep.object("TPanel", "p").end();
    QTest::newRow("objects 70 deep") << deep.bytes << FormStreamLimits{} << qsizetype(4 + 64 * 10)
                                     << QStringLiteral("nest deeper than 64 levels");
}

void TestFormStream::damagedStreams()
{
    QFETCH(QByteArray, stream);
    QFETCH(FormStreamLimits, limits);
    QFETCH(qsizetype, offset);
    QFETCH(QString, message);
    FormStreamError error;
    QVERIFY(!FormDocument::read(stream, &error, limits));
    QVERIFY2(error.message.contains(message), qPrintable(error.text()));
    QCOMPARE(error.offset, offset);
    // text() begins with "offset N: " before the message.
    QVERIFY(error.text().startsWith(QStringLiteral("offset %1: ").arg(offset)));
}

// A tree the stream cannot hold is refused whole, never written in a form the reader
// would take for something else.
void TestFormStream::writeRefusesWhatTheStreamCannotHold()
{
    struct Case
    {
        const char* name;
        FormDocument doc;
        const char* message;
    };
    // Builds a document whose root has the test's class and name, then applies the case's change
    // to that root.
    auto form = [](auto change) {
        FormDocument doc(FormObject(kFormClass, kFormName));
        change(doc.root());
        return doc;
    };
    std::vector<Case> cases;
    // A default-constructed document has an empty class name.
    cases.push_back({"no class", FormDocument(), "the class name is empty"});
    // A null value is the zero byte that also ends a list, so writing it would cut the list short
    // on reading.
    cases.push_back({"null in a list", form([](FormObject& o) {
                         o.properties().set("Items", FormValue::list({FormValue::integer(1), FormValue()}));
                     }),
                     "a list holds a null value"});
    // An empty name writes a zero length byte, which reads as the end of the property list.
    cases.push_back({"empty property name",
                     form([](FormObject& o) { o.properties().set("", FormValue::integer(1)); }),
                     "a property name is empty"});
    // The zero length byte of an empty element would read as the end of the set.
    cases.push_back({"empty set element", form([](FormObject& o) {
                         o.properties().set("Style", FormValue::set({"fsBold", ""}));
                     }),
                     "a set element is empty"});
    // 256 bytes do not fit a one-byte length.
    cases.push_back({"long component name", form([](FormObject& o) { o.setName(QByteArray(256, 'n')); }),
                     "the component name of 256 bytes is longer than 255"});
    // The length byte 240 is 0xF0, with the same high nibble as the prefix bytes 0xF1 to 0xF6 used
    // here, so a reader could take it for a prefix.
    cases.push_back({"class name read as a prefix",
                     form([](FormObject& o) { o.appendChild(FormObject(QByteArray(240, 'T'), "x")); }),
                     "a class name of 240 bytes needs a prefix byte"});
    cases.push_back({"order value that is no integer", form([](FormObject& o) {
                         FormCollectionItem item;
                         item.order = FormValue::text(QStringLiteral("1"));
                         o.properties().set("Columns", FormValue::collection({item}));
                     }),
                     "order value is not an integer"});
    // The root plus 64 nested panels makes 65 levels, one more than allowed.
    cases.push_back({"objects too deep", form([](FormObject& o) {
                         FormObject* at = &o;
                         for (int i = 0; i < 64; ++i)
                             at = at->appendChild(FormObject("TPanel", "p"));
                     }),
                     "nest deeper than 64 levels"});
    for (const Case& c : cases) {
        FormStreamError error;
        // write() returns an empty array when it refuses a tree, and it fills in the error.
        QVERIFY2(c.doc.write(&error).isEmpty(), c.name);
        QVERIFY2(error.message.contains(QLatin1String(c.message)),
                 qPrintable(c.name + (": " + error.text())));
    }

    // With a prefix byte, a long class name is fine.
    FormDocument prefixed = form([](FormObject& o) {
        // With an inherited prefix byte before it, the 240-byte class name can be written and read
        // back.
        o.appendChild(FormObject(QByteArray(240, 'T'), "x"))->setPrefix(FormObject::Inherited);
    });
    const QByteArray stream = prefixed.write();
    const std::optional<FormDocument> back = FormDocument::read(stream);
    QVERIFY(back);
    // Reading the stream back must give a root equal to the one written.
    QCOMPARE(back->root(), prefixed.root());
}

QTEST_GUILESS_MAIN(TestFormStream)
#include "tst_formstream.moc"
