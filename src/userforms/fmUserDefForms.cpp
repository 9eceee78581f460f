/*
 * Builds the floating designer window that works beside a classification interview form: a toolbar
 * of edit commands, a tabbed palette of placeable classes, a property inspector, and the surface's
 * popup menu. Toolbar buttons and menu items forward to the FormDesigner surface given to
 * SetDesignerControl. The surface's selectionChanged and controlPlaced signals refresh the enabled
 * commands, the inspector and the palette. The Database page offers only the data-aware classes
 * whose kind has configured fields for the form type. eveSave rebinds the edited document to its
 * data source, fills employee lookups tagged 1, stores the lock list and writes the stream back
 * through the forms module.
 */
#include "userforms/fmUserDefForms.h"

#include "formdesigner/FormDesigner.h"
#include "formstream/FormDocument.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "server/UserFormLayouts.h"
#include "userforms/UserFormDesignLink.h"
#include "userforms/UserFormInspector.h"
#include "userforms/dmUserDefForms.h"
#include "userforms/fmClassificationInterview.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A guarded pointer to the one open designer window. It reads null once that window is deleted,
// which lets ShowFormDesigner open a new one.
QPointer<TfrmUserDefForms> g_window;

// A palette glyph: a short sign of the class in a small frame (the arrow for plain
// selection).
QIcon glyph(const QString& className)
{
    // Classes missing from this table are drawn with a question mark.
    static const QHash<QString, QString> signs = {
        {"TLabel", "A"},
        {"TGroupBox", "[ ]"},
        {"TPanel", "Pn"},
        {"TImage", "Im"},
        {"TShape", "O"},
        {"TBevel", "Bv"},
        {"TDBText", "Tx"},
        {"TDBEdit", "ab|"},
        {"TDBComboBox", "Cb"},
        {"TDBImage", "DI"},
        {"TDBMemo", "Me"},
        {"TDBRadioGroup", "Rg"},
        {"TDBCheckBox", "Ck"},
        {"TwwDBDateTimePicker", "Dt"},
        {"TwwDBLookupCombo", "Lk"},
    };
    QPixmap pix(22, 22);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty class name stands for the palette's arrow button, drawn as a filled pointer instead
    // of a framed sign.
    if (className.isEmpty()) {
        const QPointF arrow[] = {{6, 3}, {6, 18}, {10, 14}, {13, 20}, {15, 19}, {12, 13}, {17, 13}};
        p.setBrush(Qt::black);
        p.drawPolygon(arrow, 7);
        return QIcon(pix);
    }
    p.setPen(QColor(0x40, 0x40, 0x80));
    // The half-pixel offsets put the 1-pixel frame on pixel centres, so antialiasing draws it
    // sharp.
    p.drawRect(QRectF(1.5, 3.5, 19, 15));
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(1, 3, 20, 16), Qt::AlignCenter, signs.value(className, QStringLiteral("?")));
    return QIcon(pix);
}

QToolButton* toolButton(QWidget* bar, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // The bar must already have a layout, and buttons are appended in call order.
    bar->layout()->addWidget(b);
    return b;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& text, const QString& shortcutText = {})
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    // The surface handles the keys itself; the menu only shows them.
    if (!shortcutText.isEmpty()) a->setText(text + QLatin1Char('\t') + shortcutText);
    return a;
}

} // namespace

