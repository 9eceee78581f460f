/*
 * Fills a two-column table with one editor per listed property of the selected control, and turns
 * each edit back into a typed value for the control's stored object. Update rebuilds every row
 * from the run time's class table, and valueText turns a stored value into the text an editor
 * shows. SetPropertyText parses that text back and refuses it with a message when it is not a
 * value of the property; otherwise it writes through store and updates the live widget through
 * applyLive. Every call looks the object up again through the link, so no row is listed and no
 * value is written until SetLink and SetInstance have both been given a live link and control.
 */
#include "userforms/UserFormInspector.h"

#include "formdesigner/FormDesigner.h"
#include "formstream/FormDocument.h"
#include "platform/MessageService.h"
#include "server/UserFormLayouts.h"
#include "userforms/UserFormDesignLink.h"
#include "userforms/UserFormRuntime.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The names the colour drop-down offers. The box is editable, so another name from the run time's
// colour table or a "$" value can still be typed, and SetPropertyText checks it.
const QStringList kColourNames = {
    "clBlack",   "clMaroon", "clGreen",      "clOlive",  "clNavy",      "clPurple",       "clTeal", "clGray",
    "clSilver",  "clRed",    "clLime",       "clYellow", "clBlue",      "clFuchsia",      "clAqua", "clWhite",
    "clBtnFace", "clWindow", "clWindowText", "clInfoBk", "clHighlight", "clHighlightText"};

// Where a listed property is stored: nested ones under their own names.
QByteArray storedName(const UserFormProperty& p)
{
    // A Strings property keeps its lines in a nested list, so Items is read and written as
    // Items.Strings.
    if (p.type == UserFormPropertyType::Strings) return p.name + ".Strings";
    // Brush and Pen are listed as colours but stored as their Color sub-property; any other colour
    // property is stored under its own name.
    if (p.type == UserFormPropertyType::Colour && (p.name == "Brush" || p.name == "Pen"))
        return p.name + ".Color";
    // Picture is a Component and cannot be set here, so this name is only read for the text shown.
    if (p.name == "Picture") return "Picture.Data";
    return p.name;
}

} // namespace

UserFormInspector::UserFormInspector(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("ComponentInspector"));
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    // Cells are never edited directly: each value row holds its own editor widget from addRow, and
    // those editors do the writing.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

const QStringList& UserFormInspector::ProtectedNames()
{
    // Built once on first use. rename refuses to change any of these, and Update shows the Name of
    // such a control read-only.
    static const QStringList names = {QString::fromLatin1(UserFormLayouts::DataSourceName),
                                      QString::fromLatin1(UserFormLayouts::ScrollBoxName),
                                      QStringLiteral("Exit1"), QStringLiteral("MainMenu1"),
                                      QStringLiteral("P1")};
    return names;
}

void UserFormInspector::SetInstance(QWidget* control)
{
    // All rows are rebuilt for the new control, even when the same control is set again.
    m_instance = control;
    Update();
}

QStringList UserFormInspector::ListedProperties() const
{
    QStringList list;
    for (const QByteArray& n : m_rows)
        list << QString::fromLatin1(n);
    return list;
}

QWidget* UserFormInspector::Editor(const QByteArray& name) const
{
    // addRow fills the table and m_rows in the same order, so the index in m_rows is the table
    // row; a name that was skipped (hidden or an event) gives null.
    const int row = int(m_rows.indexOf(name));
    return row < 0 ? nullptr : cellWidget(row, 1);
}

QStringList UserFormInspector::DataFieldValues() const
{
    const FormObject* o = m_link && m_instance ? m_link->objectOf(m_instance) : nullptr;
    // Empty when no field list was set or there is no stored object; otherwise the callback
    // decides from the object's class name, e.g. TDBEdit.
    return o && m_fields ? m_fields(o->className()) : QStringList();
}

void UserFormInspector::addRow(const QByteArray& name, QWidget* editor)
{
    const int row = rowCount();
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(name)));
    // Editors are named edt plus the property, e.g. edtCaption, so they can be found by name.
    editor->setObjectName(QStringLiteral("edt") + QString::fromLatin1(name));
    setCellWidget(row, 1, editor);
    m_rows << name;
}

