#pragma once
// Unit fmClassificationInterview: the window a classification interview form is shown in
// (caption "Inmate Assessment For - Housing/Needs/Worker"), and ShowUserDefinedForm, which
// brings a stored form onto the screen over a record.
//
// The window is made empty; LoadForm reads a stored form into it (the run time builds the
// widgets, UserFormRuntime.h) and keeps the form's object tree, which SaveForm writes
// back. A form row without a stored form opens as the bare interview form (the base
// layout: the scroll box with its heading, the data source, the menu).
//
//   TfrmClassificationInterview w;
//   w.LoadForm(stream);              // false, with the reason, when it does not read
//   w.dsDataSource->setDataSet(record);
//
// Menu: "Print" / "Classification Interview Form" posts the record, sets the signature
// store's attached key to the record's BookNo and prints through the forms module (it
// does nothing in edit mode, and stays disabled while no report runner is installed);
// "Exit" closes the window. Edit mode is for the form designer: when the window is shown
// in edit mode the designer window opens beside it over its scroll box (with the
// employee lookup for lookups tagged 1), and it closes with the window.
#include "desktop/utThemeSupport.h"
#include "formstream/FormDocument.h"
#include "userforms/UserFormRuntime.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DataSet;
class DataSource;
class Field;
class QMenuBar;
class QVBoxLayout;
class TKvUserFormLookup;
class TKvUserFormPrint;
class TdtmUserDefForms;
namespace FormDesign {
class FormDesigner;
}

class TfrmClassificationInterview : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmClassificationInterview(TdtmUserDefForms& forms, QWidget* AOwner = nullptr);
    ~TfrmClassificationInterview() override;

    static QString DesignedCaption()
    {
        return QStringLiteral("Inmate Assessment For - Housing/Needs/Worker");
    }

    // Reads a stored form (empty: the base layout). False, with the reason in LoadError,
    // when the stream does not read or lacks the parts the window needs (dsDataSource);
    // the window then holds nothing.
    bool LoadForm(const QByteArray& stream);
    QString LoadError() const { return m_loadError; }
    // The form's object tree, as read (the designer edits it; SaveForm writes it).
    const FormDocument& Document() const { return m_document; }
    FormDocument& Document() { return m_document; }
    const UserFormBuild& Built() const { return m_build; }
    // A widget of the stored form by its component name (null when none).
    QWidget* Component(const QString& name) const;
    // The widget the stored form's root was built into (null before a form is loaded).
    QWidget* Body() const { return m_body; }
    // The store the form was read from, which saves it.
    TdtmUserDefForms& Forms() const { return m_forms; }

    // Parts bound by component name once a form is loaded.
    DataSource* dsDataSource = nullptr;
    QWidget* sbxClassificationForm = nullptr;
    QMenuBar* MainMenu1 = nullptr;

    bool EditMode = false;
    ::DataSet* EmpLookupTable = nullptr;
    std::shared_ptr<TKvUserFormLookup> EmpLookup;
    std::shared_ptr<TKvUserFormPrint> PrintInfo;
    std::function<void()> TransLogCall;
    // Where the signature store's attached key goes before printing (the record's BookNo).
    std::function<void(const QString&)> SetAttachedToKey;

    // The design surface over the scroll box while the window is shown in edit mode.
    FormDesign::FormDesigner* cmpFormDesigner = nullptr;

    void ClassificationInterviewForm1Click();
    void Exit1Click();
    // Points every lookup control with Tag 1 at the employee table and opens it.
    void ApplyEmployeeLookup();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void clearForm();
    TdtmUserDefForms& m_forms;
    FormDocument m_document;
    UserFormBuild m_build;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QString m_loadError;
};

// Shows a stored form over a record (fldFormBlog: the blob field holding the form) and
// frees it: in edit mode for design, else for filling in. A pending record is posted
// afterwards. False when the form could not be shown (the reason was shown).
bool ShowUserDefinedForm(TdtmUserDefForms& forms, bool bEdit, Field* fldFormBlog, ::DataSet* DataSet,
                         std::function<void()> TransLogCall, std::shared_ptr<TKvUserFormPrint> PrintInfo,
                         ::DataSet* EmpLookupTable, QWidget* owner = nullptr);
