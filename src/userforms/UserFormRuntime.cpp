/*
 * Turns a stored form object tree into live widgets, and holds the class and property tables that
 * the designer and inspector work from. BuildUserForm sets the scale from the root's PixelsPerInch
 * and styles the window; Builder::buildChildren then walks the tree depth first. Each child whose
 * class is in kClasses is made by make, then placed, styled, bound to the data source and recorded
 * by name in the returned UserFormBuild, and its own children are built inside it. The first main
 * menu becomes a menu bar instead, while unknown and Kept classes stay in the tree with no widget
 * and their children are not built. Colour values go through UserFormColour, and propertiesOf
 * defines per kind which properties a class has.
 */
#include "userforms/UserFormRuntime.h"

#include "platform/DataSource.h"
#include "widgets/DbControls.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Shapes are drawn, not made of other widgets.
class UserFormShape : public QWidget
{
public:
    using QWidget::QWidget;
    QString shape = QStringLiteral("stRectangle");
    QColor brush = Qt::white;
    bool brushClear = false;
    QColor pen = Qt::black;
    int penWidth = 1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pen, penWidth));
        p.setBrush(brushClear ? QBrush(Qt::NoBrush) : QBrush(brush));
        // The rectangle is inset by half the pen so the stroke stays inside the widget; a 3-pixel
        // pen insets left and top by 1 and right and bottom by 2.
        QRect r = rect().adjusted(penWidth / 2, penWidth / 2, -(penWidth + 1) / 2, -(penWidth + 1) / 2);
        // Square kinds use the largest centred square, e.g. a 100 by 40 area becomes a 40 by 40
        // square, 30 pixels in.
        if (shape == QLatin1String("stSquare") || shape == QLatin1String("stCircle") ||
            shape == QLatin1String("stRoundSquare")) {
            const int side = qMin(r.width(), r.height());
            r = QRect(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side, side);
        }
        // Any shape beginning with stRound, which covers stRoundRect and stRoundSquare, gets
        // corners of a quarter of its shorter side; an unknown shape draws a rectangle.
        if (shape == QLatin1String("stEllipse") || shape == QLatin1String("stCircle"))
            p.drawEllipse(r);
        else if (shape.startsWith(QLatin1String("stRound")))
            p.drawRoundedRect(r, qMin(r.width(), r.height()) / 4.0, qMin(r.width(), r.height()) / 4.0);
        else
            p.drawRect(r);
    }
};

// The third field marks the classes RegisteredUserFormClasses offers; the base form's own parts
// are known, and so are shown or kept, but are not offered. Lookup is by exact, case-sensitive
// class name.
const QList<UserFormClass> kClasses = {
    {"TLabel", UserFormKind::Label, true},
    {"TGroupBox", UserFormKind::GroupBox, true},
    {"TPanel", UserFormKind::Panel, true},
    {"TImage", UserFormKind::Image, true},
    {"TShape", UserFormKind::Shape, true},
    {"TBevel", UserFormKind::Bevel, true},
    {"TDBText", UserFormKind::DbText, true},
    {"TDBEdit", UserFormKind::DbEdit, true},
    {"TDBMemo", UserFormKind::DbMemo, true},
    {"TDBImage", UserFormKind::DbImage, true},
    {"TDBComboBox", UserFormKind::DbComboBox, true},
    {"TDBCheckBox", UserFormKind::DbCheckBox, true},
    {"TDBRadioGroup", UserFormKind::DbRadioGroup, true},
    {"TButton", UserFormKind::Button, true},
    {"TComponentContainer", UserFormKind::Kept, true},
    {"TMainMenu", UserFormKind::MainMenu, true},
    {"TwwDBDateTimePicker", UserFormKind::DbDateTime, true},
    {"TwwDBLookupCombo", UserFormKind::DbLookup, true},
    {"TKvMSTable", UserFormKind::Kept, true},
    // The base interview form's own parts.
    {"TScrollBox", UserFormKind::ScrollBox, false},
    {"TDataSource", UserFormKind::Kept, false},
    {"TFormDesigner", UserFormKind::Kept, false},
};

