// Another station adding words to a user's word list, for the spelling tests.
//   helper_addwords <word list> <prefix> <count>
// adds the words <prefix>a, <prefix>b, ... (count of them, letters only) one by one, each
// through a checker of its own as the dialog adds them; exit status 0 when every add
// succeeded.
#include "spelling/SpellChecker.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    const int count = args[3].toInt();
    SpellChecker checker({.userDictionary = args[1]});
    for (int i = 0; i < count; ++i) {
        const QString word = args[2] + QChar(u'a' + i % 26) + QChar(u'a' + i / 26);
        QString error;
        if (!checker.addToUserDictionary(word, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
