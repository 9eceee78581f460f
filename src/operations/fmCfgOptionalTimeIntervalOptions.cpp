/*
 * Builds the check box, the minutes box and the label beside it on the dialog body and binds the
 * first two to their site settings. It then keeps the label showing the bound minutes as hours and
 * minutes. The label is filled once after loading and again each time the dialog reports a change.
 */
#include "operations/fmCfgOptionalTimeIntervalOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TfrmCfgOptionalTimeIntervalOptions::TfrmCfgOptionalTimeIntervalOptions(QWidget* AOwner)
    : TSettingsDialog(AOwner)
{
    setObjectName(QStringLiteral("frmCfgOptionalTimeIntervalOptions"));
    setWindowTitle(QStringLiteral("Optional Time Interval Options"));
    btnCancel->setText(QStringLiteral("&Cancel"));

    cbUseOptionalTimeInterval =
        new QCheckBox(QStringLiteral("Use Optional Time Interval To Define Days"), Body());
    cbUseOptionalTimeInterval->setObjectName(QStringLiteral("cbUseOptionalTimeInterval"));
    auto* minutesLabel = new QLabel(QStringLiteral("Time Interval Minutes:"), Body());
    seTimeIntervalMinutes = new QSpinBox(Body());
    seTimeIntervalMinutes->setObjectName(QStringLiteral("seTimeIntervalMinutes"));
    minutesLabel->setBuddy(seTimeIntervalMinutes);
    lblHourAndMinutes = new QLabel(Body());
    lblHourAndMinutes->setObjectName(QStringLiteral("lblHourAndMinutes"));
    // Four digits and the arrows.
    seTimeIntervalMinutes->setMinimumWidth(
        seTimeIntervalMinutes->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 40);
    // Sized for 1439, the widest value in range: "(23 hours 59 minutes)" is longer than the "(24
    // hours 0 minutes)" that 1440 gives, so the label never grows while the minutes change.
    lblHourAndMinutes->setMinimumWidth(
        lblHourAndMinutes->fontMetrics().horizontalAdvance(HoursAndMinutes(1439)));

    auto* grid = new QGridLayout(Body());
    grid->addWidget(cbUseOptionalTimeInterval, 0, 0, 1, 3);
    grid->addWidget(minutesLabel, 1, 0);
    grid->addWidget(seTimeIntervalMinutes, 1, 1);
    grid->addWidget(lblHourAndMinutes, 1, 2);
    // Only the label's column stretches, so extra width goes to the label and the box keeps its
    // measured size.
    grid->setColumnStretch(2, 1);

    Bind(cbUseOptionalTimeInterval, SiteSettings::UseOptionalTimeInterval);
    Bind(seTimeIntervalMinutes, SiteSettings::OptionalTimeIntervalMinutes); // 1 to 1440 whole minutes
    // Any change reported by the dialog rewrites the label from the box's current value, not only
    // a change of the minutes.
    connect(this, &TSettingsDialog::Changed, this, &TfrmCfgOptionalTimeIntervalOptions::ShowHoursAndMinutes);
    Load(); // the stored settings are shown from the start; loading them is no change
    // Fills the label for the value just loaded, so it is right before any change is reported.
    ShowHoursAndMinutes();
    AfterConstruction();
}

QString TfrmCfgOptionalTimeIntervalOptions::HoursAndMinutes(int minutes)
{
    // Negative input is raised to 0 before dividing; 1440 gives 24 and 0, 125 gives 2 and 5.
    const int shown = qMax(0, minutes);
    return QStringLiteral("(%1 hours %2 minutes)").arg(shown / 60).arg(shown % 60);
}

void TfrmCfgOptionalTimeIntervalOptions::ShowHoursAndMinutes()
{
    lblHourAndMinutes->setText(HoursAndMinutes(seTimeIntervalMinutes->value()));
}