TfrmUserDefForms::TfrmUserDefForms(TdtmUserDefForms& forms, QWidget* AOwner)
    : TOrvThemeForm(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint), m_forms(forms)
{
    setObjectName(QStringLiteral("frmUserDefForms"));
    setWindowTitle(Caption());
    // Tooltips also show while this window is inactive.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The inspector hides DataSource because eveSave sets it on every data-aware object.
    FHiddenProps = {QStringLiteral("DataSource")};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    RzToolbar1 = new QWidget(this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    auto* buttons = new QHBoxLayout(RzToolbar1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    sbtSave = toolButton(RzToolbar1, "sbtSave", QStringLiteral("Save"), QStringLiteral("Save"));
    sbtCut = toolButton(RzToolbar1, "sbtCut", QStringLiteral("Cut"), QStringLiteral("Cut (Shift+Del)"));
    sbtCopy = toolButton(RzToolbar1, "sbtCopy", QStringLiteral("Copy"), QStringLiteral("Copy (Ctrl+Ins)"));
    sbtPaste =
        toolButton(RzToolbar1, "sbtPaste", QStringLiteral("Paste"), QStringLiteral("Paste (Shift+Ins)"));
    sbtDelete = toolButton(RzToolbar1, "sbtDelete", QStringLiteral("Delete"), QStringLiteral("Delete (Del)"));
    sbtLock = toolButton(RzToolbar1, "sbtLock", QStringLiteral("Lock"), QStringLiteral("Lock/Unlock"));
    // Lock starts checked; once there is a selection, selectionChanged replaces this with the
    // state of the current control.
    sbtLock->setCheckable(true);
    sbtLock->setChecked(true);
    sbtSelectAll =
        toolButton(RzToolbar1, "sbtSelectAll", QStringLiteral("Select All"), QStringLiteral("Select All"));
    sbtAlignToGrid =
        toolButton(RzToolbar1, "sbtAlignToGrid", QStringLiteral("To Grid"), QStringLiteral("Align to grid"));
    sbtAlign = toolButton(RzToolbar1, "sbtAlign", QStringLiteral("Align"), QStringLiteral("Align"));
    sbtSize = toolButton(RzToolbar1, "sbtSize", QStringLiteral("Size"), QStringLiteral("Size"));
    sbtTabOrder =
        toolButton(RzToolbar1, "sbtTabOrder", QStringLiteral("Tab Order"), QStringLiteral("Tab order"));
    buttons->addStretch(1);
    layout->addWidget(RzToolbar1);

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->setUsesScrollButtons(false);
    layout->addWidget(pgcMain);
    ComponentInspector = new UserFormInspector(this);
    ComponentInspector->SetHiddenProps(FHiddenProps);
    // The inspector asks for fields by class name and is answered from the lists buildPalette
    // filled for the current form type.
    ComponentInspector->SetFieldList([this](const QByteArray& c) { return FieldsOfClass(c); });
    ComponentInspector->setMinimumHeight(360);
    layout->addWidget(ComponentInspector, 1);

    pmnMain = new QMenu(this);
    pmnMain->setObjectName(QStringLiteral("pmnMain"));
    mniAlignToGrid = menuItem(pmnMain, "mniAlignToGrid", QStringLiteral("Align to &Grid"));
    mniBringToFront = menuItem(pmnMain, "mniBringToFront", QStringLiteral("Bring to &Front"));
    mniSendToBack = menuItem(pmnMain, "mniSendToBack", QStringLiteral("Send to &Back"));
    pmnMain->addSeparator();
    mniCut = menuItem(pmnMain, "mniCut", QStringLiteral("Cu&t"), QStringLiteral("Shift+Del"));
    mniCopy = menuItem(pmnMain, "mniCopy", QStringLiteral("&Copy"), QStringLiteral("Ctrl+Ins"));
    mniPaste = menuItem(pmnMain, "mniPaste", QStringLiteral("&Paste"), QStringLiteral("Shift+Ins"));
    mniDelete = menuItem(pmnMain, "mniDelete", QStringLiteral("&Delete"), QStringLiteral("Del"));
    mniSelectAll = menuItem(pmnMain, "mniSelectAll", QStringLiteral("Select &All"));
    pmnMain->addSeparator();
    mniLock = menuItem(pmnMain, "mniLock", QStringLiteral("&Lock"));
    mniLock->setCheckable(true);
    // The toolbar button holds the lock state, so the menu's check is copied from it each time the
    // menu opens.
    connect(pmnMain, &QMenu::aboutToShow, this, [this] { mniLock->setChecked(sbtLock->isChecked()); });

    connect(sbtSave, &QToolButton::clicked, this, [this] { eveSave(); });
    connect(sbtCut, &QToolButton::clicked, this, &TfrmUserDefForms::CutClick);
    connect(sbtCopy, &QToolButton::clicked, this, &TfrmUserDefForms::CopyClick);
    connect(sbtPaste, &QToolButton::clicked, this, &TfrmUserDefForms::PasteClick);
    connect(sbtDelete, &QToolButton::clicked, this, &TfrmUserDefForms::DeleteClick);
    // The checkable button has already toggled itself when clicked fires, so it passes false. The
    // menu passes true so that LockClick toggles the button.
    connect(sbtLock, &QToolButton::clicked, this, [this] { LockClick(false); });
    connect(sbtSelectAll, &QToolButton::clicked, this, &TfrmUserDefForms::SelectAllClick);
    connect(sbtAlignToGrid, &QToolButton::clicked, this, &TfrmUserDefForms::AlignToGridClick);
    connect(sbtAlign, &QToolButton::clicked, this, [this] {
        if (cmpFormDesigner) cmpFormDesigner->alignDialog();
    });
    connect(sbtSize, &QToolButton::clicked, this, [this] {
        if (cmpFormDesigner) cmpFormDesigner->sizeDialog();
    });
    connect(sbtTabOrder, &QToolButton::clicked, this, [this] {
        if (cmpFormDesigner) cmpFormDesigner->tabOrderDialog();
    });
    connect(mniAlignToGrid, &QAction::triggered, this, &TfrmUserDefForms::AlignToGridClick);
    connect(mniBringToFront, &QAction::triggered, this, &TfrmUserDefForms::BringToFrontClick);
    connect(mniSendToBack, &QAction::triggered, this, &TfrmUserDefForms::SendToBackClick);
    connect(mniCut, &QAction::triggered, this, &TfrmUserDefForms::CutClick);
    connect(mniCopy, &QAction::triggered, this, &TfrmUserDefForms::CopyClick);
    connect(mniPaste, &QAction::triggered, this, &TfrmUserDefForms::PasteClick);
    connect(mniDelete, &QAction::triggered, this, &TfrmUserDefForms::DeleteClick);
    connect(mniSelectAll, &QAction::triggered, this, &TfrmUserDefForms::SelectAllClick);
    connect(mniLock, &QAction::triggered, this, [this] { LockClick(true); });

    // The palette is first built for the type held at construction; SetFormType rebuilds it once
    // the real type is given.
    buildPalette();
    selectionChanged();
}

TfrmUserDefForms::~TfrmUserDefForms()
{
    if (cmpFormDesigner) {
        // The surface belongs to the edited form, so the placing state, popup menu and signal
        // connections pointing at this window are removed from it first.
        cmpFormDesigner->cancelPlacing();
        cmpFormDesigner->setPopupMenu(nullptr);
        cmpFormDesigner->disconnect(this);
    }
}

void TfrmUserDefForms::SetFormType(int type)
{
    FFormType = type;
    buildPalette();
}

void TfrmUserDefForms::SetLink(UserFormDesignLink* link)
{
    m_link = link;
    // Update refreshes the inspector against the new link.
    ComponentInspector->SetLink(link);
    ComponentInspector->Update();
}

QStringList TfrmUserDefForms::FieldsOfClass(const QByteArray& className) const
{
    using namespace UserFormLayouts;
    // Class names not in this table map to kind 0, for which FieldsOfKind returns an empty list.
    static const QHash<QByteArray, int> kinds = {
        {"TDBText", TextField},
        {"TDBEdit", TextField},
        {"TDBMemo", MemoField},
        {"TDBImage", PictureField},
        {"TDBComboBox", ChoiceField},
        {"TDBCheckBox", YesNoField},
        {"TDBRadioGroup", OptionField},
        {"TwwDBDateTimePicker", DateTimeField},
        {"TwwDBLookupCombo", LookupField},
    };
    return FieldsOfKind(kinds.value(className, 0));
}

QStringList TfrmUserDefForms::FieldsOfKind(int kind) const
{
    switch (kind) {
    case UserFormLayouts::TextField:
        return FDBTextFields;
    case UserFormLayouts::MemoField:
        return FDBMemoFields;
    case UserFormLayouts::YesNoField:
        return FDBCheckFields;
    case UserFormLayouts::ChoiceField:
        return FDBComboFields;
    case UserFormLayouts::PictureField:
        return FDBImageFields;
    case UserFormLayouts::OptionField:
        return FDBRadioFields;
    case UserFormLayouts::DateTimeField:
        return FDBDateTimeFields;
    case UserFormLayouts::LookupField:
        return FDBLookUpFields;
    default:
        return {};
    }
}

void TfrmUserDefForms::buildPalette()
{
    // Deleting a page also deletes its button group and buttons, so m_pages is cleared along with
    // them.
    while (pgcMain->count() > 0) {
        QWidget* page = pgcMain->widget(0);
        pgcMain->removeTab(0);
        delete page;
    }
    m_pages.clear();
    m_componentClass.clear();
    // The form type's configured fields decide which data-aware classes can be placed.
    QStringList* lists[] = {&FDBTextFields,  &FDBMemoFields,  &FDBCheckFields,    &FDBComboFields,
                            &FDBImageFields, &FDBRadioFields, &FDBDateTimeFields, &FDBLookUpFields};
    for (QStringList* l : lists)
        l->clear();
    // The lists stay empty when the type cannot be set up. Kind k fills lists[k-1]: kind 1 fills
    // FDBTextFields and kind 8 fills FDBLookUpFields, so the array's order must follow the kinds.
    if (m_forms.SetupFormType(FFormType))
        for (int kind = 1; kind <= 8; ++kind)
            m_forms.GetDBFieldsByType(*lists[kind - 1], kind);
    // The inspector gets the lists in this sorted order.
    for (QStringList* l : lists)
        l->sort();

    addPalettePage(QStringLiteral("Standard"), {"TLabel", "TGroupBox", "TPanel"});
    addPalettePage(QStringLiteral("Additional"), {"TImage", "TShape", "TBevel"});
    QStringList database;
    // Text fields enable both TDBText and TDBEdit. Each other class appears only when its kind has
    // fields, so a type with no fields gets a Database page holding only the arrow.
    if (!FDBTextFields.isEmpty())
        database << "TDBText"
                 << "TDBEdit";
    if (!FDBComboFields.isEmpty()) database << "TDBComboBox";
    if (!FDBImageFields.isEmpty()) database << "TDBImage";
    if (!FDBMemoFields.isEmpty()) database << "TDBMemo";
    if (!FDBRadioFields.isEmpty()) database << "TDBRadioGroup";
    if (!FDBCheckFields.isEmpty()) database << "TDBCheckBox";
    if (!FDBDateTimeFields.isEmpty()) database << "TwwDBDateTimePicker";
    if (!FDBLookUpFields.isEmpty()) database << "TwwDBLookupCombo";
    addPalettePage(QStringLiteral("Database"), database);
}

void TfrmUserDefForms::addPalettePage(const QString& title, const QStringList& classes)
{
    auto* page = new QWidget(pgcMain);
    page->setObjectName(QStringLiteral("tab") + title);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    auto* group = new QButtonGroup(page);
    group->setObjectName(title);
    auto add = [&](const QString& className) {
        auto* b = new QToolButton(page);
        // Every page has its own arrow, so the arrow's name carries the page title; class buttons
        // are named sbt followed by the class.
        b->setObjectName(className.isEmpty() ? QStringLiteral("sbtArrow") + title
                                             : QStringLiteral("sbt") + className);
        b->setFixedSize(28, 28);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setIcon(glyph(className));
        b->setIconSize(QSize(22, 22));
        // The tooltip drops the class name's first letter; for example, TLabel shows Label.
        b->setToolTip(className.isEmpty() ? QStringLiteral("Arrow") : className.mid(1));
        // PaletteClasses, PaletteButton and resetPalette find buttons by this property; the
        // arrow's value is empty.
        b->setProperty("componentClass", className);
        group->addButton(b);
        row->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, className] {
            if (className.isEmpty())
                ArrowClick();
            else
                PaletteClick(className);
        });
        return b;
    };
    // Each page starts with its arrow checked. The group keeps the buttons exclusive within one
    // page only.
    add(QString())->setChecked(true);
    for (const QString& c : classes)
        add(c);
    row->addStretch(1);
    pgcMain->addTab(page, title);
    // Groups are kept in page order, and each group's object name is the page title that
    // PaletteClasses and PaletteButton match.
    m_pages << group;
}