void UserFormInspector::Update()
{
    setRowCount(0);
    // The rows and m_rows are emptied together so that Editor's row index stays in step.
    m_rows.clear();
    const FormObject* o = m_link && m_instance ? m_link->objectOf(m_instance) : nullptr;
    const UserFormClass* cls = o ? FindUserFormClass(o->className()) : nullptr;
    // A control without a stored object, or whose class is not in the run time's table, leaves the
    // inspector empty.
    if (!cls) return;
    QList<UserFormProperty> props = UserFormClassProperties(cls->kind);
    // Name is not in the class table, so it is added here and the list is sorted again to put it
    // in alphabetical place.
    props << UserFormProperty{"Name", UserFormPropertyType::Text, {}};
    std::sort(props.begin(), props.end(),
              [](const UserFormProperty& a, const UserFormProperty& b) { return a.name < b.name; });
    for (const UserFormProperty& p : props) {
        // Events are never listed, and neither is any name given to SetHiddenProps;
        // SetPropertyText refuses both as well.
        if (p.type == UserFormPropertyType::Event || m_hidden.contains(QString::fromLatin1(p.name))) continue;
        const QByteArray name = p.name;
        const QString text = valueText(name);
        QWidget* editor = nullptr;
        switch (p.type) {
        case UserFormPropertyType::Boolean:
        case UserFormPropertyType::Enumeration: {
            auto* box = new QComboBox;
            box->addItems(p.type == UserFormPropertyType::Boolean ? QStringList{"False", "True"} : p.values);
            // With no stored value the text is empty, findText gives -1, and the box shows no
            // choice rather than a default.
            box->setCurrentIndex(box->findText(text));
            // activated fires only on a user's choice, not on setCurrentIndex above; picking the
            // value already stored writes nothing.
            connect(box, &QComboBox::activated, this, [this, name, box] {
                if (box->currentText() != valueText(name)) SetPropertyText(name, box->currentText());
            });
            editor = box;
            break;
        }
        case UserFormPropertyType::Colour: {
            auto* box = new QComboBox;
            box->setEditable(true);
            box->addItems(kColourNames);
            box->setCurrentText(text);
            // On a refused value the box goes back to the stored text, so the editor never shows
            // what was not written.
            auto commit = [this, name, box] {
                if (box->currentText() != valueText(name) && !SetPropertyText(name, box->currentText()))
                    box->setCurrentText(valueText(name));
            };
            connect(box, &QComboBox::activated, this, commit);
            // Typed text is committed when editing ends, as well as when a name is picked from the
            // list.
            connect(box->lineEdit(), &QLineEdit::editingFinished, this, commit);
            editor = box;
            break;
        }
        case UserFormPropertyType::Font: {
            // The button shows the live widget's font rather than the stored Font.* values; a
            // point-sized font reads like "Sans, 10 pt" and a pixel-sized one like "Sans, 13 px".
            const QFont f = m_instance->font();
            auto* button =
                new QPushButton(f.family() + QStringLiteral(", ") +
                                (f.pointSize() > 0 ? QString::number(f.pointSize()) + QStringLiteral(" pt")
                                                   : QString::number(f.pixelSize()) + QStringLiteral(" px")));
            connect(button, &QPushButton::clicked, this, [this] {
                bool ok = false;
                const QFont f = QFontDialog::getFont(&ok, m_instance->font(), this);
                // Only a confirmed dialog writes the font.
                if (ok) SetFont(f);
            });
            editor = button;
            break;
        }
        case UserFormPropertyType::Strings: {
            // Lines are counted by line feeds: two lines joined by one line feed show (Lines: 2),
            // and an empty list shows (Lines: 0).
            auto* button =
                new QPushButton(QStringLiteral("(Lines: %1)").arg(text.isEmpty() ? 0 : text.count('\n') + 1));
            connect(button, &QPushButton::clicked, this, [this, name] {
                bool ok = false;
                const QString lines = QInputDialog::getMultiLineText(
                    this, QString::fromLatin1(name), QString::fromLatin1(name), valueText(name), &ok);
                // Cancelling the dialog leaves the stored lines unchanged.
                if (ok) SetPropertyText(name, lines);
            });
            editor = button;
            break;
        }
        default: {
            // DataField is a Text property but gets a drop-down of configured fields instead of a
            // plain line edit; a name not in the list can still be typed.
            if (name == "DataField") {
                // The fields of the control's kind the form type has configured.
                auto* box = new QComboBox;
                box->setEditable(true);
                box->addItems(DataFieldValues());
                box->setCurrentText(text);
                auto commit = [this, box] {
                    if (box->currentText() != valueText("DataField") &&
                        !SetPropertyText("DataField", box->currentText()))
                        box->setCurrentText(valueText("DataField"));
                };
                connect(box, &QComboBox::activated, this, commit);
                connect(box->lineEdit(), &QLineEdit::editingFinished, this, commit);
                editor = box;
                break;
            }
            auto* edit = new QLineEdit(text);
            // Component values such as DataSource are shown but never editable here, and a
            // protected control's Name cannot be typed over.
            const bool fixed = p.type == UserFormPropertyType::Component ||
                               (name == "Name" && ProtectedNames().contains(text));
            edit->setReadOnly(fixed);
            if (!fixed)
                connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] {
                    if (edit->text() == valueText(name)) return;
                    const QString typed = edit->text();
                    edit->setText(valueText(name)); // shown again should the value be refused
                    // On success the editor shows the value as it was stored, e.g. an Integer
                    // typed with spaces around 42 comes back as 42.
                    if (SetPropertyText(name, typed)) edit->setText(valueText(name));
                });
            editor = edit;
            break;
        }
        }
        addRow(name, editor);
    }
}

