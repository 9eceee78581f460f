#include "editors/faInmateStatus.h"

#include "app/dmVARDO.h"
#include "foundation/SiteSettingDeclarations.h"
#include "settings/dmSharedINI.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace {
const SiteSetting& kMandatory = SiteSettings::InmateStatusMandatory;

QString group()
{
    return QString::fromLatin1(kMandatory.group);
}
QString name()
{
    return QString::fromLatin1(kMandatory.name);
}
} // namespace

TfraInmateStatus::TfraInmateStatus(const EditorContext& modules, QWidget* parent)
    : CodeGridFrame(modules.vardoModule().dtsInmateStatus, QStringLiteral("wwDBGrid1"),
                    // DAILYRATE is not a column of the status table: the grid leaves it out.
                    {DbGridColumn::text(QStringLiteral("INMATESTATUS"), 2, QStringLiteral("INMATESTATUS")),
                     DbGridColumn::text(QStringLiteral("DESCRIPTION"), 60, QStringLiteral("DESCRIPTION")),
                     DbGridColumn::text(QStringLiteral("DAILYRATE"), 10, QStringLiteral("DAILYRATE"))},
                    parent),
      m_modules(modules)
{
    setObjectName(QStringLiteral("fraInmateStatus"));
    cbkInmateStatusMandatory = new QCheckBox(QStringLiteral("Inmate Status Mandatory on Inmate Record?"),
                                             closeButton()->parentWidget());
    cbkInmateStatusMandatory->setObjectName(QStringLiteral("cbkInmateStatusMandatory"));
    bottomRow()->insertWidget(0, cbkInmateStatusMandatory);
    connect(cbkInmateStatusMandatory, &QCheckBox::toggled, this,
            &TfraInmateStatus::cbkInmateStatusMandatoryClick);
}

void TfraInmateStatus::readMandatory()
{
    // Off when the setting is absent or cannot be read; "1" (or another text that reads as
    // on, as the product's other readers take it) ticks the box.
    const bool on = m_modules.sharedIni && m_modules.sharedIni->GetBooleanValue(group(), name(), false);
    const QSignalBlocker quiet(cbkInmateStatusMandatory);
    cbkInmateStatusMandatory->setChecked(on);
}

void TfraInmateStatus::cbkInmateStatusMandatoryClick()
{
    if (!m_modules.sharedIni) return;
    m_modules.sharedIni->WriteVariableValue(
        group(), name(), cbkInmateStatusMandatory->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}
