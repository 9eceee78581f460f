#include "editors_site.h"

#include "app/dmVARDO.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"

#include <QLineEdit>
#include <QTest>

EditorSite::EditorSite(bool demo) : TestSite({.demo = demo}), m_modules(dtmMastCfg, dtmVARDO, dtmSharedINI)
{
}

EditorSite::~EditorSite() = default;

EditorContext publishedModules()
{
    return EditorContext{.vardo = dtmVARDO, .mastCfg = dtmMastCfg, .sharedIni = dtmSharedINI};
}

QWidget* fieldControl(QDialog* dialog, const QString& field)
{
    for (const char* prefix : {"rv", "ed", "chk", "cbo"})
        if (auto* w = dialog->findChild<QWidget*>(QString::fromLatin1(prefix) + field)) return w;
    return nullptr;
}

void typeInto(QWidget* control, const QString& text)
{
    auto* e = qobject_cast<QLineEdit*>(control);
    if (!e) {
        qWarning("not a line edit: %s",
                 qPrintable(control ? control->objectName() : QStringLiteral("(none)")));
        return;
    }
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}
