// Number sequences: one per type, agency and server key, without gaps or repeats, also
// when several processes ask at once.
#include "routines_fixture.h"
#include "server/EmbeddedServerInstall.h"
#include "server/RoutinesCommon.h"
#include "server/RoutinesNumbers.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

class TstNextNumber : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InstallEmbeddedServer(); }
    void sequences();
    void throughTheProcedure_data();
    void throughTheProcedure();
    void insideCallersTransaction();
    void concurrentProcesses();
};

void TstNextNumber::sequences()
{
    RoutinesSite site;
    auto next = [&](const char* type, const char* agency, const char* key) {
        return Routines::nextNumber(site.db(), QString::fromLatin1(type), QString::fromLatin1(agency),
                                    QString::fromLatin1(key));
    };
    QCOMPARE(next("BK", "ABC", "K1"), QStringLiteral("1"));
    QCOMPARE(next("BK", "ABC", "K1"), QStringLiteral("2"));
    QCOMPARE(next("bk ", "abc", "K1"), QStringLiteral("3"));  // codes compare without case
    QCOMPARE(next("BK", "XYZ", "K1"), QStringLiteral("1"));
    QCOMPARE(next("BK", "ABC", "K2"), QStringLiteral("1"));
    QCOMPARE(next("CS", "ABC", "K1"), QStringLiteral("1"));
    // A site may start a sequence elsewhere.
    Routines::exec(site.db(), QStringLiteral("UPDATE CfgNextNumber SET STARTNUMBER = 24000 WHERE TYPE = 'CS'"));
    QCOMPARE(next("CS", "ABC", "K1"), QStringLiteral("24000"));
    QCOMPARE(next("CS", "ABC", "K1"), QStringLiteral("24001"));
}

void TstNextNumber::throughTheProcedure_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qlonglong>("last");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("nextNumber");
    QTest::newRow("first") << "BK" << 0LL << 0 << "1";
    QTest::newRow("type cut to 3") << "BKXX" << 41LL << 0 << "42";
    QTest::newRow("no type") << "  " << 0LL << 1 << "NO NUMBER TYPE";
    QTest::newRow("largest") << "BK" << 999999999999998LL << 0 << "999999999999999";
    QTest::newRow("overflow") << "BK" << 999999999999999LL << 2 << "OVERFLOW";
}

void TstNextNumber::throughTheProcedure()
{
    QFETCH(QString, type);
    QFETCH(qlonglong, last);
    QFETCH(int, result);
    QFETCH(QString, nextNumber);
    RoutinesSite site;
    Routines::exec(site.db(),
                   QStringLiteral("INSERT INTO CfgNextNumber (TYPE, AGENCY, SERVERKEY, LASTNUMBER, UNIQUEKEY)"
                                  " VALUES ('BKX', 'ABC', 'K', ?, 'k1'), ('BK', 'ABC', 'K', ?, 'k2')"),
                   {last, last});
    QList<ProcParam> p{{QStringLiteral("NumberType"), type, ParamDirection::Input, 3},
                       {QStringLiteral("Agency"), QStringLiteral("ABC"), ParamDirection::Input, 4},
                       {QStringLiteral("ServerKey"), QStringLiteral("K"), ParamDirection::Input, 22},
                       {QStringLiteral("NextNumber"), QString(), ParamDirection::InputOutput, 15}};
    QCOMPARE(site.call(QStringLiteral("kvsp_GetNextNumber;1"), p), result);
    QCOMPARE(p[3].value.toString(), nextNumber);
}

// A caller that already holds a transaction gets its number inside it; rolling back
// returns the number.
void TstNextNumber::insideCallersTransaction()
{
    RoutinesSite site;
    QVERIFY(site.db().transaction());
    QCOMPARE(Routines::nextNumber(site.db(), QStringLiteral("BK"), QString(), QString()), QStringLiteral("1"));
    QVERIFY(site.db().rollback());
    QCOMPARE(Routines::nextNumber(site.db(), QStringLiteral("BK"), QString(), QString()), QStringLiteral("1"));
    QCOMPARE(Routines::nextNumber(site.db(), QStringLiteral("BK"), QString(), QString()), QStringLiteral("2"));
}

void TstNextNumber::concurrentProcesses()
{
    RoutinesSite site;
    const int processes = 6, each = 25;
    QList<QProcess*> running;
    for (int i = 0; i < processes; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_nextnumber"),
                 {site.file(), QStringLiteral("BK"), QString::number(each)});
        running << p;
    }
    QSet<qlonglong> seen;
    for (QProcess* p : running) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        const auto lines = QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), each);
        for (const QString& l : lines) {
            QVERIFY2(!seen.contains(l.toLongLong()), qPrintable(QStringLiteral("number %1 handed out twice").arg(l)));
            seen.insert(l.toLongLong());
        }
        delete p;
    }
    // No gaps: exactly 1..N.
    for (qlonglong n = 1; n <= processes * each; ++n) QVERIFY(seen.contains(n));
}

QTEST_GUILESS_MAIN(TstNextNumber)
#include "tst_nextnumber.moc"
