// The SQLite dialect: statements written for SQL Server reach SQLite in a form it runs,
// and nothing inside literals, quoted names or comments changes.
#include "platform/SqliteDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class TstSqliteDialect : public QObject
{
    Q_OBJECT
private slots:
    void translate_data();
    void translate();
    void translatedStatementsRun();
    void quoteName();
};

void TstSqliteDialect::translate_data()
{
    QTest::addColumn<QString>("sql");
    // expected is the text translate must give for sql, character for character.
    QTest::addColumn<QString>("expected");
    // A hint in parentheses after a table name is dropped together with the space before it.
    QTest::newRow("readuncommitted hint")
        << "SELECT /* 000042-000000 */ UserName, PerNo  FROM USERS (readuncommitted)"
        << "SELECT /* 000042-000000 */ UserName, PerNo  FROM USERS";
    QTest::newRow("WITH (NOLOCK) and join")
        << "SELECT a.X FROM A a WITH (NOLOCK) JOIN B b (nolock) ON a.K = b.K"
        << "SELECT a.X FROM A a JOIN B b ON a.K = b.K";
    QTest::newRow("hint list") << "SELECT 1 FROM T WITH (ROWLOCK, UPDLOCK) WHERE 1=1"
                               << "SELECT 1 FROM T WHERE 1=1";
    // A parenthesis that belongs to a function call is kept even when its word begins like a hint.
    QTest::newRow("function call keeps its parentheses") << "SELECT COUNT(NOLOCKED) FROM T"
                                                         << "SELECT COUNT(NOLOCKED) FROM T";
    // Database and schema qualifiers are taken off the table name, including the empty schema of
    // "CFG..CfgCountry" and bracketed parts.
    QTest::newRow("three-part name") << "SELECT * FROM JAIL.dbo.CFGJUDGE WHERE X = 1"
                                     << "SELECT * FROM CFGJUDGE WHERE X = 1";
    QTest::newRow("double dot") << "SELECT Country FROM CFG..CfgCountry"
                                << "SELECT Country FROM CfgCountry";
    QTest::newRow("bracketed three-part") << "SELECT * FROM [EMPMAST].[dbo].[Users]"
                                          << "SELECT * FROM [Users]";
    QTest::newRow("server function") << "INSERT INTO T (K) VALUES (kvadmin.dbo.fnkv_GetUniqueID(NEWID()))"
                                     << "INSERT INTO T (K) VALUES (fnkv_GetUniqueID(NEWID()))";
    QTest::newRow("dbo only") << "SELECT dbo.fnkv_CheckPassword(:UserName, :Password) AS Valid FROM dbo.Users"
                              << "SELECT fnkv_CheckPassword(:UserName, :Password) AS Valid FROM Users";
    // A one-dot alias qualifier such as "u.PerNo" is kept, while "dbo." is removed.
    QTest::newRow("alias column untouched") << "SELECT u.PerNo FROM Users u"
                                            << "SELECT u.PerNo FROM Users u";
    // TOP n leaves the select list and becomes LIMIT n at the end of that same select.
    QTest::newRow("top") << "SELECT TOP 1 PerNo FROM dbo.Users WHERE UserName = :UserName"
                         << "SELECT PerNo FROM Users WHERE UserName = :UserName LIMIT 1";
    // LIMIT goes before a trailing semicolon and spaces, which stay as they were.
    QTest::newRow("top in parentheses, distinct, semicolon")
        << "SELECT DISTINCT TOP (5) A FROM T ORDER BY A;  "
        << "SELECT DISTINCT A FROM T ORDER BY A LIMIT 5;  ";
    // In a sub-select the LIMIT goes before the sub-select's closing parenthesis, not at the end
    // of the whole statement.
    QTest::newRow("top in sub-select")
        << "SELECT X FROM T WHERE K = (SELECT TOP 1 K FROM U WHERE (A = 1) ORDER BY K) AND Y = 2"
        << "SELECT X FROM T WHERE K = (SELECT K FROM U WHERE (A = 1) ORDER BY K LIMIT 1) AND Y = 2";
    QTest::newRow("top with named parameter") << "SELECT TOP :N A FROM T"
                                              << "SELECT A FROM T LIMIT :N";
    // A positional parameter as the TOP count is not rewritten.
    QTest::newRow("positional top left alone") << "SELECT TOP (?) A FROM T"
                                               << "SELECT TOP (?) A FROM T";
    // SQL Server functions with SQLite counterparts are renamed: ISNULL to IFNULL, and both
    // @@IDENTITY and SCOPE_IDENTITY() to last_insert_rowid().
    QTest::newRow("isnull and identity")
        << "SELECT ISNULL(A, 0), @@IDENTITY, SCOPE_IDENTITY() FROM T"
        << "SELECT IFNULL(A, 0), last_insert_rowid(), last_insert_rowid() FROM T";
    QTest::newRow("literal untouched")
        << "SELECT 'JAIL.dbo.X (NOLOCK) TOP 1 ISNULL(' AS S FROM T (NOLOCK) WHERE N = 'it''s (nolock)'"
        << "SELECT 'JAIL.dbo.X (NOLOCK) TOP 1 ISNULL(' AS S FROM T WHERE N = 'it''s (nolock)'";
    // The N prefix of a national literal is dropped, leaving a plain literal.
    QTest::newRow("national literal") << "SELECT N'CFG..X' FROM T WHERE NAME = N'x'"
                                      << "SELECT 'CFG..X' FROM T WHERE NAME = 'x'";
    // An N that ends a word before a quote, as in "COLUMN='a'", is part of the name and stays.
    QTest::newRow("column ending in N before literal") << "UPDATE T SET COLUMN='a'"
                                                       << "UPDATE T SET COLUMN='a'";
    QTest::newRow("comments untouched")
        << "SELECT A -- TOP 1 FROM dbo.X (nolock)\nFROM T /* CFG..Y WITH (NOLOCK) */ (nolock)"
        << "SELECT A -- TOP 1 FROM dbo.X (nolock)\nFROM T /* CFG..Y WITH (NOLOCK) */";
    QTest::newRow("quoted identifier untouched") << "SELECT \"dbo.X\" FROM T"
                                                 << "SELECT \"dbo.X\" FROM T";
    QTest::newRow("plus concatenation kept") << "SELECT A + B FROM T"
                                             << "SELECT A + B FROM T";
    // An unclosed literal runs to the end of the text, so nothing after its quote is rewritten.
    QTest::newRow("unterminated literal") << "SELECT 'abc FROM dbo.T"
                                          << "SELECT 'abc FROM dbo.T";
    // Private-use characters in a statement's text are kept as they are, wherever they
    // stand (a site's form designer lets them through).
    const QString pua = QString(QChar(0xE000)), pub = QString(QChar(0xE001));
    // These characters pass through untouched in code, literals and quoted names, while rewriting
    // around them still happens.
    QTest::newRow("private-use character in code") << "SELECT A" + pua + " FROM dbo.T"
                                                   << "SELECT A" + pua + " FROM T";
    QTest::newRow("marker look-alike in code")
        << "SELECT " + pua + "0" + pub + ", " + pua + "7" + pub + " FROM T (nolock) WHERE B = 'x'"
        << "SELECT " + pua + "0" + pub + ", " + pua + "7" + pub + " FROM T WHERE B = 'x'";
    QTest::newRow("lone opening marker") << "SELECT 1 " + pua << "SELECT 1 " + pua;
    QTest::newRow("private-use characters in a literal and a name")
        << "SELECT '" + pua + "1" + pub + "' AS [" + pua + "] FROM dbo.T"
        << "SELECT '" + pua + "1" + pub + "' AS [" + pua + "] FROM T";
    QTest::newRow("before a qualified name") << pua + "JAIL.dbo.X" << pua + "JAIL.dbo.X";
}