struct NamedColour
{
    const char* name;
    int value; // BGR, or -1 - system index
};
// Looked up case-insensitively by UserFormColour; each negative entry names a system colour
// through systemColour(-1 - value), so -1 - 5 resolves index 5.
const NamedColour kColours[] = {
    {"clBlack", 0x000000},        {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},        {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},         {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},          {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},        {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},        {"clMedGray", 0xA4A0A0},    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},       {"clMenu", -1 - 4},         {"clWindow", -1 - 5},
    {"clMenuText", -1 - 7},       {"clWindowText", -1 - 8},   {"clHighlight", -1 - 13},
    {"clHighlightText", -1 - 14}, {"clBtnFace", -1 - 15},     {"clBtnShadow", -1 - 16},
    {"clGrayText", -1 - 17},      {"clBtnText", -1 - 18},     {"clBtnHighlight", -1 - 20},
    {"cl3DDkShadow", -1 - 21},    {"cl3DLight", -1 - 22},     {"clInfoText", -1 - 23},
    {"clInfoBk", -1 - 24},
};

// Maps a system colour index onto the application palette, with several indices sharing one role;
// an index not listed gives no colour, so that colour is not applied.
std::optional<QColor> systemColour(int index)
{
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 4:
    case 15:
    case 22:
        return pal.color(QPalette::Button);
    case 5:
        return pal.color(QPalette::Base);
    case 7:
    case 8:
        return pal.color(QPalette::WindowText);
    case 13:
        return pal.color(QPalette::Highlight);
    case 14:
        return pal.color(QPalette::HighlightedText);
    case 16:
        return pal.color(QPalette::Mid);
    case 17:
        return pal.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return pal.color(QPalette::ButtonText);
    case 20:
        return pal.color(QPalette::Light);
    case 21:
        return pal.color(QPalette::Shadow);
    case 23:
        return pal.color(QPalette::ToolTipText);
    case 24:
        return pal.color(QPalette::ToolTipBase);
    default:
        return std::nullopt;
    }
}

