/*
 * Builds two layouts of a classification interview form as FormDocument trees. baseInterviewForm
 * creates the root form with a client-aligned scroll box holding a centred title, then a data
 * source, a main menu and a form designer as further children of the root. demoInterviewForm
 * starts from that base, finds the scroll box by ScrollBoxName under the root and appends labels
 * and data-aware controls to it. Each control bound through the local bound helper names one field
 * of demoFields as its DataField and DataSourceName as its DataSource. The small helpers wrap C
 * literals as FormValue integers, texts, identifiers and string lists.
 */
#include "server/UserFormLayouts.h"

#include <utility>

namespace UserFormLayouts {

namespace {

using Props = std::initializer_list<std::pair<const char*, FormValue>>;

FormValue I(qint64 v)
{
    return FormValue::integer(v);
}
// The literal is decoded as Latin-1, so any byte above 0x7F becomes the Latin-1 character of that
// byte, not a UTF-8 sequence.
FormValue S(const char* text)
{
    return FormValue::text(QString::fromLatin1(text));
}
// Identifiers are kept as bytes and stay distinct from quoted text: Id("clBtnFace") is a name,
// while S("Tahoma") is a string value.
FormValue Id(const char* name)
{
    return FormValue::identifier(QByteArray(name));
}
// Each item becomes a text value, in the given order; used for the ".Strings" list properties.
FormValue Strings(std::initializer_list<const char*> texts)
{
    std::vector<FormValue> items;
    for (const char* t : texts)
        items.push_back(S(t));
    return FormValue::list(std::move(items));
}

// Properties are appended in initializer order, so the order written in each call is the order
// they have in the object.
FormObject object(const char* className, const char* name, Props props)
{
    FormObject o{QByteArray(className), QByteArray(name)};
    for (const auto& [key, value] : props)
        o.properties().append(QByteArray(key), value);
    return o;
}

// Bold heading text, its own font.
void boldFont(FormObject& o, int height)
{
    o.properties().append("Font.Charset", Id("DEFAULT_CHARSET"));
    o.properties().append("Font.Color", Id("clWindowText"));
    o.properties().append("Font.Height", I(height));
    o.properties().append("Font.Name", S("Tahoma"));
    o.properties().append("Font.Style", FormValue::set({QByteArray("fsBold")}));
    o.properties().append("ParentFont", FormValue::boolean(false));
}

// Shared by the form's ClientWidth and ClientHeight, the scroll box size and the title width (760
// - 4 = 756).
constexpr int kClientWidth = 760;
constexpr int kClientHeight = 560;

} // namespace

// The root's children are appended in this order: scroll box, data source, menu, designer. The
// non-visual ones sit on one row at Top 520, at Left 24, 56 and 88.
FormDocument baseInterviewForm()
{
    FormObject form = object("TfrmClassificationInterview", "frmClassificationInterview",
                             {{"Left", I(0)},
                              {"Top", I(0)},
                              {"Caption", S("Inmate Assessment For - Housing/Needs/Worker")},
                              {"ClientHeight", I(kClientHeight)},
                              {"ClientWidth", I(kClientWidth)},
                              {"Color", Id("clBtnFace")},
                              {"Font.Charset", Id("DEFAULT_CHARSET")},
                              {"Font.Color", Id("clWindowText")},
                              {"Font.Height", I(-11)},
                              {"Font.Name", S("Tahoma")},
                              {"Font.Style", FormValue::set({})},
                              {"Menu", Id("MainMenu1")},
                              {"OldCreateOrder", FormValue::boolean(false)},
                              {"Position", Id("poScreenCenter")},
                              {"OnShow", Id("FormShow")},
                              {"PixelsPerInch", I(96)},
                              {"TextHeight", I(13)}});
    // The box is sized to the client area and also aligned alClient. The demo form finds it under
    // this name, so renaming it here breaks the lookup there.
    FormObject box = object("TScrollBox", ScrollBoxName,
                            {{"Left", I(0)},
                             {"Top", I(0)},
                             {"Width", I(kClientWidth)},
                             {"Height", I(kClientHeight)},
                             {"Align", Id("alClient")},
                             {"Color", Id("clWindow")},
                             {"ParentColor", FormValue::boolean(false)},
                             {"TabOrder", I(0)}});
    // AutoSize is off and the width is fixed at 756, so taCenter centres the caption across the
    // client width rather than around the text.
    FormObject title = object("TLabel", "lblTitle",
                              {{"Left", I(0)},
                               {"Top", I(8)},
                               {"Width", I(kClientWidth - 4)},
                               {"Height", I(23)},
                               {"Alignment", Id("taCenter")},
                               {"AutoSize", FormValue::boolean(false)},
                               {"Caption", S("CLASSIFICATION INTERVIEW")}});
    boldFont(title, -19);
    box.appendChild(std::move(title));
    form.appendChild(std::move(box));
    // Bound controls refer to this component by the same DataSourceName identifier.
    form.appendChild(object("TDataSource", DataSourceName, {{"Left", I(24)}, {"Top", I(520)}}));

    // The menu's name matches the form's Menu property, "MainMenu1"; each OnClick names a handler
    // identifier.
    FormObject menu = object("TMainMenu", "MainMenu1", {{"Left", I(56)}, {"Top", I(520)}});
    FormObject print = object("TMenuItem", "P1", {{"Caption", S("Print")}});
    print.appendChild(object("TMenuItem", "ClassificationInterviewForm1",
                             {{"Caption", S("Classification Interview Form")},
                              {"OnClick", Id("ClassificationInterviewForm1Click")}}));
    menu.appendChild(std::move(print));
    menu.appendChild(object("TMenuItem", "Exit1", {{"Caption", S("Exit")}, {"OnClick", Id("Exit1Click")}}));
    form.appendChild(std::move(menu));

    // The same three names, Exit1, MainMenu1 and P1, go into each of the Locked, Protected and
    // Transparent lists; they match the menu objects created above, so renaming a menu item means
    // changing all three lists.
    form.appendChild(object("TFormDesigner", DesignerName,
                            {{"Active", FormValue::boolean(false)},
                             {"DisplayGrid", FormValue::boolean(true)},
                             {"SnapToGrid", FormValue::boolean(true)},
                             {"GridColor", Id("clBlack")},
                             {"ShowMoveSizeHint", FormValue::boolean(false)},
                             {"ShowComponentHint", FormValue::boolean(true)},
                             {"ShowNonVisual", FormValue::boolean(false)},
                             {"DragAxis", FormValue::boolean(true)},
                             {"AlignmentLines", FormValue::set({"alLeft", "alTop", "alRight", "alBottom"})},
                             {"KeyboardLockedProtected", FormValue::boolean(true)},
                             {"LockedControls.Strings", Strings({"Exit1", "MainMenu1", "P1"})},
                             {"ProtectedControls.Strings", Strings({"Exit1", "MainMenu1", "P1"})},
                             {"TransparentControls.Strings", Strings({"Exit1", "MainMenu1", "P1"})},
                             {"Left", I(88)},
                             {"Top", I(520)}}));
    return FormDocument(std::move(form));
}

// Eight fields, one per kind except text, which has two. Each name is the DataField of exactly one
// control in demoInterviewForm: text fields use TDBEdit, the memo TDBMemo, yes/no a TDBCheckBox,
// choice a TDBComboBox, option a TDBRadioGroup, date-time the date picker and lookup the lookup
// combo.
QList<InterviewField> demoFields()
{
    return {{QStringLiteral("INTERVIEWER"), TextField},        {QStringLiteral("HOUSING_NEEDS"), TextField},
            {QStringLiteral("MEDICAL_NOTES"), MemoField},      {QStringLiteral("KEEP_SEPARATE"), YesNoField},
            {QStringLiteral("CUSTODY_REQUEST"), ChoiceField},  {QStringLiteral("WORK_ELIGIBLE"), OptionField},
            {QStringLiteral("INTERVIEW_DATE"), DateTimeField}, {QStringLiteral("OFFICER"), LookupField}};
}

FormDocument demoInterviewForm()
{
    FormDocument doc = baseInterviewForm();
    // Relies on the base form having the scroll box as a child of the root; every later append
    // goes through this pointer into doc's tree.
    FormObject* box = doc.root().findChild(ScrollBoxName);
    // Plain caption labels with a fixed 110 by 13 size, appended directly to the scroll box.
    auto label = [&](const char* name, int left, int top, const char* caption) {
        box->appendChild(object("TLabel", name,
                                {{"Left", I(left)},
                                 {"Top", I(top)},
                                 {"Width", I(110)},
                                 {"Height", I(13)},
                                 {"Caption", S(caption)}}));
    };
    // Takes the object by value, adds the field and the data source, and returns it for appending.
    auto bound = [](FormObject o, const char* field) {
        o.properties().append("DataField", S(field));
        o.properties().append("DataSource", Id(DataSourceName));
        return o;
    };

    // Tab order restarts inside the group box: its controls use 0 to 3, while the scroll box's own
    // children use 0 to 5.
    FormObject general = object("TGroupBox", "grpGeneral",
                                {{"Left", I(16)},
                                 {"Top", I(44)},
                                 {"Width", I(720)},
                                 {"Height", I(112)},
                                 {"Caption", S(" Interview ")},
                                 {"TabOrder", I(0)}});
    general.appendChild(object("TLabel", "lblInterviewer",
                               {{"Left", I(16)},
                                {"Top", I(28)},
                                {"Width", I(60)},
                                {"Height", I(13)},
                                {"Caption", S("Interviewer")}}));
    general.appendChild(bound(
        object("TDBEdit", "dbeInterviewer",
               {{"Left", I(130)}, {"Top", I(24)}, {"Width", I(220)}, {"Height", I(21)}, {"TabOrder", I(0)}}),
        "INTERVIEWER"));
    // Labels sit 4 pixels below their edit's top (28 against 24) so a 13-high caption lines up
    // with the text of a 21-high edit.
    general.appendChild(object("TLabel", "lblDate",
                               {{"Left", I(380)},
                                {"Top", I(28)},
                                {"Width", I(80)},
                                {"Height", I(13)},
                                {"Caption", S("Interview Date")}}));
    general.appendChild(bound(
        object("TwwDBDateTimePicker", "dtpInterviewDate",
               {{"Left", I(490)}, {"Top", I(24)}, {"Width", I(200)}, {"Height", I(21)}, {"TabOrder", I(1)}}),
        "INTERVIEW_DATE"));
    general.appendChild(object("TLabel", "lblOfficer",
                               {{"Left", I(16)},
                                {"Top", I(68)},
                                {"Width", I(80)},
                                {"Height", I(13)},
                                {"Caption", S("Escorting Officer")}}));
    general.appendChild(bound(object("TwwDBLookupCombo", "lcbOfficer",
                                     {{"Left", I(130)},
                                      {"Top", I(64)},
                                      {"Width", I(220)},
                                      {"Height", I(21)},
                                      {"Tag", I(1)},
                                      {"TabOrder", I(2)}}),
                              "OFFICER"));
    // The check box stores "T" when checked and "F" when unchecked in KEEP_SEPARATE.
    general.appendChild(bound(object("TDBCheckBox", "chkKeepSeparate",
                                     {{"Left", I(380)},
                                      {"Top", I(66)},
                                      {"Width", I(260)},
                                      {"Height", I(17)},
                                      {"Caption", S("Keep separate from general population")},
                                      {"TabOrder", I(3)},
                                      {"ValueChecked", S("T")},
                                      {"ValueUnchecked", S("F")}}),
                              "KEEP_SEPARATE"));
    box->appendChild(std::move(general));

    // Same 4-pixel offset as in the group (176 against 172). The 110-wide label ends at 126, so
    // the edit at Left 146 leaves a 20-pixel gap.
    label("lblHousing", 16, 176, "Housing needs");
    box->appendChild(bound(
        object("TDBEdit", "dbeHousingNeeds",
               {{"Left", I(146)}, {"Top", I(172)}, {"Width", I(300)}, {"Height", I(21)}, {"TabOrder", I(1)}}),
        "HOUSING_NEEDS"));
    label("lblCustody", 16, 210, "Custody requested");
    // The three items are the only entries offered for CUSTODY_REQUEST.
    box->appendChild(bound(object("TDBComboBox", "cboCustodyRequest",
                                  {{"Left", I(146)},
                                   {"Top", I(206)},
                                   {"Width", I(160)},
                                   {"Height", I(21)},
                                   {"Items.Strings", Strings({"MINIMUM", "MEDIUM", "MAXIMUM"})},
                                   {"TabOrder", I(2)}}),
                           "CUSTODY_REQUEST"));
    // Items are the captions shown and Values the codes stored: choosing "Yes" writes "Y". Two
    // columns put the buttons side by side.
    box->appendChild(bound(object("TDBRadioGroup", "rgpWorkEligible",
                                  {{"Left", I(476)},
                                   {"Top", I(166)},
                                   {"Width", I(260)},
                                   {"Height", I(64)},
                                   {"Caption", S(" Eligible for work assignments ")},
                                   {"Columns", I(2)},
                                   {"Items.Strings", Strings({"Yes", "No"})},
                                   {"Values.Strings", Strings({"Y", "N"})},
                                   {"TabOrder", I(3)}}),
                           "WORK_ELIGIBLE"));
    // A 2-pixel-high bevel with only its top line drawn, used as a separator between the upper
    // fields and the notes.
    box->appendChild(object(
        "TBevel", "bvlNotes",
        {{"Left", I(16)}, {"Top", I(244)}, {"Width", I(720)}, {"Height", I(2)}, {"Shape", Id("bsTopLine")}}));
    label("lblMedical", 16, 256, "Medical and mental health notes");
    box->appendChild(bound(
        object("TDBMemo", "memMedicalNotes",
               {{"Left", I(16)}, {"Top", I(276)}, {"Width", I(720)}, {"Height", I(96)}, {"TabOrder", I(4)}}),
        "MEDICAL_NOTES"));
    // The panel's caption is the note itself; ParentColor false keeps the explicit Color from
    // being replaced by the parent's.
    FormObject note = object("TPanel", "pnlNote",
                             {{"Left", I(16)},
                              {"Top", I(388)},
                              {"Width", I(720)},
                              {"Height", I(32)},
                              {"BevelOuter", Id("bvLowered")},
                              {"Caption", S("Review the answers with the inmate before printing.")},
                              {"Color", I(0xE1FFFF)}, // BGR: a light yellow
                              {"ParentColor", FormValue::boolean(false)},
                              {"TabOrder", I(5)}});
    box->appendChild(std::move(note));
    // A clear brush leaves only the grey outline as a signature box. Its label is placed 4 pixels
    // below the box, at 436 + 40 + 4 = 480.
    box->appendChild(object("TShape", "shpSignature",
                            {{"Left", I(16)},
                             {"Top", I(436)},
                             {"Width", I(300)},
                             {"Height", I(40)},
                             {"Brush.Style", Id("bsClear")},
                             {"Pen.Color", Id("clGray")}}));
    label("lblSignature", 24, 480, "Inmate signature");
    return doc;
}

} // namespace UserFormLayouts
