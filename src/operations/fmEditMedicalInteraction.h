#pragma once
// Reactions between Medications: one interaction row of tblCFGMedInteract (the current
// one, or the one being added), laid out as a sentence: medication "cannot be taken with"
// medication, and the reaction.
//
// Picking a medication refuses the same medication on both sides and an ordered pair
// that is stored already (each with its message; the pick is cleared, the rest of the row
// stays). OK stores the row with its reverse row, both alike (TVardoMedical::
// PostMedInteraction); with a medication or the reaction missing it says so and the
// window stays open for the correction. An error while storing is shown with the
// operation's name and the window stays open with what was entered.
//
// Spell Check checks the reaction (enabled while the row is being added or edited) with
// the spelling checker of the signed-in user: the words the user adds go to the user's own
// word list in the site configuration folder (SpellChecker::userDictionaryFile).
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

#include <QString>
#include <memory>

class DataSet;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class QAction;
class QPushButton;
class SpellChecker;
class TKvMSQuery;

class TfrmEditMedicalInteraction : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmEditMedicalInteraction(const EditorContext& modules, QWidget* owner = nullptr);
    ~TfrmEditMedicalInteraction() override;

    DbLookupCombo* dblMedName = nullptr;
    DbEdit* dbedtMedNo = nullptr;
    DbLookupCombo* dblInteractName = nullptr;
    DbEdit* dbedtMedInteractNo = nullptr;
    DbMemo* mmReactionComments = nullptr;
    QPushButton* btnSaveAndExit = nullptr; // "OK"
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSpellCheck = nullptr;
    QAction* actSpellCheck = nullptr;
    TKvMSQuery* QryCheckIfInteractionAlreadyExists = nullptr;

    // The spelling checker prepared when the window was shown (null before).
    SpellChecker* spellChecker() const { return m_checker.get(); }

    // Runs the window modally; an error while it runs is shown with the operation's name.
    int exec() override;

    static inline const QString SameMedicationText =
        QStringLiteral("Interacting medication can't be the same.");
    static inline const QString PairExistsText =
        QStringLiteral("Selected interaction already exist, please select a \ndifferent combination");
    static inline const QString IncompleteText =
        QStringLiteral("You must select a medication, interactant medication, and reaction!");
    static inline const QString NothingToCheckText = QStringLiteral("There are no comments to spell check.");

public slots:
    // A medication was picked in the first / the second drop-down (the row of the
    // medication table at that index).
    void dblMedNameCloseUp(int index);
    void dblInteractNameCloseUp(int index);
    void btnSaveAndExitClick();
    void btnCancelClick();
    void actSpellCheckExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void picked(int index, bool first);
    int pairCount(const QString& medicationNo, const QString& interactNo);
    void prepareSpellChecker();
    void updateActions();

    const EditorContext m_modules;
    DataSet* m_pairs = nullptr;
    DataSet* m_medications = nullptr;
    bool m_openedMedications = false;
    bool m_shown = false;
    bool m_left = false;
    std::unique_ptr<SpellChecker> m_checker;
};
