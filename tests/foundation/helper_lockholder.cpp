// A second station for the record-lock tests.
//   helper_lockholder hold <db> <key> <user> <computer> <program> [<table> [<connect extra>]]
//       edits record <key> of CFGJUDGE (named in the statement as <table>, on a connection
//       whose string has <connect extra> after the data source) and prints "LOCKED" (or
//       "REFUSED", with the error's message on standard error); then reads commands from standard input:
//       "post" (writes PHONE and posts), "cancel", "exit".
//   helper_lockholder busy <db> <ms> <statement>
//       opens a write transaction (BEGIN IMMEDIATE), runs <statement> in it and prints
//       "BUSY"; commits after <ms> milliseconds, or with <ms> 0 when it reads "commit",
//       then prints "DONE".
//   helper_lockholder race <db> <key> <iterations>
//       repeatedly edits and cancels the record; while it holds the lock it raises the
//       GUARD counter and checks nobody else is inside. Prints "WINS <n> OVERLAPS <m>".
#include "foundation/KvMSAccess.h"
#include "platform/SqlConnection.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

static void say(const QString& text)
{
    std::cout << text.toStdString() << std::endl;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    const QString mode = args[1];
    const bool hold = mode == QLatin1String("hold");
    const QString table = hold && args.size() > 7 ? args[7] : QStringLiteral("CFGJUDGE");
    const QString extra = hold && args.size() > 8 ? args[8] : QString();
    SqlConnection conn;
    conn.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + args[2] +
                          (extra.isEmpty() ? QString() : QStringLiteral(";") + extra));
    conn.connect();
    if (mode == QLatin1String("busy")) {
        if (args.size() < 5) return 2;
        conn.startTransaction();
        conn.execute(args[4]);
        say(QStringLiteral("BUSY"));
        const int ms = args[3].toInt();
        if (ms > 0) {
            QThread::msleep(ulong(ms));
        } else {
            std::string line;
            while (std::getline(std::cin, line) && line != "commit") {
            }
        }
        conn.commit();
        say(QStringLiteral("DONE"));
        return 0;
    }
    TKvMSQuery q;
    q.setObjectName(QStringLiteral("qryJudge"));
    q.setConnection(&conn);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE UNIQUEKEY = :Key").arg(table));
    q.setParamValue(QStringLiteral("Key"), args[3]);
    q.open();
    if (hold) {
        KvSetLockIdentity({args[5], args[4], args[6]});
        try {
            q.edit();
        } catch (const EKvException& e) {
            say(QStringLiteral("REFUSED"));
            std::cerr << e.message().toStdString() << std::endl;
            return 1;
        }
        say(QStringLiteral("LOCKED"));
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "post") {
                q.fieldByName(QStringLiteral("PHONE"))->setAsString(QStringLiteral("posted"));
                q.post();
                say(QStringLiteral("DONE"));
            } else if (line == "cancel") {
                q.cancel();
                say(QStringLiteral("DONE"));
            } else if (line == "exit") {
                break;
            }
        }
        return 0;
    }
    if (mode == QLatin1String("race")) {
        const int iterations = args.value(4).toInt();
        int wins = 0, overlaps = 0;
        for (int i = 0; i < iterations; ++i) {
            try {
                q.edit();
            } catch (const EKvDBLockError&) {
                continue;
            }
            ++wins;
            conn.execute(QStringLiteral("UPDATE GUARD SET N = N + 1"));
            QSqlQuery n = conn.execute(QStringLiteral("SELECT N FROM GUARD"));
            if (n.next() && n.value(0).toInt() != 1) ++overlaps;
            n.finish();
            conn.execute(QStringLiteral("UPDATE GUARD SET N = N - 1"));
            q.cancel();
        }
        say(QStringLiteral("WINS %1 OVERLAPS %2").arg(wins).arg(overlaps));
        return 0;
    }
    return 2;
}
