// Commissary vendors on the demo site. The vendor list: its columns and order, the
// buttons' captions and when they are enabled, the delete question, the empty list's
// messages and the synchronisation options stored as soon as they change. The vendor edit
// window: adding with the entry patterns, the vendor number another vendor holds (also
// one another station adds meanwhile), the e-mail check (a table of addresses), a
// duplicate check that cannot run refusing the save, the library list following the
// interface type, and a vendor another station holds locked.
#include "editors_site.h"
#include "operations_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "operations/OperationsWindows.h"
#include "operations/fmCFGCommissaryInterface.h"
#include "operations/fmCFGVendoredit.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "platform/SqlConnection.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Bound with one value through count(sql, {value}). Tests use it to confirm that a vendor number
// never sits on more than one row.
const QString kNoVendorNo = QStringLiteral("SELECT COUNT(*) FROM CFGVENDOR WHERE VENDORNO = ?");

// Captures the items in display order, including the blank first item that the drop-downs here
// carry.
QStringList comboItems(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Chooses an item of a drop-down as a click on it does.
void choose(QComboBox* box, const QString& text)
{
    // A missing item fails the test through QVERIFY2, which returns from this helper only; the
    // calling lambda keeps going.
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // setCurrentIndex does not emit activated. Code that reacts only to a user's choice therefore
    // needs the signal emitted here as well.
    emit box->activated(i);
}

} // namespace

// Each slot gets a freshly built OperationsSite. The counts below show the demo data starts with a
// single vendor, number 100, and that it is primary.
class TestVendors : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuCommandOpensTheList();
    void listShowsVendors();
    void addVendor();
    void entryPatterns_data();
    void entryPatterns();
    void vendorNumberInUse_data();
    void vendorNumberInUse();
    void anotherStationAddsTheSameNumber();
    void duplicateCheckThatCannotRunRefuses();
    void emailAddresses_data();
    void emailAddresses();
    void invalidEmailKeepsTheWindowOpen_data();
    void invalidEmailKeepsTheWindowOpen();
    void librariesFollowTheInterfaceType();
    void vendorLockedByAnotherStation();
    void deleteVendor_data();
    void deleteVendor();
    void emptyList();
    void globalOptions();
    void screenshots();

private:
    // Builds the window through the same description the menu command uses. The unique_ptr owns it
    // until the test returns.
    std::unique_ptr<TfrmCFGCommissaryInterface> openList();
    // Opens the current vendor (or a new one) in the edit window and runs act on it.
    std::shared_ptr<ModalProbe> onVendorWindow(std::function<void(TfrmCFGVendoredit*)> act);
    // A second vendor whose interface type is "Orders", and a second library of each type.
    void addOrdersVendor();

    std::unique_ptr<OperationsSite> m_site;
};

void TestVendors::init()
{
    m_site = std::make_unique<OperationsSite>();
}

void TestVendors::cleanup()
{
    m_site.reset();
}

std::unique_ptr<TfrmCFGCommissaryInterface> TestVendors::openList()
{
    // The static_cast assumes the description creates this class, which menuCommandOpensTheList
    // confirms by class name.
    std::unique_ptr<TfrmCFGCommissaryInterface> w(static_cast<TfrmCFGCommissaryInterface*>(
        CommissaryVendorListDescription().createWindow(m_site->modules())));
    w->show();
    return w;
}

// The probe is armed before the click that opens the edit window, because that click does not
// return while the modal window is open. act runs inside it and must close it with btnOK or
// btnCancel. reached and leftOpen are read after the click returns.
std::shared_ptr<ModalProbe> TestVendors::onVendorWindow(std::function<void(TfrmCFGVendoredit*)> act)
{
    // The list window is modal itself: the probe looks through it.
    return onNextModal<TfrmCFGVendoredit>(std::move(act), {.skipClass = "TfrmCodeTableList"});
}

void TestVendors::addOrdersVendor()
{
    // Vendor 200 takes the "Orders" type and is not primary. With the libraries added next, the
    // "Orders" and "Synch" filters each offer two libraries in librariesFollowTheInterfaceType.
    m_site->exec(QStringLiteral("INSERT INTO CFGVENDOR (VENDORNO, VENDORNAME, INTERFACETYPE, INTERFACE_DLL, "
                                "PRIMARYVENDOR, ACTIVE, UNIQUEKEY) VALUES ('200', 'EASTSIDE FOODS', "
                                "'Orders', 'KvCommissaryOrders.dll', 0, 1, 'vendor-eastside-0000001')"));
    m_site->exec(QStringLiteral("INSERT INTO CFGDLL (DLL_NAME, TYPE, UNIQUEKEY) VALUES "
                                "('KvOrdersExport.dll', 'Orders', 'dll-orders-export-00001'), "
                                "('KvInmateSynch.dll', 'Synch', 'dll-inmate-synch-000001')"));
}