QColor bgr(qint64 v)
{
    // The stream keeps colours with red in the low byte, so 0x0000FF gives QColor(255, 0, 0).
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString text(const FormObject& o, const char* name)
{
    const FormValue* v = o.value(name);
    return v ? v->toString() : QString();
}
// Empty when the property is missing or its value does not convert, so callers can tell absent
// from zero and choose a default with value_or.
std::optional<qint64> integer(const FormObject& o, const char* name)
{
    const FormValue* v = o.value(name);
    bool ok = false;
    const qint64 n = v ? v->toInteger(&ok) : 0;
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
std::optional<bool> boolean(const FormObject& o, const char* name)
{
    const FormValue* v = o.value(name);
    bool ok = false;
    const bool b = v ? v->toBool(&ok) : false;
    return ok ? std::optional<bool>(b) : std::nullopt;
}
// The items of a stored list as text; empty when the property is missing.
QStringList strings(const FormObject& o, const char* name)
{
    QStringList list;
    if (const FormValue* v = o.value(name))
        for (const FormValue& item : v->listItems())
            list << item.toString();
    return list;
}

// Carries the data source, the scale and the UserFormBuild being filled through one recursive
// build; BuildUserForm sets the scale before anything is made.
struct Builder
{
    DataSource* source;
    QString sourceName;
    double scale = 1.0;
    UserFormBuild result;

    // Scales a stored pixel count to the screen and rounds it: at scale 0.8 a stored 100 becomes
    // 80 and 17 becomes 14.
    int px(qint64 v) const { return int(std::lround(double(v) * scale)); }

    QRect geometry(const FormObject& o) const
    {
        // A missing coordinate defaults to 0 and a missing size to 65 by 17 stream pixels, all
        // scaled.
        return QRect(px(integer(o, "Left").value_or(0)), px(integer(o, "Top").value_or(0)),
                     px(integer(o, "Width").value_or(65)), px(integer(o, "Height").value_or(17)));
    }

    // Font.* over the parent's font, unless the control keeps its parent's (ParentFont,
    // true by default, and no font of its own stored).
    void applyFont(const FormObject& o, QWidget* w) const
    {
        // Any stored Font.* property counts as a font of the control's own.
        bool own = false;
        for (const FormProperty& p : o.properties())
            if (p.name.startsWith("Font.")) own = true;
        if (boolean(o, "ParentFont") == true || !own) return;
        QFont f = w->font();
        if (const FormValue* name = o.value("Font.Name")) f.setFamily(name->toString());
        if (const auto h = integer(o, "Font.Height")) {
            // A negative height is the characters' own height in the stream's pixels.
            f.setPixelSize(qMax(1, px(std::abs(*h))));
        } else if (const auto size = integer(o, "Font.Size")) {
            // Font.Size, in points, is used only when no Font.Height is stored; it is not scaled
            // and is at least 1.
            f.setPointSize(int(qMax<qint64>(1, *size)));
        }
        // When a style set is stored, all four flags are set from it, so an absent flag clears
        // bold or italic inherited from the parent.
        if (const FormValue* style = o.value("Font.Style")) {
            const QList<QByteArray>& s = style->setNames();
            f.setBold(s.contains("fsBold"));
            f.setItalic(s.contains("fsItalic"));
            f.setUnderline(s.contains("fsUnderline"));
            f.setStrikeOut(s.contains("fsStrikeOut"));
        }
        w->setFont(f);
        // The text colour goes on all three text roles, so labels, edits and buttons all show it.
        if (const FormValue* c = o.value("Font.Color"))
            if (const auto colour = UserFormColour(*c)) {
                QPalette pal = w->palette();
                for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                    pal.setColor(role, *colour);
                w->setPalette(pal);
            }
    }

    // Color when ParentColor is false (a stored Color means so too).
    void applyColour(const FormObject& o, QWidget* w) const
    {
        if (boolean(o, "ParentColor") == true) return;
        const FormValue* c = o.value("Color");
        if (!c) return;
        const auto colour = UserFormColour(*c);
        // A colour that UserFormColour cannot resolve (an unknown name or system index) leaves the
        // inherited colour.
        if (!colour) return;
        QPalette pal = w->palette();
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, *colour);
        w->setPalette(pal);
        // Without auto-fill a plain widget would not paint the Window colour set above.
        w->setAutoFillBackground(true);
    }

    void bind(const FormObject& o, QWidget* w)
    {
        // The field is set on every data-aware control, but the source only when the stored
        // DataSource names the form's own source; a control naming another source keeps its field
        // but gets no source.
        const FormValue* ds = o.value("DataSource");
        const QString field = text(o, "DataField");
        const bool ours = ds && ds->toString() == sourceName;
        // The generic lambda makes the same two calls work for each data-aware class found by the
        // cast chain below; any other widget is left unbound.
        auto link = [&](auto* control) {
            if (ours) control->setDataSource(source);
            control->setDataField(field);
        };
        if (auto* c = qobject_cast<DbEdit*>(w))
            link(c);
        else if (auto* c = qobject_cast<DbMemo*>(w))
            link(c);
        else if (auto* c = qobject_cast<DbText*>(w))
            link(c);
        else if (auto* c = qobject_cast<DbImage*>(w))
            link(c);
        else if (auto* c = qobject_cast<DbComboBox*>(w))
            link(c);
        else if (auto* c = qobject_cast<DbCheckBox*>(w))
            link(c);
        else if (auto* c = qobject_cast<DbRadioGroup*>(w))
            link(c);
        else if (auto* c = qobject_cast<DbDateTimeEdit*>(w))
            link(c);
        else if (auto* c = qobject_cast<DbLookupCombo*>(w))
            link(c);
    }

    QWidget* make(const FormObject& o, UserFormKind kind, QWidget* parent)
    {
        const QString caption = text(o, "Caption");
        switch (kind) {
        case UserFormKind::Label:
        case UserFormKind::DbText: {
            QLabel* l = kind == UserFormKind::Label ? new QLabel(caption, parent) : new DbText(parent);
            const QString align = text(o, "Alignment");
            // taRightJustify and taCenter map to their horizontal flag, and anything else means
            // left; the text is always top-aligned.
            l->setAlignment((align == QLatin1String("taCenter")         ? Qt::AlignHCenter
                             : align == QLatin1String("taRightJustify") ? Qt::AlignRight
                                                                        : Qt::AlignLeft) |
                            Qt::AlignTop);
            l->setWordWrap(boolean(o, "WordWrap").value_or(false));
            return l;
        }
        case UserFormKind::GroupBox:
            return new QGroupBox(caption, parent);
        case UserFormKind::Panel: {
            auto* f = new QFrame(parent);
            const QString outer = text(o, "BevelOuter");
            // Only bvNone removes the frame and only bvLowered sinks it, so bvSpace and a missing
            // BevelOuter both draw a raised panel.
            f->setFrameShape(outer == QLatin1String("bvNone") ? QFrame::NoFrame : QFrame::Panel);
            f->setFrameShadow(outer == QLatin1String("bvLowered") ? QFrame::Sunken : QFrame::Raised);
            if (!caption.isEmpty()) {
                auto* l = new QLabel(caption, f);
                // A part of the panel, not a control of the form: clicks go to the panel,
                // and the design surface leaves "qt_" parts alone.
                l->setObjectName(QStringLiteral("qt_panel_caption"));
                l->setAttribute(Qt::WA_TransparentForMouseEvents);
                l->setAlignment(Qt::AlignCenter);
                // The layout keeps the caption centred as the panel is resized.
                auto* lay = new QVBoxLayout(f);
                lay->setContentsMargins(2, 2, 2, 2);
                lay->addWidget(l);
            }
            // A missing ParentColor counts as not true, so a panel with neither ParentColor nor
            // Color stored gets the button colour. A stored Color is applied later by applyColour.
            if (boolean(o, "ParentColor") != true && !o.value("Color")) {
                // A panel is button-coloured unless told otherwise.
                f->setAutoFillBackground(true);
                QPalette pal = f->palette();
                pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
                f->setPalette(pal);
            }
            return f;
        }
        case UserFormKind::Image: {
            auto* l = new QLabel(parent);
            if (const FormValue* data = o.value("Picture.Data")) {
                // The picture's class name as a short string, then its data (with or
                // without a 32-bit length in front).
                const QByteArray bytes = data->rawBytes();
                // The first byte is the length of the class name, so a first byte of 6 skips 7
                // bytes before the image data.
                const int nameLength = bytes.isEmpty() ? 0 : quint8(bytes[0]);
                QByteArray image = bytes.mid(1 + nameLength);
                QImage img = QImage::fromData(image);
                // If that does not decode, the next four bytes are taken as a length and skipped.
                if (img.isNull() && image.size() > 4) img = QImage::fromData(image.mid(4));
                if (!img.isNull()) {
                    l->setPixmap(QPixmap::fromImage(img));
                    // Stretch scales the picture to the label; without it the picture keeps its
                    // own size.
                    l->setScaledContents(boolean(o, "Stretch").value_or(false));
                }
            }
            return l;
        }
        case UserFormKind::Shape: {
            auto* s = new UserFormShape(parent);
            if (const FormValue* v = o.value("Shape")) s->shape = v->toString();
            if (const FormValue* v = o.value("Brush.Color"))
                if (auto c = UserFormColour(*v)) s->brush = *c;
            // Only bsClear leaves the shape unfilled; any other style fills it.
            s->brushClear = text(o, "Brush.Style") == QLatin1String("bsClear");
            if (const FormValue* v = o.value("Pen.Color"))
                if (auto c = UserFormColour(*v)) s->pen = *c;
            // The pen width is at least 1, also for a stored width of 0 or less.
            s->penWidth = int(qMax<qint64>(1, integer(o, "Pen.Width").value_or(1)));
            return s;
        }
        case UserFormKind::Bevel: {
            auto* f = new QFrame(parent);
            const QString shape = text(o, "Shape");
            // Top and bottom lines both become a horizontal line, and left and right lines a
            // vertical one; bsBox, bsFrame and unknown shapes draw a box.
            if (shape == QLatin1String("bsTopLine") || shape == QLatin1String("bsBottomLine"))
                f->setFrameShape(QFrame::HLine);
            else if (shape == QLatin1String("bsLeftLine") || shape == QLatin1String("bsRightLine"))
                f->setFrameShape(QFrame::VLine);
            else if (shape == QLatin1String("bsSpacer"))
                f->setFrameShape(QFrame::NoFrame);
            else
                f->setFrameShape(QFrame::Box);
            // Sunken unless Style is bsRaised.
            f->setFrameShadow(text(o, "Style") == QLatin1String("bsRaised") ? QFrame::Raised
                                                                            : QFrame::Sunken);
            return f;
        }
        case UserFormKind::DbEdit:
            return new DbEdit(parent);
        case UserFormKind::DbMemo:
            return new DbMemo(parent);
        case UserFormKind::DbImage:
            return new DbImage(parent);
        case UserFormKind::DbComboBox: {
            auto* c = new DbComboBox(parent);
            c->setItems(strings(o, "Items.Strings"));
            return c;
        }
        case UserFormKind::DbCheckBox: {
            auto* c = new DbCheckBox(caption, parent);
            // Check values are set only when at least one is stored; the missing one falls back to
            // True or False.
            if (o.value("ValueChecked") || o.value("ValueUnchecked"))
                c->setValues(o.value("ValueChecked") ? text(o, "ValueChecked") : QStringLiteral("True"),
                             o.value("ValueUnchecked") ? text(o, "ValueUnchecked") : QStringLiteral("False"));
            return c;
        }
        case UserFormKind::DbRadioGroup: {
            auto* g = new DbRadioGroup(caption, parent);
            const QStringList items = strings(o, "Items.Strings");
            const QStringList values = strings(o, "Values.Strings");
            QList<QPair<QString, QVariant>> pairs;
            for (int i = 0; i < items.size(); ++i)
                pairs << qMakePair(items[i], QVariant(i < values.size() ? values[i] : items[i]));
            g->setItems(pairs);
            // At least one column.
            g->setColumns(int(qMax<qint64>(1, integer(o, "Columns").value_or(1))));
            return g;
        }
        case UserFormKind::Button:
            return new QPushButton(caption, parent);
        case UserFormKind::DbDateTime:
            return new DbDateTimeEdit(DbDateTimeEdit::Kind::DateTime, parent);
        case UserFormKind::DbLookup: {
            auto* c = new DbLookupCombo(parent);
            if (const FormValue* v = o.value("LookupField")) c->setKeyField(v->toString());
            const QStringList selected = strings(o, "Selected.Strings");
            // The list field is the first Selected line up to its first tab, e.g. Name followed by
            // a tab and more gives Name.
            if (!selected.isEmpty()) c->setListField(selected.first().section(QLatin1Char('\t'), 0, 0));
            return c;
        }
        case UserFormKind::ScrollBox: {
            auto* area = new QScrollArea(parent);
            auto* content = new QWidget;
            // The content widget is named after the object plus _content, and the form's controls
            // are built into it rather than into the area.
            content->setObjectName(QString::fromLatin1(o.name()) + QStringLiteral("_content"));
            area->setWidget(content);
            // Not resizable, so the content keeps the size buildChildren gives it and the area
            // scrolls over it.
            area->setWidgetResizable(false);
            return area;
        }
        case UserFormKind::MainMenu:
        case UserFormKind::Kept:
            // No widget is made, so buildChildren skips these objects and does not build their
            // children.
            return nullptr;
        }
        return nullptr;
    }

    // Only TMenuItem children become entries. An item with children becomes a submenu, named after
    // it plus _menu and filled recursively; any other item becomes an action. Top-level items go
    // on the bar and deeper ones into their menu.
    void buildMenu(const FormObject& o, QMenuBar* bar, QMenu* menu)
    {
        for (int i = 0; i < o.childCount(); ++i) {
            const FormObject& item = *o.child(i);
            if (item.className() != "TMenuItem") continue;
            const QString name = item.nameText();
            QAction* action = nullptr;
            if (item.childCount() > 0) {
                QMenu* sub =
                    menu ? menu->addMenu(text(item, "Caption")) : bar->addMenu(text(item, "Caption"));
                sub->setObjectName(name + QStringLiteral("_menu"));
                action = sub->menuAction();
                buildMenu(item, bar, sub);
            } else {
                action =
                    menu ? menu->addAction(text(item, "Caption")) : bar->addAction(text(item, "Caption"));
            }
            // The action carries the item's name, so menuItems, keyed the same way, can find it.
            action->setObjectName(name);
            if (boolean(item, "Enabled") == false) action->setEnabled(false);
            if (boolean(item, "Visible") == false) action->setVisible(false);
            result.menuItems.insert(name, action);
            // OnClick names are only recorded by item name; nothing is connected here.
            if (const FormValue* click = item.value("OnClick"))
                result.menuHandlers.insert(name, click->toString());
        }
    }

    void buildChildren(const FormObject& o, QWidget* parent)
    {
        for (int i = 0; i < o.childCount(); ++i) {
            const FormObject& child = *o.child(i);
            const UserFormClass* cls = FindUserFormClass(child.className());
            if (!cls) continue; // kept in the tree, not shown
            if (cls->kind == UserFormKind::MainMenu) {
                // Only the first main menu found anywhere in the build makes a menu bar, on the
                // parent's top-level window; later ones are skipped.
                if (!result.menuBar) {
                    result.menuBar = new QMenuBar(parent->window());
                    result.menuBar->setObjectName(child.nameText());
                    buildMenu(child, result.menuBar, nullptr);
                }
                continue;
            }
            QWidget* w = make(child, cls->kind, parent);
            if (!w) continue;
            w->setObjectName(child.nameText());
            // The order matters: a label's auto-size below reads its size hint after applyFont, so
            // it measures the caption in its own font, and it keeps the height set here.
            w->setGeometry(geometry(child));
            applyFont(child, w);
            applyColour(child, w);
            // A label sizes itself to its caption unless told not to (AutoSize, on by
            // default for labels); its stored width is then only what it was last time.
            if (cls->kind == UserFormKind::Label && boolean(child, "AutoSize").value_or(true) &&
                !boolean(child, "WordWrap").value_or(false))
                w->resize(w->sizeHint().width(), w->height());
            // Visible and Enabled change the widget only when stored false; a missing value leaves
            // the widget's default.
            if (boolean(child, "Visible") == false) w->setVisible(false);
            if (boolean(child, "Enabled") == false) w->setEnabled(false);
            // Tag is kept on the widget as the dynamic property userFormTag, 0 when not stored.
            w->setProperty("userFormTag", QVariant::fromValue(integer(child, "Tag").value_or(0)));
            bind(child, w);
            // Widgets are keyed by component name, so a later object of the same name replaces the
            // earlier entry.
            result.widgets.insert(child.nameText(), w);
            if (cls->kind == UserFormKind::ScrollBox) {
                auto* area = static_cast<QScrollArea*>(w);
                // The first scroll box built becomes result.scrollBox.
                if (!result.scrollBox) result.scrollBox = area;
                QWidget* content = area->widget();
                // The content is given the scroll box's font so the controls built in it inherit
                // that font.
                content->setFont(w->font());
                buildChildren(child, content);
                // After its children are built, the content is sized to their right and bottom
                // edges plus 8 pixels, so the area can scroll to all of them; children ending at x
                // 299 and y 199 give 307 by 207.
                content->resize(content->childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().x() + 8,
                                content->childrenRect().bottom() + 8);
                // Skips the recursion below, which would otherwise build the children a second
                // time into the area itself.
                continue;
            }
            buildChildren(child, w);
        }
    }
};

} // namespace

