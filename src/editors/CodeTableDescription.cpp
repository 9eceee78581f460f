#include "editors/CodeTableDescription.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/fmClassEdit.h"
#include "editors/fmCourtEdit.h"
#include "editors/fmINSCountryCodesEdit.h"
#include "editors/fmJudgeEdit.h"
#include "editors/fmRelationshipEdit.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"

namespace {

const QString CR = QStringLiteral("\r");

// The text of a field of the current row ("" when the list has no such field or row).
QString text(DataSet* ds, const char* field)
{
    Field* f = ds ? ds->findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asString() : QString();
}

const QString NoRecordsToDelete = QStringLiteral("There are no records to delete.");
const QString NoRecordsToView = QStringLiteral("There are no records to view.");
const QString NoRecordsToViewOrEdit = QStringLiteral("There are no records to view or edit.");
const QString AreYouSure = QStringLiteral("Are you sure you want to delete this record?");

DbGridColumn col(const char* field, int width, const QString& title)
{
    return DbGridColumn::text(QString::fromLatin1(field), width, title);
}
RecordViewField fld(const char* field, int width, const QString& label)
{
    return RecordViewField::edit(QString::fromLatin1(field), width, label);
}

// Binds a description to a dataset and data source member of the data module (members of
// one of its groups, Group).
template <class D, class Group>
void bind(CodeTableDescription& d, D* Group::*dataSet, DataSource* Group::*source, const char* dataSetName,
          const char* sourceName)
{
    d.dataSet = [dataSet](TdtmVARDO& m) -> DataSet* { return m.*dataSet; };
    d.dataSource = [source](TdtmVARDO& m) { return m.*source; };
    d.dataSetName = QString::fromLatin1(dataSetName);
    d.dataSourceName = QString::fromLatin1(sourceName);
}
#define BIND(d, ds, src) bind(d, &TdtmVARDO::ds, &TdtmVARDO::src, #ds, #src)

CodeTableDescription base(CodeTableMember member, const char* name, const char* windowClass, const char* caption,
                          const char* menuCommand, const char* menuCaption)
{
    CodeTableDescription d;
    d.member = member;
    d.name = QString::fromLatin1(name);
    d.windowClass = QString::fromLatin1(windowClass);
    d.caption = QString::fromLatin1(caption);
    d.menuCommand = QString::fromLatin1(menuCommand);
    d.menuCaption = QString::fromLatin1(menuCaption);
    return d;
}

template <class W>
void editWindow(CodeTableDescription& d, const char* editClass, const char* caption)
{
    d.editClass = QString::fromLatin1(editClass);
    d.editCaption = QString::fromLatin1(caption);
    d.editWindow = [](QWidget* owner) -> QDialog* { return new W(owner); };
}

QList<CodeTableDescription> build()
{
    using M = CodeTableMember;
    QList<CodeTableDescription> list;

    {
        auto d = base(M::Court, "Court", "TfrmCourt", "Court Configuration", EditorCommand::CourtConfiguration,
                      "C&ourt Configuration");
        BIND(d, tblCFGCOURT, dsCFGCOURT);
        // As wide as the columns' texts (20 and 30 characters).
        d.columns = {col("COURT", 20, QStringLiteral("Court")), col("ADDRESS1", 30, QStringLiteral("Street Address")),
                     col("ADDRESS2", 30, QStringLiteral("Mailing Address"))};
        editWindow<TfrmCourtEdit>(d, "TfrmCourtEdit", "Add/Edit Court");
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        d.deleteQuestion = [](DataSet* ds) { return QStringLiteral("Delete Court: <") + text(ds, "COURT") + QStringLiteral("> ?"); };
        list << d;
    }
    {
        auto d = base(M::Judge, "Judge", "TfrmCFGJUDGE", "Judge List", EditorCommand::JudgeList, "&Judge List");
        BIND(d, tblCFGJUDGE, dsCFGJUDGE);
        d.columns = {col("JUDGE", 20, QStringLiteral("Judge"))};
        editWindow<TfrmJudgeEdit>(d, "TfrmJudgeEdit", "Add or Edit Judge");
        // No empty check on either command: the question is asked with an empty name.
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Judge:") + CR + CR + QStringLiteral("Judge: ") + text(ds, "JUDGE") +
                   QStringLiteral("?") + CR + CR;
        };
        list << d;
    }
    {
        auto d = base(M::Classification, "Classification", "TfrmCFGCLASS", "Prisoner Classification List",
                      EditorCommand::PrisonerClassification, "&Prisoner Classification Code");
        BIND(d, tblCFGCLASS, dsCFGCLASS);
        d.columns = {col("CODE", 8, QStringLiteral("Code")), col("CLASSDESC", 56, QStringLiteral("Code Description"))};
        editWindow<TfrmClassEdit>(d, "TfrmClassEdit", "Add/Edit Classification");
        d.emptyOnView = EmptyListMessage::information(QStringLiteral("There are no records available to view."));
        d.emptyOnDelete = d.emptyOnView;
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Classification:") + CR + CR + QStringLiteral("Code: ") + text(ds, "CODE") + CR +
                   CR + QStringLiteral(" - ") + text(ds, "CLASSDESC") + QStringLiteral("?") + CR + CR;
        };
        list << d;
    }
    {
        auto d = base(M::Relationship, "Relationship", "TfrmCFGRelationship", "Relationship to Inmate List",
                      EditorCommand::Relationships, "Visit/JailBook Relationship");
        BIND(d, tblCfgRelationship, dtsCfgRelationship);
        d.columns = {col("RELATIONSHIP", 20, QStringLiteral("Relationship"))};
        editWindow<TfrmRelationshipEdit>(d, "TfrmRelationshipEdit", "Enter Relationship to Inmate");
        d.gridDoubleClick = false;
        d.deleteQuestion = [](DataSet* ds) { return QStringLiteral("Delete relationship: ") + text(ds, "RELATIONSHIP"); };
        list << d;
    }
    {
        auto d = base(M::CountryCodes, "Country Codes", "TfrmINSCountryCodes", "ICE Country Codes",
                      EditorCommand::IceCountryCodes, "ICE Country Codes");
        BIND(d, tblINSCountryCodes, dtsINSCountryCodes);
        d.columns = {col("COUNTRY", 55, QStringLiteral("Country")),
                     col("COUNTRYCODE", 10, QStringLiteral("Country Code")),
                     DbGridColumn::checkBox(QStringLiteral("Notification"), 5, QStringLiteral("Notification"))};
        for (auto [f, w] : {std::pair{"FirstName", 15}, {"MiddleName", 15}, {"LastName", 20}, {"Street", 30},
                            {"City", 18}, {"State", 2}, {"Zipcode", 5}, {"Email", 40}, {"PhoneNumber", 13},
                            {"FaxNumber", 13}})
            d.columns << col(f, w, QString::fromLatin1(f));
        editWindow<TfrmINSCountryCodesEdit>(d, "TfrmINSCountryCodesEdit", "Add/Edit ICE Country Codes");
        d.gridDoubleClick = false;
        d.gridEditable = true;
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Code: <") + text(ds, "COUNTRYCODE") + QStringLiteral("> ?");
        };
        list << d;
    }
    {
        auto d = base(M::Movement, "Movement", "TfrmCFGMOVE", "Movement Destination / Location List",
                      EditorCommand::MovementDestinations, "&Movement Destination / Location List");
        BIND(d, tblCFGMOVE, dsCFGMOVE);
        d.columns = {col("MOVEMENT", 22, QStringLiteral("Movement")), col("DESCRIPT", 48, QStringLiteral("Description")),
                     DbGridColumn::checkBox(QStringLiteral("IsMovement"), 11, QStringLiteral("Movement"))};
        d.editCaption = QStringLiteral("Movement Type");
        d.fields = {fld("MOVEMENT", 30, QStringLiteral("Type Of Movement")),
                    fld("DESCRIPT", 50, QStringLiteral("Description")),
                    RecordViewField::checkBox(QStringLiteral("IsMovement"), 5, QStringLiteral("Movement Location"))};
        d.emptyOnView = EmptyListMessage::information(NoRecordsToView);
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        d.protectedField = QStringLiteral("MOVEMENT");
        d.protectedValues = {QStringLiteral("MOVE TO CELL"), QStringLiteral("REMOVE FROM CELL")};
        d.newRowDefaults = {{QStringLiteral("IsMovement"), false}};
        d.refreshAfterAdd = true;
        d.refreshAfterDelete = false;
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Movement Record for: ") + CR + CR + QStringLiteral("Movement:  ") +
                   text(ds, "MOVEMENT").trimmed() + CR + CR + QStringLiteral("Description:  ") +
                   text(ds, "DESCRIPT").trimmed() + QStringLiteral("?") + CR;
        };
        list << d;
    }
    {
        auto d = base(M::Vehicle, "Vehicle", "TfrmVehicle", "Vehicle Configuration",
                      EditorCommand::VehicleConfiguration, "&Vehicle Configuration");
        BIND(d, tblCFGVEH, dsCFGVEH);
        d.columns = {col("VEHICLE", 10, QStringLiteral("Vehicle")), col("DESCRIPT", 50, QStringLiteral("Description"))};
        d.editCaption = QStringLiteral("Transaction Type");
        d.fields = {fld("VEHICLE", 10, QStringLiteral("Vehicle")), fld("DESCRIPT", 50, QStringLiteral("Description"))};
        d.emptyOnView = EmptyListMessage::information(NoRecordsToView);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Vehicle Code?") + CR + CR + QStringLiteral("VEHICLE: ") + text(ds, "VEHICLE") +
                   CR + CR + QStringLiteral("DESCRIPTION: ") + text(ds, "DESCRIPT");
        };
        list << d;
    }
    {
        auto d = base(M::InstitutionalCharges, "Institutional Charges", "TfrmCFGINCHARGES", "Institutional Charges",
                      EditorCommand::InstitutionalCharges, "Institutional Charges");
        BIND(d, tblCFGINCHG, dsCFGINCHG);
        d.columns = {col("CHARGECODE", 17, QStringLiteral("CHARGE CODE")),
                     col("CHARGEDESC", 60, QStringLiteral("CHARGE DESC.")), col("PENALTY", 20, QStringLiteral("PENALTY"))};
        d.editCaption = QStringLiteral("Institutional Charges");
        d.fields = {fld("CHARGECODE", 30, QStringLiteral("CHARGE CODE")),
                    fld("CHARGEDESC", 60, QStringLiteral("CHARGE DESC.")), fld("PENALTY", 20, QStringLiteral("PENALTY"))};
        d.stayOnTop = true;
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.refreshAfterDelete = false;
        d.deleteQuestion = [](DataSet*) { return AreYouSure; };
        list << d;
    }
    {
        auto d = base(M::LogCodes, "Log Codes", "TfrmCFGLOGCODE", "Log Code List", EditorCommand::JailLogCodes,
                      "Jail &Log Codes");
        BIND(d, tblCFGLOGCODE, dsCFGLOGCODE);
        d.columns = {col("LOGCODE", 8, QStringLiteral("Log Code")), col("CODEDESC", 40, QStringLiteral("Description")),
                     DbGridColumn::colour(QStringLiteral("COLOR"), 10, QStringLiteral("Color")).asReadOnly(),
                     DbGridColumn::checkBox(QStringLiteral("ConsulateNotificationLogCode"), 13,
                                            QStringLiteral("Notify Consulate")),
                     DbGridColumn::mapped(QStringLiteral("LogTypeUse"), 17, QStringLiteral("Log Type"),
                                          {{QStringLiteral("A"), QStringLiteral("Activity")},
                                           {QStringLiteral("W"), QStringLiteral("Watch")},
                                           {QStringLiteral("B"), QStringLiteral("Activity/Watch")}})};
        d.editCaption = QStringLiteral("Log Code Info");
        d.fields = {fld("LOGCODE", 10, QStringLiteral("Log Code")),
                    RecordViewField::colour(QStringLiteral("COLOR"), 15,
                                            QStringLiteral("Color To Be Show On Jail Log Grid For This Code")),
                    fld("CODEDESC", 40, QStringLiteral("Description")),
                    RecordViewField::checkBox(QStringLiteral("ConsulateNotificationLogCode"), 5,
                                              QStringLiteral("Notify Consulate")),
                    RecordViewField::valueList(QStringLiteral("LogTypeUse"), 30, QStringLiteral("Log Type"),
                                               {{QStringLiteral("Activity"), QStringLiteral("A")},
                                                {QStringLiteral("Watch"), QStringLiteral("W")},
                                                {QStringLiteral("Activity/Watch"), QStringLiteral("B")}}),
                    RecordViewField::valueList(QStringLiteral("AutomaticCountAdjustmentType"), 25,
                                               QStringLiteral("Adjustment Count"),
                                               {{QStringLiteral("Do not adjust"), 0},
                                                {QStringLiteral("Increment Head Count"), 1},
                                                {QStringLiteral("Decrement Head Count"), 2}})};
        d.labelsBelow = true;
        d.emptyOnView = EmptyListMessage::warning(NoRecordsToView);
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        d.cancelPendingAfterAdd = true;
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Log Code:") + CR + CR + QStringLiteral("Code: ") + text(ds, "LOGCODE") + CR + CR +
                   QStringLiteral(" - ") + text(ds, "CODEDESC") + QStringLiteral("?") + CR + CR;
        };
        list << d;
    }
    {
        auto d = base(M::MedicalServiceCodes, "Medical Service Codes", "TfrmCFGMEDSVC", "Medical Service Codes",
                      EditorCommand::MedServiceCodes, "Med Service Codes");
        BIND(d, tblCFGMEDSVC, dsCFGMEDSVC);
        d.columns = {col("MEDSVCCODE", 9, QStringLiteral("Med Code")),
                     col("MEDSVCCODEDESC", 48, QStringLiteral("Med Service Description")),
                     col("CHARGE", 10, QStringLiteral("Cost"))};
        d.editCaption = QStringLiteral("Medical Service");
        d.fields = {fld("MEDSVCCODE", 7, QStringLiteral("Med Code")),
                    fld("MEDSVCCODEDESC", 30, QStringLiteral("Med Service Description")),
                    fld("CHARGE", 10, QStringLiteral("Cost"))};
        d.gridDoubleClick = false;
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.openRule = CodeTableOpenRule::OnCreateWhenClosedKeepOpen;
        d.refreshAfterDelete = false;
        d.deleteQuestion = [](DataSet*) { return AreYouSure; };
        list << d;
    }
    {
        auto d = base(M::WorkRelease, "Work Release", "TfrmCFGWorkRelease", "Work Release Types",
                      EditorCommand::WorkRelease, "&Work Release");
        BIND(d, tblCFGWORKREL, dsCFGWORKREL);
        d.columns = {col("WORKRELTYPE", 11, QStringLiteral("Type")),
                     DbGridColumn::colour(QStringLiteral("WORKRELCOLOR"), 16, QStringLiteral("Color")).asUpperCase(),
                     col("WORKRELDESC", 30, QStringLiteral("Description"))};
        d.editCaption = QStringLiteral("Transaction Type");
        d.fields = {fld("WORKRELTYPE", 10, QStringLiteral("Type")),
                    RecordViewField::colour(QStringLiteral("WORKRELCOLOR"), 15, QStringLiteral("Cloth Color")),
                    fld("WORKRELDESC", 30, QStringLiteral("Description"))};
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.openRule = CodeTableOpenRule::OnCreateWhenClosedKeepOpen;
        d.refreshAfterDelete = false;
        d.cancelPendingAfterAdd = true;
        d.deleteQuestion = [](DataSet*) { return AreYouSure; };
        list << d;
    }
    {
        auto d = base(M::MedicalLabs, "Medical Labs", "TfrmCFGMedLab", "Medical Labs Info", EditorCommand::MedicalLabs,
                      "Medical Labs");
        BIND(d, tblCFGMedLab, dsCFGMedLab);
        d.columns = {col("MEDLABCODE", 5, QStringLiteral("Lab Code")),
                     col("MEDLABDESC", 30, QStringLiteral("Lab Code Description")), col("CHARGE", 10, QStringLiteral("Cost"))};
        d.editCaption = QStringLiteral("Record View");
        d.fields = {fld("MEDLABCODE", 4, QStringLiteral("Lab Code")),
                    fld("MEDLABDESC", 30, QStringLiteral("Lab Code Description")), fld("CHARGE", 10, QStringLiteral("Cost"))};
        d.gridDoubleClick = false;
        d.gridEditable = true;
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.openRule = CodeTableOpenRule::OnShowWhenClosedKeepOpen;
        d.refreshAfterDelete = false;
        d.deleteQuestion = [](DataSet*) { return AreYouSure; };
        list << d;
    }
    {
        auto d = base(M::EducationLevel, "Education Level", "TfrmCFGEducationLevel", "Inmate Education Levels",
                      EditorCommand::EducationLevel, "Education Level");
        BIND(d, tblCFGEducationLevel, dsCFGEducationLevel);
        d.columns = {col("LEVEL", 40, QStringLiteral("Level of Education"))};
        d.editCaption = QStringLiteral("Record View");
        d.fields = {fld("LEVEL", 40, QStringLiteral("Level of Education"))};
        d.navigator = true;
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.openRule = CodeTableOpenRule::OnCreateWhenClosedCloseOnLeave;
        d.editBeforeView = true;
        d.refreshAfterDelete = false;
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Education Level:") + CR + CR + QStringLiteral("Level: ") + text(ds, "LEVEL") +
                   QStringLiteral("?") + CR + CR;
        };
        list << d;
    }

    // The newer description-only lists share one shape.
    auto described = [&](M member, const char* name, const char* windowClass, const char* caption,
                         const char* menuCommand, const char* menuCaption, const char* dialogCaption, bool navigator,
                         std::function<QString(DataSet*)> question) {
        auto d = base(member, name, windowClass, caption, menuCommand, menuCaption);
        d.columns = {col("Description", 60, QStringLiteral("Description"))};
        d.editCaption = QString::fromLatin1(dialogCaption);
        d.fields = {fld("Description", 20, QStringLiteral("Description"))};
        d.navigator = navigator;
        d.emptyOnView = EmptyListMessage::warning(NoRecordsToView);
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        d.cancelPendingAfterAdd = true;
        d.deleteQuestion = std::move(question);
        return d;
    };
    auto descriptionQuestion = [](const char* head, const char* label) {
        const QString h = QString::fromLatin1(head), l = QString::fromLatin1(label);
        return [h, l](DataSet* ds) {
            return h + CR + CR + l + text(ds, "Description") + QStringLiteral("?") + CR + CR;
        };
    };
    {
        auto d = described(M::IncidentTypes, "Incident Types", "TfrmCFGIncidentTypes", "Incident Types List",
                           EditorCommand::IncidentTypes, "Incident Types", "Incident Types", true,
                           descriptionQuestion("Delete Incident Type:", "Code: "));
        BIND(d, qryCfgIncidentTypes, dtsCFGIncidentTypes);
        list << d;
    }
    {
        auto d = described(M::KeepFromTypes, "Keep From Types", "TfrmCFGKeepFromTypes", "Keep From Types",
                           EditorCommand::KeepFromTypes, "Keep From Types", "Keep From Types", true,
                           descriptionQuestion("Delete Keep From Type:", "Description: "));
        BIND(d, tblCfgKeepFromTypes, dtsCfgKeepFromTypes);
        list << d;
    }
    {
        auto d = described(M::SpecialRequirements, "Special Requirements", "TfrmCFGSpecialRequirements",
                           "Special Requirements", EditorCommand::SpecialRequirements, "Special Requirements",
                           "Special Requirements", false,
                           descriptionQuestion("Delete Special Requirement:", "Description: "));
        BIND(d, tblCfgSpecialRequirements, dtsCfgSpecialRequirements);
        d.columns = {col("Description", 30, QStringLiteral("Description")),
                     DbGridColumn::checkBox(QStringLiteral("MealService"), 5, QStringLiteral("Meal Service"))};
        d.fields = {fld("Description", 20, QStringLiteral("Description")),
                    RecordViewField::checkBox(QStringLiteral("MealService"), 5, QStringLiteral("Meal Service"))};
        d.newRowDefaults = {{QStringLiteral("MealService"), false}};
        list << d;
    }
    {
        auto d = described(M::ConditionAttitude, "Condition and Attitude", "TfrmCFGConditionAttitude",
                           "Condition and Attitude List", EditorCommand::ConditionAttitude, "Condition and Attitude",
                           "Conditions and Attitudes", true,
                           descriptionQuestion("Delete Condition/Attitude Type:", "Code: "));
        BIND(d, qryCfgConditionAttitude, dsCfgConditionAttitude);
        list << d;
    }
    {
        auto d = described(M::WatchTypes, "Watch Types", "TfrmCFGWatchType", "Watch Types", EditorCommand::WatchTypes,
                           "Watch Types", "Watch Type", true,
                           descriptionQuestion("Delete Watch Type:", "Description: "));
        BIND(d, qryCfgWatchType, dsCfgWatchType);
        d.columns = {col("Code", 8, QStringLiteral("Code")), col("Description", 35, QStringLiteral("Description")),
                     col("TimeInterval", 20, QStringLiteral("Check Interval in Minutes"))};
        d.fields = {fld("Code", 5, QStringLiteral("Code")), fld("Description", 35, QStringLiteral("Description")),
                    fld("TimeInterval", 10, QStringLiteral("Check Interval in Minutes"))};
        d.confirmCancel = false;
        d.refreshAfterAdd = true;
        d.refreshAfterEdit = true;
        list << d;
    }
    return list;
}

}  // namespace

const QList<CodeTableDescription>& CodeTableDescriptions()
{
    static const QList<CodeTableDescription> list = build();
    return list;
}

const CodeTableDescription& CodeTableDescriptionOf(CodeTableMember member)
{
    for (const CodeTableDescription& d : CodeTableDescriptions())
        if (d.member == member) return d;
    Q_UNREACHABLE();
}

const CodeTableDescription* FindCodeTableDescription(const QString& windowClass)
{
    for (const CodeTableDescription& d : CodeTableDescriptions())
        if (d.windowClass == windowClass) return &d;
    return nullptr;
}