QString UserFormInspector::valueText(const QByteArray& name) const
{
    const FormObject* o = m_link && m_instance ? m_link->objectOf(m_instance) : nullptr;
    const UserFormClass* cls = o ? FindUserFormClass(o->className()) : nullptr;
    if (!cls) return {};
    // Name lives on the object itself, not among its properties.
    if (name == "Name") return o->nameText();
    for (const UserFormProperty& p : UserFormClassProperties(cls->kind)) {
        if (p.name != name) continue;
        // Only the first class property of that name is used; a property with no stored value
        // reads as empty text.
        const FormValue* v = o->value(storedName(p));
        if (!v) return {};
        switch (p.type) {
        case UserFormPropertyType::Integer:
            return QString::number(v->toInteger());
        case UserFormPropertyType::Boolean:
            return v->toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case UserFormPropertyType::Set:
            // A set is shown bracketed and comma-joined, e.g. [akLeft,akTop], which is the form
            // SetPropertyText reads back.
            return QLatin1Char('[') + v->setNameStrings().join(QLatin1Char(',')) + QLatin1Char(']');
        case UserFormPropertyType::Colour:
            // A numeric colour is shown as "$" and eight upper-case hex digits, so 255 reads as
            // $000000FF; a named colour keeps its name.
            if (v->isInteger())
                return QStringLiteral("$%1").arg(quint32(v->toInteger()), 8, 16, QLatin1Char('0')).toUpper();
            return v->toString();
        case UserFormPropertyType::Strings: {
            QStringList lines;
            for (const FormValue& item : v->listItems())
                lines << item.toString();
            return lines.join(QLatin1Char('\n'));
        }
        case UserFormPropertyType::Font:
            // Update shows fonts from the live widget, so no text is needed.
            return {};
        default:
            return v->toString();
        }
    }
    return {};
}

bool UserFormInspector::store(const QByteArray& name, const FormValue& value)
{
    FormObject* o = m_link && m_instance ? m_link->objectOf(m_instance) : nullptr;
    if (!o) return false;
    // Writes through the document with the class-table test that decides which properties the
    // object's class may carry. The test looks only at the part before a dot, so Font.Height is
    // judged as Font.
    return FormDocument::setValue(
        *o, name, value, [](QByteArrayView c, QByteArrayView p) { return UserFormClassHasProperty(c, p); });
}