QStringList TfrmUserDefForms::PaletteClasses(const QString& page) const
{
    QStringList list;
    for (QButtonGroup* g : m_pages)
        if (g->objectName() == page)
            for (QAbstractButton* b : g->buttons())
                if (const QString c = b->property("componentClass").toString(); !c.isEmpty()) list << c;
    return list;
}

QAbstractButton* TfrmUserDefForms::PaletteButton(const QString& page, const QString& className) const
{
    for (QButtonGroup* g : m_pages)
        if (g->objectName() == page)
            for (QAbstractButton* b : g->buttons())
                if (b->property("componentClass").toString() == className) return b;
    return nullptr;
}

QAbstractButton* TfrmUserDefForms::ArrowButton(const QString& page) const
{
    return PaletteButton(page, QString());
}

void TfrmUserDefForms::resetPalette()
{
    // Each group is exclusive on its own, so every page's arrow is checked again, and no class
    // stays pending.
    for (QButtonGroup* g : m_pages)
        for (QAbstractButton* b : g->buttons())
            if (b->property("componentClass").toString().isEmpty()) b->setChecked(true);
    m_componentClass.clear();
}

void TfrmUserDefForms::PaletteClick(const QString& className)
{
    m_componentClass = className;
    // The class is remembered even without a surface; a surface that is set is told to place it.
    if (cmpFormDesigner) cmpFormDesigner->placeComponentClass(className);
}