void TstSqliteDialect::translate()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(makeSqliteDialect()->translate(sql), expected);
}

// The translated forms are valid SQLite (a plain connection, no registered functions).
void TstSqliteDialect::translatedStatementsRun()
{
    // A named connection keeps this in-memory database apart from the default connection.
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dialect"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    const auto dialect = makeSqliteDialect();
    const QStringList statements = {
        "CREATE TABLE USERS (UserName VARCHAR(15), PerNo VARCHAR(15))",
        "INSERT INTO dbo.USERS (UserName, PerNo) VALUES (N'A', '1'), ('B', '2'), ('C', '3')",
        "SELECT TOP 2 UserName FROM EMPMAST.dbo.USERS WITH (NOLOCK) ORDER BY UserName",
        "SELECT ISNULL(PerNo, '') FROM CFG..USERS (readuncommitted) WHERE UserName = (SELECT TOP 1 UserName "
        "FROM "
        "[EMPMAST].[dbo].[USERS] ORDER BY UserName DESC)",
    };
    int rows = 0;
    for (const QString& s : statements) {
        QSqlQuery q(db);
        // Each statement runs after translation, and a failure reports SQLite's error with the
        // untranslated text.
        QVERIFY2(q.exec(dialect->translate(s)), qPrintable(q.lastError().text() + " in " + s));
        while (q.next())
            ++rows;
    }
    QCOMPARE(rows, 3); // two names from the TOP 2, one PerNo of "C"
    db.close();
}

void TstSqliteDialect::quoteName()
{
    const auto d = makeSqliteDialect();
    // Names are put in double quotes so that a reserved word such as PRIMARY can be used, and a
    // quote inside the name is doubled.
    QCOMPARE(d->quoteName(QStringLiteral("PRIMARY")), QStringLiteral("\"PRIMARY\""));
    QCOMPARE(d->quoteName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    QCOMPARE(d->kind(), ServerKind::Sqlite);
}

QTEST_GUILESS_MAIN(TstSqliteDialect)
#include "tst_sqlitedialect.moc"
