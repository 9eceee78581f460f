// The baseline of bench_startup: a bare Qt Widgets program that opens the same site file,
// reads it (so that SQLite parses its schema, as any first statement does), shows a
// window and ends once the window has been shown.
#include <QApplication>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    int status = 1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next()) status = 0;
        }
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Jail Configuration"));
        window.resize(800, 600);
        window.show();
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
        if (app.exec() != 0) status = 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return status;
}