void TfrmUserDefForms::ArrowClick()
{
    m_componentClass.clear();
    if (cmpFormDesigner) cmpFormDesigner->cancelPlacing();
}

void TfrmUserDefForms::SetDesignerControl(FormDesign::FormDesigner* designer)
{
    // Connections to a previous surface are dropped so that its signals stop reaching this window.
    if (cmpFormDesigner) cmpFormDesigner->disconnect(this);
    cmpFormDesigner = designer;
    if (!designer) return;
    designer->setActive(true);
    designer->setPopupMenu(pmnMain);
    connect(designer, &FormDesign::FormDesigner::selectionChanged, this, &TfrmUserDefForms::selectionChanged);
    connect(designer, &FormDesign::FormDesigner::controlPlaced, this, &TfrmUserDefForms::controlPlaced);
    // Focus leaves this window's controls, so key presses are not caught here.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    selectionChanged();
}

void TfrmUserDefForms::SetWinControlRoot(QWidget* root)
{
    if (cmpFormDesigner) cmpFormDesigner->setDesignControl(root);
    selectionChanged();
}

QWidget* TfrmUserDefForms::WinControlRoot() const
{
    return cmpFormDesigner ? cmpFormDesigner->designControl() : nullptr;
}

void TfrmUserDefForms::selectionChanged()
{
    // Commands that act on a selection are enabled only while the surface has a control. Paste,
    // Select All, Bring to Front and Send to Back keep their state.
    const bool any = cmpFormDesigner && cmpFormDesigner->controlCount() > 0;
    if (any) sbtLock->setChecked(cmpFormDesigner->isLocked(cmpFormDesigner->control()));
    for (QToolButton* b : {sbtLock, sbtAlignToGrid, sbtAlign, sbtSize, sbtDelete, sbtCopy, sbtCut})
        b->setEnabled(any);
    for (QAction* a : {mniLock, mniAlignToGrid, mniDelete, mniCopy, mniCut})
        a->setEnabled(any);
    QWidget* current = cmpFormDesigner ? cmpFormDesigner->control() : nullptr;
    // The inspector is switched only when the current control changed; otherwise it only refreshes
    // its values, for example after a move.
    if (ComponentInspector->Instance() != current)
        ComponentInspector->SetInstance(current);
    else
        ComponentInspector->Update();
}

