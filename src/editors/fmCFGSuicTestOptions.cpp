/*
 * Builds and drives the template list dialog over the VARDO module's tblCFGSUICTEST dataset, shown
 * through dsCFGSUICTEST in a grid where Active is the only column left editable. Add appends and
 * posts a template, then passes its SUIC_ID, HIGHRISK and description to ShowSuicideTestQuestions;
 * View/Edit passes the same three values for the current row. Delete opens tblCFGCTQ with TestId
 * set to the current template and removes those questions and the template inside one UnitOfWork
 * on dbJail. Both datasets are shared with the question window, and done posts any pending
 * template edit before the dialog may close.
 */
#include "editors/fmCFGSuicTestOptions.h"

#include "app/dmVARDO.h"
#include "editors/fmCTQEdit.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "platform/UnitOfWork.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"
#include "widgets/fmMakeADecision.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCFGSuicTestOptions::TfrmCFGSuicTestOptions(const EditorContext& modules, QWidget* owner)
    : TOrvThemeForm(owner), m_modules(modules)
{
    TdtmVARDO& module = m_modules.vardoModule();
    // The pointer refers to the module's dataset, so the question window, which binds its range
    // edits to dsCFGSUICTEST, works on this same current row.
    m_tests = module.tblCFGSUICTEST;
    setObjectName(QStringLiteral("frmCFGSuicTestOptions"));
    setWindowTitle(QStringLiteral("Questionnaire"));
    setModal(true);

    dgrSuicideTests = new DbGrid(this);
    dgrSuicideTests->setObjectName(QStringLiteral("dgrSuicideTests"));
    // Only ACTIVE lacks asReadOnly, so it is the one column the grid lets the user change.
    dgrSuicideTests->setColumns(
        {DbGridColumn::text(QStringLiteral("SUIC_TEST_DESC"), 49, QStringLiteral("Test Description"))
             .asReadOnly(),
         DbGridColumn::checkBox(QStringLiteral("HIGHRISK"), 15, QStringLiteral("Base On High Risk"))
             .asReadOnly(),
         DbGridColumn::checkBox(QStringLiteral("POINTS"), 12, QStringLiteral("Base On Points")).asReadOnly(),
         DbGridColumn::checkBox(QStringLiteral("ACTIVE"), 5, QStringLiteral("Active"))});
    dgrSuicideTests->setDataSource(module.dsCFGSUICTEST);
    dgrSuicideTests->setEditable(true);
    dgrSuicideTests->horizontalHeader()->setStretchLastSection(true);
    // A ticked type is red (high risk) or yellow (points); an active template lime.
    dgrSuicideTests->setCellColour([](const DbGridColumn& c, const QVariant& value, int) -> QColor {
        // Null or unticked cells return an invalid QColor, the same result as a column with no
        // colour rule.
        if (value.isNull() || !value.toBool()) return {};
        if (c.fieldName == QLatin1String("HIGHRISK")) return QColor(Qt::red);
        if (c.fieldName == QLatin1String("POINTS")) return QColor(Qt::yellow);
        if (c.fieldName == QLatin1String("ACTIVE")) return QColor(0, 255, 0);
        return {};
    });
    // Activating a row runs the View/Edit slot, so it keeps that slot's silent refusal of inactive
    // templates.
    connect(dgrSuicideTests, &DbGrid::rowActivated, this, [this](int) { btnEditClick(); });

    // autoDefault is off so that no button becomes the dialog's default when it takes focus.
    auto button = [&](QPushButton*& b, const char* name, const char* caption,
                      void (TfrmCFGSuicTestOptions::*slot)()) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button(btnAdd, "btnAdd", "&Add A New Record", &TfrmCFGSuicTestOptions::btnAddClick);
    button(btnEdit, "btnEdit", "&View/Edit Selected Record", &TfrmCFGSuicTestOptions::btnEditClick);
    button(btnDelete, "btnDelete", "&Delete Selected Record", &TfrmCFGSuicTestOptions::btnDeleteClick);
    button(btnClose, "btnClose", "&Close", &TfrmCFGSuicTestOptions::btnCloseClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnClose})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addWidget(dgrSuicideTests, 1);
    main->addLayout(buttons);
    resize(640, 380);

    // An already open dataset is left as it is, with its current row; construction goes on even
    // when the open fails, leaving an empty grid.
    if (!m_tests->active()) runGuarded([&] { m_tests->open(); });
    AfterConstruction();
}

void TfrmCFGSuicTestOptions::showEvent(QShowEvent* event)
{
    // Every column whole, in the font the window took after it was made.
    dgrSuicideTests->setMinimumWidth(dgrSuicideTests->widthForAllColumns());
    TOrvThemeForm::showEvent(event);
}

