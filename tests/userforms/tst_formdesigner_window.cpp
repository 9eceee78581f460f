// Designing a user-defined form: the link between the live demo interview and its stored
// object tree (moves written in the stream's own pixels and nothing else, placed controls
// bound to the form's data source with only their class's properties, deletes, the
// stream's child order, copy and paste of whole subtrees under new names), and the
// designer window on the demonstration site (palette from the form type's fields, the
// toolbar's states, Save through the store with the employee lookup). When
// JAILCFG_SCREENSHOT_DIR names a folder, the designer beside the demo interview is saved
// there as form-designer.png.
#include "DataModules.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "TestSite.h"
#include "app/dmVARDO.h"
#include "formstream/FormDocument.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "server/UserFormLayouts.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"
#include "userforms/UserFormDesignLink.h"
#include "userforms/UserFormInspector.h"
#include "userforms/UserFormRuntime.h"
#include "userforms/dmUserDefForms.h"
#include "userforms/fmCfgClassInterview.h"
#include "userforms/fmClassificationInterview.h"
#include "userforms/fmUserDefForms.h"
#include "widgets/DbControls.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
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
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<DataModules<TdtmMastCfg, TdtmVARDO, TdtmSharedINI>> m_modules;
    std::unique_ptr<TdtmUserDefForms> m_forms;

    // A form row of its own holding doc; the form read from it through the store, as
    // the interview list opens it, with the designer beside it.
    struct Opened
    {
        std::unique_ptr<TfrmClassificationInterview> form;
        std::unique_ptr<FormDesigner> designer;
        TfrmUserDefForms* window = nullptr;
    };
    Opened openDesigned(const FormDocument& doc, TKvUserFormLookup* lookup)
    {
        m_site->exec(QStringLiteral("DELETE FROM cfg_userdef_forms WHERE UNIQUEKEY = 'DESIGN'"));
        m_site->exec(
            QStringLiteral("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME, FORM_DFM) "
                           "VALUES ('DESIGN', 1, 'Designed', ?)"),
            {doc.write()});
        TKvMSQuery* q = dtmVARDO->qryCfg_UserDef_Forms;
        OpenWithParams(q, QStringLiteral("FORM_TYPE"), 1);
        Opened o;
        if (!q->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("DESIGN"))) return o;
        QByteArray stream;
        if (!m_forms->GetForm(1, stream, q->fieldByName(QStringLiteral("FORM_DFM")))) return o;
        o.form = std::make_unique<TfrmClassificationInterview>(*m_forms);
        if (!o.form->LoadForm(stream)) return o;
        // Shown as a plain form, the designer opened here with the lookup the test gives.
        o.form->show();
        o.designer = std::make_unique<FormDesigner>(o.form.get());
        if (ShowFormDesigner(o.designer.get(), *o.form, 1, lookup)) o.window = FormDesignerWindow();
        return o;
    }
    QByteArray storedDesign()
    {
        return m_site
            ->scalar(QStringLiteral("SELECT FORM_DFM FROM cfg_userdef_forms WHERE UNIQUEKEY = 'DESIGN'"))
            .toByteArray();
    }

