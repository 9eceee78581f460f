// The settings-dialog base: each kind of binding shows the stored value and stores the
// control's value in the setting's encoding; loading is no change, OK is enabled only
// while something differs from what was loaded, Cancel writes nothing, a refused
// validation writes nothing and keeps the window open.
#include "settings_fixture.h"

#include "desktop/SettingsDialog.h"
#include "platform/MessageService.h"
#include "settings/dmSharedINI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

namespace S = SiteSettings;

// One control of every kind, bound to settings of every encoding.
class TfrmBindingKinds : public TSettingsDialog
{
public:
    // Places one control of each bound kind in the base class's Body() area, binds each to its
    // setting, and calls AfterConstruction only after every Bind.
    TfrmBindingKinds()
    {
        setWindowTitle(QStringLiteral("Binding Kinds"));
        auto* form = new QFormLayout(Body());
        chkSealCases = new QCheckBox(QStringLiteral("Cases may be sealed"));
        chkDescription = new QCheckBox(QStringLiteral("Description Mandatory?"));
        edtCounty = new QLineEdit;
        spnMinutes = new QSpinBox;
        cmbVisits = new QComboBox;
        cmbVisits->addItems({QStringLiteral("One visit per day"),
                             QStringLiteral("Several, different inmates"),
                             QStringLiteral("Several, any inmate")});
        auto* radios = new QWidget;
        auto* radioLayout = new QVBoxLayout(radios);
        radioLayout->setContentsMargins(0, 0, 0, 0);
        // The pointer-to-pointer loop creates each radio button, stores it in its member and adds
        // it to the layout. Screen order is therefore Always, Ask, Never.
        for (QRadioButton** r : {&rbAlways, &rbAsk, &rbNever})
            radioLayout->addWidget(*r = new QRadioButton);
        rbAlways->setText(QStringLiteral("Always"));
        rbAsk->setText(QStringLiteral("Ask"));
        rbNever->setText(QStringLiteral("Never"));
        form->addRow(chkSealCases);
        form->addRow(chkDescription);
        form->addRow(QStringLiteral("County Id:"), edtCounty);
        form->addRow(QStringLiteral("Minutes:"), spnMinutes);
        form->addRow(QStringLiteral("Visits:"), cmbVisits);
        form->addRow(QStringLiteral("Release sheet:"), radios);

        Bind(chkSealCases, S::SealCases);
        Bind(chkDescription, S::PropertyDescriptionMandatory);
        Bind(edtCounty, S::DocReportCountyId);
        Bind(spnMinutes, S::MinimumMinutesForAdp);
        // The list maps item index to stored text: index 0 stores "0", 1 stores "1" and 2 stores
        // "2".
        Bind(cmbVisits, S::ScheduleMultipleVisits,
             {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        // Each button carries its own stored value. Ask is "2" and Never is "1", so screen order
        // differs from value order: a stored "2" checks Ask, the middle button.
        Bind({{rbAlways, QStringLiteral("0")}, {rbAsk, QStringLiteral("2")}, {rbNever, QStringLiteral("1")}},
             S::PrintReleaseSheet);
        AfterConstruction();
    }

    QCheckBox* chkSealCases;
    QCheckBox* chkDescription;
    QLineEdit* edtCounty;
    QSpinBox* spnMinutes;
    QComboBox* cmbVisits;
    QRadioButton* rbAlways = nullptr;
    QRadioButton* rbAsk = nullptr;
    QRadioButton* rbNever = nullptr;
    // While refuse is empty, Validate accepts every value.
    QString refuse; // Validate refuses while the county edit holds this

protected:
    // Refuses only when refuse is set and equals the county text. For example, with refuse "42"
    // and the county edit holding "42", Validate returns false.
    bool Validate() override { return refuse.isEmpty() || edtCounty->text() != refuse; }
};

// What a control shows, as text.
using Shown = std::function<QString(TfrmBindingKinds&)>;
// A change a user makes.
using Change = std::function<void(TfrmBindingKinds&)>;

// One entry of the kind table: a label, the setting it binds, how to read the control as text, and
// how a user changes it.
struct Kind
{
    const char* name;
    const SiteSetting* setting;
    Shown shown;
    Change change;
};

// Built once as a function-local static. List position is what the first column of
// bindingKinds_data refers to: 0 is the TRUE/FALSE check box through 5 for the radio group.
const QList<Kind>& kinds()
{
    static const QList<Kind> list = {
        {"check box, TRUE/FALSE", &S::SealCases,
         [](TfrmBindingKinds& w) { return QString::number(w.chkSealCases->isChecked()); },
         [](TfrmBindingKinds& w) { QTest::mouseClick(w.chkSealCases, Qt::LeftButton); }},
        {"check box, 1/0", &S::PropertyDescriptionMandatory,
         [](TfrmBindingKinds& w) { return QString::number(w.chkDescription->isChecked()); },
         [](TfrmBindingKinds& w) { QTest::mouseClick(w.chkDescription, Qt::LeftButton); }},
        {"line edit", &S::DocReportCountyId, [](TfrmBindingKinds& w) { return w.edtCounty->text(); },
         [](TfrmBindingKinds& w) {
             // Focus and select-all make the typed "42" replace the loaded text rather than append
             // to it. A loaded "17" would otherwise become "1742".
             w.edtCounty->setFocus();
             w.edtCounty->selectAll();
             QTest::keyClicks(w.edtCounty, QStringLiteral("42"));
         }},
        {"spin box", &S::MinimumMinutesForAdp, [](TfrmBindingKinds& w) { return w.spnMinutes->text(); },
         [](TfrmBindingKinds& w) { w.spnMinutes->stepBy(5); }},
        {"combo box", &S::ScheduleMultipleVisits,
         [](TfrmBindingKinds& w) { return QString::number(w.cmbVisits->currentIndex()); },
         [](TfrmBindingKinds& w) { w.cmbVisits->setCurrentIndex(2); }},
        {"radio group", &S::PrintReleaseSheet,
         [](TfrmBindingKinds& w) {
             // The three states are joined in screen order Always, Ask, Never, so "010" means Ask
             // is checked.
             return QStringLiteral("%1%2%3")
                 .arg(w.rbAlways->isChecked())
                 .arg(w.rbAsk->isChecked())
                 .arg(w.rbNever->isChecked());
         },
         [](TfrmBindingKinds& w) { QTest::mouseClick(w.rbNever, Qt::LeftButton, {}, QPoint(5, 5)); }},
    };
    return list;
}

} // namespace

class TestSettingsDialog : public SettingsTestCase
{
    Q_OBJECT
public:
    // Sets up the shared fixture for the SharedIni module. Its site member is where the tests
    // write stored rows and read them back.
    TestSettingsDialog() : SettingsTestCase(CaseModule::SharedIni) {}

private slots:

