#include "editors/CodeTableEditors.h"

#include "app/EditorRegistry.h"
#include "editors/fmCourt.h"
#include "editors/fmCFGJUDGE.h"
#include "editors/fmCFGCLASS.h"
#include "editors/fmCFGRelationship.h"
#include "editors/fmINSCountryCodes.h"
#include "editors/fmCFGMOVE.h"
#include "editors/fmVehicle.h"
#include "editors/fmCFGINCHARGES.h"
#include "editors/fmCFGLOGCODE.h"
#include "editors/fmCFGMEDSVC.h"
#include "editors/fmCFGWorkRelease.h"
#include "editors/fmCFGMedLab.h"
#include "editors/fmCFGEducationLevel.h"
#include "editors/fmCFGIncidentTypes.h"
#include "editors/fmCFGKeepFromTypes.h"
#include "editors/fmCFGSpecialRequirements.h"
#include "editors/fmCFGConditionAttitude.h"
#include "editors/fmCFGWatchType.h"

TfrmCodeTableList* CreateCodeTableWindow(CodeTableMember member, QWidget* owner)
{
    switch (member) {
    case CodeTableMember::Court: return new TfrmCourt(owner);
    case CodeTableMember::Judge: return new TfrmCFGJUDGE(owner);
    case CodeTableMember::Classification: return new TfrmCFGCLASS(owner);
    case CodeTableMember::Relationship: return new TfrmCFGRelationship(owner);
    case CodeTableMember::CountryCodes: return new TfrmINSCountryCodes(owner);
    case CodeTableMember::Movement: return new TfrmCFGMOVE(owner);
    case CodeTableMember::Vehicle: return new TfrmVehicle(owner);
    case CodeTableMember::InstitutionalCharges: return new TfrmCFGINCHARGES(owner);
    case CodeTableMember::LogCodes: return new TfrmCFGLOGCODE(owner);
    case CodeTableMember::MedicalServiceCodes: return new TfrmCFGMEDSVC(owner);
    case CodeTableMember::WorkRelease: return new TfrmCFGWorkRelease(owner);
    case CodeTableMember::MedicalLabs: return new TfrmCFGMedLab(owner);
    case CodeTableMember::EducationLevel: return new TfrmCFGEducationLevel(owner);
    case CodeTableMember::IncidentTypes: return new TfrmCFGIncidentTypes(owner);
    case CodeTableMember::KeepFromTypes: return new TfrmCFGKeepFromTypes(owner);
    case CodeTableMember::SpecialRequirements: return new TfrmCFGSpecialRequirements(owner);
    case CodeTableMember::ConditionAttitude: return new TfrmCFGConditionAttitude(owner);
    case CodeTableMember::WatchTypes: return new TfrmCFGWatchType(owner);
    }
    return nullptr;
}

void RegisterCodeTableEditors(EditorRegistry& registry)
{
    for (const CodeTableDescription& d : CodeTableDescriptions()) {
        const CodeTableMember member = d.member;
        registry.registerEditor(d.menuCommand, [member](QWidget* owner) -> QWidget* {
            return CreateCodeTableWindow(member, owner);
        });
    }
}
