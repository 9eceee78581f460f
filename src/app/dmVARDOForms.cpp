// User-defined forms in the configuration data module (see dmVARDOForms.h).
#include "app/dmVARDOForms.h"

#include "app/dmVARDO.h"
#include "foundation/KvMSAccess.h"

void TVardoForms::Create()
{
    TdtmVARDO& m = Module();
    // Updates go to the form store keyed by UNIQUEKEY (the generated statements of the
    // dataset core write exactly the changed columns of cfg_userdef_forms).
    qryCfg_UserDef_Forms =
        m.Query("qryCfg_UserDef_Forms", "dsCfg_UserDef_Forms", dsCfg_UserDef_Forms, m.dbJail,
                QStringLiteral("SELECT * FROM cfg_userdef_forms\n"
                               "WHERE FORM_TYPE = :FORM_TYPE"));
    qryCfg_UserDef_Forms->paramByName(QStringLiteral("FORM_TYPE")).dataType = FieldType::Integer;
    qryCfg_UserDef_Forms->setUpdateTableName(QStringLiteral("cfg_userdef_forms"));
    qryCfg_UserDef_Forms->setKeyFields(QStringLiteral("UNIQUEKEY"));
}
