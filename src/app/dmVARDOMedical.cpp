// Medical settings in the configuration data module (see dmVARDOMedical.h).
#include "app/dmVARDOMedical.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSource.h"
#include "platform/UnitOfWork.h"

using VardoCatalogue::Decl;

// Each dataset is registered with the module by name, beside its data source and on the jail
// connection, and then gets its fields in order through Decl. The two helper queries at the end
// must exist before any pair operation runs, because those operations open them.
void TVardoMedical::Create()
{
    TdtmVARDO& m = Module();
    tblCFGMedication = m.Table("tblCFGMedication", "dsCFGMedication", dsCFGMedication, m.dbJail,
                               QStringLiteral("CFGMEDICATION"));
    // MEDICATIONNO is 15 characters wide here, as it is for both MEDICATIONNO and INTERACTNO of
    // the interaction table. So any medication number fits on either side of an interaction row.
    Decl(tblCFGMedication)
        .str("MEDICATIONNAME", 30)
        .str("MEDICATIONNO", 15)
        .uniqueKey()
        .money("COST")
        .str("MEDICATIONDESCR", 50)
        .str("MEDICATIONPURPOSE", 50);

    tblCFGMedInteract = m.Table("tblCFGMedInteract", "dsCFGMedInteract", dsCFGMedInteract, m.dbJail,
                                QStringLiteral("CFGMEDINTERACTION"));
    Decl(tblCFGMedInteract)
        .str("INTERACTNO", 15)
        .str("INTERACTNAME", 30)
        .str("MEDICATIONNO", 15)
        .str("MEDICATIONNAME", 30)
        .memo("REACTION")
        .uniqueKey();

    tblCFGGlobalFees = m.Table("tblCFGGlobalFees", "dtsCFGGlobalFees", dtsCFGGlobalFees, m.dbJail,
                               QStringLiteral("CFGGlobalFees"));
    // GetFees accepts only the names in GlobalFeeColumns. A column added here but not there stays
    // declared yet is refused by GetFees.
    Decl(tblCFGGlobalFees)
        .currency("DAILYFEE")
        .currency("BOOKINGFEE")
        .flt("COMMISION")
        .flt("STATETAX")
        .currency("ORDERS_MAX_AMOUNT")
        .boolean("NEG_BAL")
        .def(false)
        .boolean("INDIGENT_ACCOUNTS")
        .def(false)
        .boolean("INDIGENT_ZERO_BALANCE")
        .def(false)
        .boolean("INDIGENT_NO_DEPOSITS")
        .def(false)
        .integer("INDIGENT_TIME_LIMIT")
        .integer("INDIGENT_BALANCE_AMT")
        .boolean("ALLOW_OUTSTANDING_ORDERS")
        .def(false)
        .integer("INMATE_DEPOSIT_AMT")
        .currency("GLOBALMEDVISITCOST")
        .uniqueKey();

    // The rows the pair operations change beside the list's own row: through datasets, so
    // that they take record locks, and with the insert rule for the reverse rows they add.
    const QString interactColumns =
        QStringLiteral("SELECT INTERACTNO, INTERACTNAME, MEDICATIONNO, MEDICATIONNAME, REACTION, UNIQUEKEY\n"
                       "FROM CFGMEDINTERACTION\n");
    // This query selects one ordered pair. OpenMedInteractPair passes the numbers swapped to reach
    // the reverse row: the reverse of (10003, 10002) is the row MEDICATIONNO 10002, INTERACTNO
    // 10003.
    m_medInteractPair = m.Query("qryMedInteractPair", "dsMedInteractPair", m_medInteractPairSource, m.dbJail,
                                interactColumns + QStringLiteral("WHERE MEDICATIONNO = :MEDICATIONNO AND "
                                                                 "INTERACTNO = :INTERACTNO"));
    // DeleteMedication binds the same number to both parameters. This yields every row naming that
    // medication on either side.
    m_medInteractNaming = m.Query(
        "qryMedInteractNaming", "dsMedInteractNaming", m_medInteractNamingSource, m.dbJail,
        interactColumns + QStringLiteral("WHERE MEDICATIONNO = :MEDICATIONNO OR INTERACTNO = :INTERACTNO"));
    // Both helper queries write to CFGMEDINTERACTION. They declare the same six fields as
    // tblCFGMedInteract, so text and setText use one set of names for the list and the helpers.
    for (TKvMSQuery* q : {m_medInteractPair, m_medInteractNaming}) {
        q->setUpdateTableName(QStringLiteral("CFGMEDINTERACTION"));
        Decl(q)
            .str("INTERACTNO", 15)
            .str("INTERACTNAME", 30)
            .str("MEDICATIONNO", 15)
            .str("MEDICATIONNAME", 30)
            .memo("REACTION")
            .uniqueKey();
    }
}