// The main menu's "Vendor" command is built: it opens the vendor list.
void TestVendors::menuCommandOpensTheList()
{
    const auto window = m_site->openFromMenu(QString::fromLatin1(EditorCommand::CommissaryVendor));
    QVERIFY(window.registered);
    QVERIFY(window.opened);
    // This caption has a blank after the slash; the edit window's own caption, checked in
    // addVendor, has none.
    QCOMPARE(window.className, QStringLiteral("TfrmCFGCommissaryInterface"));
    QCOMPARE(window.caption, QStringLiteral("Add/ Edit Vendor"));
}

void TestVendors::listShowsVendors()
{
    addOrdersVendor();
    // Only the number, name and key are given, so every other column of vendor 150 is left unset.
    m_site->exec(QStringLiteral("INSERT INTO CFGVENDOR (VENDORNO, VENDORNAME, UNIQUEKEY) "
                                "VALUES ('150', 'MIDDLE', 'vendor-middle-000000001')"));
    auto w = openList();
    QCOMPARE(w->objectName(), QStringLiteral("frmCFGCommissaryInterface"));
    QStringList titles;
    for (int c = 0; c < w->dbgrdCFGVendor->model()->columnCount(); ++c)
        titles << w->dbgrdCFGVendor->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles,
             (QStringList{"Active", "Vendor Name", "Interface Type", "Interface DLL", "File path or URL",
                          "Street", "City", "State", "Zip", "Phone No", "Email", "Vendor No"}));
    // Vendors change only through the edit window, never in the grid.
    QVERIFY(!w->dbgrdCFGVendor->editable());
    // In vendor-number order, the first one current.
    QCOMPARE(gridColumn(w->dbgrdCFGVendor, 11), (QStringList{"100", "150", "200"}));
    QCOMPARE(w->dataSet()->fieldByName("VENDORNO")->asString(), QStringLiteral("100"));
    QCOMPARE(w->bbAdd->text(), QStringLiteral("&Add Vendor"));
    QCOMPARE(w->bbEdit->text(), QStringLiteral("&View/Edit Vendor"));
    QCOMPARE(w->bbDelete->text(), QStringLiteral("&Delete Vendor"));
    QVERIFY(w->bbAdd->isEnabled() && w->bbEdit->isEnabled() && w->bbDelete->isEnabled());
    QCOMPARE(w->findChild<QGroupBox*>("grpModifyVendor")->title(), QStringLiteral("Modify Vendor"));
    QCOMPARE(w->findChild<QGroupBox*>("grpGlobalVendorOptions")->title(),
             QStringLiteral("Global Vendor Options"));
    // The dataset is closed with the window.
    DataSet* vendors = w->dataSet();
    w->reject();
    QVERIFY(!vendors->active());
}

// A new vendor: upper-cased entries, the patterns' values, neither primary nor active until
// ticked; a second primary vendor is accepted.
void TestVendors::addVendor()
{
    auto w = openList();
    MessageScript script;
    QString caption;
    QString saveCaption;
    bool newVendorPrimary = true;
    // The lambda captures the locals by reference. It runs during clickButton below, while they
    // are still alive.
    auto probe = onVendorWindow([&](TfrmCFGVendoredit* edit) {
        caption = edit->windowTitle();
        saveCaption = buttonText(edit, "btnOK");
        newVendorPrimary = qobject_cast<QCheckBox*>(fieldControl(edit, "PRIMARYVENDOR"))->isChecked();
        typeInto(fieldControl(edit, "VENDORNO"), "3x0a7");
        typeInto(fieldControl(edit, "VENDORNAME"), "fresh foods");
        typeInto(fieldControl(edit, "CITY"), "cassel");
        typeInto(fieldControl(edit, "ZIP"), "45098-1234");
        typeInto(fieldControl(edit, "PHONENO"), "(555) 010-2000");
        typeInto(fieldControl(edit, "EMAIL"), "sales@ff.com");
        qobject_cast<QCheckBox*>(fieldControl(edit, "PRIMARYVENDOR"))->click();
        choose(edit->dbcbInterfaceType, "Synch");
        choose(edit->lkpInterface_dll, "KvCommissarySynch.dll");
        typeInto(edit->dbedFilePath, "/srv/exchange/fresh");
        clickButton(edit, "btnOK");
    });
    clickButton(w.get(), "bbAdd");
    QVERIFY(probe->reached);
    QVERIFY(!probe->leftOpen);
    QCOMPARE(script.shownTexts(), QStringList());
    QCOMPARE(caption, QStringLiteral("Add/Edit Vendor"));
    QCOMPARE(saveCaption, QStringLiteral("&Save and Exit"));
    QVERIFY(!newVendorPrimary);
    const QString row = QStringLiteral(
        "SELECT VENDORNAME || '|' || CITY || '|' || ZIP || '|' || PHONENO || '|' || EMAIL || '|' "
        "|| PRIMARYVENDOR || '|' || ACTIVE || '|' || INTERFACETYPE || '|' || INTERFACE_DLL || '|' "
        "|| FILEPATH FROM CFGVENDOR WHERE VENDORNO = '307'");
    QCOMPARE(m_site->scalar(row).toString(),
             QStringLiteral("FRESH FOODS|CASSEL|45098-1234|(555) 010-2000|SALES@FF.COM|1|0|Synch|"
                            "KvCommissarySynch.dll|/srv/exchange/fresh"));
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGVENDOR WHERE PRIMARYVENDOR = 1"), 2);
    // count returns the key's length here: a new vendor's unique key has 22 characters.
    QCOMPARE(m_site->count("SELECT LENGTH(UNIQUEKEY) FROM CFGVENDOR WHERE VENDORNO = '307'"), 22);
}

