// The numeric box of the settings windows: thousands separators, negatives in
// parentheses, and typed text read back in every form it is shown or typed in; a typed
// value outside the range is not taken.
#include "widgets/NumberSpinBox.h"

#include <QLineEdit>
#include <QTest>

class TestNumberSpinBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void format_data();
    void format();
    void typed_data();
    void typed();
};

void TestNumberSpinBox::format_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("small") << 15 << "15";
    QTest::newRow("thousands") << 2500 << "2,500";
    QTest::newRow("hundred thousand") << 100000 << "100,000";
    QTest::newRow("negative") << -1234 << "(1,234)";
    QTest::newRow("zero") << 0 << "0";
}

void TestNumberSpinBox::format()
{
    QFETCH(int, value);
    QFETCH(QString, shown);
    NumberSpinBox box;
    box.setRange(-1000000, 1000000);
    box.setValue(value);
    QCOMPARE(box.text(), shown);
    QCOMPARE(NumberSpinBox::format(value), shown);
}

void TestNumberSpinBox::typed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value"); // the box starts at 7, range -5000..5000
    QTest::newRow("digits") << "2500" << 2500;
    QTest::newRow("with separator") << "2,500" << 2500;
    QTest::newRow("minus") << "-40" << -40;
    QTest::newRow("parentheses") << "(1,200)" << -1200;
    QTest::newRow("above the range") << "9999" << 999;
    QTest::newRow("letters") << "12ab" << 12;
}

void TestNumberSpinBox::typed()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    NumberSpinBox box;
    box.setRange(-5000, 5000);
    box.setValue(7);
    box.show();
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, typed);
    QTest::keyClick(&box, Qt::Key_Tab);
    QCOMPARE(box.value(), value);
}

QTEST_MAIN(TestNumberSpinBox)
#include "tst_numberspinbox.moc"