namespace {

// The field is looked up by its Latin-1 name on every call. Nothing is cached.
QString text(DataSet* ds, const char* field)
{
    return ds->fieldByName(QString::fromLatin1(field))->asString();
}

void setText(DataSet* ds, const char* field, const QString& value)
{
    ds->fieldByName(QString::fromLatin1(field))->setAsString(value);
}

// True while the current row holds unposted changes. PostMedInteraction writes the list's row only
// in this case, and EditGlobalFees returns early so a refresh cannot discard an edit in progress.
bool pending(const DataSet* ds)
{
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

// Closes a helper query on every way out of an operation.
struct ClosedOnLeaving
{
    // The query is not owned here. It stays a member of the group and is only closed.
    DataSet* query;
    // Runs on a normal return and also when an exception leaves the scope, so a failed unit of
    // work does not leave the helper open.
    ~ClosedOnLeaving() { TKvDataModule::CloseQuietly(query); }
};

} // namespace

// Every call reopens the same query object, so the rows of the previous call are gone. A caller
// must finish walking one result before asking for the next pair.
DataSet* TVardoMedical::OpenMedInteractPair(const QString& medicationNo, const QString& interactNo)
{
    OpenWithParams(m_medInteractPair, QStringLiteral("MEDICATIONNO;INTERACTNO"),
                   QVariantList{medicationNo, interactNo});
    return m_medInteractPair;
}

void TVardoMedical::PostMedInteraction(const MedInteraction& pair)
{
    TdtmVARDO& m = Module();
    DataSet* rows = tblCFGMedInteract;
    // The numbers are trimmed before the check, so a number of blanks only is refused the same as
    // an empty one.
    if (pair.medicationNo.trimmed().isEmpty() || pair.interactNo.trimmed().isEmpty())
        throw EKvException(QStringLiteral("An interaction needs the numbers of both medications."));
    // Trimmed values are compared, so "10002" and "10002 " count as the same medication and are
    // refused.
    if (pair.medicationNo.trimmed() == pair.interactNo.trimmed())
        throw EKvException(QStringLiteral("Interacting medication can't be the same."));
    // The pair as the database holds it now: its reverse row is the one to keep alike or
    // to remove.
    QString oldNo, oldInteract, ownKey;
    // Only a row already stored has an old pair. For an insert, oldNo stays empty and the removal
    // of the old reverse row below is skipped.
    if (rows->active() && !rows->isEmpty() && rows->state() != DataSetState::Insert) {
        const bool editing = rows->state() == DataSetState::Edit;
        Field* no = rows->fieldByName(QStringLiteral("MEDICATIONNO"));
        Field* interact = rows->fieldByName(QStringLiteral("INTERACTNO"));
        // In Edit state oldValue gives the stored number from before the user's changes. In Browse
        // the current value already is the stored one.
        oldNo = (editing ? no->oldValue() : no->value()).toString();
        oldInteract = (editing ? interact->oldValue() : interact->value()).toString();
        // Rows carrying this key are skipped in the loops below. The list's own row is therefore
        // never deleted or overwritten through a helper query, and it is written only by its own
        // post at the end.
        ownKey = text(rows, "UNIQUEKEY");
    }
    // The list's row is not named here: a failure before its own post leaves it pending
    // with what the user entered.
    const ClosedOnLeaving closer{m_medInteractPair};
    UnitOfWork::run(*m.dbJail, [&] {
        // For example, stored (10003, 10002) edited to (10003, 10004) is changed. The rows (10002,
        // 10003) are removed, then the reverse (10004, 10003) is updated or added.
        const bool changed = oldNo != pair.medicationNo || oldInteract != pair.interactNo;
        if (!oldNo.isEmpty() && changed) {
            DataSet* old = OpenMedInteractPair(oldInteract, oldNo);
            // The loop calls next() only for a row it keeps. A deletion already brings the
            // following row under the cursor, so advancing after it would skip a row.
            for (old->first(); !old->eof();) {
                if (text(old, "UNIQUEKEY") == ownKey)
                    old->next();
                else
                    old->deleteRecord();
            }
        }
        DataSet* reverse = OpenMedInteractPair(pair.interactNo, pair.medicationNo);
        // The names are swapped for the reverse row. Its MEDICATIONNAME is the interacting
        // medication's name, and its INTERACTNAME is the medication's own name.
        auto fill = [&] {
            setText(reverse, "MEDICATIONNAME", pair.interactName);
            setText(reverse, "INTERACTNAME", pair.medicationName);
            setText(reverse, "REACTION", pair.reaction);
        };
        bool found = false;
        // Every matching row other than the list's own is brought in line, duplicates included.
        // found records that at least one existed.
        for (reverse->first(); !reverse->eof(); reverse->next()) {
            if (text(reverse, "UNIQUEKEY") == ownKey) continue;
            found = true;
            reverse->edit();
            fill();
            reverse->post();
        }
        // The new reverse row gets only the swapped numbers and the copied values. Its UNIQUEKEY
        // comes from the table's insert rule.
        if (!found) {
            reverse->append();
            setText(reverse, "MEDICATIONNO", pair.interactNo);
            setText(reverse, "INTERACTNO", pair.medicationNo);
            fill();
            reverse->post();
        }
        // The list's row is posted last, after the reverse rows were written. Its fields are set
        // from pair, so the stored row matches the values used for the reverse, not whatever the
        // grid held.
        if (pending(rows)) {
            setText(rows, "MEDICATIONNO", pair.medicationNo);
            setText(rows, "MEDICATIONNAME", pair.medicationName);
            setText(rows, "INTERACTNO", pair.interactNo);
            setText(rows, "INTERACTNAME", pair.interactName);
            setText(rows, "REACTION", pair.reaction);
            rows->post();
        }
    });
}

void TVardoMedical::DeleteMedInteraction()
{
    TdtmVARDO& m = Module();
    DataSet* rows = tblCFGMedInteract;
    // With no open table or no current row, nothing happens and nothing is raised.
    if (!rows->active() || rows->isEmpty()) return;
    // The pair and key are read before the unit of work, because the row is deleted inside it.
    const QString no = text(rows, "MEDICATIONNO");
    const QString interact = text(rows, "INTERACTNO");
    const QString ownKey = text(rows, "UNIQUEKEY");
    const ClosedOnLeaving closer{m_medInteractPair};
    UnitOfWork::run(*m.dbJail, {rows}, [&] {
        DataSet* reverse = OpenMedInteractPair(interact, no);
        // This uses the same loop as PostMedInteraction. The list's own key is kept, and a
        // deletion moves the cursor forward by itself.
        for (reverse->first(); !reverse->eof();) {
            if (text(reverse, "UNIQUEKEY") == ownKey)
                reverse->next();
            else
                reverse->deleteRecord();
        }
        // The list's row goes after its reverse rows, in the same unit.
        rows->deleteRecord();
    });
}

int TVardoMedical::MedicationInteractionCount(const QString& medicationNo, const QString& uniqueKey)
{
    // An empty number has no interactions to delete, so both queries are skipped.
    if (medicationNo.isEmpty()) return 0;
    SqlConnection* db = Module().dbJail;
    const int sharing =
        ExecuteScalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM CFGMEDICATION (READUNCOMMITTED)\n"
                                     "WHERE MEDICATIONNO = :MEDICATIONNO AND UNIQUEKEY <> :UNIQUEKEY"),
                      {medicationNo, uniqueKey}, 1)
            .toInt();
    // When another medication row shares the number, for example two rows with MEDICATIONNO 10002,
    // the interactions still name the remaining one. In that case 0 is returned and none are
    // deleted.
    if (sharing > 0) return 0;
    // The number is bound to both parameters. A row naming it as medication or as interaction is
    // counted once.
    return ExecuteScalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM CFGMEDINTERACTION (READUNCOMMITTED)\n"
                                        "WHERE MEDICATIONNO = :MEDICATIONNO OR INTERACTNO = :INTERACTNO"),
                         {medicationNo, medicationNo}, 1)
        .toInt();
}