bool UserFormInspector::rename(const QString& name)
{
    FormObject* o = m_link && m_instance ? m_link->objectOf(m_instance) : nullptr;
    if (!o) return false;
    QString refusal;
    // The checks run in this order. A protected control is refused even for a valid free name, and
    // only the last check reaches the link; a false from the link is reported as a taken name.
    if (ProtectedNames().contains(o->nameText()))
        refusal = QStringLiteral("%1 is needed by the form under its name and cannot be renamed.")
                      .arg(o->nameText());
    else if (name.isEmpty())
        refusal = QStringLiteral("A component needs a name.");
    else if (!FormDesign::FormDesigner::isValidName(name))
        refusal = QStringLiteral("\"%1\" is not a valid component name.").arg(name);
    else if (!m_link->rename(m_instance, name))
        refusal = QStringLiteral("A component named \"%1\" already exists.").arg(name);
    if (refusal.isEmpty()) return true;
    // Each refusal is shown to the user as an error before false is returned.
    MessageService::instance().error(refusal);
    return false;
}

bool UserFormInspector::SetPropertyText(const QByteArray& name, const QString& text)
{
    FormObject* o = m_link && m_instance ? m_link->objectOf(m_instance) : nullptr;
    const UserFormClass* cls = o ? FindUserFormClass(o->className()) : nullptr;
    if (!cls) return false;
    // Name goes through rename with surrounding spaces removed, never through store.
    if (name == "Name") return rename(text.trimmed());
    const QList<UserFormProperty> props = UserFormClassProperties(cls->kind);
    const auto it =
        std::find_if(props.begin(), props.end(), [&](const UserFormProperty& p) { return p.name == name; });
    // Refused with a message: events, components, fonts (SetFont handles those), hidden names, and
    // any name the class does not list.
    if (it == props.end() || it->type == UserFormPropertyType::Event ||
        it->type == UserFormPropertyType::Component || it->type == UserFormPropertyType::Font ||
        m_hidden.contains(QString::fromLatin1(name))) {
        MessageService::instance().error(
            QStringLiteral("%1 cannot be changed here.").arg(QString::fromLatin1(name)));
        return false;
    }
    const QByteArray stored = storedName(*it);
    const FormValue* now = o->value(stored);
    std::optional<FormValue> value;
    switch (it->type) {
    case UserFormPropertyType::Text:
        // Builds on the stored value when it is already text; otherwise a new text value is made.
        value = now && now->isText() ? now->withText(text) : FormValue::text(text);
        break;
    case UserFormPropertyType::Integer: {
        bool ok = false;
        // The number is parsed as 64 bits and range-checked, so 3000000000 is refused rather than
        // wrapped into a 32-bit value.
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (ok && n >= INT_MIN && n <= INT_MAX)
            value = now && now->isInteger() ? now->withInteger(n) : FormValue::integer(n);
        break;
    }
    case UserFormPropertyType::Boolean:
        // Only the exact words True and False are accepted; true or 1 is refused.
        if (text == QLatin1String("True") || text == QLatin1String("False"))
            value = FormValue::boolean(text == QLatin1String("True"));
        break;
    case UserFormPropertyType::Enumeration:
        // An enumeration must be one of the listed names, case and all.
        if (it->values.contains(text)) value = FormValue::identifier(text.toLatin1());
        break;
    case UserFormPropertyType::Set: {
        QString inner = text.trimmed();
        // A set must be bracketed, and each comma-separated member is trimmed and must be a listed
        // name. So [akLeft, akTop] is accepted and [] gives an empty set, while one unknown member
        // refuses the whole text.
        if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']'))) {
            inner = inner.mid(1, inner.size() - 2);
            QList<QByteArray> names;
            bool ok = true;
            for (const QString& part : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString n = part.trimmed();
                ok = ok && it->values.contains(n);
                names << n.toLatin1();
            }
            if (ok) value = FormValue::set(names);
        }
        break;
    }
    case UserFormPropertyType::Colour: {
        const QString t = text.trimmed();
        if (t.startsWith(QLatin1Char('$'))) {
            bool ok = false;
            // The hex digits after "$" become a 32-bit number that is stored signed, so $80000005
            // is kept as a negative integer.
            const quint32 n = t.mid(1).toUInt(&ok, 16);
            if (ok) value = FormValue::integer(qint32(n));
        } else if (UserFormColour(FormValue::identifier(t.toLatin1()))) {
            value = FormValue::identifier(t.toLatin1());
        }
        break;
    }
    case UserFormPropertyType::Strings: {
        std::vector<FormValue> lines;
        // An empty text gives an empty list rather than one empty line; otherwise each line feed
        // starts a new item.
        if (!text.isEmpty())
            for (const QString& line : text.split(QLatin1Char('\n')))
                lines.push_back(FormValue::text(line));
        value = FormValue::list(std::move(lines));
        break;
    }
    default:
        break;
    }
    if (!value) {
        MessageService::instance().error(
            QStringLiteral("\"%1\" is not a valid value of %2.").arg(text, QString::fromLatin1(name)));
        return false;
    }
    // A value equal to the stored one is not written, so an unchanged property keeps its stored
    // bytes and the call still counts as a success.
    if (now && *now == *value) return true;
    if (!store(stored, *value)) return false;
    // The live control is updated only after the stored object has taken the value.
    applyLive(name);
    return true;
}

