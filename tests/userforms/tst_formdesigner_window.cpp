// Designing a user-defined form: the link between the live demo interview and its stored
// object tree (moves written in the stream's own pixels and nothing else, placed controls
// bound to the form's data source with only their class's properties, deletes, the
// stream's child order, copy and paste of whole subtrees under new names).
#include "formstream/FormDocument.h"
#include "platform/DataSource.h"
#include "server/UserFormLayouts.h"
#include "userforms/UserFormDesignLink.h"
#include "userforms/UserFormRuntime.h"
#include "widgets/DbControls.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QtTest>
#include <memory>

using FormDesign::FormDesigner;

namespace {

// The demo interview built into a window, with the surface over its scroll box's content
// and the link between them.
struct DesignedForm
{
    FormDocument document;
    QWidget window;
    DataSource source;
    UserFormBuild build;
    FormDesigner designer;
    std::unique_ptr<UserFormDesignLink> link;
    QWidget* root = nullptr;

    explicit DesignedForm(FormDocument doc) : document(std::move(doc))
    {
        window.setObjectName(QStringLiteral("frmClassificationInterview"));
        source.setObjectName(QStringLiteral("dsDataSource"));
        build = BuildUserForm(document.root(), &window, &source, source.objectName());
        link = std::make_unique<UserFormDesignLink>(document, build, &window, &source, source.objectName());
        root = qobject_cast<QScrollArea*>(build.scrollBox)->widget();
        window.show();
        designer.setDesignControl(root);
        designer.setActive(true);
        link->attach(&designer);
    }
    QWidget* widget(const char* name) const { return build.widgets.value(QString::fromLatin1(name)); }
    FormObject* object(const char* name) const { return document.root().findChild(name); }
};

// Every component name of the tree (the root's included), in stream order.
QStringList names(const FormObject& o)
{
    QStringList list{o.nameText()};
    for (int i = 0; i < o.childCount(); ++i)
        list += names(*o.child(i));
    return list;
}

FormDocument demoAt(int pixelsPerInch)
{
    FormDocument doc = UserFormLayouts::demoInterviewForm();
    doc.root().properties().setInteger("PixelsPerInch", pixelsPerInch);
    return doc;
}

} // namespace

class TestFormDesignerWindow : public QObject
{
    Q_OBJECT

private slots:
    // ---- the link between the live form and its stream --------------------------------