void TestVendors::entryPatterns_data()
{
    // Rows cover the digit-only vendor number, capitals for name and state, the ZIP forms and the
    // phone forms. A refused row keeps what was typed but is stopped at save.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // what the box holds after typing
    QTest::addColumn<bool>("accepted");
    QTest::newRow("vendor number takes digits only") << "VENDORNO"
                                                     << "1a2-3"
                                                     << "123" << true;
    QTest::newRow("name in capitals") << "VENDORNAME"
                                      << "fresh foods"
                                      << "FRESH FOODS" << true;
    QTest::newRow("state in capitals") << "STATE"
                                       << "oh"
                                       << "OH" << true;
    QTest::newRow("zip of five digits") << "ZIP"
                                        << "45098"
                                        << "45098" << true;
    QTest::newRow("zip plus four") << "ZIP"
                                   << "45098-1234"
                                   << "45098-1234" << true;
    QTest::newRow("zip too short") << "ZIP"
                                   << "4509"
                                   << "4509" << false;
    QTest::newRow("zip with part of the four") << "ZIP"
                                               << "45098-12"
                                               << "45098-12" << false;
    QTest::newRow("local phone number") << "PHONENO"
                                        << "555-1234"
                                        << "555-1234" << true;
    QTest::newRow("area code with hyphen") << "PHONENO"
                                           << "513-555-1234"
                                           << "513-555-1234" << true;
    QTest::newRow("area code in parentheses") << "PHONENO"
                                              << "(513) 555-1234"
                                              << "(513) 555-1234" << true;
    QTest::newRow("the blank after the parenthesis comes by itself") << "PHONENO"
                                                                     << "(513)555-1234"
                                                                     << "(513) 555-1234" << true;
    QTest::newRow("phone number cut short") << "PHONENO"
                                            << "555-12"
                                            << "555-12" << false;
}

// The boxes' entry patterns: what typing leaves in the box, and whether Save and Exit takes it.
void TestVendors::entryPatterns()
{
    // A refused entry leaves the window open, shows one message starting "Invalid input value",
    // and stores nothing. The table then holds only the seed vendor.
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, accepted);
    auto w = openList();
    MessageScript script;
    okBoxesNeedNoAnswer(script);
    QString inBox;
    bool stayedOpen = false;
    auto probe = onVendorWindow([&](TfrmCFGVendoredit* edit) {
        // A free number is filled in for the other fields, so the pattern under test is the only
        // thing that can refuse the save.
        if (field != QLatin1String("VENDORNO")) typeInto(fieldControl(edit, "VENDORNO"), "901");
        typeInto(fieldControl(edit, field), typed);
        inBox = qobject_cast<QLineEdit*>(fieldControl(edit, field))->text();
        clickButton(edit, "btnOK");
        // Whether the window is still visible right after the click tells whether the save closed
        // it.
        stayedOpen = edit->isVisible();
        if (stayedOpen) clickButton(edit, "btnCancel");
    });
    clickButton(w.get(), "bbAdd");
    QVERIFY(probe->reached);
    QCOMPARE(inBox, shown);
    QCOMPARE(stayedOpen, !accepted);
    if (accepted) {
        QCOMPARE(script.shownTexts(), QStringList());
        // Vendor 100 is the seed, so the only other row is the one just stored.
        QCOMPARE(m_site->scalar("SELECT " + field + " FROM CFGVENDOR WHERE VENDORNO <> '100'").toString(),
                 shown);
    } else {
        QCOMPARE(script.shown().size(), 1);
        QVERIFY2(script.shownTexts().at(0).startsWith("Invalid input value"),
                 qPrintable(script.shownTexts().at(0)));
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGVENDOR"), 1);
    }
}

void TestVendors::vendorNumberInUse_data()
{
    // adding=false edits the current vendor, the seed 100. addOrdersVendor makes 200 a number
    // another vendor holds.
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("number"); // typed into the vendor number box
    QTest::addColumn<bool>("refused");
    QTest::newRow("new vendor, number in use") << true << "100" << true;
    QTest::newRow("new vendor, free number") << true << "101" << false;
    QTest::newRow("existing vendor, own number kept") << false << "100" << false;
    QTest::newRow("existing vendor, another's number") << false << "200" << true;
}