const QList<UserFormClass>& UserFormClasses()
{
    return kClasses;
}

QStringList RegisteredUserFormClasses()
{
    QStringList names;
    for (const UserFormClass& c : kClasses)
        if (c.registered) names << QString::fromLatin1(c.className);
    return names;
}

const UserFormClass* FindUserFormClass(const QByteArray& className)
{
    // A linear, exact comparison: null for any class name not in kClasses, including one that
    // differs only in case.
    for (const UserFormClass& c : kClasses)
        if (className == c.className) return &c;
    return nullptr;
}

std::optional<QColor> UserFormColour(const FormValue& value)
{
    // Identifiers are matched case-insensitively against kColours, and an unknown name gives no
    // colour.
    if (value.type() == FormValueType::Ident) {
        const QByteArray name = value.rawBytes();
        for (const NamedColour& c : kColours)
            if (name.compare(c.name, Qt::CaseInsensitive) == 0)
                return c.value >= 0 ? std::optional<QColor>(bgr(c.value)) : systemColour(-1 - c.value);
        return std::nullopt;
    }
    bool ok = false;
    const qint64 v = value.toInteger(&ok);
    if (!ok) return std::nullopt;
    const quint32 u = quint32(v);
    // Integers whose top byte is 0x80 or 0xFF are system colours with the index in the low byte,
    // e.g. 0x8000000F gives index 15, the button colour. Any other integer is read as a BGR colour
    // from its low 24 bits.
    if ((u & 0xFF000000u) == 0x80000000u || (u & 0xFF000000u) == 0xFF000000u) {
        if (u == 0x1FFFFFFFu || u == 0x20000000u) return std::nullopt; // clNone, clDefault
        return systemColour(int(u & 0xFF));
    }
    return bgr(u & 0xFFFFFF);
}