void TVardoMedical::DeleteMedication()
{
    TdtmVARDO& m = Module();
    DataSet* meds = tblCFGMedication;
    if (!meds->active() || meds->isEmpty()) return;
    const QString no = text(meds, "MEDICATIONNO");
    const QString key = text(meds, "UNIQUEKEY");
    {
        const ClosedOnLeaving closer{m_medInteractNaming};
        UnitOfWork::run(*m.dbJail, {meds}, [&] {
            // Decided in the unit: what another station stored meanwhile counts.
            if (MedicationInteractionCount(no, key) > 0) {
                OpenWithParams(m_medInteractNaming, QStringLiteral("MEDICATIONNO;INTERACTNO"),
                               QVariantList{no, no});
                // Each deletion shrinks the result, so the loop ends when every row naming the
                // number is gone.
                while (!m_medInteractNaming->isEmpty())
                    m_medInteractNaming->deleteRecord();
            }
            meds->deleteRecord();
        });
    }
    // After the unit, the interaction list is reread so the deleted rows disappear. This happens
    // only when the list is open and in Browse, which leaves a pending edit untouched.
    if (tblCFGMedInteract->active() && tblCFGMedInteract->state() == DataSetState::Browse)
        RefreshKeepingPosition(tblCFGMedInteract);
}

