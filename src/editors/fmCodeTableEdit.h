#pragma once
// The base of the dedicated edit windows of the code tables (court, judge,
// classification, relationship, country codes): the member's fields (its
// CodeTableDescription::fields) laid out by RecordForm over the member's data source in the
// modules the window is given (its list window's), with OK and Cancel; the caption (editCaption) is set when
// the window is shown.
//
// OK writes the controls' pending values and posts the row when the data source is in
// edit or insert state, then closes. When the post is refused (a rule of the data module
// or the database) the error is shown and the window stays open with the row still in
// its state and the values as typed. When a rule of the data module drops the row being
// added, the window closes (EditedRecordGuard). Cancel, Esc and the close box cancel a pending row
// and close, so an added row never outlives its window half-made.
//
// Object names: the window the edit class without its T ("frmJudgeEdit");
// "pnlFields", "btnOK", "btnCancel"; each control "ed" + field name (check boxes "chk",
// drop-downs "cbo") and its label "lbl" + field name.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

#include <QString>

struct CodeTableDescription;
class DataSource;
class EditedRecordGuard;
class QLabel;
class QPushButton;
class RecordForm;

class TfrmCodeTableEdit : public TOrvThemeForm
{
    Q_OBJECT
public:
    // Raises EKvException when modules holds no configuration data module.
    TfrmCodeTableEdit(const CodeTableDescription& description, const EditorContext& modules,
                      QWidget* owner = nullptr);
    ~TfrmCodeTableEdit() override;

    const EditorContext& modules() const { return m_modules; }
    DataSource* dataSource() const { return m_source; }
    RecordForm* form() const { return m_form; }
    QWidget* control(const QString& fieldName) const;
    QLabel* label(const QString& fieldName) const;

public slots:
    void btnOKClick();
    void btnCancelClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const EditorContext m_modules;
    DataSource* m_source;
    QString m_caption;
    bool m_focusFirstField;
    RecordForm* m_form = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    EditedRecordGuard* m_guard = nullptr;
};