UserFormBuild BuildUserForm(const FormObject& root, QWidget* window, DataSource* source,
                            const QString& dataSourceName)
{
    Builder b{source, dataSourceName, 1.0, {}};
    const qint64 ppi = integer(root, "PixelsPerInch").value_or(96);
    // Stream pixels are scaled to 96 per inch, so a form stored at 120 gives scale 0.8. A missing
    // PixelsPerInch means 96, and a zero or negative one leaves the scale at 1.
    b.scale = ppi > 0 ? 96.0 / double(ppi) : 1.0;
    // The scale is returned with the build so the stored and shown pixels can be converted both
    // ways.
    b.result.scale = b.scale;
    if (const FormValue* caption = root.value("Caption")) window->setWindowTitle(caption->toString());
    // The root's font follows the same ParentFont rule as any control's.
    b.applyFont(root, window);
    // The root's Color sets only the window's background role.
    if (const FormValue* c = root.value("Color"))
        if (const auto colour = UserFormColour(*c)) {
            QPalette pal = window->palette();
            pal.setColor(QPalette::Window, *colour);
            window->setPalette(pal);
        }
    b.buildChildren(root, window);
    const auto w = integer(root, "ClientWidth");
    const auto h = integer(root, "ClientHeight");
    // The window is resized only when both client sizes are stored; the menu bar's height is added
    // so the client area keeps the stored size.
    if (w && h)
        window->resize(b.px(*w), b.px(*h) + (b.result.menuBar ? b.result.menuBar->sizeHint().height() : 0));
    return b.result;
}