    void bindingKinds_data();
    void bindingKinds();
    void loadingIsNoChange();
    void cancelWritesNothing();
    void refusedValidationWritesNothing();
    void screenshot();

private:
};

void TestSettingsDialog::bindingKinds_data()
{
    // Indexes into kinds(). Rows whose OK stays disabled never reach the stored comparison.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("before"); // stored before; null: no row
    QTest::addColumn<QString>("shown");  // what the control shows after loading
    QTest::addColumn<QString>("stored"); // the stored text after the change and OK

    // An absent boolean shows unchecked. The click checks the box, and the TRUE/FALSE encoding
    // stores "TRUE".
    QTest::newRow("check box, TRUE/FALSE, absent") << 0 << QString() << "0"
                                                   << "TRUE";
    // A stored "1" also reads as checked in this encoding. The click unchecks the box and stores
    // "FALSE".
    QTest::newRow("check box, TRUE/FALSE, stored 1") << 0 << "1"
                                                     << "1"
                                                     << "FALSE";
    QTest::newRow("check box, 1/0, absent") << 1 << QString() << "0"
                                            << "1";
    // The 1/0 encoding does not read "TRUE" as checked, so the box shows off. Clicking it stores
    // "1".
    QTest::newRow("check box, 1/0, TRUE is not on") << 1 << "TRUE"
                                                    << "0"
                                                    << "1";
    QTest::newRow("line edit") << 2 << "17"
                               << "17"
                               << "42";
    QTest::newRow("spin box, absent: the default") << 3 << QString() << "720"
                                                   << "725";
    // 5000 is shown clamped to 1440. Stepping up from the top changes nothing, so OK stays
    // disabled and the stored column is never compared.
    QTest::newRow("spin box, stored above the range") << 3 << "5000"
                                                      << "1440"
                                                      << "1440";
    QTest::newRow("combo box") << 4 << "0"
                               << "0"
                               << "2";
    // No item stands for 9, so the combo shows index -1. Choosing index 2 then stores "2".
    QTest::newRow("combo box, a value no item stands for") << 4 << "9"
                                                           << "-1"
                                                           << "2";
    // An absent value checks Always, shown as "100", which is the button bound to "0". Clicking
    // Never then stores "1".
    QTest::newRow("radio group, absent") << 5 << QString() << "100"
                                         << "1";
    QTest::newRow("radio group, ask") << 5 << "2"
                                      << "010"
                                      << "1";
}

void TestSettingsDialog::bindingKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, before);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    const Kind& k = kinds().at(kind);
    // A null before means no row is written at all. An empty but non-null string would write an
    // empty value instead.
    if (!before.isNull()) site->setSetting(k.setting->Group(), k.setting->Name(), before);

    MessageScript script;
    TfrmBindingKinds window;
    window.show();
    // Loading happens by the time the window is shown, so the controls already hold the stored
    // values when compared.
    QVERIFY(window.Loaded());
    QCOMPARE(k.shown(window), shown);
    k.change(window);
    // The spin box stored above its range shows the maximum; stepping up changes nothing.
    const bool changed = !(kind == 3 && before == QLatin1String("5000"));
    QCOMPARE(window.btnOK->isEnabled(), changed);
    // With OK disabled a click would do nothing, so the row ends here.
    if (!changed) return;
    QTest::mouseClick(window.btnOK, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    // settingRows yields the matching rows as group|name|value. One row with the new value is
    // expected.
    QCOMPARE(site->settingRows(k.setting->Group(), k.setting->Name()),
             k.setting->Group() + '|' + k.setting->Name() + '|' + stored);
    // A save that succeeds shows no message.
    QVERIFY(script.shown().isEmpty());
}