void TfrmUserDefForms::controlPlaced()
{
    // The link has bound a data-aware control to the form's data source already.
    resetPalette();
}

void TfrmUserDefForms::LockClick(bool fromMenu)
{
    // Ignored without a surface, or while Lock is disabled because nothing is selected.
    if (!cmpFormDesigner || !sbtLock->isEnabled()) return;
    // The button's checked state is the one applied, so a menu click toggles the button here.
    if (fromMenu) sbtLock->setChecked(!sbtLock->isChecked());
    QStringList locked = cmpFormDesigner->lockedControls();
    // Locks are kept by object name. Checking adds each selected name once, unchecking removes
    // every occurrence, and names of unselected controls stay as they are.
    for (QWidget* w : cmpFormDesigner->selection()) {
        const QString name = w->objectName();
        if (sbtLock->isChecked()) {
            if (!locked.contains(name)) locked << name;
        } else {
            locked.removeAll(name);
        }
    }
    cmpFormDesigner->setLockedControls(locked);
}

void TfrmUserDefForms::AlignToGridClick()
{
    if (!cmpFormDesigner || !sbtAlignToGrid->isEnabled()) return;
    // Locked controls in the selection are not moved.
    for (QWidget* w : cmpFormDesigner->selection())
        if (!cmpFormDesigner->isLocked(w)) cmpFormDesigner->alignToGrid(w);
}

