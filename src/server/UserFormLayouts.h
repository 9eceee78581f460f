#pragma once
// The stored layouts of the classification interview (user-defined form type 1), written
// with the form stream library: the base layout every interview form starts from (a
// scroll box with the centred heading, the data source the designed controls bind to,
// the menu with "Print" and "Exit", and the designer component with its protected
// items), and the demonstration site's designed interview over the fields it lists.
//
//   QByteArray dfm = UserFormLayouts::baseInterviewForm().write();
#include "formstream/FormDocument.h"

#include <QList>
#include <QString>

namespace UserFormLayouts {

// Field kinds of cfg_userdef_formfields.sel_fieldtype.
enum FieldKind
{
    TextField = 1,
    MemoField = 2,
    YesNoField = 3,
    ChoiceField = 4,
    PictureField = 5,
    OptionField = 6,
    DateTimeField = 7,
    LookupField = 8,
};

struct InterviewField
{
    QString name;
    int kind;
};

// The names of the base layout's parts.
inline constexpr char ScrollBoxName[] = "sbxClassificationForm";
inline constexpr char DataSourceName[] = "dsDataSource";
inline constexpr char DesignerName[] = "cmpFormDesigner";

FormDocument baseInterviewForm();
// The demonstration interview: the base layout with designed controls over demoFields().
FormDocument demoInterviewForm();
QList<InterviewField> demoFields();

} // namespace UserFormLayouts