void TestSettingsDialog::loadingIsNoChange()
{
    // The rows are written before the window is built, so loading them is what sets the controls.
    site->setSetting(QStringLiteral("Booking"), QStringLiteral("Seal Cases"), QStringLiteral("TRUE"));
    site->setSetting(QStringLiteral("MastConfig"), QStringLiteral("DOCReportCountyId"), QStringLiteral("12"));
    TfrmBindingKinds window;
    window.show();
    QVERIFY(window.chkSealCases->isChecked());
    QCOMPARE(window.edtCounty->text(), QStringLiteral("12"));
    QVERIFY(!window.Modified());
    QVERIFY(!window.btnOK->isEnabled());
    // A change and its undoing leave nothing to save.
    QTest::mouseClick(window.chkSealCases, Qt::LeftButton);
    QVERIFY(window.btnOK->isEnabled());
    QTest::mouseClick(window.chkSealCases, Qt::LeftButton);
    QVERIFY(!window.btnOK->isEnabled());
}

void TestSettingsDialog::cancelWritesNothing()
{
    TfrmBindingKinds window;
    window.show();
    // Changing every control gives every binding something to write, so a zero count below means
    // Cancel wrote none of them.
    for (const Kind& k : kinds())
        k.change(window);
    QVERIFY(window.btnOK->isEnabled());
    QTest::mouseClick(window.btnCancel, Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 0);
}

void TestSettingsDialog::refusedValidationWritesNothing()
{
    TfrmBindingKinds window;
    window.refuse = QStringLiteral("42");
    window.show();
    // Entry 2 is the line edit. Its change types "42", which matches refuse.
    kinds().at(2).change(window); // the county edit now holds "42"
    QTest::mouseClick(window.btnOK, Qt::LeftButton);
    // A refused validation keeps the window open and writes no row.
    QVERIFY(window.isVisible());
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 0);
    // Every bound setting is written, in binding order, once accepted.
    window.refuse.clear();
    QTest::mouseClick(window.btnOK, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    // Six rows for six bindings, unchanged ones included. The spin box row stores its displayed
    // default 720 although only the county changed.
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 6);
    QCOMPARE(
        site->settingRows(QStringLiteral("Booking"), QStringLiteral("MinimumMinutesToBeCountedForADPReport")),
        QStringLiteral("Booking|MinimumMinutesToBeCountedForADPReport|720"));
}

void TestSettingsDialog::screenshot()
{
    TfrmBindingKinds window;
    window.show();
    // The window must be exposed before grab() renders a meaningful image.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.grab().toImage();
    QVERIFY(!image.isNull());
    // When JAILCFG_SCREENSHOTS names a directory, the image is also saved there. Otherwise only
    // the grab itself is checked.
    const QString out = qEnvironmentVariable("JAILCFG_SCREENSHOTS");
    if (!out.isEmpty()) image.save(out + QStringLiteral("/settingsdialog.png"));
    // Every control fits: nothing is squeezed below its size hint.
    for (QWidget* w : QList<QWidget*>{window.chkSealCases, window.chkDescription, window.edtCounty,
                                      window.spnMinutes, window.cmbVisits, window.rbAlways, window.rbAsk,
                                      window.rbNever, window.btnOK, window.btnCancel})
        QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->metaObject()->className()));
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
