#pragma once
// The editor of one label printer type ("Label Printing Configuration"): paper (from a
// printer's paper list, or typed), orientation, margins, 1 to 4 columns with the left of
// each, row spacing, and a sample sheet in the preview frame that follows every change.
//
//   TLabelConfiguration config = ...;
//   if (EditLabelConfiguration(config)) ... store config
#include "desktop/utThemeSupport.h"
#include "reportlayouts/LabelSampleReport.h"

#include <memory>

class DataSet;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class SqlConnection;
class TfraReportPreviewer;

class TfrmRBLabelConfiguration : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmRBLabelConfiguration(QWidget* AOwner = nullptr);
    ~TfrmRBLabelConfiguration() override;

    void LoadFromRecord(const TLabelConfiguration& config);
    void SaveToRecord(TLabelConfiguration& config) const;

    QLineEdit* edConfigName;
    QComboBox* cbxPrinterName;
    QComboBox* cbxPaperName;
    QDoubleSpinBox* edWidth;
    QDoubleSpinBox* edHeight;
    QRadioButton* rbPortrait;
    QRadioButton* rbLandscape;
    QLabel* imgOrientation;
    QDoubleSpinBox* edMarginTop;
    QDoubleSpinBox* edMarginBottom;
    QDoubleSpinBox* edMarginLeft;
    QDoubleSpinBox* edMarginRight;
    QSpinBox* edColumns;
    QDoubleSpinBox* edColumnLeft[4];
    QDoubleSpinBox* edRowSpacing;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TfraReportPreviewer* fraReportPreviewer;

    // The paper names offered for a printer; the standard sizes without one.
    static QStringList PaperNames(const QString& printerName);

public slots:
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillPaperList();
    void PaperChosen();
    void ColumnsChanged();
    void Changed();
    void ApplyValues();
    void UpdateOrientationPicture();

    TLabelConfiguration m_sample;
    std::unique_ptr<SqlConnection> m_numbersConnection;
    std::unique_ptr<DataSet> tblDummyRecords;
    std::unique_ptr<BandedReport> ppLabelConfigReport;
    bool m_loading = false;
};

bool EditLabelConfiguration(TLabelConfiguration& config, QWidget* owner = nullptr);
