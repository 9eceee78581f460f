// A program started by another one for its signed-in user: the user is taken only with
// the starting program's open login session (same user, same station).
#include "access_site.h"

#include "platform/MessageService.h"
#include "platform/OsFacts.h"
#include "server/RoutinesCommon.h"
#include "session/dmAccess.h"

#include <QTest>

class TestCommandLineStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void validSession();
    void refused_data();
    void refused();

private:
    // Signs JSMITH in to a first program (primary login) and returns its session key.
    QString startingProgramSession(std::unique_ptr<TdtmAccess>& starter);

    std::unique_ptr<AccessSite> m_site;
};

void TestCommandLineStart::initTestCase()
{
    m_site = std::make_unique<AccessSite>();
    m_site->addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"));
    m_site->addUser(QStringLiteral("OTHER"), QStringLiteral("Passw0rd1"));
}

void TestCommandLineStart::cleanupTestCase()
{
    m_site.reset();
}

QString TestCommandLineStart::startingProgramSession(std::unique_ptr<TdtmAccess>& starter)
{
    starter = m_site->createAccess();
    bool asked = false;
    starter->SetLoginDialog([&](const QString&, bool, QString& user, bool& change, QString& password) {
        if (asked) return false;
        asked = true;
        user = QStringLiteral("JSMITH");
        password = QStringLiteral("Passw0rd1");
        change = false;
        return true;
    });
    if (starter->Login(QStringLiteral("Main"), true) != QLatin1String("JSMITH")) return {};
    return starter->LoginSessionKey();
}

void TestCommandLineStart::validSession()
{
    std::unique_ptr<TdtmAccess> starter;
    const QString key = startingProgramSession(starter);
    QCOMPARE(key.size(), 22);

    auto started = m_site->createAccess();
    QVERIFY(started->CommandLineLogin(QStringLiteral(" JSMITH "), key));
    QCOMPARE(started->UserName(), QStringLiteral("JSMITH"));
    // The started program holds a session of its own, which it ends itself.
    const QString own = started->LoginSessionKey();
    QCOMPARE(own.size(), 22);
    QVERIFY(own != key);
    started.reset();
    QVERIFY(starter->VerifyStartedBy(QStringLiteral("JSMITH"), key));
    QVERIFY(!starter->VerifyStartedBy(QStringLiteral("JSMITH"), own));
}

void TestCommandLineStart::refused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("keyKind");
    QTest::newRow("forged key") << "JSMITH" << "forged";
    QTest::newRow("another user's name") << "OTHER" << "valid";
    QTest::newRow("stale key (logged out)") << "JSMITH" << "stale";
    QTest::newRow("session of another station") << "JSMITH" << "elsewhere";
    QTest::newRow("key in other letter case") << "JSMITH" << "case";
    QTest::newRow("key with a quote") << "JSMITH" << "quote";
    QTest::newRow("no key") << "JSMITH" << "empty";
    QTest::newRow("no user") << "" << "valid";
}

void TestCommandLineStart::refused()
{
    QFETCH(QString, user);
    QFETCH(QString, keyKind);
    std::unique_ptr<TdtmAccess> starter;
    QString key = startingProgramSession(starter);
    QCOMPARE(key.size(), 22);
    if (keyKind == QLatin1String("forged")) key = Routines::newUniqueKey();
    if (keyKind == QLatin1String("stale")) starter->Logout();
    if (keyKind == QLatin1String("elsewhere"))
        m_site->exec(QStringLiteral("UPDATE KVLOGINSESSION SET Station = 'elsewhere' WHERE LoginSessionKey = ?"), {key});
    if (keyKind == QLatin1String("case")) {
        const QString swapped = key.toLower() != key ? key.toLower() : key.toUpper();
        QVERIFY(swapped != key);
        key = swapped;
    }
    if (keyKind == QLatin1String("quote")) key = key.left(14) + QStringLiteral("' OR '1'='1");
    if (keyKind == QLatin1String("empty")) key.clear();

    auto started = m_site->createAccess();
    started->SetUserName(QStringLiteral("OTHER"), true);  // somebody signed in before
    QVERIFY(!started->CommandLineLogin(user, key));
    QCOMPARE(started->UserName(), QString());
    QCOMPARE(started->LoginSessionKey(), QString());
    QCOMPARE(started->GetAccessLevel(started->UserName(), QStringLiteral("JAIL"), QStringLiteral("VARDO"),
                                     QStringLiteral("RUN")),
             QStringLiteral("XX"));
}

QTEST_MAIN(TestCommandLineStart)
#include "tst_commandlinestart.moc"