// A number another vendor holds is refused with the vendor number named and the window
// stays open on what was typed; a free number (or the vendor's own) is stored.
void TestVendors::vendorNumberInUse()
{
    // Trace for "existing vendor, another's number": vendor 100 retyped as 200 is refused with a
    // Warning, the box still shows CHANGED, and no row is renamed. Keeping 100 on vendor 100 is
    // not a conflict with its own row.
    QFETCH(bool, adding);
    QFETCH(QString, number);
    QFETCH(bool, refused);
    addOrdersVendor();
    const int before = m_site->count("SELECT COUNT(*) FROM CFGVENDOR");
    auto w = openList();
    MessageScript script;
    okBoxesNeedNoAnswer(script);
    bool stayedOpen = false;
    QString typedName;
    auto probe = onVendorWindow([&](TfrmCFGVendoredit* edit) {
        typeInto(fieldControl(edit, "VENDORNO"), number);
        typeInto(fieldControl(edit, "VENDORNAME"), "changed");
        clickButton(edit, "btnOK");
        stayedOpen = edit->isVisible();
        typedName = qobject_cast<QLineEdit*>(fieldControl(edit, "VENDORNAME"))->text();
        if (stayedOpen) clickButton(edit, "btnCancel");
    });
    clickButton(w.get(), adding ? "bbAdd" : "bbEdit");
    QVERIFY(probe->reached);
    QCOMPARE(stayedOpen, refused);
    if (refused) {
        QCOMPARE(script.shownTexts(),
                 QStringList{"Error: Vendor Number: " + number +
                             "' already exists.\nPlease specify a different Vendor Number."});
        QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
        QCOMPARE(typedName, QStringLiteral("CHANGED"));
    } else {
        QCOMPARE(script.shownTexts(), QStringList());
    }
    // The row count grows by one only when a new vendor gets a free number; an edit replaces the
    // row in place.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGVENDOR"), before + (adding && !refused ? 1 : 0));
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGVENDOR WHERE VENDORNAME = 'CHANGED'"), refused ? 0 : 1);
    // Never two vendors with one number.
    QCOMPARE(m_site->count(kNoVendorNo, {number}), 1);
}

// Another station stores a vendor with the same number while this one's window is open:
// the save is refused, nothing of it is stored.
void TestVendors::anotherStationAddsTheSameNumber()
{
    auto w = openList();
    MessageScript script;
    okBoxesNeedNoAnswer(script);
    bool stayedOpen = false;
    auto probe = onVendorWindow([&](TfrmCFGVendoredit* edit) {
        typeInto(fieldControl(edit, "VENDORNO"), "555");
        typeInto(fieldControl(edit, "VENDORNAME"), "mine");
        m_site->exec(QStringLiteral("INSERT INTO CFGVENDOR (VENDORNO, VENDORNAME, UNIQUEKEY) "
                                    "VALUES ('555', 'THEIRS', 'vendor-theirs-000000001')"));
        clickButton(edit, "btnOK");
        stayedOpen = edit->isVisible();
        // Cancel is clicked unconditionally because the save is expected to leave the window open.
        clickButton(edit, "btnCancel");
    });
    clickButton(w.get(), "bbAdd");
    QVERIFY(probe->reached);
    QVERIFY(stayedOpen);
    QCOMPARE(
        script.shownTexts(),
        QStringList{"Error: Vendor Number: 555' already exists.\nPlease specify a different Vendor Number."});
    QCOMPARE(m_site->count(kNoVendorNo, {"555"}), 1);
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGVENDOR WHERE VENDORNAME = 'MINE'"), 0);
}

