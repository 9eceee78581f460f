#pragma once
// The property storage locations and the containers (bags, boxes, lockers) in each: a
// window of the linked-grids kind (TfrmLinkedGrids) whose container grid is a detail of
// the location grid through the data module's own master/detail link, with the "Property
// Items" panel holding the shared setting "Booking" / "PropertyDescriptionMandatory".
//
// Its record dialogs do not post on OK: the window first checks the pending row against
// what the database holds (a code or container name already there, a second default
// location, a code change that would strand the containers) and posts it or drops it.
// Deletes are refused while a location has containers or stored items, or while a
// container is in use or items refer to it. A check that cannot be read refuses the save
// or delete it guards, after its warning.
#include "editors/fmLinkedGrids.h"

#include <QVariant>
#include <optional>

class QCheckBox;
class QGroupBox;

class TfrmCFGPROPL : public TfrmLinkedGrids
{
    Q_OBJECT
public:
    TfrmCFGPROPL(const LinkedGridsDescription& description, const EditorContext& modules,
                 QWidget* owner = nullptr);
    ~TfrmCFGPROPL() override;

    // Each check counts rows on a query of its own over the JAIL database: true when any
    // counts. Nothing when the count could not be read; a warning naming the check has
    // then been shown.
    std::optional<bool> CheckIfPropertyLocationAlreadyExist(const QString& code);
    // Default locations other than the one of that code.
    std::optional<bool> CheckIfThereIsAlreadyDefaultLocation(const QString& code);
    std::optional<bool> CheckIfContainerAlreadyExist(const QString& container, const QVariant& locationKey);
    // Containers of the location, by its key or by its code.
    std::optional<bool> CheckIfLocationHasContainers(const QVariant& locationKey, const QString& code);
    std::optional<bool> CheckIfItemsAreStoredOnLocation(const QVariant& locationKey);
    // The container is not marked free.
    std::optional<bool> CheckIfContainerIsInUse(const QVariant& containerId);
    std::optional<bool> CheckIfItemsAreStoredInContainer(const QVariant& containerId);

    QCheckBox* descriptionMandatory() const { return m_descriptionMandatory; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool mayDelete(int level) override;
    bool acceptPendingRow(int level, bool adding) override;

private:
    bool acceptLocation(bool adding);
    bool acceptContainer(bool adding);
    void updateContainerTitle();
    void chkDescriptionMandatoryClick(bool checked);

    QGroupBox* m_containerBox = nullptr;
    QCheckBox* m_descriptionMandatory = nullptr;
    QMetaObject::Connection m_followLocation;
};

// The window's description (registered with the other linked-grids windows).
LinkedGridsDescription PropertyLocationsDescription();