    void movingOneControlChangesOnlyItsPosition_data()
    {
        QTest::addColumn<int>("ppi");
        QTest::addColumn<int>("stored");
        QTest::newRow("96 pixels per inch") << 96 << 300;
        QTest::newRow("192 pixels per inch") << 192 << 600;
    }
    void movingOneControlChangesOnlyItsPosition()
    {
        QFETCH(int, ppi);
        QFETCH(int, stored);
        DesignedForm f(demoAt(ppi));
        FormDocument expected = f.document;
        const QByteArray before = f.document.write();
        FormObject* edit = expected.root().findChild("dbeInterviewer");
        edit->properties().setInteger("Left", edit->value("Left")->toInteger() + stored);

        f.designer.select(f.widget("dbeInterviewer"));
        f.designer.moveSelection(300, 0);
        const QByteArray after = f.document.write();
        QCOMPARE(after, expected.write());
        // The same length, and only the bytes of one small integer differ.
        QCOMPARE(after.size(), before.size());
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) {
                if (first < 0) first = i;
                last = i;
            }
        QVERIFY(first >= 0);
        QVERIFY2(last - first < 2, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));

        // A label that sized itself to its caption keeps its stored width when moved.
        f.designer.select(f.widget("lblHousing"));
        f.designer.moveSelection(0, 8);
        QCOMPARE(f.object("lblHousing")->value("Width")->toInteger(), 110);
        QCOMPARE(f.object("lblHousing")->value("Top")->toInteger(), 176 + 8 * ppi / 96);
    }

    // A placed data-aware control is bound to the form's data source, a label is not; both
    // get only properties their classes have, and what was placed comes back on reading.
    void placeSaveAndReopen()
    {
        DesignedForm f(UserFormLayouts::demoInterviewForm());
        QSignalSpy placed(&f.designer, &FormDesigner::controlPlaced);
        f.designer.placeComponentClass(QStringLiteral("TDBEdit"));
        QTest::mouseClick(f.root, Qt::LeftButton, {}, QPoint(403, 451));
        f.designer.placeComponentClass(QStringLiteral("TLabel"));
        QTest::mouseClick(f.root, Qt::LeftButton, {}, QPoint(603, 451));
        f.designer.placeComponentClass(QStringLiteral("TDBCheckBox"));
        QTest::mouseClick(f.widget("grpGeneral"), Qt::LeftButton, {}, QPoint(500, 90));
        QCOMPARE(placed.count(), 3);
        auto* edit = placed.at(0).at(0).value<QWidget*>();
        QCOMPARE(edit->objectName(), QStringLiteral("DBEdit1"));
        QCOMPARE(edit->pos(), QPoint(400, 448));
        QCOMPARE(placed.at(2).at(0).value<QWidget*>()->parentWidget(), f.widget("grpGeneral"));

        const FormObject* editObject = f.object("DBEdit1");
        QVERIFY(editObject);
        QCOMPARE(editObject->parent(), f.object("sbxClassificationForm"));
        QCOMPARE(editObject->value("DataSource")->toString(), QStringLiteral("dsDataSource"));
        QCOMPARE(editObject->value("DataSource")->type(), FormValueType::Ident);
        QCOMPARE(editObject->value("Left")->toInteger(), 400);
        QVERIFY(!f.object("Label1")->value("DataSource"));
        QCOMPARE(f.object("Label1")->value("Caption")->toString(), QStringLiteral("Label1"));
        QCOMPARE(f.object("DBCheckBox1")->parent(), f.object("grpGeneral"));
        for (const char* name : {"DBEdit1", "Label1", "DBCheckBox1"}) {
            const FormObject* o = f.object(name);
            for (const FormProperty& p : o->properties())
                QVERIFY2(UserFormClassHasProperty(o->className(), p.name) == true,
                         qPrintable(QString::fromLatin1(o->className() + '.' + p.name)));
        }
        QCOMPARE(qobject_cast<DbEdit*>(edit)->dataSource(), &f.source);

        // The inspector's edit of the field and a resize, then the form is written and
        // read again.
        f.link->objectOf(edit)->properties().setText("DataField", QStringLiteral("HOUSING_NEEDS"));
        f.designer.select(edit);
        f.designer.sizeSelection(40, 3);
        const QRect geometry = edit->geometry();
        const QByteArray stream = f.document.write();
        std::optional<FormDocument> reread = FormDocument::read(stream);
        QVERIFY(reread);
        QWidget window;
        DataSource source;
        const UserFormBuild again =
            BuildUserForm(reread->root(), &window, &source, QStringLiteral("dsDataSource"));
        auto* copy = qobject_cast<DbEdit*>(again.widgets.value(QStringLiteral("DBEdit1")).data());
        QVERIFY(copy);
        QCOMPARE(copy->geometry(), geometry);
        QCOMPARE(copy->dataField(), QStringLiteral("HOUSING_NEEDS"));
        QCOMPARE(copy->dataSource(), &source);
        QVERIFY(again.widgets.value(QStringLiteral("DBCheckBox1")));
    }

    void deleteAndOrderReachTheStream()
    {
        DesignedForm f(UserFormLayouts::demoInterviewForm());
        FormObject* box = f.object("sbxClassificationForm");
        const int children = box->childCount();
        f.designer.select(f.widget("grpGeneral"));
        f.designer.deleteSelection();
        QVERIFY(!f.object("grpGeneral"));
        QVERIFY(!f.object("dbeInterviewer"));
        QCOMPARE(box->childCount(), children - 1);
        QVERIFY(!f.link->widgetOf(QStringLiteral("dbeInterviewer")));

        // Sending the memo to the back puts it first among the scroll box's children.
        f.designer.select(f.widget("memMedicalNotes"));
        f.designer.sendToBack();
        QCOMPARE(box->child(0)->nameText(), QStringLiteral("memMedicalNotes"));
        f.designer.bringToFront();
        QCOMPARE(box->child(box->childCount() - 1)->nameText(), QStringLiteral("memMedicalNotes"));
        // Still linked after moving in the tree: a move reaches the moved object.
        f.designer.moveSelection(0, 16);
        QCOMPARE(f.object("memMedicalNotes")->value("Top")->toInteger(), 276 + 16);
        QVERIFY(FormDocument::read(f.document.write()));
    }

    void copyAndPasteAGroupBoxWithItsChildren()
    {
        DesignedForm f(UserFormLayouts::demoInterviewForm());
        QSignalSpy pasted(&f.designer, &FormDesigner::controlsPasted);
        const FormObject original = *f.object("grpGeneral");
        f.designer.select(f.widget("grpGeneral"));
        QVERIFY(f.designer.copyToClipboard());
        QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(
            QString::fromLatin1(FormDesign::kComponentsMimeType)));
        f.designer.clearSelection();
        QVERIFY(f.designer.pasteFromClipboard());
        QCOMPARE(pasted.count(), 1);
        const QList<QWidget*> made = pasted.at(0).at(0).value<QList<QWidget*>>();
        QCOMPARE(made.size(), 1);
        FormObject* copy = f.link->objectOf(made.first());
        QVERIFY(copy);
        QCOMPARE(copy->className(), QByteArray("TGroupBox"));
        QCOMPARE(copy->nameText(), made.first()->objectName());
        QCOMPARE(copy->parent(), f.object("sbxClassificationForm"));
        QCOMPARE(copy->childCount(), original.childCount());
        // Every name in the form valid and used once; children keep their classes and
        // properties but for their names.
        const QStringList all = names(f.document.root());
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
        for (const QString& n : all)
            QVERIFY2(FormDesigner::isValidName(n) || n.isEmpty(), qPrintable(n));
        for (int i = 0; i < copy->childCount(); ++i) {
            QCOMPARE(copy->child(i)->className(), original.child(i)->className());
            QVERIFY(copy->child(i)->name() != original.child(i)->name());
            QCOMPARE(copy->child(i)->value("DataField") ? copy->child(i)->value("DataField")->toString()
                                                        : QString(),
                     original.child(i)->value("DataField") ? original.child(i)->value("DataField")->toString()
                                                           : QString());
            QWidget* w = f.link->widgetOf(copy->child(i)->nameText());
            QVERIFY(w);
            QCOMPARE(w->parentWidget(), made.first());
        }
        // The copy was moved off its original by a grid step, and the stream says so.
        QCOMPARE(copy->value("Left")->toInteger(), original.value("Left")->toInteger() + 8);
        // Damaged or foreign clipboard bytes paste nothing and leave the form alone.
        const QByteArray stream = f.document.write();
        QVERIFY(f.link->create(QByteArray("TPF0garbage"), f.root).isEmpty());
        QVERIFY(f.link->create(UserFormLayouts::baseInterviewForm().write(), f.root).isEmpty());
        QCOMPARE(f.document.write(), stream);
    }
};

QTEST_MAIN(TestFormDesignerWindow)
#include "tst_formdesigner_window.moc"