// When the number cannot be looked up, the vendor is not stored: the error is said with
// where it happened and the window stays open on the typed vendor, which is stored once
// the check can run again.
void TestVendors::duplicateCheckThatCannotRunRefuses()
{
    // Trace: the first OK fails its lookup and stores nothing. The second, with the check working
    // again, refuses 100 as taken. The third, with 808, is stored and closes the window.
    auto w = openList();
    MessageScript script;
    okBoxesNeedNoAnswer(script);
    // Only the lookup dataset's connection is swapped, so the vendor table itself stays writable
    // throughout.
    DataSet* count = m_site->modules().vardoModule().qryCFGCount;
    SqlConnection* own = count->connection();
    SqlConnection unreachable;
    // The connect string points at a file in a subfolder of the site's folder; the test relies on
    // it not opening.
    unreachable.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_site->folder() +
                                 QStringLiteral("/missing/none.db"));
    bool stayedOpen = false;
    QStringList firstTry;
    auto probe = onVendorWindow([&](TfrmCFGVendoredit* edit) {
        typeInto(fieldControl(edit, "VENDORNO"), "100");
        typeInto(fieldControl(edit, "VENDORNAME"), "unchecked");
        count->setConnection(&unreachable);
        clickButton(edit, "btnOK");
        // Restored right after the failing click, inside the lambda. Otherwise the dataset would
        // keep pointing at the local connection, which is destroyed when the test returns.
        count->setConnection(own);
        stayedOpen = edit->isVisible();
        firstTry = script.shownTexts();
        // Clears the first try's message, so the comparison below sees only what the later tries
        // showed.
        script.clearShown();
        // The check runs again: the number is in use.
        clickButton(edit, "btnOK");
        typeInto(fieldControl(edit, "VENDORNO"), "808");
        clickButton(edit, "btnOK");
    });
    clickButton(w.get(), "bbAdd");
    QVERIFY(probe->reached);
    QVERIFY(!probe->leftOpen);
    QVERIFY(stayedOpen);
    QCOMPARE(firstTry.size(), 1);
    QVERIFY2(firstTry.at(0).endsWith(QStringLiteral("\tOn: TfrmCFGVendoredit.ValidateEntries")),
             qPrintable(firstTry.at(0)));
    QCOMPARE(
        script.shownTexts(),
        QStringList{"Error: Vendor Number: 100' already exists.\nPlease specify a different Vendor Number."});
    QCOMPARE(m_site->count(kNoVendorNo, {"100"}), 1);
    QCOMPARE(
        m_site->count("SELECT COUNT(*) FROM CFGVENDOR WHERE VENDORNO = '808' AND VENDORNAME = 'UNCHECKED'"),
        1);
}

void TestVendors::emailAddresses_data()
{
    // Non-ASCII rows are written as UTF-8 byte escapes and turned into characters by
    // QString::fromUtf8. Together the rows show which characters are allowed only quoted and
    // escaped, which are refused everywhere, and how dots, hyphens and labels may sit.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("dotted local part, two labels") << "john.q.public@example.com" << true;
    QTest::newRow("quoted local part with escaped quote") << "\"john\\\"doe\"@example.com" << true;
    QTest::newRow("quoted word among plain ones") << "a.\"b c\".d@mail.example.org" << true;
    QTest::newRow("special characters") << "!#$%&'*+-=?^_`{|}~@ex.co" << true;
    QTest::newRow("characters 128 to 255") << QString::fromUtf8("jos\xc3\xa9@ex.com") << true;
    QTest::newRow("escaped character above 255 in quotes")
        << QString::fromUtf8("\"\\\xe2\x82\xac\"@ex.com") << true;
    QTest::newRow("escaped character beyond the basic plane in quotes")
        << QString::fromUtf8("\"a\\\xf0\x9f\x93\xa6\"@ex.com") << true;
    QTest::newRow("character beyond the basic plane unquoted")
        << QString::fromUtf8("a\xf0\x9f\x93\xa6@ex.com") << false;
    QTest::newRow("hyphen inside a label") << "a@my-host.example" << true;
    QTest::newRow("upper case") << "ORDERS@NG.EXAMPL" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no dot in the domain") << "user@localhost" << false;
    QTest::newRow("label starting with a digit") << "user@1example.com" << false;
    QTest::newRow("label ending with a hyphen") << "user@example-.com" << false;
    QTest::newRow("two dots in the local part") << "john..doe@example.com" << false;
    QTest::newRow("two dots in the domain") << "user@example..com" << false;
    QTest::newRow("trailing dot") << "user@example.com." << false;
    QTest::newRow("leading dot") << ".user@example.com" << false;
    QTest::newRow("character above 255 unquoted") << QString::fromUtf8("\xe2\x82\xac@ex.com") << false;
    QTest::newRow("character above 255 quoted, not escaped")
        << QString::fromUtf8("\"\xe2\x82\xac\"@ex.com") << false;
    QTest::newRow("character above 255 in the domain") << QString::fromUtf8("a@ex\xe2\x82\xac.com") << false;
    QTest::newRow("no at sign") << "user.example.com" << false;
    QTest::newRow("two at signs") << "a@b@example.com" << false;
    QTest::newRow("unclosed quote") << "\"abc@example.com" << false;
    QTest::newRow("carriage return in quotes") << "\"a\rb\"@example.com" << false;
    QTest::newRow("blank outside quotes") << "john doe@example.com" << false;
    QTest::newRow("slash is not a word character") << "a/b@example.com" << false;
}

void TestVendors::emailAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    // Calls the address check directly, with no window involved.
    QCOMPARE(isValidEmailAddress(address), valid);
}

void TestVendors::invalidEmailKeepsTheWindowOpen_data()
{
    // The invalid row has no dot after the at sign; the empty row is expected to skip the check
    // entirely.
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("refused");
    QTest::newRow("invalid") << "ORDERS@NGEXAMPL" << true;
    QTest::newRow("empty") << "" << false;
}