namespace {

using PT = UserFormPropertyType;

UserFormProperty prop(const char* name, PT type, QStringList values = {})
{
    return UserFormProperty{QByteArray(name), type, std::move(values)};
}

QStringList cursors()
{
    return {"crDefault", "crArrow", "crCross", "crIBeam", "crHandPoint", "crHelp", "crNo"};
}

// Every control: position, size, visibility, colour, font, hints, anchoring.
QList<UserFormProperty> controlProperties(bool colour)
{
    QList<UserFormProperty> list = {
        prop("Align", PT::Enumeration, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}),
        prop("Anchors", PT::Set, {"akLeft", "akTop", "akRight", "akBottom"}),
        prop("Cursor", PT::Enumeration, cursors()),
        prop("Enabled", PT::Boolean),
        prop("Font", PT::Font),
        prop("Height", PT::Integer),
        prop("Hint", PT::Text),
        prop("Left", PT::Integer),
        prop("ParentFont", PT::Boolean),
        prop("ParentShowHint", PT::Boolean),
        prop("ShowHint", PT::Boolean),
        prop("Tag", PT::Integer),
        prop("Top", PT::Integer),
        prop("Visible", PT::Boolean),
        prop("Width", PT::Integer),
        prop("OnClick", PT::Event),
        prop("OnDblClick", PT::Event),
    };
    // Colour is left out for the kinds that call this with false: images, shapes, bevels and
    // buttons.
    if (colour) list << prop("Color", PT::Colour) << prop("ParentColor", PT::Boolean);
    return list;
}

