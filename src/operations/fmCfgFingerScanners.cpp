/*
 * Builds the fingerprint scanner settings dialog: three editors laid out in a form on the settings
 * body, each bound to a site setting. The capture box is bound to the values "0" and "1" in item
 * order, so No stores 0 and Yes stores 1. AfterConstruction runs last, after every Bind.
 */
#include "operations/fmCfgFingerScanners.h"

#include "widgets/NumberSpinBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

namespace S = SiteSettings;

TfrmCfgFingerScanners::TfrmCfgFingerScanners(QWidget* AOwner) : TSettingsDialog(AOwner)
{
    setObjectName(QStringLiteral("frmCfgFingerScanners"));
    setWindowTitle(QStringLiteral("Fingerprint Scanner Options"));
    btnOK->setText(QStringLiteral("&OK"));
    btnCancel->setText(QStringLiteral("&Cancel"));
    cbCaptureFingers = new QComboBox(this);
    cbCaptureFingers->setObjectName(QStringLiteral("cbCaptureFingers"));
    cbCaptureFingers->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    edMinPrintCapture = new NumberSpinBox(this);
    edMinPrintCapture->setObjectName(QStringLiteral("edMinPrintCapture"));
    // Beyond any hand count, so that no stored number is cut when shown.
    edMinPrintCapture->setMaximum(999999);
    edMinMatchPercent = new NumberSpinBox(this);
    edMinMatchPercent->setObjectName(QStringLiteral("edMinMatchPercent"));
    // Each editor gets the width of the text "(000,000)" plus 40 pixels, so all three line up at
    // the same width.
    for (QWidget* w : std::initializer_list<QWidget*>{cbCaptureFingers, edMinPrintCapture, edMinMatchPercent})
        w->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("(000,000)")) + 40);

    auto* form = new QFormLayout(Body());
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Capture Fingerprints"), cbCaptureFingers);
    form->addRow(QStringLiteral("Minimum Prints to Capture"), edMinPrintCapture);
    form->addRow(QStringLiteral("Minimum Match Percentage"), edMinMatchPercent);

    Bind(cbCaptureFingers, S::CaptureFingerPrints, {QStringLiteral("0"), QStringLiteral("1")});
    Bind(edMinPrintCapture, S::CaptureFingerPrintsMinToCapture);
    Bind(edMinMatchPercent, S::CaptureFingerPrintsMinPercentage);
    AfterConstruction();
}
