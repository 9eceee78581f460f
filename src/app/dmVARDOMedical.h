#pragma once
// Medical settings in the configuration data module: medications, their interactions and
// the global fees (with the fee reader GetFees).
//
// Interactions are pairs of rows, (A, B) and its reverse (B, A) with the names swapped and
// the same reaction. The writes below keep both rows of a pair alike and reach the
// database whole or not at all (one unit of work on the jail connection); they go through
// datasets, so a row another station holds stops them with the usual lock message before
// anything is kept:
//
//   m.PostMedInteraction({"10003", "WARFARIN 5MG", "10002", "IBUPROFEN 200MG", "Bleeding"});
//   m.DeleteMedInteraction();   // the current row of tblCFGMedInteract and its reverse
//   m.DeleteMedication();       // the current medication and every interaction naming it
#include "app/dmVARDOPart.h"

#include <QStringList>

class DataSet;
class DataSource;
class TKvMSQuery;
class TKvMSTable;

// The values of an interaction row: the medication, the one it cannot be taken with, and
// the reaction.
struct MedInteraction
{
    QString medicationNo;
    QString medicationName;
    QString interactNo;
    QString interactName;
    QString reaction;
};

class TVardoMedical : public TVardoPart<TVardoMedical>
{
public:
    TKvMSTable* tblCFGMedication = nullptr;
    DataSource* dsCFGMedication = nullptr;
    TKvMSTable* tblCFGMedInteract = nullptr;
    DataSource* dsCFGMedInteract = nullptr;
    TKvMSTable* tblCFGGlobalFees = nullptr;
    DataSource* dtsCFGGlobalFees = nullptr;

    // Column sFieldName of the first row of CFGGlobalFees; a name that is not one of its
    // columns is refused. 0 (after a warning) on error.
    double GetFees(const QString& sFieldName);
    // The columns of CFGGlobalFees that GetFees accepts.
    static const QStringList& GlobalFeeColumns();

    // Stores the row of tblCFGMedInteract being added or edited with these values and makes
    // its reverse row say the same: the reverse is added when missing, else given the names
    // and the reaction; when the edit changed either medication, the reverse row of the old
    // pair goes. A pair joining a medication with itself is refused (EKvException). On
    // failure nothing is kept and the row stays in its state with its values.
    void PostMedInteraction(const MedInteraction& pair);
    // Deletes the current row of tblCFGMedInteract and its reverse row (when there is one).
    void DeleteMedInteraction();
    // The interaction rows that go with the medication of this number and key when it is
    // deleted: those naming the number on either side, none while another medication has
    // the same number (the rows then still name that one).
    int MedicationInteractionCount(const QString& medicationNo, const QString& uniqueKey);
    // Deletes the current row of tblCFGMedication with the interactions that go with it
    // (MedicationInteractionCount); tblCFGMedInteract is read again when open.
    void DeleteMedication();
    // Opens tblCFGGlobalFees when needed and puts its row into edit; a site without the row
    // gets one added (stored by the caller's post).
    void EditGlobalFees();

protected:
    void Create();
    void SetSortOrders();

private:
    // The rows of one ordered pair (MEDICATIONNO, INTERACTNO) / every row naming a number.
    DataSet* OpenMedInteractPair(const QString& medicationNo, const QString& interactNo);
    TKvMSQuery* m_medInteractPair = nullptr;
    DataSource* m_medInteractPairSource = nullptr;
    TKvMSQuery* m_medInteractNaming = nullptr;
    DataSource* m_medInteractNamingSource = nullptr;
};