// Controls that take the focus.
QList<UserFormProperty> focusProperties()
{
    return {prop("TabOrder", PT::Integer), prop("TabStop", PT::Boolean), prop("OnEnter", PT::Event),
            prop("OnExit", PT::Event)};
}

QList<UserFormProperty> dataProperties()
{
    // DataSource is a Component, so SetPropertyText never sets it.
    return {prop("DataField", PT::Text), prop("DataSource", PT::Component), prop("ReadOnly", PT::Boolean),
            prop("OnChange", PT::Event)};
}

QStringList alignments()
{
    return {"taLeftJustify", "taRightJustify", "taCenter"};
}

QList<UserFormProperty> propertiesOf(UserFormKind kind)
{
    QList<UserFormProperty> l;
    switch (kind) {
    case UserFormKind::Label:
    case UserFormKind::DbText:
        l = controlProperties(true);
        l << prop("Alignment", PT::Enumeration, alignments()) << prop("AutoSize", PT::Boolean)
          << prop("Transparent", PT::Boolean) << prop("WordWrap", PT::Boolean)
          << prop("Layout", PT::Enumeration, {"tlTop", "tlCenter", "tlBottom"});
        // Labels have a Caption; DB text shows a field instead, taking DataField and DataSource
        // without ReadOnly or the focus properties.
        if (kind == UserFormKind::Label)
            l << prop("Caption", PT::Text) << prop("FocusControl", PT::Component);
        else
            l << prop("DataField", PT::Text) << prop("DataSource", PT::Component);
        break;
    case UserFormKind::GroupBox:
        l = controlProperties(true) + focusProperties();
        l << prop("Caption", PT::Text);
        break;
    case UserFormKind::Panel:
        l = controlProperties(true) + focusProperties();
        l << prop("Alignment", PT::Enumeration, alignments()) << prop("Caption", PT::Text)
          << prop("BevelInner", PT::Enumeration, {"bvNone", "bvLowered", "bvRaised", "bvSpace"})
          << prop("BevelOuter", PT::Enumeration, {"bvNone", "bvLowered", "bvRaised", "bvSpace"})
          << prop("BevelWidth", PT::Integer) << prop("BorderStyle", PT::Enumeration, {"bsNone", "bsSingle"});
        break;
    case UserFormKind::Image:
        l = controlProperties(false);
        l << prop("Center", PT::Boolean) << prop("Picture", PT::Component) << prop("Stretch", PT::Boolean)
          << prop("Transparent", PT::Boolean);
        break;
    case UserFormKind::Shape:
        l = controlProperties(false);
        // Brush and Pen are single colour entries here, which the inspector stores as Brush.Color
        // and Pen.Color.
        l << prop("Brush", PT::Colour) << prop("Pen", PT::Colour)
          << prop("Shape", PT::Enumeration,
                  {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"});
        break;
    case UserFormKind::Bevel:
        l = controlProperties(false);
        l << prop("Shape", PT::Enumeration,
                  {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"})
          << prop("Style", PT::Enumeration, {"bsLowered", "bsRaised"});
        break;
    case UserFormKind::DbEdit:
        l = controlProperties(true) + focusProperties() + dataProperties();
        l << prop("CharCase", PT::Enumeration, {"ecNormal", "ecUpperCase", "ecLowerCase"})
          << prop("MaxLength", PT::Integer);
        break;
    case UserFormKind::DbMemo:
        l = controlProperties(true) + focusProperties() + dataProperties();
        l << prop("MaxLength", PT::Integer)
          << prop("ScrollBars", PT::Enumeration, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"})
          << prop("WordWrap", PT::Boolean);
        break;
    case UserFormKind::DbImage:
        l = controlProperties(true) + focusProperties() + dataProperties();
        l << prop("Center", PT::Boolean) << prop("Stretch", PT::Boolean);
        break;
    case UserFormKind::DbComboBox:
        l = controlProperties(true) + focusProperties() + dataProperties();
        l << prop("Items", PT::Strings) << prop("Sorted", PT::Boolean)
          << prop("Style", PT::Enumeration, {"csDropDown", "csDropDownList"});
        break;
    case UserFormKind::DbCheckBox:
        l = controlProperties(true) + focusProperties() + dataProperties();
        l << prop("Alignment", PT::Enumeration, {"taLeftJustify", "taRightJustify"})
          << prop("Caption", PT::Text) << prop("ValueChecked", PT::Text) << prop("ValueUnchecked", PT::Text);
        break;
    case UserFormKind::DbRadioGroup:
        l = controlProperties(true) + focusProperties() + dataProperties();
        l << prop("Caption", PT::Text) << prop("Columns", PT::Integer) << prop("Items", PT::Strings)
          << prop("Values", PT::Strings);
        break;
    case UserFormKind::Button:
        l = controlProperties(false) + focusProperties();
        l << prop("Cancel", PT::Boolean) << prop("Caption", PT::Text) << prop("Default", PT::Boolean);
        break;
    case UserFormKind::DbDateTime:
        l = controlProperties(true) + focusProperties() + dataProperties();
        l << prop("ShowButton", PT::Boolean);
        break;
    case UserFormKind::DbLookup:
        l = controlProperties(true) + focusProperties() + dataProperties();
        l << prop("LookupField", PT::Text) << prop("LookupTable", PT::Component)
          << prop("Selected", PT::Strings)
          << prop("Style", PT::Enumeration, {"csDropDown", "csDropDownList"});
        break;
    case UserFormKind::ScrollBox:
        l = controlProperties(true) + focusProperties();
        l << prop("BorderStyle", PT::Enumeration, {"bsNone", "bsSingle"})
          << prop("HorzScrollBar", PT::Integer) << prop("VertScrollBar", PT::Integer);
        break;
    case UserFormKind::MainMenu:
    case UserFormKind::Kept:
        // No properties: these classes are kept as they are, and UserFormClassHasProperty gives no
        // answer for them.
        break;
    }
    // Sorted by name, so every kind lists its properties alphabetically.
    std::sort(l.begin(), l.end(),
              [](const UserFormProperty& a, const UserFormProperty& b) { return a.name < b.name; });
    return l;
}

} // namespace

QList<UserFormProperty> UserFormClassProperties(UserFormKind kind)
{
    return propertiesOf(kind);
}

std::optional<bool> UserFormClassHasProperty(QByteArrayView className, QByteArrayView property)
{
    const UserFormClass* cls = FindUserFormClass(className.toByteArray());
    // No answer (nullopt) for unknown, Kept and MainMenu classes, so callers can tell "no such
    // property" from "no table for this class".
    if (!cls || cls->kind == UserFormKind::Kept || cls->kind == UserFormKind::MainMenu) return std::nullopt;
    const qsizetype dot = property.indexOf('.');
    // Only the part before the first dot is looked up, so Font.Height is checked as Font and
    // Items.Strings as Items.
    const QByteArrayView head = dot < 0 ? property : property.first(dot);
    // Each kind's list is built on first use and kept for later calls.
    static QHash<int, QList<UserFormProperty>> cache;
    auto it = cache.find(int(cls->kind));
    if (it == cache.end()) it = cache.insert(int(cls->kind), propertiesOf(cls->kind));
    for (const UserFormProperty& p : *it)
        if (p.name == head) return true;
    // Name is in no list, but every class answered for here has one.
    return head == "Name";
}