private slots:
    void initTestCase()
    {
        TKvApplication::Instance().Initialize();
        m_site = std::make_unique<TestSite>(TestSite::Options{.demo = true});
        m_modules = std::make_unique<DataModules<TdtmMastCfg, TdtmVARDO, TdtmSharedINI>>(dtmMastCfg, dtmVARDO,
                                                                                         dtmSharedINI);
        m_forms = std::make_unique<TdtmUserDefForms>(nullptr, m_site->iniFile());
    }
    void cleanupTestCase()
    {
        CloseFormDesigner();
        m_forms.reset();
        m_modules.reset();
        m_site.reset();
    }
    void cleanup() { CloseFormDesigner(); }

    // ---- the designer window -----------------------------------------------------------

    // The palette follows the form type's configured fields; the toolbar starts with the
    // selection commands disabled and follows the selection.
    void paletteAndToolbar()
    {
        Opened o = openDesigned(UserFormLayouts::demoInterviewForm(), nullptr);
        QVERIFY(o.window);
        TfrmUserDefForms& w = *o.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Orvane Form Designer"));
        QCOMPARE(w.pgcMain->count(), 3);
        QCOMPARE(w.PaletteClasses(QStringLiteral("Standard")),
                 (QStringList{"TLabel", "TGroupBox", "TPanel"}));
        QCOMPARE(w.PaletteClasses(QStringLiteral("Additional")), (QStringList{"TImage", "TShape", "TBevel"}));
        // The demo has every kind of field but pictures.
        QCOMPARE(w.PaletteClasses(QStringLiteral("Database")),
                 (QStringList{"TDBText", "TDBEdit", "TDBComboBox", "TDBMemo", "TDBRadioGroup", "TDBCheckBox",
                              "TwwDBDateTimePicker", "TwwDBLookupCombo"}));
        QCOMPARE(w.FieldsOfKind(UserFormLayouts::TextField), (QStringList{"HOUSING_NEEDS", "INTERVIEWER"}));
        QCOMPARE(w.PaletteButton(QStringLiteral("Database"), QStringLiteral("TDBEdit"))->toolTip(),
                 QStringLiteral("DBEdit"));
        QCOMPARE(w.sbtCut->toolTip(), QStringLiteral("Cut (Shift+Del)"));
        QCOMPARE(w.sbtLock->toolTip(), QStringLiteral("Lock/Unlock"));
        QVERIFY(w.sbtLock->isChecked());
        for (QToolButton* b :
             {w.sbtCut, w.sbtCopy, w.sbtDelete, w.sbtLock, w.sbtAlignToGrid, w.sbtAlign, w.sbtSize})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QToolButton* b : {w.sbtSave, w.sbtPaste, w.sbtSelectAll, w.sbtTabOrder})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(!w.mniDelete->isEnabled());
        QCOMPARE(o.designer->popupMenu(), w.pmnMain);

        // Delete with nothing selected does nothing.
        const QByteArray before = o.form->Document().write();
        w.DeleteClick();
        QCOMPARE(o.form->Document().write(), before);

        QWidget* edit = o.form->Component(QStringLiteral("dbeHousingNeeds"));
        o.designer->select(edit);
        for (QToolButton* b :
             {w.sbtCut, w.sbtCopy, w.sbtDelete, w.sbtLock, w.sbtAlignToGrid, w.sbtAlign, w.sbtSize})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(!w.sbtLock->isChecked()); // the selection is not locked
        // Lock from the menu: the button flips first, then the selection is locked.
        w.mniLock->trigger();
        QVERIFY(w.sbtLock->isChecked());
        QVERIFY(o.designer->isLocked(edit));
        w.LockClick(true);
        QVERIFY(!o.designer->isLocked(edit));

        // A palette class is placed at the next click and the palette returns to its arrow;
        // the arrow cancels placing.
        w.PaletteButton(QStringLiteral("Database"), QStringLiteral("TDBMemo"))->click();
        QCOMPARE(o.designer->placingClass(), QStringLiteral("TDBMemo"));
        w.ArrowButton(QStringLiteral("Database"))->click();
        QVERIFY(o.designer->placingClass().isEmpty());
        w.PaletteButton(QStringLiteral("Standard"), QStringLiteral("TLabel"))->click();
        QTest::mouseClick(o.designer->designControl(), Qt::LeftButton, {}, QPoint(500, 451));
        QVERIFY(w.ArrowButton(QStringLiteral("Standard"))->isChecked());
        QVERIFY(w.ComponentClass().isEmpty());
        QVERIFY(o.form->Document().root().findChild("Label1"));

        w.DeleteClick();
        QVERIFY(!o.form->Document().root().findChild("Label1"));
        QVERIFY(!w.sbtDelete->isEnabled());

        o.designer->select(o.form->Component(QStringLiteral("lblTitle")));
        if (const QByteArray dir = qgetenv("JAILCFG_SCREENSHOT_DIR"); !dir.isEmpty()) {
            const QPixmap form = o.form->grab();
            const QPixmap tool = w.grab();
            QPixmap both(form.width() + tool.width() + 8, qMax(form.height(), tool.height()));
            both.fill(QColor(0x50, 0x50, 0x50));
            QPainter p(&both);
            p.drawPixmap(0, 0, form);
            p.drawPixmap(form.width() + 8, 0, tool);
            p.end();
            saveScreenshot(both, QStringLiteral("form-designer.png"));
        }
    }

    void formTypeWithoutFieldsHasAnEmptyDatabasePage()
    {
        QVERIFY(m_forms->SaveDefaultForm(7, UserFormLayouts::baseInterviewForm().write()));
        TfrmUserDefForms w(*m_forms);
        w.SetFormType(7);
        QCOMPARE(w.pgcMain->tabText(2), QStringLiteral("Database"));
        QVERIFY(w.PaletteClasses(QStringLiteral("Database")).isEmpty());
        QVERIFY(w.ArrowButton(QStringLiteral("Database")));
        for (int kind = 1; kind <= 8; ++kind)
            QVERIFY(w.FieldsOfKind(kind).isEmpty());
        QCOMPARE(w.PaletteClasses(QStringLiteral("Standard")).size(), 3);
        m_site->exec(QStringLiteral("DELETE FROM cfg_userdef_formtype WHERE form_type = 7"));
    }

    // Save writes the edited form into the row it was read from: the move, the lookup
    // tagged 1 pointed at the employees with their columns, a lookup tagged otherwise
    // kept as the designer set it up, every data-aware control bound.
    void saveWritesTheEditedFormWithTheEmployeeLookup()
    {
        FormDocument doc = UserFormLayouts::demoInterviewForm();
        FormObject other("TwwDBLookupCombo", "lcbCell");
        for (auto [k, v] : {std::pair{"Left", 146}, {"Top", 500}, {"Width", 120}, {"Height", 21}, {"Tag", 2}})
            other.properties().setInteger(k, v);
        other.properties().setText("DataField", QStringLiteral("OFFICER"));
        other.properties().setText("LookupField", QStringLiteral("CELLNO"));
        other.properties().set("Selected.Strings", FormValue::list({FormValue::text("CELLNO\t10\tCell\tT")}));
        doc.root().findChild("sbxClassificationForm")->appendChild(other);

        TKvMSQuery employees;
        employees.setObjectName(QStringLiteral("tblEmpMast"));
        TKvUserFormLookup lookup(
            &employees, QStringLiteral("PERNO"),
            {TKvUserFormLookupDisplay(QStringLiteral("NAME"), QStringLiteral("Name"), 30),
             TKvUserFormLookupDisplay(QStringLiteral("PERNO"), QStringLiteral("Number"), 8)});
        Opened o = openDesigned(doc, &lookup);
        QVERIFY(o.window);
        o.designer->select(o.form->Component(QStringLiteral("dbeHousingNeeds")));
        o.designer->moveSelection(0, 24);
        MessageScript script;
        QVERIFY(o.window->eveSave());
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.shownTexts().join('\n')));

        const QByteArray stored = storedDesign();
        QCOMPARE(stored, o.form->Document().write());
        std::optional<FormDocument> saved = FormDocument::read(stored);
        QVERIFY(saved);
        const FormObject* officer = saved->root().findChild("lcbOfficer");
        QCOMPARE(officer->value("LookupField")->toString(), QStringLiteral("PERNO"));
        QCOMPARE(officer->value("LookupTable")->toString(), QStringLiteral("tblEmpMast"));
        QStringList lines;
        for (const FormValue& v : officer->value("Selected.Strings")->listItems())
            lines << v.toString();
        QCOMPARE(lines, (QStringList{lookup.GetDisplayLine(0)->FormattedStr(),
                                     lookup.GetDisplayLine(1)->FormattedStr()}));
        const FormObject* cell = saved->root().findChild("lcbCell");
        QCOMPARE(cell->value("LookupField")->toString(), QStringLiteral("CELLNO"));
        QVERIFY(!cell->value("LookupTable"));
        QCOMPARE(cell->value("Selected.Strings")->listItems().size(), size_t(1));
        // Bound on saving although it was stored unbound.
        QCOMPARE(cell->value("DataSource")->toString(), QStringLiteral("dsDataSource"));
        QCOMPARE(saved->root().findChild("dbeHousingNeeds")->value("Top")->toInteger(), 172 + 24);
        // Nothing else of the form changed.
        FormDocument expected = doc;
        FormObject* e = expected.root().findChild("lcbOfficer");
        for (const char* name : {"LookupTable", "LookupField", "Selected.Strings"})
            e->properties().set(name, *officer->value(name));
        expected.root().findChild("lcbCell")->properties().set("DataSource", *cell->value("DataSource"));
        expected.root().findChild("dbeHousingNeeds")->properties().setInteger("Top", 172 + 24);
        QCOMPARE(stored, expected.write());
        dtmVARDO->qryCfg_UserDef_Forms->close();
        m_site->exec(QStringLiteral("DELETE FROM cfg_userdef_forms WHERE UNIQUEKEY = 'DESIGN'"));
    }

    // The list's "Form" command shows the current form in edit mode with the designer
    // beside it; Save writes the edited form into that row, and the designer goes with the
    // form.
    void formCommandOpensTheDesigner()
    {
        const FormDocument doc = UserFormLayouts::demoInterviewForm();
        m_site->exec(QStringLiteral("DELETE FROM cfg_userdef_forms WHERE UNIQUEKEY = 'DESIGN'"));
        m_site->exec(
            QStringLiteral("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME, FORM_DFM) "
                           "VALUES ('DESIGN', 1, 'Designed', ?)"),
            {doc.write()});
        TfrmCfgClassInterview list(
            EditorContext{.vardo = dtmVARDO, .mastCfg = dtmMastCfg, .sharedIni = dtmSharedINI}, *m_forms);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.Forms()->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("DESIGN")));
        QVERIFY(list.mniForm->isEnabled());
        MessageScript script;
        auto probe = onNextModal<TfrmClassificationInterview>(
            [](TfrmClassificationInterview* form) {
                QVERIFY(form->EditMode);
                TfrmUserDefForms* designer = FormDesignerWindow();
                QVERIFY(designer);
                QVERIFY(designer->isVisible());
                QCOMPARE(designer->DesignerControl(), form->cmpFormDesigner);
                QVERIFY(form->cmpFormDesigner->isActive());
                QCOMPARE(form->cmpFormDesigner->designControl(),
                         qobject_cast<QScrollArea*>(form->sbxClassificationForm)->widget());
                form->cmpFormDesigner->select(form->Component(QStringLiteral("dbeInterviewer")));
                form->cmpFormDesigner->moveSelection(16, 0);
                designer->sbtSave->click();
                // Printing does nothing while designing.
                form->ClassificationInterviewForm1Click();
                form->Exit1Click();
            },
            {.skipClass = "TfrmCfgClassInterview"});
        list.mniForm->trigger();
        QVERIFY(probe->reached);
        QVERIFY(!probe->leftOpen);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.shownTexts().join('\n')));
        QVERIFY(!FormDesignerWindow());
        std::optional<FormDocument> saved = FormDocument::read(storedDesign());
        QVERIFY(saved);
        QCOMPARE(saved->root().findChild("dbeInterviewer")->value("Left")->toInteger(), 130 + 16);
        // The officer lookup (tagged 1) lists the employees by name with their numbers.
        const FormObject* officer = saved->root().findChild("lcbOfficer");
        QCOMPARE(officer->value("LookupField")->toString(), QStringLiteral("NAME"));
        QCOMPARE(officer->value("Selected.Strings")->listItems().size(), size_t(2));
        QCOMPARE(
            officer->value("Selected.Strings")->listItems()[1].toString(),
            TKvUserFormLookupDisplay(QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 15).FormattedStr());
        list.close();
        m_site->exec(QStringLiteral("DELETE FROM cfg_userdef_forms WHERE UNIQUEKEY = 'DESIGN'"));
    }

    // ---- the object inspector -----------------------------------------------------------

    // What is listed, DataField's drop-down per kind, and edits of each kind of value
    // reaching the stored object (and the live control where it shows them).
    void inspectorListsAndEdits()
    {
        Opened o = openDesigned(UserFormLayouts::demoInterviewForm(), nullptr);
        QVERIFY(o.window);
        UserFormInspector* inspector = o.window->ComponentInspector;
        auto* edit = o.form->Component(QStringLiteral("dbeHousingNeeds"));
        o.designer->select(edit);
        QCOMPARE(inspector->Instance(), edit);
        const QStringList listed = inspector->ListedProperties();
        QVERIFY(listed.contains(QStringLiteral("Name")));
        QVERIFY(listed.contains(QStringLiteral("DataField")));
        QVERIFY(listed.contains(QStringLiteral("Font")));
        QVERIFY(!listed.contains(QStringLiteral("DataSource")));
        for (const QString& p : listed)
            QVERIFY2(!p.startsWith(QLatin1String("On")), qPrintable(p));
        auto* field = qobject_cast<QComboBox*>(inspector->Editor("DataField"));
        QVERIFY(field);
        QCOMPARE(field->currentText(), QStringLiteral("HOUSING_NEEDS"));
        QStringList offered;
        for (int i = 0; i < field->count(); ++i)
            offered << field->itemText(i);
        QCOMPARE(offered, (QStringList{"HOUSING_NEEDS", "INTERVIEWER"}));
        o.designer->select(o.form->Component(QStringLiteral("memMedicalNotes")));
        QCOMPARE(inspector->DataFieldValues(), QStringList{"MEDICAL_NOTES"});
        o.designer->select(o.form->Component(QStringLiteral("chkKeepSeparate")));
        QCOMPARE(inspector->DataFieldValues(), QStringList{"KEEP_SEPARATE"});

        // A label: its caption typed into the editor, shown at once and stored.
        auto* label = qobject_cast<QLabel*>(o.form->Component(QStringLiteral("lblHousing")));
        o.designer->select(label);
        QVERIFY(!inspector->ListedProperties().contains(QStringLiteral("DataField")));
        auto* caption = qobject_cast<QLineEdit*>(inspector->Editor("Caption"));
        QVERIFY(caption);
        caption->setFocus();
        caption->selectAll();
        QTest::keyClicks(caption, QStringLiteral("Housing"));
        QTest::keyClick(caption, Qt::Key_Return);
        QCOMPARE(label->text(), QStringLiteral("Housing"));
        const FormObject* stored = o.form->Document().root().findChild("lblHousing");
        QCOMPARE(stored->value("Caption")->toString(), QStringLiteral("Housing"));
        QCOMPARE(stored->value("Caption")->type(), FormValueType::String);

        MessageScript script;
        QVERIFY(inspector->SetPropertyText("Alignment", QStringLiteral("taCenter")));
        QCOMPARE(stored->value("Alignment")->type(), FormValueType::Ident);
        QVERIFY(inspector->SetPropertyText("WordWrap", QStringLiteral("True")));
        QCOMPARE(stored->value("WordWrap")->type(), FormValueType::True);
        QVERIFY(inspector->SetPropertyText("Color", QStringLiteral("$00E1FFFF")));
        QCOMPARE(stored->value("Color")->toInteger(), 0xE1FFFF);
        QVERIFY(inspector->SetPropertyText("Color", QStringLiteral("clInfoBk")));
        QCOMPARE(stored->value("Color")->toString(), QStringLiteral("clInfoBk"));
        QVERIFY(inspector->SetPropertyText("Anchors", QStringLiteral("[akLeft,akBottom]")));
        QCOMPARE(stored->value("Anchors")->setNames(), (QList<QByteArray>{"akLeft", "akBottom"}));
        QVERIFY(inspector->SetPropertyText("Left", QStringLiteral("40")));
        QCOMPARE(stored->value("Left")->toInteger(), 40);
        QCOMPARE(label->x(), 40);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setBold(true);
        QVERIFY(inspector->SetFont(font));
        QCOMPARE(stored->value("Font.Height")->toInteger(), -14);
        QCOMPARE(stored->value("Font.Style")->setNames(), QList<QByteArray>{"fsBold"});
        QCOMPARE(stored->value("ParentFont")->type(), FormValueType::False);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.shownTexts().join('\n')));

        // Values that are none of the property's are refused with a message; nothing changes.
        const QByteArray before = o.form->Document().write();
        script.answer(MsgButton::Ok).answer(MsgButton::Ok).answer(MsgButton::Ok).answer(MsgButton::Ok);
        QVERIFY(!inspector->SetPropertyText("Alignment", QStringLiteral("taSideways")));
        QVERIFY(!inspector->SetPropertyText("Left", QStringLiteral("forty")));
        QVERIFY(!inspector->SetPropertyText("Color", QStringLiteral("clNoSuchColour")));
        QVERIFY(!inspector->SetPropertyText("DataSource", QStringLiteral("dsOther")));
        QCOMPARE(script.shown().size(), 4);
        QCOMPARE(o.form->Document().write(), before);
    }

    void inspectorValidatesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("starts with a digit") << "1edit" << false;
        QTest::newRow("blank inside") << "dbe Housing" << false;
        QTest::newRow("another control's") << "dbeInterviewer" << false;
        QTest::newRow("the data source's") << "dsDataSource" << false;
        QTest::newRow("the scroll box's") << "sbxClassificationForm" << false;
        QTest::newRow("a menu item's") << "Exit1" << false;
        QTest::newRow("new") << "dbeHousing2" << true;
    }
    void inspectorValidatesNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        Opened o = openDesigned(UserFormLayouts::demoInterviewForm(), nullptr);
        QVERIFY(o.window);
        QWidget* edit = o.form->Component(QStringLiteral("dbeHousingNeeds"));
        o.designer->select(edit);
        const QByteArray before = o.form->Document().write();
        MessageScript script;
        if (!accepted) script.answer(MsgButton::Ok);
        QCOMPARE(o.window->ComponentInspector->SetPropertyText("Name", name), accepted);
        QCOMPARE(script.shown().size(), accepted ? 0 : 1);
        if (accepted) {
            QCOMPARE(edit->objectName(), name);
            QVERIFY(o.form->Document().root().findChild(name.toLatin1()));
            QVERIFY(!o.form->Document().root().findChild("dbeHousingNeeds"));
        } else {
            QCOMPARE(edit->objectName(), QStringLiteral("dbeHousingNeeds"));
            QCOMPARE(o.form->Document().write(), before);
        }
        // The parts the form needs by name cannot be renamed at all.
        QVERIFY(UserFormInspector::ProtectedNames().contains(QStringLiteral("sbxClassificationForm")));
        QVERIFY(UserFormInspector::ProtectedNames().contains(QStringLiteral("P1")));
    }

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

        // A panel's caption is part of the panel: clicking it selects the panel, and a
        // rubber band over the panel's inside finds no control of its own there.
        QWidget* panel = f.widget("pnlNote");
        QTest::mouseClick(panel->findChild<QLabel*>(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.designer.control(), panel);
        QVERIFY(f.designer.childOrder(panel).isEmpty());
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
