#pragma once
// The base of the dedicated edit windows of the code tables (court, judge,
// classification, relationship, country codes): data-aware controls over the list's data
// source, laid out from a field list, with OK and Cancel.
//
// OK writes the controls' pending values and posts the row when the data source is in
// edit or insert state, then closes. When the post is refused (a rule of the data module
// or the database) the error is shown and the window stays open with the row still in
// its state and the values as typed. When a rule of the data module drops the row being
// added, the window closes (EditedRecordGuard). Cancel, Esc and the close box cancel a pending row
// and close, so an added row never outlives its window half-made.
//
// Object names: "btnOK", "btnCancel"; each control "ed" + field name (check boxes "chk",
// drop-downs "cbo") and its label "lbl" + field name.
#include "widgets/RecordViewDialog.h"
#include "desktop/utThemeSupport.h"

#include <QList>

class DataSource;
class EditedRecordGuard;
class QLabel;
class QPushButton;

class TfrmCodeTableEdit : public TOrvThemeForm
{
    Q_OBJECT
public:
    // Field kinds used: Edit, Mask, CheckBox, LookupCombo (label, width, line, upperCase).
    TfrmCodeTableEdit(DataSource* source, const QList<RecordViewField>& fields, const QString& caption,
                      bool focusFirstField, QWidget* owner = nullptr);
    ~TfrmCodeTableEdit() override;

    DataSource* dataSource() const { return m_source; }
    QWidget* control(const QString& fieldName) const;
    QLabel* label(const QString& fieldName) const;

public slots:
    void btnOKClick();
    void btnCancelClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* createControl(const RecordViewField& f);
    bool checkInputs();

    struct Entry
    {
        QString fieldName;
        QWidget* control = nullptr;
        QLabel* label = nullptr;
    };
    DataSource* m_source;
    QString m_caption;
    bool m_focusFirstField;
    QList<Entry> m_entries;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    EditedRecordGuard* m_guard = nullptr;
};
