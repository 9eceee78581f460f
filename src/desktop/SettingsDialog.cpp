/*
 * Implements the base of the settings windows, where each bound control is a Binding of show,
 * value and watch functions tied to one catalogue setting, and all of them exchange the setting's
 * stored text. Load reads each stored text, shows it, and records what the control then reports as
 * the loaded value. Only after that does it connect the change signals, so loading raises no
 * change. Each watched change runs UpdateButtons, which enables OK while Modified finds a binding
 * whose value differs from its loaded text. Save checks every binding before it writes any, then
 * makes the written values the new loaded ones.
 */
#include "desktop/SettingsDialog.h"

#include "platform/MessageService.h"
#include "settings/SettingsCatalogue.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

namespace {

// The stored text of a setting as the catalogue reads it: a boolean or a number in its
// encoding (an unreadable stored text gives the default), a text as it is.
QString readStored(const SiteSetting& setting)
{
    // Reading and then re-encoding gives each boolean or number exactly one text per value. These
    // are the same texts the check box and spin box bindings produce, so an untouched control
    // compares equal to its loaded text.
    switch (setting.encoding) {
    case SettingEncoding::TrueFalse:
    case SettingEncoding::OneZero:
        return SettingsCatalogue::EncodeBoolean(setting, SettingsCatalogue::ReadBoolean(setting));
    case SettingEncoding::Number:
        return SettingsCatalogue::EncodeInteger(SettingsCatalogue::ReadInteger(setting));
    case SettingEncoding::Text:
        break;
    }
    return SettingsCatalogue::ReadText(setting);
}

void writeStored(const SiteSetting& setting, const QString& text)
{
    switch (setting.encoding) {
    case SettingEncoding::TrueFalse:
    case SettingEncoding::OneZero:
        // Any text other than the encoding's true text writes false, so a line edit bound to a
        // boolean setting stores false for any other text it holds.
        SettingsCatalogue::WriteBoolean(setting, text == SettingsCatalogue::EncodeBoolean(setting, true));
        return;
    case SettingEncoding::Number:
        // toInt gives 0 for text that is not a number. Save refuses such text through
        // numberRefusal before it calls this, so within this file 0 is not written that way.
        SettingsCatalogue::WriteInteger(setting, text.trimmed().toInt());
        return;
    case SettingEncoding::Text:
        break;
    }
    SettingsCatalogue::WriteText(setting, text);
}

// Why a number setting cannot take the text: not a whole number, or outside its range.
QString numberRefusal(const SiteSetting& setting, const QString& text)
{
    // A non-number setting gets an empty refusal, which Save takes as accepted.
    if (setting.encoding != SettingEncoding::Number) return {};
    bool ok = false;
    text.trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("%1 %2 takes a whole number").arg(setting.Group(), setting.Name());
    // A whole number goes on to the catalogue's range check, and an empty result there also means
    // accepted.
    return SettingsCatalogue::Refusal(setting, text);
}

} // namespace

TSettingsDialog::TSettingsDialog(QWidget* AOwner) : TOrvThemeForm(AOwner, Qt::Dialog)
{
    setSizeGripEnabled(false);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("pnlSettings"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // OK stays disabled until Load's UpdateButtons finds a modified control.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // When Validate or a number check refuses, Save returns false and the window stays open
        // with nothing written.
        if (Save()) accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = m_buttonRow = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_body, 1);
    layout->addLayout(buttons);
}

TSettingsDialog::~TSettingsDialog() = default;

void TSettingsDialog::Add(Binding binding)
{
    // A binding added after Load would never be shown or watched, and its empty loaded text would
    // count as a change.
    Q_ASSERT(!m_loaded);
    m_bindings.append(std::move(binding));
}

void TSettingsDialog::Bind(QCheckBox* box, const SiteSetting& setting)
{
    Q_ASSERT(setting.encoding == SettingEncoding::TrueFalse || setting.encoding == SettingEncoding::OneZero);
    const QString on = SettingsCatalogue::EncodeBoolean(setting, true);
    const QString off = SettingsCatalogue::EncodeBoolean(setting, false);
    // value returns exactly these two texts, which match what readStored gives for the setting, so
    // an unchanged box is not a change.
    Add({&setting,
         [box, on](const QString& text) { box->setChecked(text == on); },
         [box, on, off] { return box->isChecked() ? on : off; },
         [this, box] { connect(box, &QCheckBox::toggled, this, &TSettingsDialog::UpdateButtons); },
         {}});
}

void TSettingsDialog::Bind(QLineEdit* edit, const SiteSetting& setting)
{
    Add({&setting,
         [edit](const QString& text) { edit->setText(text); },
         [edit] { return edit->text(); },
         [this, edit] { connect(edit, &QLineEdit::textChanged, this, &TSettingsDialog::UpdateButtons); },
         {}});
}

