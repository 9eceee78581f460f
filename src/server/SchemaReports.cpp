// Reports and documents: editable report texts, ID-card templates, label printer layouts,
// agency billing, the signature report catalogue, and the user-defined form store.
#include "SchemaDefs.h"

namespace SiteSchemaDefs {

QList<Table> reportTables()
{
    QList<Table> t;
    const QString uk = QStringLiteral("UniqueKey");

    // Rich-text (RTF) paragraphs that a site words itself; rows come with the product's
    // installation and only ReportText is edited.
    t << Table{QStringLiteral("CFGCustomReportText"),
               {uniqueKey(uk), str(QStringLiteral("OwnerModule"), 30), str(QStringLiteral("ReportName"), 100),
                str(QStringLiteral("ReportSection"), 100), integer(QStringLiteral("Pos")),
                memo(QStringLiteral("ReportText"))},
               {Index{QStringLiteral("IX_CFGCustomReportText_Report"),
                      {QStringLiteral("OwnerModule"), QStringLiteral("ReportName"), QStringLiteral("Pos")}}},
               uk};

    // ID-card layouts; margins in inches (0 to 0.125).
    t << Table{QStringLiteral("CFGINMATEIDTEMPLATES"),
               {uniqueKey(), str(QStringLiteral("TITLE"), 50), str(QStringLiteral("ColorValue"), 30),
                str(QStringLiteral("IDLAYOUT"), 12).withDefault(QStringLiteral("'PORTRAIT'")),
                flt(QStringLiteral("MarginTop")).withDefault(QStringLiteral("0")),
                flt(QStringLiteral("MarginBottom")).withDefault(QStringLiteral("0")),
                flt(QStringLiteral("MarginLeft")).withDefault(QStringLiteral("0")),
                flt(QStringLiteral("MarginRight")).withDefault(QStringLiteral("0"))},
               {}};

    // Label sheet layouts, lengths in the printer setup's unit (inches).
    t << Table{QStringLiteral("CfgLabelPrinters"),
               {uniqueKey(uk), str(QStringLiteral("Description"), 50), flt(QStringLiteral("PageWidth")),
                flt(QStringLiteral("PageHeight")), flt(QStringLiteral("MarginTop")),
                flt(QStringLiteral("MarginBottom")), flt(QStringLiteral("MarginLeft")),
                flt(QStringLiteral("MarginRight")), boolean(QStringLiteral("Portrait"), true),
                small(QStringLiteral("ColumnCount")).withDefault(QStringLiteral("1")),
                flt(QStringLiteral("RowSpacing")).withDefault(QStringLiteral("0")),
                str(QStringLiteral("ColumnPositions"), 100)},
               {Index{QStringLiteral("IX_CfgLabelPrinters_Description"), {QStringLiteral("Description")}}},
               uk};

    // Jurisdictions billed for their inmates (AgencyFKey = CfgAgncy.UniqueKey).
    t << Table{
        QStringLiteral("AgencyBilling"),
        {uniqueKey(uk), keyRef(QStringLiteral("AgencyFKey")).required(),
         boolean(QStringLiteral("ChargeFirstDay"), false), boolean(QStringLiteral("ChargeLastDay"), false),
         boolean(QStringLiteral("ChargeCheckOut"), false), boolean(QStringLiteral("ChargeCheckIn"), false),
         currency(QStringLiteral("Amount")).withDefault(QStringLiteral("0"))},
        {Index{QStringLiteral("IX_AgencyBilling_Agency"), {QStringLiteral("AgencyFKey")}, true}},
        uk};

    // Reports that carry signatures. ExportType: 0 PDF, 1 RTF, 2 XLS. ReportDesigner: "C"
    // external report file, "R" built-in report engine.
    t << Table{QStringLiteral("CfgSignatureReports"),
               {uniqueKey(uk), str(QStringLiteral("ReportName"), 100),
                str(QStringLiteral("ProgramGroup"), 30), boolean(QStringLiteral("Used"), false),
                boolean(QStringLiteral("ShowSignatureFrameError"), true),
                integer(QStringLiteral("ExportType")).withDefault(QStringLiteral("0")),
                str(QStringLiteral("ReportDesigner"), 10), str(QStringLiteral("SubReportParamNames"), 255)},
               {Index{QStringLiteral("IX_CfgSignatureReports_Group"),
                      {QStringLiteral("ProgramGroup"), QStringLiteral("ReportName")}}},
               uk};

    // The signatures a report needs. SignatureType: 1 inmate, 2 officer, 4 witness;
    // DeviceType 0 is the 1x5 pad; ComPort the pad number 1 or 2.
    t << Table{QStringLiteral("CfgSignatureFields"),
               {uniqueKey(uk), keyRef(QStringLiteral("ReportTypeFKey")), integer(QStringLiteral("Pos")),
                str(QStringLiteral("Caption"), 50),
                integer(QStringLiteral("DeviceType")).withDefault(QStringLiteral("0")),
                str(QStringLiteral("SignatureField"), 128), str(QStringLiteral("BindingField"), 128),
                integer(QStringLiteral("SignatureType")),
                integer(QStringLiteral("ComPort")).withDefault(QStringLiteral("1")),
                boolean(QStringLiteral("Capture"), true)},
               {Index{QStringLiteral("IX_CfgSignatureFields_Report"),
                      {QStringLiteral("ReportTypeFKey"), QStringLiteral("Pos")}}},
               uk};

    // User-defined forms: the types with their default design and report, the fields a
    // form of a type may bind to (sel_fieldtype 1 text ... 8 lookup), and the site's forms.
    const QString lk = QStringLiteral("uniquekey");
    t << Table{QStringLiteral("cfg_userdef_formtype"),
               {uniqueKey(lk), integer(QStringLiteral("form_type")).required(),
                str(QStringLiteral("form_name"), 100), blob(QStringLiteral("form_dfm")),
                blob(QStringLiteral("form_rpt"))},
               {Index{QStringLiteral("IX_cfg_userdef_formtype_type"), {QStringLiteral("form_type")}, true}},
               lk};
    t << Table{QStringLiteral("cfg_userdef_formfields"),
               {uniqueKey(lk), keyRef(QStringLiteral("userdef_formtype_fkey")),
                str(QStringLiteral("sel_fieldname"), 128), integer(QStringLiteral("sel_fieldtype"))},
               {Index{QStringLiteral("IX_cfg_userdef_formfields_type"),
                      {QStringLiteral("userdef_formtype_fkey"), QStringLiteral("sel_fieldtype"),
                       QStringLiteral("sel_fieldname")}}},
               lk};
    // FORM_NAME is unique among all forms of every type (letter case ignored).
    t << Table{QStringLiteral("cfg_userdef_forms"),
               {uniqueKey(), integer(QStringLiteral("FORM_TYPE")).required(),
                str(QStringLiteral("FORM_NAME"), 50), blob(QStringLiteral("FORM_DFM")),
                blob(QStringLiteral("FORM_RPT"))},
               {Index{QStringLiteral("IX_cfg_userdef_forms_FORM_NAME"), {QStringLiteral("FORM_NAME")}, true},
                Index{QStringLiteral("IX_cfg_userdef_forms_FORM_TYPE"), {QStringLiteral("FORM_TYPE")}}}};
    return t;
}

} // namespace SiteSchemaDefs