// An invalid address is refused with the sample address; an empty one is accepted.
void TestVendors::invalidEmailKeepsTheWindowOpen()
{
    // Edits the seed vendor 100. A refused address leaves the stored one as it was; an empty one
    // is stored as empty.
    QFETCH(QString, email);
    QFETCH(bool, refused);
    auto w = openList();
    MessageScript script;
    okBoxesNeedNoAnswer(script);
    bool stayedOpen = false;
    auto probe = onVendorWindow([&](TfrmCFGVendoredit* edit) {
        auto* box = qobject_cast<QLineEdit*>(fieldControl(edit, "EMAIL"));
        // Focus and selecting everything first make the typing, or Delete, replace the current
        // address instead of adding to it.
        box->setFocus();
        box->selectAll();
        if (email.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, email);
        clickButton(edit, "btnOK");
        stayedOpen = edit->isVisible();
        if (stayedOpen) clickButton(edit, "btnCancel");
    });
    clickButton(w.get(), "bbEdit");
    QVERIFY(probe->reached);
    QCOMPARE(stayedOpen, refused);
    QCOMPARE(script.shownTexts(),
             refused ? QStringList{"Invalid email address. Please check format of email. \nExample: " +
                                   TfrmCFGVendoredit::SampleEmailAddress}
                     : QStringList());
    // For the empty row the stored value may be empty or null; both compare equal to QString().
    QCOMPARE(m_site->scalar("SELECT EMAIL FROM CFGVENDOR WHERE VENDORNO = '100'").toString(),
             refused ? QStringLiteral("ORDERS@NG.TEST") : QString());
    // The sample itself passes the check.
    QVERIFY(isValidEmailAddress(TfrmCFGVendoredit::SampleEmailAddress));
}

// The library list offers the libraries of the vendor's interface type: "Orders" ones for
// a vendor stored with "Orders", "Synch" ones once "Synch" is chosen, every one for no
// type; the libraries are unfiltered again when the window closes. Leaving the path box
// for another box checks the entries.
void TestVendors::librariesFollowTheInterfaceType()
{
    // Vendor 200, stored with type "Orders", is made current so View/Edit opens it.
    addOrdersVendor();
    auto w = openList();
    QVERIFY(w->dataSet()->locate("VENDORNO", "200"));
    MessageScript script;
    okBoxesNeedNoAnswer(script);
    QStringList offeredFirst;
    QStringList offeredSynch;
    QStringList offeredNone;
    QString shownType;
    QStringList pathLeft;
    auto probe = onVendorWindow([&](TfrmCFGVendoredit* edit) {
        QCOMPARE(edit->dbcbInterfaceType->objectName(), QStringLiteral("dbcbInterfaceType"));
        // The type drop-down offers only a blank and "Synch". The stored "Orders" therefore shows
        // as blank, while the libraries are still filtered by it, as offeredFirst shows.
        QCOMPARE(comboItems(edit->dbcbInterfaceType), (QStringList{"", "Synch"}));
        shownType = edit->dbcbInterfaceType->currentText();
        offeredFirst = comboItems(edit->lkpInterface_dll);
        choose(edit->dbcbInterfaceType, "Synch");
        offeredSynch = comboItems(edit->lkpInterface_dll);
        choose(edit->dbcbInterfaceType, "");
        offeredNone = comboItems(edit->lkpInterface_dll);
        // Leaving the path box for the e-mail box runs the checks.
        edit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(edit));
        typeInto(fieldControl(edit, "EMAIL"), "bad@address");
        edit->dbedFilePath->setFocus(Qt::MouseFocusReason);
        fieldControl(edit, "VENDORNAME")->setFocus(Qt::TabFocusReason);
        // QTRY_COMPARE keeps processing events until the message arrives, since it can come after
        // the focus change returns.
        QTRY_COMPARE(script.shown().size(), 1);
        pathLeft = script.shownTexts();
        clickButton(edit, "btnCancel");
    });
    clickButton(w.get(), "bbEdit");
    QVERIFY(probe->reached);
    QCOMPARE(shownType, QString());
    QCOMPARE(offeredFirst, (QStringList{"", "KvCommissaryOrders.dll", "KvOrdersExport.dll"}));
    QCOMPARE(offeredSynch, (QStringList{"", "KvCommissarySynch.dll", "KvInmateSynch.dll"}));
    // With no type, all four libraries are offered along with the blank item.
    QCOMPARE(offeredNone.size(), 5);
    QCOMPARE(pathLeft, QStringList{"Invalid email address. Please check format of email. \nExample: " +
                                   TfrmCFGVendoredit::SampleEmailAddress});
    DataSet* libraries = m_site->modules().vardoModule().tblCFGDLL;
    QVERIFY(!libraries->filtered());
    // Choosing types in the window and then cancelling leaves the stored "Orders" untouched.
    QCOMPARE(m_site->scalar("SELECT INTERFACETYPE FROM CFGVENDOR WHERE VENDORNO = '200'").toString(),
             QStringLiteral("Orders"));
}

