#pragma once
// The base of the windows that edit a handful of site settings: a table of bindings, each
// a control tied to a setting of the catalogue (SettingsCatalogue.h), and the rules every
// such window shares:
//  - the stored values are put into the controls before any change is watched, so loading
//    never counts as a change;
//  - OK is enabled only while a control differs from what was loaded;
//  - OK checks (Validate), then writes every bound setting in binding order and closes;
//  - Cancel and the close box write nothing.
//
// A window derives from it, lays out its controls in Body() and binds them in its
// constructor, then calls AfterConstruction():
//
//   TfrmDocReportSettings::TfrmDocReportSettings(QWidget* owner) : TSettingsDialog(owner)
//   {
//       auto* form = new QFormLayout(Body());
//       form->addRow(QStringLiteral("Facility:"), edtFacility = new QLineEdit);
//       Bind(edtFacility, SiteSettings::DocReportFacilityId);
//       ...
//       AfterConstruction();
//   }
//
// The values are loaded when the window is first shown (or by Load()).
#include "desktop/utThemeSupport.h"

#include "foundation/SiteSettingDeclarations.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TSettingsDialog : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TSettingsDialog(QWidget* AOwner = nullptr);
    ~TSettingsDialog() override;

    // The bindings. Each setting's value travels as its stored text (booleans as the
    // encoding's true and false texts, numbers as decimal text).
    // A check box shows a boolean setting.
    void Bind(QCheckBox* box, const SiteSetting& setting);
    // A line edit shows a setting's text (a number as its digits).
    void Bind(QLineEdit* edit, const SiteSetting& setting);
    // A spin box shows a number; its range is the declared one where the setting has one.
    void Bind(QSpinBox* spin, const SiteSetting& setting);
    // Item i of the combo box stands for the stored text values[i]; a stored text that no
    // item stands for selects none (and is written back unchanged).
    void Bind(QComboBox* combo, const SiteSetting& setting, const QStringList& values);
    // Radio buttons, each standing for one stored text; none is checked for another text.
    void Bind(const QList<QPair<QAbstractButton*, QString>>& buttons, const SiteSetting& setting);

    // Any other control, by three functions: show puts a stored text into it, value gives
    // its value as stored text, and watch connects the control's change signal to the
    // function it is given.
    void Bind(const SiteSetting& setting, std::function<void(const QString&)> show,
              std::function<QString()> value, std::function<void(std::function<void()>)> watch);

    // Reads every bound setting into its control and then starts watching the controls.
    // Runs once (at the first show unless called before).
    void Load();
    bool Loaded() const { return m_loaded; }
    // Whether a control differs from what was loaded.
    bool Modified() const;
    // Validate, then write every bound setting; false (nothing written) when refused.
    bool Save();

    // The area of the window's own controls, above the buttons.
    QWidget* Body() const { return m_body; }

    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    // A control changed (also back to its loaded value).
    void Changed();

protected:
    // Checks the values before they are written; shows its own message and returns false
    // to keep the window open with nothing written.
    virtual bool Validate() { return true; }
    void showEvent(QShowEvent* event) override;
    // The row of OK and Cancel, for a window that adds buttons of its own.
    QHBoxLayout* ButtonRow() const { return m_buttonRow; }

private:
    struct Binding
    {
        const SiteSetting* setting;
        std::function<void(const QString&)> show; // puts a stored text into the control
        std::function<QString()> value;           // the control's value as stored text
        std::function<void()> watch;              // connects the change signal
        QString loaded;
    };
    void Add(Binding binding);
    void UpdateButtons();

    QWidget* m_body = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QList<Binding> m_bindings;
    bool m_loaded = false;
};
