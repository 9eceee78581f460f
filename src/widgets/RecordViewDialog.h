#pragma once
// The record-view dialog: a window generated from a list of field descriptions over a
// data source, editing the source's current record. The code-table editors describe
// each of their fields as data and hand the list here.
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
// edit or insert state, then closes; a refused post shows its error and the dialog stays
// open with the record still in its state. When a rule of the data module drops the
// record being added (EditedRecordGuard), the dialog closes. Cancel, Esc and the close box cancel a
// pending change and close; when confirmCancel is on (the default) and something was
// changed, "Cancel changes?" is asked first (Yes/No). The navigator (hidden by default)
// moves to the first, prior, next and last record, posting a pending change first. The
// first editable control has the focus when the dialog opens.
//
// Object names: the buttons "btnOK", "btnCancel", "btnFirst", "btnPrior", "btnNext",
// "btnLast"; each field's control "rv" + field name and its label "lbl" + field name.
#include "widgets/DbGrid.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>

class DataSource;
class EditedRecordGuard;
class QPushButton;
class QLabel;

struct RecordViewField
{
    enum class Kind {
        Auto,        // by the field's type: check box for booleans, memo for memos,
                     // date-time edit for dates and times, else a text edit
        Edit,
        Mask,        // text edit with an input mask (EditMask language)
        CheckBox,
        ValueList,   // drop-down of shown text / stored value pairs
        LookupCombo, // drop-down over another data source
        Memo,
        Date,
        Time,
        DateTime,
        Spin,
        Colour,      // colour picker storing the ColourList text
        Label,       // read-only text
    };

    QString fieldName;
    int width = 0;      // characters; 0: the field's display width
    QString label;      // empty: the field's display label
    Kind kind = Kind::Auto;
    int line = -1;      // fields sharing a line number are laid out on one row
    bool readOnly = false;
    bool upperCase = false;
    QString mask;                               // Mask
    QList<QPair<QString, QVariant>> values;     // ValueList: shown, stored
    QVariant checkedValue, uncheckedValue;      // CheckBox
    QPointer<DataSource> listSource;            // LookupCombo
    QString listField, keyField;                // LookupCombo: shown, stored
    double minimum = -2147483647.0, maximum = 2147483647.0, step = 1.0;  // Spin
    int decimals = 0;                           // Spin

    static RecordViewField edit(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField masked(const QString& field, int width, const QString& label, const QString& mask);
    static RecordViewField checkBox(const QString& field, int width = 0, const QString& label = {},
                                    const QVariant& checked = {}, const QVariant& unchecked = {});
    static RecordViewField valueList(const QString& field, int width, const QString& label,
                                     const QList<QPair<QString, QVariant>>& values);
    static RecordViewField lookup(const QString& field, int width, const QString& label,
                                  DataSource* listSource, const QString& listField, const QString& keyField);
    static RecordViewField memo(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField date(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField time(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField dateTime(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField spin(const QString& field, int width, const QString& label, double minimum,
                                double maximum, double step = 1.0, int decimals = 0);
    static RecordViewField colour(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField text(const QString& field, int width = 0, const QString& label = {});

    RecordViewField& onLine(int n) { line = n; return *this; }
    RecordViewField& asReadOnly() { readOnly = true; return *this; }
    RecordViewField& asUpperCase() { upperCase = true; return *this; }
};

class RecordViewDialog : public QDialog
{
    Q_OBJECT
public:
    enum class LabelPosition { Beside, Above, Below };

    RecordViewDialog(DataSource* source, const QList<RecordViewField>& fields, QWidget* parent = nullptr);
    ~RecordViewDialog() override;

    void setCaption(const QString& caption) { setWindowTitle(caption); }
    bool navigatorVisible() const { return m_navigatorVisible; }
    void setNavigatorVisible(bool on);
    bool confirmCancel() const { return m_confirmCancel; }
    void setConfirmCancel(bool on) { m_confirmCancel = on; }
    LabelPosition labelPosition() const { return m_labelPosition; }
    // Rebuilds the layout; set before showing.
    void setLabelPosition(LabelPosition position);
    bool stayOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    void setStayOnTop(bool on) { setWindowFlag(Qt::WindowStaysOnTopHint, on); }

    DataSource* dataSource() const { return m_source; }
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
    struct Entry
    {
        RecordViewField def;
        QWidget* control = nullptr;
        QLabel* label = nullptr;
    };
    QWidget* createControl(const RecordViewField& f);
    void buildLayout();
    void navigate(int how);
    bool checkInputs();

    QPointer<DataSource> m_source;
    EditedRecordGuard* m_guard = nullptr;
    QList<Entry> m_entries;
    QWidget* m_fieldPanel = nullptr;
    QWidget* m_navigator = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_navigatorVisible = false;
    bool m_controlsAnnounced = false;
    bool m_confirmCancel = true;
    LabelPosition m_labelPosition = LabelPosition::Beside;
};
Q_DECLARE_METATYPE(RecordViewField)
