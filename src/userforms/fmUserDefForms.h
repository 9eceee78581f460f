#pragma once
// Unit fmUserDefForms: "Orvane Form Designer", the tool window beside a user-defined form
// shown in edit mode. It drives the design surface laid over the form (the palette places
// controls, the toolbar and the context menu run its commands) and saves the edited form
// back through the form store into the row it was read from.
//
//   ShowFormDesigner(designer, form, 1, form.EmpLookup.get());   // beside the edited form
//   ...
//   CloseFormDesigner();                                          // when the form closes
//
// Palette pages: "Standard" (labels, group boxes, panels), "Additional" (images, shapes,
// bevels) and "Database", which offers a data-aware class only when the form type has
// configured fields of its kind; each page starts with the arrow (plain selection).
// Cut, Copy, Delete, Lock, Align to grid, Align and Size are enabled exactly while a
// control is selected; Lock is a sticky toggle showing whether the selection is locked.
#include "desktop/utThemeSupport.h"
#include "formdesigner/FormDesigner.h" // a QPointer member: whoever includes this uses it
#include "platform/DataSource.h"

#include <QPointer>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QMenu;
class QAction;
class QTabWidget;
class QToolButton;
class TKvUserFormLookup;
class TdtmUserDefForms;
class TfrmClassificationInterview;
class UserFormDesignLink;
class UserFormInspector;
namespace FormDesign {
class FormDesigner;
}

class TfrmUserDefForms : public TOrvThemeForm
{
    Q_OBJECT
public:
    TfrmUserDefForms(TdtmUserDefForms& forms, QWidget* AOwner = nullptr);
    ~TfrmUserDefForms() override;

    static QString Caption() { return QStringLiteral("Orvane Form Designer"); }

    // Components (objectName = member name).
    QTabWidget* pgcMain = nullptr;
    UserFormInspector* ComponentInspector = nullptr;
    QWidget* RzToolbar1 = nullptr; // the toolbar: its buttons in a row
    QToolButton* sbtSave = nullptr;
    QToolButton* sbtCut = nullptr;
    QToolButton* sbtCopy = nullptr;
    QToolButton* sbtPaste = nullptr;
    QToolButton* sbtDelete = nullptr;
    QToolButton* sbtLock = nullptr;
    QToolButton* sbtSelectAll = nullptr;
    QToolButton* sbtAlignToGrid = nullptr;
    QToolButton* sbtAlign = nullptr;
    QToolButton* sbtSize = nullptr;
    QToolButton* sbtTabOrder = nullptr;
    QMenu* pmnMain = nullptr;
    QAction* mniAlignToGrid = nullptr;
    QAction* mniBringToFront = nullptr;
    QAction* mniSendToBack = nullptr;
    QAction* mniCut = nullptr;
    QAction* mniCopy = nullptr;
    QAction* mniPaste = nullptr;
    QAction* mniDelete = nullptr;
    QAction* mniSelectAll = nullptr;
    QAction* mniLock = nullptr;

    // Hooks a design surface: made active, given pmnMain, listened to.
    void SetDesignerControl(FormDesign::FormDesigner* designer);
    FormDesign::FormDesigner* DesignerControl() const { return cmpFormDesigner; }
    // The link to the edited form's stored tree (not owned).
    void SetLink(UserFormDesignLink* link);
    UserFormDesignLink* Link() const { return m_link; }
    void SetWinControlRoot(QWidget* root);
    QWidget* WinControlRoot() const;
    void SetDataSource(::DataSource* source) { FDataSource = source; }
    ::DataSource* GetDataSource() const { return FDataSource; }
    void SetFormType(int type);
    int FormType() const { return FFormType; }
    void SetEmpMastLookUp(TKvUserFormLookup* lookup) { FEmpMastLookUp = lookup; }
    // The form whose tree is saved (the surface's parent form).
    void SetEditedForm(TfrmClassificationInterview* form) { m_form = form; }

    // The palette's class buttons of a page ("Standard", "Additional", "Database"), in
    // order, by class name; the arrow is not among them.
    QStringList PaletteClasses(const QString& page) const;
    QAbstractButton* PaletteButton(const QString& page, const QString& className) const;
    QAbstractButton* ArrowButton(const QString& page) const;
    // The configured fields of a kind (1..8) of the form type.
    QStringList FieldsOfKind(int kind) const;
    // The fields a control of this class may show: those of its kind.
    QStringList FieldsOfClass(const QByteArray& className) const;
    QString ComponentClass() const { return m_componentClass; }

    // Commands.
    void PaletteClick(const QString& className);
    void ArrowClick();
    void LockClick(bool fromMenu);
    void AlignToGridClick();
    void DeleteClick();
    void CutClick();
    void CopyClick();
    void PasteClick();
    void BringToFrontClick();
    void SendToBackClick();
    void SelectAllClick();
    // Writes the whole edited form through the store; false (reported) when it fails.
    bool eveSave();

private:
    void buildPalette();
    void addPalettePage(const QString& title, const QStringList& classes);
    void selectionChanged();
    void controlPlaced();
    void resetPalette();

    TdtmUserDefForms& m_forms;
    QPointer<FormDesign::FormDesigner> cmpFormDesigner;
    UserFormDesignLink* m_link = nullptr; // a child of this window
    QPointer<::DataSource> FDataSource;
    QPointer<TfrmClassificationInterview> m_form;
    TKvUserFormLookup* FEmpMastLookUp = nullptr;
    int FFormType = 1;
    QStringList FHiddenProps;
    QStringList FDBTextFields, FDBMemoFields, FDBCheckFields, FDBComboFields, FDBImageFields, FDBRadioFields,
        FDBDateTimeFields, FDBLookUpFields;
    QString m_componentClass;
    QList<QButtonGroup*> m_pages;
};

// Opens the designer window beside a form shown in edit mode, over its scroll box, unless
// one is open already or there is no surface. False (the reason shown) when it fails; no
// window is then left.
bool ShowFormDesigner(FormDesign::FormDesigner* Designer, TfrmClassificationInterview& form, int FormType,
                      TKvUserFormLookup* Lookup);
// Closes and frees the designer window, if any.
void CloseFormDesigner();
// The designer window open now (null when none).
TfrmUserDefForms* FormDesignerWindow();
