#pragma once
// The skills inmates can be credited with, edited in place in one grid column. While a
// skill is added or edited "&Add A New Record" is off. A skill is stored only when it is
// not blank and no other skill has the same text (letter case and trailing blanks
// ignored); otherwise the window says why and the row stays in edit. Delete removes the
// current skill at once. Closing over a pending skill asks "Would you like to save your
// changes before exiting?": Yes stores it (a refused skill keeps the window open), No
// drops it.
//
// The window attaches its rules to the skills dataset while it exists, opens the dataset
// when shown and closes it when it goes.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"
#include "platform/DataSet.h"

class DbGrid;
class QPushButton;

class TfrmInmateSkills : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmInmateSkills(const EditorContext& modules, QWidget* owner = nullptr);
    ~TfrmInmateSkills() override;

    DbGrid* dbgrdInmateSkills = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

    static inline const QString BlankSkill = QStringLiteral("A skill cannot be blank.");
    static inline const QString DuplicateSkill = QStringLiteral("This skill is already on the list.");

public slots:
    void btnAddClick();
    void btnDeleteClick();
    void btnCloseClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void beforePost(DataSet* ds);

    const EditorContext m_modules;
    DataSet* m_skills = nullptr;
    DataSetHandler m_savedBeforePost;
    QMetaObject::Connection m_stateConnection;
    bool m_closing = false;
};