void TfrmUserDefForms::DeleteClick()
{
    // Toolbar and menu both land here, and the button's enabled state gates both, so they follow
    // the same selection rule.
    if (cmpFormDesigner && sbtDelete->isEnabled()) cmpFormDesigner->deleteSelection();
}

void TfrmUserDefForms::CutClick()
{
    if (cmpFormDesigner && sbtCut->isEnabled()) cmpFormDesigner->cutToClipboard();
}

void TfrmUserDefForms::CopyClick()
{
    if (cmpFormDesigner && sbtCopy->isEnabled()) cmpFormDesigner->copyToClipboard();
}

void TfrmUserDefForms::PasteClick()
{
    if (cmpFormDesigner && sbtPaste->isEnabled()) cmpFormDesigner->pasteFromClipboard();
}

void TfrmUserDefForms::BringToFrontClick()
{
    if (!cmpFormDesigner) return;
    cmpFormDesigner->bringToFront();
    // The surface is repainted after the change in stacking order.
    cmpFormDesigner->update();
}

void TfrmUserDefForms::SendToBackClick()
{
    if (!cmpFormDesigner) return;
    cmpFormDesigner->sendToBack();
    cmpFormDesigner->update();
}

void TfrmUserDefForms::SelectAllClick()
{
    if (cmpFormDesigner) cmpFormDesigner->selectAll();
}

bool TfrmUserDefForms::eveSave()
{
    // Any pending placement is dropped, so the palette and the surface agree before the save.
    resetPalette();
    if (cmpFormDesigner) cmpFormDesigner->cancelPlacing();
    // Without an edited form and a link nothing is saved, and false is returned.
    if (!m_form || !m_link) return false;
    FormDocument& doc = m_form->Document();
    // With no data source the name is empty, and no DataSource binding is written.
    const QByteArray sourceName = FDataSource ? FDataSource->objectName().toLatin1() : QByteArray();
    std::function<void(FormObject&)> rebind = [&](FormObject& o) {
        // Only a definite yes from UserFormClassHasProperty counts.
        if (!sourceName.isEmpty() && UserFormClassHasProperty(o.className(), "DataSource") == true) {
            const FormValue bound = FormValue::identifier(sourceName);
            // The property is written only when it is missing or different.
            if (!o.value("DataSource") || *o.value("DataSource") != bound)
                o.properties().set("DataSource", bound);
        }
        const FormValue* tag = o.value("Tag");
        if (FEmpMastLookUp && UserFormClassHasProperty(o.className(), "LookupTable") == true && tag &&
            tag->toInteger() == 1) {
            // A lookup tagged 1 lists the employees: their table, the field it stores and
            // the columns it shows.
            const QString table = FEmpMastLookUp->DataSet ? FEmpMastLookUp->DataSet->objectName() : QString();
            // The table name is written only when it is a valid component name; LookupField and
            // the display columns are written either way.
            if (FormDesign::FormDesigner::isValidName(table))
                o.properties().set("LookupTable", FormValue::identifier(table.toLatin1()));
            o.properties().setText("LookupField", FEmpMastLookUp->LookupFieldName);
            std::vector<FormValue> lines;
            for (int i = 0; i < FEmpMastLookUp->DisplayCount(); ++i)
                lines.push_back(FormValue::text(FEmpMastLookUp->GetDisplayLine(i)->FormattedStr()));
            o.properties().set("Selected.Strings", FormValue::list(std::move(lines)));
        }
        // Children are walked depth first, so every nested object is rebound.
        for (int i = 0; i < o.childCount(); ++i)
            rebind(*o.child(i));
    };
    rebind(doc.root());
    // The surface's locks travel with the form, in its designer component.
    if (cmpFormDesigner)
        if (FormObject* designer = doc.root().findChild(UserFormLayouts::DesignerName)) {
            std::vector<FormValue> names;
            for (const QString& n : cmpFormDesigner->lockedControls())
                names.push_back(FormValue::text(n));
            const FormValue locked = FormValue::list(std::move(names));
            if (!designer->value("LockedControls.Strings") ||
                *designer->value("LockedControls.Strings") != locked)
                designer->properties().set("LockedControls.Strings", locked);
        }
    FormStreamError error;
    const QByteArray stream = doc.write(&error);
    // An empty stream counts as a failed write: the reason is shown and nothing is stored.
    if (stream.isEmpty()) {
        MessageService::instance().error(QStringLiteral("The form cannot be saved (%1).").arg(error.text()));
        return false;
    }
    // The forms module stores the stream under FFormType, and its result is the result of the
    // save.
    return m_forms.SaveForm(FFormType, stream);
}