void TSettingsDialog::Bind(QSpinBox* spin, const SiteSetting& setting)
{
    Q_ASSERT(setting.encoding == SettingEncoding::Number);
    if (setting.HasMinimum()) spin->setMinimum(setting.minimum);
    if (setting.HasMaximum()) spin->setMaximum(setting.maximum);
    // setValue clamps to the spin box's range. For example, a stored 500 with a maximum of 100
    // shows 100, and Load records "100" as loaded, so the clamp itself is not reported as a
    // change.
    Add({&setting,
         [spin](const QString& text) { spin->setValue(text.toInt()); },
         [spin] { return SettingsCatalogue::EncodeInteger(spin->value()); },
         [this, spin] { connect(spin, &QSpinBox::valueChanged, this, &TSettingsDialog::UpdateButtons); },
         {}});
}

void TSettingsDialog::Bind(QComboBox* combo, const SiteSetting& setting, const QStringList& values)
{
    // The loaded text stands in while no item is chosen.
    auto loaded = std::make_shared<QString>();
    // show and value share the loaded text through the shared pointer. With values {"A","B"} and a
    // stored "C", indexOf gives -1, no item is selected, and value returns "C", so Save writes it
    // back unchanged.
    Add({&setting,
         [combo, values, loaded](const QString& text) {
             *loaded = text;
             combo->setCurrentIndex(int(values.indexOf(text)));
         },
         [combo, values, loaded] {
             const int i = combo->currentIndex();
             // The bounds test also covers items that the combo box holds beyond the given values.
             return i >= 0 && i < values.size() ? values.at(i) : *loaded;
         },
         [this, combo] {
             connect(combo, &QComboBox::currentIndexChanged, this, &TSettingsDialog::UpdateButtons);
         },
         {}});
}

void TSettingsDialog::Bind(const QList<QPair<QAbstractButton*, QString>>& buttons, const SiteSetting& setting)
{
    // The group is a child of the dialog, so it lives as long as the window.
    auto* group = new QButtonGroup(this);
    for (const auto& b : buttons)
        group->addButton(b.first);
    auto loaded = std::make_shared<QString>();
    Add({&setting,
         [group, buttons, loaded](const QString& text) {
             *loaded = text;
             // An exclusive group cannot clear its checked button; none stands for text.
             group->setExclusive(false);
             for (const auto& b : buttons)
                 b.first->setChecked(b.second == text);
             // Exclusivity is restored so that the user's clicks keep at most one button checked.
             group->setExclusive(true);
         },
         [buttons, loaded] {
             for (const auto& b : buttons)
                 if (b.first->isChecked()) return b.second;
             // When no button is checked, the loaded text is reported, so an unmatched stored text
             // counts as unchanged.
             return *loaded;
         },
         [this, group] {
             connect(group, &QButtonGroup::buttonToggled, this, &TSettingsDialog::UpdateButtons);
         },
         {}});
}

void TSettingsDialog::Bind(const SiteSetting& setting, std::function<void(const QString&)> show,
                           std::function<QString()> value, std::function<void(std::function<void()>)> watch)
{
    Add({&setting,
         std::move(show),
         std::move(value),
         [this, watch = std::move(watch)] { watch([this] { UpdateButtons(); }); },
         {}});
}

void TSettingsDialog::Load()
{
    // Later calls, including every later show, leave the controls as they are.
    if (m_loaded) return;
    for (Binding& b : m_bindings) {
        b.loaded = readStored(*b.setting);
        b.show(b.loaded);
        // What the control made of it (a spin box clamps to its range) is the loaded value.
        b.loaded = b.value();
    }
    // The flag is set before any watch runs so that UpdateButtons works. The signals are connected
    // only after every control has been filled, so a show call never triggers an update part-way
    // through loading.
    m_loaded = true;
    for (Binding& b : m_bindings)
        b.watch();
    UpdateButtons();
}

bool TSettingsDialog::Modified() const
{
    for (const Binding& b : m_bindings)
        if (b.value() != b.loaded) return true;
    return false;
}

void TSettingsDialog::UpdateButtons()
{
    if (!m_loaded) return;
    // Changed is emitted on every watched change, including a change back to the loaded value.
    btnOK->setEnabled(Modified());
    emit Changed();
}

bool TSettingsDialog::Save()
{
    if (!Validate()) return false;
    // Every binding is checked before anything is written, so a refusal leaves all settings
    // untouched.
    for (const Binding& b : m_bindings) {
        const QString refusal = numberRefusal(*b.setting, b.value());
        if (!refusal.isEmpty()) {
            MessageService::instance().error(refusal);
            return false;
        }
    }
    for (const Binding& b : m_bindings)
        writeStored(*b.setting, b.value());
    // The written values become the loaded ones, so OK is disabled again if the window stays open
    // after a direct Save.
    for (Binding& b : m_bindings)
        b.loaded = b.value();
    UpdateButtons();
    return true;
}

void TSettingsDialog::showEvent(QShowEvent* event)
{
    // Loading before the base show handler runs fills the controls before the window appears.
    Load();
    TOrvThemeForm::showEvent(event);
}
