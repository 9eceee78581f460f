/*
 * Builds and runs the window that shows a stored interview form over a record. LoadForm clears
 * whatever a previous read left and reads the stream, or takes the base interview layout when the
 * stream is empty. It requires a TDataSource under UserFormLayouts::DataSourceName, builds the
 * widgets into a fresh body with BuildUserForm and connects the built menu items to the two
 * handlers the class has. ShowUserDefinedForm fetches the stream through the forms module, loads
 * it, binds the record's data set and runs the window modally, then posts a record left in Edit or
 * Insert state. In edit mode the first show opens the form designer, and done or destruction
 * closes the designer window.
 */
#include "userforms/fmClassificationInterview.h"

#include "formdesigner/FormDesigner.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "server/UserFormLayouts.h"
#include "userforms/dmUserDefForms.h"
#include "userforms/fmUserDefForms.h"
#include "widgets/DbControls.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScrollArea>
#include <QVBoxLayout>

TfrmClassificationInterview::TfrmClassificationInterview(TdtmUserDefForms& forms, QWidget* AOwner)
    : QDialog(AOwner), m_forms(forms)
{
    // The layout has no margins or spacing so that the menu bar and the body LoadForm adds later
    // fill the dialog edge to edge.
    setObjectName(QStringLiteral("frmClassificationInterview"));
    setWindowTitle(DesignedCaption());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

TfrmClassificationInterview::~TfrmClassificationInterview()
{
    // The designer window is kept in a global pointer, not in a member of this form, so it is
    // closed explicitly before the form goes away.
    if (cmpFormDesigner) CloseFormDesigner();
}

void TfrmClassificationInterview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The designer opens at most once per window. It opens only in edit mode, only on a show that
    // finds a loaded data source, and only while no designer exists yet.
    if (!EditMode || cmpFormDesigner || !dsDataSource) return;
    // Lookups tagged 1 list the employees by name with their numbers.
    EmpLookup = std::make_shared<TKvUserFormLookup>(
        EmpLookupTable, QStringLiteral("NAME"),
        QList<TKvUserFormLookupDisplay>{
            TKvUserFormLookupDisplay(QStringLiteral("NAME"), QStringLiteral("NAME"), 40),
            TKvUserFormLookupDisplay(QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 15)});
    // The designer is a child of this form. ShowFormDesigner can refuse when another designer
    // window is open or the scroll box is missing, and cmpFormDesigner stays set either way, so
    // later shows do not try again.
    cmpFormDesigner = new FormDesign::FormDesigner(this);
    ShowFormDesigner(cmpFormDesigner, *this, 1, EmpLookup.get());
}

void TfrmClassificationInterview::done(int r)
{
    // The designer window goes with the form it designs.
    if (cmpFormDesigner) {
        // The designer window is deleted first, and then the surface itself is switched off.
        CloseFormDesigner();
        cmpFormDesigner->setActive(false);
    }
    QDialog::done(r);
}

void TfrmClassificationInterview::clearForm()
{
    // Deleting the body takes every built widget with it; the menu bar and data source are deleted
    // separately. The scroll box pointer is only forgotten, and the build and document are reset,
    // so a second LoadForm starts from nothing.
    delete m_body;
    m_body = nullptr;
    delete MainMenu1;
    MainMenu1 = nullptr;
    delete dsDataSource;
    dsDataSource = nullptr;
    sbxClassificationForm = nullptr;
    m_build = {};
    m_document = {};
}