// Another station holds the vendor's record lock: View/Edit says so and opens nothing,
// Delete says so and deletes nothing; the vendor stays as stored. Once the lock is gone the vendor can be
// edited.
void TestVendors::vendorLockedByAnotherStation()
{
    // The key of vendor 100, the list's current row, so the holder below locks the row that
    // View/Edit and Delete will act on.
    const QString key = m_site->scalar("SELECT UNIQUEKEY FROM CFGVENDOR WHERE VENDORNO = '100'").toString();
    auto w = openList();
    MessageScript script;
    okBoxesNeedNoAnswer(script);
    {
        // The holder's lock lasts until the end of this block, which releases it before the final
        // edit.
        EditorLockHolder holder(
            {m_site->iniFile(), key, QStringLiteral("tblCFGVendor"), QStringLiteral("UNIQUEKEY")});
        QVERIFY(holder.locked());
        auto probe = onVendorWindow([](TfrmCFGVendoredit* edit) { clickButton(edit, "btnCancel"); });
        clickButton(w.get(), "bbEdit");
        QTest::qWait(20); // the probe looks once: nothing above the list
        QVERIFY(!probe->reached);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        // The error must name the lock's holder as the site records it.
        QVERIFY2(script.shown().at(0).text.contains("alice"), qPrintable(script.shown().at(0).text));
        // A refused edit must not leave the list's dataset in an edit state.
        QCOMPARE(w->dataSet()->state(), DataSetState::Browse);
        // Nor can it be deleted.
        script.clearShown();
        // Yes answers the delete question, the first box; the lock error then comes second.
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "bbDelete");
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(1).text.contains("alice"), qPrintable(script.shown().at(1).text));
        QCOMPARE(m_site->count(kNoVendorNo, {"100"}), 1);
    }
    script.clearShown();
    auto probe = onVendorWindow([](TfrmCFGVendoredit* edit) {
        // Once the lock is released, the edit goes through and the city is stored in capitals.
        typeInto(fieldControl(edit, "CITY"), "dayton");
        clickButton(edit, "btnOK");
    });
    clickButton(w.get(), "bbEdit");
    QCOMPARE(script.shownTexts(), QStringList());
    QVERIFY(probe->reached);
    QCOMPARE(m_site->scalar("SELECT CITY FROM CFGVENDOR WHERE VENDORNO = '100'").toString(),
             QStringLiteral("DAYTON"));
}

void TestVendors::deleteVendor_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestVendors::deleteVendor()
{
    // The seed vendor is the only row, so "yes" empties the list. That disables View/Edit and
    // Delete, while Add stays enabled.
    QFETCH(bool, yes);
    auto w = openList();
    MessageScript script;
    script.answer(yes ? MsgButton::Yes : MsgButton::No);
    clickButton(w.get(), "bbDelete");
    // The question lists the vendor's stored fields, with each pair of lines separated by two
    // carriage returns.
    QCOMPARE(script.shownTexts(),
             QStringList{"Delete Vendor Number:\r\rVendor Number: 100\r\rVendor Name - NORTHGATE SUPPL"
                         "\r\rStreet - 77 DEPOT ROAD\r\rCity - CASSEL\r\rState - OH\r\rZip Code - 45098"
                         "\r\rPhone Number - 555-010-9000\r\rE-Mail - ORDERS@NG.TEST ?"});
    QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGVENDOR"), yes ? 0 : 1);
    QCOMPARE(w->bbEdit->isEnabled(), !yes);
    QCOMPARE(w->bbDelete->isEnabled(), !yes);
    QVERIFY(w->bbAdd->isEnabled());
}

// With no vendors View/Edit and Delete are disabled; Enter in the grid and Delete say
// there is nothing to edit or delete.
void TestVendors::emptyList()
{
    // Emptied before the window opens, so the window loads with no rows.
    m_site->exec(QStringLiteral("DELETE FROM CFGVENDOR"));
    auto w = openList();
    QVERIFY(!w->bbEdit->isEnabled());
    QVERIFY(!w->bbDelete->isEnabled());
    QVERIFY(w->bbAdd->isEnabled());
    MessageScript script;
    // Answers are used in the order the boxes appear: Yes for the edit notice, then Ok for the
    // delete warning.
    script.answer(MsgButton::Yes).answer(MsgButton::Ok);
    // The grid's Enter signal is emitted directly, standing in for a key press.
    emit w->dbgrdCFGVendor->enterPressed();
    // The handler is called directly because click() does nothing on a disabled button.
    w->btnDeleteClick();
    QCOMPARE(script.shownTexts(),
             (QStringList{"There are no records to edit.", "There are no records to delete."}));
    QCOMPARE(script.shown().at(0).kind, MsgKind::Information);
    QVERIFY(script.shown().at(0).buttons == MsgButtons(MsgButton::Yes));
    QCOMPARE(script.shown().at(1).kind, MsgKind::Warning);
    QVERIFY(script.shown().at(1).buttons == MsgButtons(MsgButton::Ok));
}

