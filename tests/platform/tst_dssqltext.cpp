// Reading statement texts: what piece begins at a position and where it ends, the one
// scanner behind the dataset's statement reading and the SQLite dialect's rewriting.
#include "platform/DsSqlText.h"

#include <QtTest>

using DsSqlText::SqlPiece;

class TstDsSqlText : public QObject
{
    Q_OBJECT
private slots:
    void spanAt_data();
    void spanAt();
};

void TstDsSqlText::spanAt_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("doubledBracket");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("piece");

    // The kind column holds ints, so each SqlPiece value is converted once here and compared as an
    // int in spanAt.
    const int code = int(SqlPiece::Code), literal = int(SqlPiece::Literal), name = int(SqlPiece::QuotedName),
              comment = int(SqlPiece::Comment);
    QTest::newRow("code") << "SELECT 1" << 0 << true << code << "S";
    QTest::newRow("lone minus is code") << "A - B" << 2 << true << code << "-";
    QTest::newRow("lone slash is code") << "A / B" << 2 << true << code << "/";
    QTest::newRow("literal") << "X = 'ab' AND" << 4 << true << literal << "'ab'";
    QTest::newRow("literal with doubled quote") << "'it''s' x" << 0 << false << literal << "'it''s'";
    // A literal that is never closed runs to the end of the text: from position 4 in "X = 'ab" the
    // piece is "'ab", and end is 7.
    QTest::newRow("literal left open") << "X = 'ab" << 4 << true << literal << "'ab";
    QTest::newRow("empty literal") << "''" << 0 << true << literal << "''";
    QTest::newRow("quoted name") << "\"a\"\"b\" x" << 0 << true << name << "\"a\"\"b\"";
    // With doubledBracket true, "]]" counts as a bracket inside the name. The piece runs on to the
    // lone "]" after "b", six characters, while the next row's false flag stops at the first "]".
    QTest::newRow("bracket, doubled closes kept") << "[a]]b] x" << 0 << true << name << "[a]]b]";
    QTest::newRow("bracket, first ] closes") << "[a]]b] x" << 0 << false << name << "[a]";
    // A line comment stops before the newline, so "\n" is not part of the piece, and at the end of
    // the text it stops at the last character.
    QTest::newRow("line comment") << "A -- note\nB" << 2 << true << comment << "-- note";
    QTest::newRow("line comment at end") << "A -- note" << 2 << true << comment << "-- note";
    QTest::newRow("block comment") << "A /* x\ny */ B" << 2 << true << comment << "/* x\ny */";
    QTest::newRow("block comment left open") << "A /* x" << 2 << true << comment << "/* x";
}

void TstDsSqlText::spanAt()
{
    QFETCH(QString, sql);
    QFETCH(int, at);
    QFETCH(bool, doubledBracket);
    QFETCH(int, kind);
    QFETCH(QString, piece);
    const DsSqlText::SqlSpan span = DsSqlText::spanAt(sql, at, doubledBracket);
    QCOMPARE(int(span.kind), kind);
    // span.end is a position in the whole text, not a length, so the piece is the end minus the
    // start: for the literal row, 8 - 4 gives "'ab'".
    QCOMPARE(sql.mid(at, span.end - at), piece);
}

QTEST_GUILESS_MAIN(TstDsSqlText)
#include "tst_dssqltext.moc"