bool UserFormInspector::SetFont(const QFont& font)
{
    FormObject* o = m_link && m_instance ? m_link->objectOf(m_instance) : nullptr;
    // Refused unless the class table lists Font for the object's class; a class the table does not
    // answer for is refused too.
    if (!o || UserFormClassHasProperty(o->className(), "Font") != true) return false;
    // The stream keeps a font's height as negative pixels of its own pixels per inch.
    const double scale = m_link->scale();
    // A pixel size is used as it is; a point size is turned into pixels at the widget's DPI, e.g.
    // 10 pt at 96 DPI gives 13.
    const int pixels = font.pixelSize() > 0
                           ? font.pixelSize()
                           : int(std::lround(font.pointSizeF() * m_instance->logicalDpiY() / 72.0));
    QList<QByteArray> style;
    if (font.bold()) style << "fsBold";
    if (font.italic()) style << "fsItalic";
    if (font.underline()) style << "fsUnderline";
    if (font.strikeOut()) style << "fsStrikeOut";
    store("Font.Name", FormValue::text(font.family()));
    // Pixels are divided by the run time's scale and negated. For example, 13 pixels on a form of
    // 120 PixelsPerInch (scale 0.8) are stored as Font.Height -16, which the run time scales back
    // to 13.
    store("Font.Height", FormValue::integer(-qint64(std::lround(pixels / scale))));
    // The full style set is written, so a style turned off in the dialog is cleared.
    store("Font.Style", FormValue::set(style));
    // ParentFont must be false, or the run time would ignore the stored Font.* values when it
    // builds the form.
    store("ParentFont", FormValue::boolean(false));
    m_instance->setFont(font);
    return true;
}

void UserFormInspector::applyLive(const QByteArray& name)
{
    if (!m_instance) return;
    // Geometry is reapplied from the stored object, so the widget is placed by the run time's
    // scale rather than by the typed number.
    if (name == "Left" || name == "Top" || name == "Width" || name == "Height") {
        m_link->applyGeometry(m_instance);
    } else if (name == "Caption") {
        // The caption goes onto whatever text the live widget shows, and a panel's caption is its
        // qt_panel_caption child. A panel built without a caption has no such child, so nothing
        // changes live.
        const QString caption = valueText(name);
        if (auto* l = qobject_cast<QLabel*>(m_instance.data()))
            l->setText(caption);
        else if (auto* b = qobject_cast<QAbstractButton*>(m_instance.data()))
            b->setText(caption);
        else if (auto* g = qobject_cast<QGroupBox*>(m_instance.data()))
            g->setTitle(caption);
        else if (auto* c = m_instance->findChild<QLabel*>(QStringLiteral("qt_panel_caption"),
                                                          Qt::FindDirectChildrenOnly))
            c->setText(caption);
    }
}