void TfrmCFGSuicTestOptions::btnAddClick()
{
    QString name;
    // Cancel or an empty name stops before anything is appended; a name of spaces only is not
    // empty and goes through.
    if (!MessageService::instance().inputText(QStringLiteral("Enter Test Name"),
                                              QStringLiteral("Suicide Test Name: "), name) ||
        name.isEmpty())
        return;
    // True makes a high-risk template; any other answer makes a points template.
    const bool highRisk = MakeADecision(QStringLiteral("SUICIDE QUESTION TYPE"),
                                        QStringLiteral("CHOOSE WHAT TYPE OF SUICIDE TEST TO CREATE"),
                                        QStringLiteral("HIGH RISK"), QStringLiteral("POINTS"));
    const bool stored = runGuarded([&] {
        // A row still in edit is brought back to browse mode before the new row is appended.
        m_tests->checkBrowseMode();
        m_tests->append();
        m_tests->fieldByName(QStringLiteral("SUIC_TEST_DESC"))->setValue(name);
        m_tests->fieldByName(QStringLiteral("ACTIVE"))->setValue(true);
        m_tests->fieldByName(QStringLiteral("HIGHRISK"))->setValue(highRisk);
        // Exactly one type flag ends up true: HIGHRISK for a high-risk template, POINTS alongside
        // a false HIGHRISK otherwise.
        if (!highRisk) m_tests->fieldByName(QStringLiteral("POINTS"))->setValue(true);
        m_tests->post();
    });
    // When any step failed, a row still in insert is cancelled so the unposted template does not
    // stay in the shared dataset for the next post to store.
    if (!stored) {
        if (m_tests->state() == DataSetState::Insert) runGuarded([&] { m_tests->cancel(); });
        return;
    }
    // The posted row is still current, so its new SUIC_ID is read from it here.
    ShowSuicideTestQuestions(m_modules, m_tests->fieldByName(QStringLiteral("SUIC_ID"))->asInteger(),
                             m_tests->fieldByName(QStringLiteral("HIGHRISK"))->asBoolean(),
                             m_tests->fieldByName(QStringLiteral("SUIC_TEST_DESC"))->asString(), this);
    dgrSuicideTests->setFocus();
}

void TfrmCFGSuicTestOptions::btnEditClick()
{
    // A closed or empty dataset, or an inactive current template, does nothing and shows no
    // message.
    if (!m_tests->active() || m_tests->isEmpty() ||
        !m_tests->fieldByName(QStringLiteral("ACTIVE"))->asBoolean())
        return;
    ShowSuicideTestQuestions(m_modules, m_tests->fieldByName(QStringLiteral("SUIC_ID"))->asInteger(),
                             m_tests->fieldByName(QStringLiteral("HIGHRISK"))->asBoolean(),
                             m_tests->fieldByName(QStringLiteral("SUIC_TEST_DESC"))->asString(), this);
}

void TfrmCFGSuicTestOptions::btnDeleteClick()
{
    if (!m_tests->active() || m_tests->isEmpty()) {
        MessageService::instance().warning(QStringLiteral("There are no records to delete."));
        return;
    }
    TdtmVARDO& module = m_modules.vardoModule();
    // The same tblCFGCTQ the question window uses; it is opened here for the current template only
    // and closed again on each path once it has opened.
    DataSet* questions = module.tblCFGCTQ;
    if (!runGuarded([&] {
            m_tests->checkBrowseMode();
            OpenWithParams(questions, QStringLiteral("TestId"),
                           m_tests->fieldByName(QStringLiteral("SUIC_ID"))->asInteger());
        }))
        return;
    // Only a template that has questions asks first; one without questions is deleted straight
    // away.
    if (!questions->isEmpty() && !MessageService::instance().confirm(DeleteQuestion)) {
        runGuarded([&] { questions->close(); });
        return;
    }
    // The questions and their template go together or not at all.
    runGuarded([&] {
        // Questions are deleted before the template inside the same unit of work, so no question
        // is left pointing at a removed template.
        UnitOfWork::run(*module.dbJail, {questions, m_tests}, [&] {
            // Each pass deletes the current row; the loop stops once the query for this TestId
            // holds none.
            while (!questions->isEmpty())
                questions->deleteRecord();
            m_tests->deleteRecord();
        });
    });
    // Closed whether or not the delete succeeded.
    runGuarded([&] { questions->close(); });
    dgrSuicideTests->setFocus();
}

void TfrmCFGSuicTestOptions::btnCloseClick()
{
    // QDialog::reject goes through done, so Close also posts a pending template edit.
    reject();
}

// Accept, reject and the title bar's close all arrive here, which makes it the one place the
// pending template row is checked.
void TfrmCFGSuicTestOptions::done(int result)
{
    // A tick or a range not yet stored is stored now; a refused post keeps the window open.
    if (!postPendingRecord(m_tests)) return;
    TOrvThemeForm::done(result);
}
