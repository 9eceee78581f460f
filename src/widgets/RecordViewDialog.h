#pragma once
// The record-view dialog: a window generated from a list of field descriptions over a
// data source (its fields laid out by RecordForm), editing the source's current record.
// The code-table editors describe each of their fields as data and hand the list here.
//
//   RecordViewDialog dlg(dsCFGLOGCODE, {
//       RecordViewField::edit("LOGCODE", 10, "Log Code"),
//       RecordViewField::colour("COLOR", 15, "Color To Be Show On Jail Log Grid For This Code"),
//       RecordViewField::checkBox("ConsulateNotificationLogCode", 5, "Notify Consulate"),
//       RecordViewField::valueList("LogTypeUse", 30, "Log Type",
//                                  {{"Activity", "A"}, {"Watch", "W"}, {"Activity/Watch", "B"}}),
//   }, this);
//   dlg.setCaption("Log Code Info");
//   dlg.setLabelPosition(RecordViewDialog::LabelPosition::Below);
//   dlg.exec();
//
// OK writes the controls' pending values and posts the record when the dataset is in
// edit or insert state, then closes; a refused post shows its error and the dialog
// stays open with the record still in its state. When a rule of the data module drops the record being added
// (EditedRecordGuard), the dialog closes. Cancel, Esc and the close box cancel a pending change and close;
// when confirmCancel is on (the default) and something was changed, "Cancel changes?" is asked first
// (Yes/No). The navigator (hidden by default) moves to the first, prior, next and last record, posting a
// pending change first. The first editable control has the focus when the dialog opens.
//
// A caller that posts the record itself (it checks the record first, or posts it with
// other writes) turns postOnOk off: OK then writes the controls' values into the
// record and closes, leaving the record in its edit or insert state for the caller.
//
// Object names: the buttons "btnOK", "btnCancel", "btnFirst", "btnPrior", "btnNext",
// "btnLast"; each field's control "rv" + field name and its label "lbl" + field name.
#include "widgets/RecordForm.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class DataSet;
class DataSource;
class EditedRecordGuard;
class QPushButton;
class QLabel;

class RecordViewDialog : public QDialog
{
    Q_OBJECT
public:
    using LabelPosition = RecordForm::LabelPosition;

    RecordViewDialog(DataSource* source, const QList<RecordViewField>& fields, QWidget* parent = nullptr);
    ~RecordViewDialog() override;

    void setCaption(const QString& caption) { setWindowTitle(caption); }
    bool navigatorVisible() const { return m_navigatorVisible; }
    void setNavigatorVisible(bool on);
    // Off: OK writes the controls' values into the record and closes, leaving the record
    // pending for the caller to check and then post or cancel.
    bool postOnOk() const { return m_postOnOk; }
    void setPostOnOk(bool on) { m_postOnOk = on; }
    bool confirmCancel() const { return m_confirmCancel; }
    void setConfirmCancel(bool on) { m_confirmCancel = on; }
    LabelPosition labelPosition() const { return m_form->labelPosition(); }
    // Rebuilds the layout; set before showing.
    void setLabelPosition(LabelPosition position);
    bool stayOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    void setStayOnTop(bool on) { setWindowFlag(Qt::WindowStaysOnTopHint, on); }

    DataSource* dataSource() const { return m_source; }
    // A rule of the window run by OK on the record after the controls wrote their values
    // and before it is posted: it may change fields, or refuse (say why, then Abort()),
    // and the dialog stays open.
    void setBeforePost(std::function<void(DataSet*)> rule) { m_beforePost = std::move(rule); }
    // The control of a field (null when the field is not in the dialog).
    QWidget* control(const QString& fieldName) const;
    QLabel* label(const QString& fieldName) const;
    QPushButton* button(const QString& objectName) const;
    // Whether the controls or the record hold a change not yet posted.
    bool hasChanges() const;

signals:
    // Sent once for each field's control when the dialog is first shown.
    void afterCreateControl(QWidget* control);

public slots:
    // OK: posts (see above). Cancel: reject().
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void navigate(int how);

    QPointer<DataSource> m_source;
    EditedRecordGuard* m_guard = nullptr;
    RecordForm* m_form = nullptr;
    QWidget* m_navigator = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_navigatorVisible = false;
    bool m_controlsAnnounced = false;
    bool m_confirmCancel = true;
    bool m_postOnOk = true;
    std::function<void(DataSet*)> m_beforePost;
};
