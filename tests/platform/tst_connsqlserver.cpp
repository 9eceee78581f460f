// SQL Server connections through FreeTDS, as far as they can be tried without a server: a
// listener that accepts the connection and never answers, and the binding of the
// parameters of a stored-procedure call.
#include "platform/DsStoredProc.h"
#include "platform/KvExceptions.h"
#include "platform/OleDbConnectionString.h"
#include "platform/SqlConnection.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

class TestConnSqlServer : public QObject
{
    Q_OBJECT
private slots:
    // A server that takes the connection and then says nothing: the login time-out of the
    // connection string ends the attempt (FreeTDS keeps to it only when a protocol version
    // is given), with a message that names the server and not the password.
    void silentServerTimesOut()
    {
        if (OleDbConnectionString::freeTdsDriver().isEmpty())
            QSKIP("the FreeTDS ODBC driver is not installed");
        QTcpServer silent; // listens; the kernel accepts, nobody ever answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString server = QStringLiteral("127.0.0.1,%1").arg(silent.serverPort());
        SqlConnection c;
        c.setDisplayName(QStringLiteral("program id \"CAD\""));
        c.setConnectString(
            QStringLiteral("Provider=SQLOLEDB.1;Data Source=%1;Initial Catalog=CAD;User ID=cad;"
                           "Password=Hush4Now;Connect Timeout=2")
                .arg(server));
        QElapsedTimer t;
        t.start();
        try {
            c.connect();
            QFAIL("connected to a server that never answers");
        } catch (const EDatabaseError& e) {
            QVERIFY2(
                e.message().startsWith(
                    QStringLiteral("Cannot connect to program id \"CAD\" on the server %1: ").arg(server)),
                qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("Hush4Now")));
        }
        QVERIFY2(t.elapsed() < 2000 + 2000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!c.connected());
    }

    // In/out and output texts are bound at their declared width so that the driver's
    // answer buffer can hold the answer; inputs and other types go as they are.
    void procedureParameterBinding_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("bound");
        const auto dir = [](ParamDirection d) { return int(d); };
        QTest::newRow("in/out empty") << dir(ParamDirection::InputOutput) << QVariant(QString()) << 15
                                      << QVariant(QString(15, QLatin1Char(' ')));
        QTest::newRow("in/out null") << dir(ParamDirection::InputOutput) << QVariant() << 4
                                     << QVariant(QStringLiteral("    "));
        QTest::newRow("in/out value kept in front")
            << dir(ParamDirection::InputOutput) << QVariant(QStringLiteral("KEY")) << 6
            << QVariant(QStringLiteral("KEY   "));
        QTest::newRow("output") << dir(ParamDirection::Output) << QVariant(QString()) << 255
                                << QVariant(QString(255, QLatin1Char(' ')));
        QTest::newRow("already full")
            << dir(ParamDirection::InputOutput) << QVariant(QStringLiteral("ABCDEF")) << 4
            << QVariant(QStringLiteral("ABCDEF"));
        QTest::newRow("input untouched") << dir(ParamDirection::Input) << QVariant(QStringLiteral("x")) << 20
                                         << QVariant(QStringLiteral("x"));
        QTest::newRow("no width") << dir(ParamDirection::InputOutput) << QVariant(QStringLiteral("x")) << 0
                                  << QVariant(QStringLiteral("x"));
        QTest::newRow("number") << dir(ParamDirection::InputOutput) << QVariant(7) << 10 << QVariant(7);
    }
    void procedureParameterBinding()
    {
        QFETCH(int, direction);
        QFETCH(QVariant, value);
        QFETCH(int, size);
        QFETCH(QVariant, bound);
        const ProcParam p{QStringLiteral("NextNumber"), value, ParamDirection(direction), size};
        const QVariant b = StoredProcDataSet::serverBinding(p);
        QCOMPARE(b, bound);
        // What comes back loses the padding again.
        QCOMPARE(StoredProcDataSet::serverAnswer(p, b).toString(), value.toString());
    }
};

QTEST_GUILESS_MAIN(TestConnSqlServer)
#include "tst_connsqlserver.moc"