void TVardoMedical::EditGlobalFees()
{
    DataSet* fees = tblCFGGlobalFees;
    if (pending(fees)) return;
    // Read again: another station may have added the row since the table was opened.
    if (fees->active())
        fees->refresh();
    else
        fees->open();
    // An empty table gets a new row in Insert state, and otherwise the single row goes into Edit.
    // Either way the caller's post stores it.
    if (fees->isEmpty())
        fees->append(); // the insert rule gives it its key
    else
        fees->edit();
}

void TVardoMedical::SetSortOrders()
{
    // Medications are ordered by name, and entries with the same name by number.
    SetOrderFields(tblCFGMedication, QStringLiteral("MEDICATIONNAME;MEDICATIONNO"));
}

const QStringList& TVardoMedical::GlobalFeeColumns()
{
    // The list is built once on first use. Its spellings are the ones GetFees places into the
    // statement.
    static const QStringList columns = {QStringLiteral("DAILYFEE"),
                                        QStringLiteral("BOOKINGFEE"),
                                        QStringLiteral("COMMISION"),
                                        QStringLiteral("STATETAX"),
                                        QStringLiteral("ORDERS_MAX_AMOUNT"),
                                        QStringLiteral("NEG_BAL"),
                                        QStringLiteral("INDIGENT_ACCOUNTS"),
                                        QStringLiteral("INDIGENT_ZERO_BALANCE"),
                                        QStringLiteral("INDIGENT_NO_DEPOSITS"),
                                        QStringLiteral("INDIGENT_TIME_LIMIT"),
                                        QStringLiteral("INDIGENT_BALANCE_AMT"),
                                        QStringLiteral("ALLOW_OUTSTANDING_ORDERS"),
                                        QStringLiteral("INMATE_DEPOSIT_AMT"),
                                        QStringLiteral("GLOBALMEDVISITCOST")};
    return columns;
}

double TVardoMedical::GetFees(const QString& sFieldName)
{
    DataSet* scratch = Module().qryCFGGeneric;
    try {
        // The column name is the one caller text placed into the statement: only the
        // spelling from the fixed list of fee columns is used.
        QString column;
        // The name is trimmed and compared without case. For example, " dailyfee " matches and the
        // statement uses "DAILYFEE".
        for (const QString& c : GlobalFeeColumns())
            if (c.compare(sFieldName.trimmed(), Qt::CaseInsensitive) == 0) column = c;
        if (column.isEmpty())
            throw EKvException(QStringLiteral("'%1' is not a fee of CFGGlobalFees.").arg(sFieldName));
        TdtmVARDO::PrepareScratch(
            scratch, QStringLiteral("SELECT %1 FROM CFGGlobalFees (READUNCOMMITTED)").arg(column), {}, {});
        scratch->open();
        // An empty table gives 0.0. Otherwise the value comes from the row the opened query is on.
        const double fee = scratch->isEmpty() ? 0.0 : scratch->field(0)->asFloat();
        scratch->close();
        return fee;
    } catch (const std::exception& e) {
        TKvDataModule::CloseQuietly(scratch);
        TKvDataModule::ShowError(MsgKind::Warning, e, QStringLiteral(" TdtmVARDO.GetFees"));
        return 0.0;
    }
}