// The options show their defaults without rows, are stored the moment they change, and
// the check-out choices follow their box without losing the stored choice; a write that
// fails leaves the box showing what is stored.
void TestVendors::globalOptions()
{
    const QString group = QStringLiteral("Commissary");
    const QString released = QStringLiteral("SynchInterfaceDataWhenInmateReleased");
    const QString checkOut = QStringLiteral("SynchInterfaceDataWhenInmateCheckOut");
    const QString when = QStringLiteral("SynchInterfaceInmateCheckOutWhenX");
    {
        auto w = openList();
        QVERIFY(!w->cbSynchWhenReleased->isChecked());
        QVERIFY(!w->cbSynchWhenCheckOut->isChecked());
        QVERIFY(w->rbBoth->isChecked());
        QVERIFY(!w->rgSynchCheckOutWhen->isEnabled());
        // The caption includes its trailing blank.
        QCOMPARE(w->rbIfCellNotKept->text(), QStringLiteral("If Cell Not Kept "));
        QCOMPARE(m_site->settingCount(group, released), 0);

        w->cbSynchWhenReleased->click();
        QCOMPARE(m_site->setting(group, released), QStringLiteral("1"));
        w->cbSynchWhenCheckOut->click();
        QCOMPARE(m_site->setting(group, checkOut), QStringLiteral("1"));
        QVERIFY(w->rgSynchCheckOutWhen->isEnabled());
        w->rbIfCellNotKept->click();
        QCOMPARE(m_site->setting(group, when), QStringLiteral("1"));
        w->cbSynchWhenCheckOut->click();
        QCOMPARE(m_site->setting(group, checkOut), QStringLiteral("0"));
        QVERIFY(!w->rgSynchCheckOutWhen->isEnabled());
        QCOMPARE(m_site->setting(group, when), QStringLiteral("1"));
        w->cbSynchWhenReleased->click();
        QCOMPARE(m_site->setting(group, released), QStringLiteral("0"));
    }
    m_site->setSetting(group, checkOut, QStringLiteral("1"));
    m_site->setSetting(group, when, QStringLiteral("0"));
    auto w = openList();
    QVERIFY(w->cbSynchWhenCheckOut->isChecked());
    QVERIFY(w->rgSynchCheckOutWhen->isEnabled());
    QVERIFY(w->rbIfCellKept->isChecked());
    QVERIFY(!w->cbSynchWhenReleased->isChecked());

    // A write that cannot be made is reported, and the box does not claim it was stored.
    m_site->exec(QStringLiteral("ALTER TABLE SharedINI RENAME TO SharedINI_away"));
    {
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        w->cbSynchWhenReleased->click();
        QVERIFY(!script.shown().isEmpty());
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        // The box returns to unchecked, matching the 0 that is still stored.
        QVERIFY(!w->cbSynchWhenReleased->isChecked());
    }
    m_site->exec(QStringLiteral("ALTER TABLE SharedINI_away RENAME TO SharedINI"));
    QCOMPARE(m_site->setting(group, released), QStringLiteral("0"));
}

// The list and the edit window on the demo rows; saved where JAILCFG_SCREENSHOT_DIR says.
void TestVendors::screenshots()
{
    // The Orders vendor is added and check-out is ticked, so the pictures show more than one row
    // and the check-out choices enabled.
    addOrdersVendor();
    auto w = openList();
    w->cbSynchWhenCheckOut->setChecked(true);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QPixmap editPicture;
    auto probe = onVendorWindow([&](TfrmCFGVendoredit* edit) {
        // Every caption shows whole.
        for (QWidget* c : edit->findChildren<QWidget*>()) {
            if (!c->isVisible() || !(qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c))) continue;
            // Any visible label or button narrower than its size hint fails, with its object name
            // in the message.
            QVERIFY2(c->width() >= c->sizeHint().width(), qPrintable(c->objectName()));
        }
        QVERIFY(edit->width() <= 1000);
        // The edit window is grabbed while it is open; the picture is saved after the probe
        // returns.
        editPicture = edit->grab();
        clickButton(edit, "btnCancel");
    });
    clickButton(w.get(), "bbEdit");
    QVERIFY(probe->reached);
    saveScreenshot(editPicture, QStringLiteral("vendor.png"));
    saveScreenshot(w->grab(), QStringLiteral("vendor-list.png"));
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include supplies
// the meta-object for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TestVendors)
#include "tst_vendors.moc"
