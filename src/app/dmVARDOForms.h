#pragma once
// User-defined forms in the configuration data module: the form store the classification
// interview and the forms' designer read and write.
#include "app/dmVARDOPart.h"

class DataSource;
class TKvMSQuery;

class TVardoForms : public TVardoPart<TVardoForms>
{
public:
    TKvMSQuery* qryCfg_UserDef_Forms = nullptr;
    DataSource* dsCfg_UserDef_Forms = nullptr; // :FORM_TYPE

protected:
    void Create();
};