bool ShowFormDesigner(FormDesign::FormDesigner* Designer, TfrmClassificationInterview& form, int FormType,
                      TKvUserFormLookup* Lookup)
{
    // Only one designer window is open at a time. A live g_window or a null surface refuses
    // without a message.
    if (g_window || !Designer) return false;
    auto* content =
        form.sbxClassificationForm ? qobject_cast<QScrollArea*>(form.sbxClassificationForm) : nullptr;
    if (!content || !content->widget()) {
        MessageService::instance().error(
            QStringLiteral("The form has no scroll box named \"%1\"; it cannot be designed.")
                .arg(QString::fromLatin1(UserFormLayouts::ScrollBoxName)));
        return false;
    }
    auto* window = new TfrmUserDefForms(form.Forms(), &form);
    // With delete-on-close off, closing the window only hides it; CloseFormDesigner deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The link is parented to the window and deleted with it. It works on the form's document,
    // built widgets, body and data source.
    auto* link = new UserFormDesignLink(form.Document(), form.Built(), form.Body(), form.dsDataSource,
                                        form.dsDataSource->objectName(), window);
    Designer->setDesignControl(content->widget());
    // The designer component's own settings, kept in the stored form.
    if (const FormObject* stored = form.Document().root().findChild(UserFormLayouts::DesignerName)) {
        if (const FormValue* v = stored->value("SnapToGrid")) Designer->setSnapToGrid(v->toBool());
        if (const FormValue* v = stored->value("DisplayGrid")) Designer->setDisplayGrid(v->toBool());
        if (const FormValue* v = stored->value("LockedControls.Strings")) {
            QStringList names;
            for (const FormValue& n : v->listItems())
                names << n.toString();
            Designer->setLockedControls(names);
        }
    }
    // The window is given the link and the edited form before the surface, so the selectionChanged
    // that SetDesignerControl fires finds them set. SetFormType comes last and rebuilds the
    // palette for the type.
    link->attach(Designer);
    window->SetLink(link);
    window->SetEditedForm(&form);
    window->SetDesignerControl(Designer);
    window->SetDataSource(form.dsDataSource);
    window->SetEmpMastLookUp(Lookup);
    window->SetFormType(FormType);
    g_window = window;
    // Deleting the surface, which goes with the edited form, also deletes this window.
    QObject::connect(Designer, &QObject::destroyed, window, [] { CloseFormDesigner(); });
    // Beside the edited form, as tall as it.
    window->resize(window->sizeHint().width(), qMax(window->sizeHint().height(), form.height()));
    window->show();
    return true;
}

void CloseFormDesigner()
{
    // Deleting a null pointer does nothing, so this can be called when no window is open.
    delete g_window.data();
    g_window = nullptr;
}

TfrmUserDefForms* FormDesignerWindow()
{
    // Null when no designer window is open.
    return g_window.data();
}