bool TfrmClassificationInterview::LoadForm(const QByteArray& stream)
{
    clearForm();
    m_loadError.clear();
    // An empty stream opens as the base interview layout.
    if (stream.isEmpty()) {
        m_document = UserFormLayouts::baseInterviewForm();
    } else {
        FormStreamError error;
        std::optional<FormDocument> doc = FormDocument::read(stream, &error);
        // The window was already cleared, so on a read failure it holds nothing and m_loadError
        // carries the reader's message.
        if (!doc) {
            m_loadError = QStringLiteral("The stored form cannot be read (%1).").arg(error.text());
            return false;
        }
        m_document = std::move(*doc);
    }
    // Every interview form binds its controls to this data source; without it the form
    // could show nothing of the record.
    const FormObject* source = m_document.root().findChild(UserFormLayouts::DataSourceName);
    // A missing object, or one of another class under that name, discards the document and fails
    // the load.
    if (!source || source->className() != "TDataSource") {
        m_loadError = QStringLiteral("The stored form has no data source named \"%1\"; it cannot be shown.")
                          .arg(QString::fromLatin1(UserFormLayouts::DataSourceName));
        m_document = {};
        return false;
    }
    // The data source is made here under the stored name, so the controls bound by that name find
    // it.
    dsDataSource = new DataSource(this);
    dsDataSource->setObjectName(QString::fromLatin1(UserFormLayouts::DataSourceName));
    dsDataSource->setAutoEdit(true);

    // The stored controls live in a body of their own, so that a second read replaces
    // them all.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("pnlUserForm"));
    // With stretch factor 1 the body takes all the space below the menu bar.
    m_layout->addWidget(m_body, 1);
    m_build = BuildUserForm(m_document.root(), m_body, dsDataSource, dsDataSource->objectName());
    // BuildUserForm sized the body as the form's client area and took its caption.
    setWindowTitle(m_body->windowTitle().isEmpty() ? DesignedCaption() : m_body->windowTitle());
    // The size is taken before the scroll box is laid out, so the window fits the designed area
    // plus the menu; for example, a 600x400 body with a 22-pixel menu gives a 600x422 window.
    const QSize client = m_body->size();
    MainMenu1 = m_build.menuBar;
    if (MainMenu1) {
        // The menu bar was built apart from the body. Reparenting it to the dialog and giving it
        // to the layout keeps it above the body, and clearForm deletes it on its own.
        MainMenu1->setParent(this);
        m_layout->setMenuBar(MainMenu1);
    }
    if (QWidget* box = Component(QString::fromLatin1(UserFormLayouts::ScrollBoxName))) {
        sbxClassificationForm = box;
        const FormObject* o = m_document.root().findChild(UserFormLayouts::ScrollBoxName);
        const FormValue* align = o ? o->value("Align") : nullptr;
        // Only a client-aligned scroll box is put into a layout that fills the body; any other
        // keeps the geometry it was built with.
        if (align && align->toString() == QLatin1String("alClient")) {
            auto* bodyLayout = new QVBoxLayout(m_body);
            bodyLayout->setContentsMargins(0, 0, 0, 0);
            bodyLayout->addWidget(box);
        }
    }
    // Any handler name other than the two matched below leaves its menu item without an action.
    for (auto it = m_build.menuHandlers.cbegin(); it != m_build.menuHandlers.cend(); ++it) {
        QAction* action = m_build.menuItems.value(it.key());
        if (!action) continue;
        // Event bindings name methods of the form class; these are the ones it has.
        if (it.value() == QLatin1String("Exit1Click"))
            connect(action, &QAction::triggered, this, &TfrmClassificationInterview::Exit1Click);
        else if (it.value() == QLatin1String("ClassificationInterviewForm1Click"))
            connect(action, &QAction::triggered, this,
                    &TfrmClassificationInterview::ClassificationInterviewForm1Click);
    }
    // Printing needs the report runner, which this station may not have.
    if (QAction* print = m_build.menuItems.value(QStringLiteral("ClassificationInterviewForm1")))
        print->setEnabled(UserFormReportRunner::installed() != nullptr);
    resize(client.width(), client.height() + (MainMenu1 ? MainMenu1->sizeHint().height() : 0));
    return true;
}

QWidget* TfrmClassificationInterview::Component(const QString& name) const
{
    // An unknown name gives null.
    return m_build.widgets.value(name).data();
}

void TfrmClassificationInterview::ApplyEmployeeLookup()
{
    // Without an employee table, no combo is changed.
    if (!EmpLookupTable) return;
    // The list source is made once and found again by its object name, so repeated calls share one
    // dsEmpLookup.
    auto* source = findChild<DataSource*>(QStringLiteral("dsEmpLookup"));
    if (!source) {
        source = new DataSource(this);
        source->setObjectName(QStringLiteral("dsEmpLookup"));
        source->setDataSet(EmpLookupTable);
    }
    bool any = false;
    for (auto it = m_build.widgets.cbegin(); it != m_build.widgets.cend(); ++it) {
        auto* combo = qobject_cast<DbLookupCombo*>(it.value().data());
        // Only lookup combos whose userFormTag property is 1 are changed. Key and list fields set
        // in the stored form are kept; only empty ones take the lookup's fields, or PERNO and NAME
        // when no lookup object is set.
        if (!combo || combo->property("userFormTag").toLongLong() != 1) continue;
        if (combo->keyField().isEmpty())
            combo->setKeyField(EmpLookup ? EmpLookup->LookupFieldName : QStringLiteral("PERNO"));
        if (combo->listField().isEmpty()) {
            const auto first = EmpLookup ? EmpLookup->GetDisplayLine(0) : std::nullopt;
            combo->setListField(first ? first->Name : QStringLiteral("NAME"));
        }
        combo->setListSource(source);
        any = true;
    }
    // The table is opened, through runGuarded, only when at least one combo uses it and it is not
    // already open.
    if (any && !EmpLookupTable->active()) runGuarded([&] { EmpLookupTable->open(); });
}

void TfrmClassificationInterview::ClassificationInterviewForm1Click()
{
    // Nothing is printed in design mode or when no print settings were given.
    if (EditMode || !PrintInfo) return;
    DataSet* ds = dsDataSource ? dsDataSource->dataSet() : nullptr;
    // If the pending record does not post, nothing is printed.
    if (!postPendingRecord(ds)) return;
    // The key is the record's BookNo, or empty when the data set has no such field.
    if (SetAttachedToKey && ds) {
        Field* bookNo = ds->findField(QStringLiteral("BookNo"));
        SetAttachedToKey(bookNo ? bookNo->asString() : QString());
    }
    m_forms.PrintSingleCRReport(*PrintInfo);
    // The transaction log callback runs after the print request.
    if (TransLogCall) TransLogCall();
}

void TfrmClassificationInterview::Exit1Click()
{
    close();
}

bool ShowUserDefinedForm(TdtmUserDefForms& forms, bool bEdit, Field* fldFormBlog, ::DataSet* DataSet,
                         std::function<void()> TransLogCall, std::shared_ptr<TKvUserFormPrint> PrintInfo,
                         ::DataSet* EmpLookupTable, QWidget* owner)
{
    // This call owns the window and frees it on return.
    auto form = std::make_unique<TfrmClassificationInterview>(forms, owner);
    QByteArray stream;
    // Type 1 is the same type showEvent passes to the designer.
    forms.GetForm(1, stream, fldFormBlog);
    if (!form->LoadForm(stream)) {
        MessageService::instance().error(form->LoadError());
        return false;
    }
    // These are set after LoadForm because LoadForm replaces dsDataSource with a new object.
    form->EditMode = bEdit;
    form->dsDataSource->setDataSet(DataSet);
    form->EmpLookupTable = EmpLookupTable;
    // The employee lookup is wired only for filling in; in edit mode showEvent builds the lookup
    // description for the designer instead.
    if (!bEdit) form->ApplyEmployeeLookup();
    form->PrintInfo = std::move(PrintInfo);
    form->TransLogCall = std::move(TransLogCall);
    form->setModal(true);
    form->hide();
    // exec shows the window; in edit mode that show opens the designer.
    form->exec();
    // Values still in the controls reach the record, and the record is kept.
    if (DataSet && (DataSet->state() == DataSetState::Edit || DataSet->state() == DataSetState::Insert)) {
        // Values still held in the controls are copied into the record before it is posted, so an
        // edit the user has not yet left is kept.
        form->dsDataSource->updateData();
        postPendingRecord(DataSet);
    }
    return true;
}
