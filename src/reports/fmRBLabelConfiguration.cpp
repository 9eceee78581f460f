/*
 * Edits one label configuration: a form on the left (name, printer, paper, size, orientation,
 * margins, columns), a preview frame on the right showing a sample sheet of numbered labels. Most
 * edits call Changed, which enables OK, and ApplyValues, which copies the form into m_sample and
 * rebuilds the sample report from an in-memory SQLite table of numbers. LoadFromRecord fills the
 * form with m_loading set, so the per-field signals neither rebuild the preview nor enable OK; it
 * then rebuilds once through ColumnsChanged and disables OK. EditLabelConfiguration wraps load,
 * exec and save into one call.
 */
#include "reports/fmRBLabelConfiguration.h"

#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "platform/SqlConnection.h"
#include "reports/faReportPreviewer.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Row count of the sample table: the recursive query yields Number 1 through 80.
constexpr int kSampleLabels = 80;

// Sizes have two decimals and are limited to 0..100; PaperChosen fills them in inches.
QDoubleSpinBox* sizeBox(QWidget* parent, const char* name, double step, double value)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(2);
    box->setRange(0, 100);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

// Fallback sizes, used when the printer is unknown or reports no sizes.
const QPageSize::PageSizeId kStandardSizes[] = {QPageSize::Letter,  QPageSize::Legal, QPageSize::Executive,
                                                QPageSize::Tabloid, QPageSize::A4,    QPageSize::A5,
                                                QPageSize::A6,      QPageSize::B5,    QPageSize::Envelope10};

// Matches by display name, first among the printer's supported sizes, then among the standard
// list; with no match it returns an invalid QPageSize, which PaperChosen treats as nothing chosen.
QPageSize pageSizeNamed(const QString& printerName, const QString& paperName)
{
    const QPrinterInfo printer = QPrinterInfo::printerInfo(printerName);
    if (!printer.isNull())
        for (const QPageSize& size : printer.supportedPageSizes())
            if (size.name() == paperName) return size;
    for (QPageSize::PageSizeId id : kStandardSizes)
        if (QPageSize::name(id) == paperName) return QPageSize(id);
    return QPageSize();
}

} // namespace

// Falls back to the standard names when the printer is unknown or lists no sizes, so the list is
// never empty.
QStringList TfrmRBLabelConfiguration::PaperNames(const QString& printerName)
{
    QStringList names;
    const QPrinterInfo printer = QPrinterInfo::printerInfo(printerName);
    if (!printer.isNull())
        for (const QPageSize& size : printer.supportedPageSizes())
            names << size.name();
    if (names.isEmpty())
        for (QPageSize::PageSizeId id : kStandardSizes)
            names << QPageSize::name(id);
    return names;
}

TfrmRBLabelConfiguration::TfrmRBLabelConfiguration(QWidget* AOwner) : TOrvThemeForm(AOwner)
{
    setObjectName(QStringLiteral("frmRBLabelConfiguration"));
    setWindowTitle(QStringLiteral("Label Printing Configuration"));

    edConfigName = new QLineEdit(this);
    edConfigName->setObjectName(QStringLiteral("edConfigName"));
    edConfigName->setMaxLength(50);
    cbxPrinterName = new QComboBox(this);
    cbxPrinterName->setObjectName(QStringLiteral("cbxPrinterName"));
    cbxPaperName = new QComboBox(this);
    cbxPaperName->setObjectName(QStringLiteral("cbxPaperName"));
    // Page size defaults to 8.5 by 11 with half-unit steps.
    edWidth = sizeBox(this, "edWidth", 0.5, 8.5);
    edHeight = sizeBox(this, "edHeight", 0.5, 11);
    rbPortrait = new QRadioButton(QStringLiteral("Portrait"), this);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbPortrait->setChecked(true);
    rbLandscape = new QRadioButton(QStringLiteral("Landscape"), this);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    imgOrientation = new QLabel(this);
    imgOrientation->setObjectName(QStringLiteral("imgOrientation"));
    imgOrientation->setFixedSize(40, 40);
    edMarginTop = sizeBox(this, "edMarginTop", 0.25, 0.25);
    edMarginBottom = sizeBox(this, "edMarginBottom", 0.25, 0.25);
    edMarginLeft = sizeBox(this, "edMarginLeft", 0.25, 0.25);
    edMarginRight = sizeBox(this, "edMarginRight", 0.25, 0.25);
    edColumns = new QSpinBox(this);
    edColumns->setObjectName(QStringLiteral("edColumns"));
    edColumns->setRange(1, 4);
    edColumns->setValue(1);
    // The column-left boxes start disabled; ColumnsChanged enables those in use.
    for (int i = 0; i < 4; ++i) {
        edColumnLeft[i] =
            sizeBox(this, QStringLiteral("edColumn%1Left").arg(i + 1).toLatin1().constData(), 0.25, 0);
        edColumnLeft[i]->setEnabled(false);
    }
    edRowSpacing = sizeBox(this, "edRowSpacing", 0.05, 0);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK stays disabled until Changed runs after the dialog is visible.
    btnOK->setEnabled(false);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    fraReportPreviewer = new TfraReportPreviewer(this);
    fraReportPreviewer->setRedactionModeAvailable(true);
    // Room for a legible sample sheet (the frame asks for its whole tool bar itself).
    fraReportPreviewer->setMinimumHeight(560);

    auto* form = new QGridLayout;
    int row = 0;
    // Each row puts its caption in column 0 and its field across columns 1 to 3; the label is made
    // the field's buddy.
    auto addRow = [&](const QString& caption, QWidget* field, int span = 3) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addWidget(label, row, 0);
        form->addWidget(field, row, 1, 1, span);
        ++row;
    };
    addRow(QStringLiteral("Configuration/Menu Item Name"), edConfigName);
    addRow(QStringLiteral("Printer Name for Paper Size Option"), cbxPrinterName);
    addRow(QStringLiteral("Paper Size"), cbxPaperName);
    form->addWidget(new QLabel(QStringLiteral("Width"), this), row, 0);
    form->addWidget(edWidth, row, 1);
    form->addWidget(new QLabel(QStringLiteral("Height"), this), row, 2);
    form->addWidget(edHeight, row, 3);
    ++row;
    auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->addWidget(rbPortrait);
    orientationLayout->addWidget(rbLandscape);
    orientationLayout->addStretch();
    orientationLayout->addWidget(imgOrientation);
    form->addWidget(orientation, row++, 0, 1, 4);
    auto* margins = new QGroupBox(QStringLiteral("Margins"), this);
    auto* marginsLayout = new QGridLayout(margins);
    const QPair<const char*, QDoubleSpinBox*> marginBoxes[] = {
        {"Top", edMarginTop}, {"Bottom", edMarginBottom}, {"Left", edMarginLeft}, {"Right", edMarginRight}};
    // The index places four boxes in a 2 by 2 grid: i=0 at row 0 columns 0/1, i=1 at row 0 columns
    // 2/3, i=2 at row 1 columns 0/1, i=3 at row 1 columns 2/3.
    for (int i = 0; i < 4; ++i) {
        marginsLayout->addWidget(new QLabel(QString::fromLatin1(marginBoxes[i].first), margins), i / 2,
                                 (i % 2) * 2);
        marginsLayout->addWidget(marginBoxes[i].second, i / 2, (i % 2) * 2 + 1);
    }
    form->addWidget(margins, row++, 0, 1, 4);
    auto* columns = new QGroupBox(QStringLiteral("Columns"), this);
    auto* columnsLayout = new QGridLayout(columns);
    columnsLayout->addWidget(new QLabel(QStringLiteral("Columns"), columns), 0, 0);
    columnsLayout->addWidget(edColumns, 0, 1);
    columnsLayout->addWidget(new QLabel(QStringLiteral("Row Spacing"), columns), 0, 2);
    columnsLayout->addWidget(edRowSpacing, 0, 3);
    for (int i = 0; i < 4; ++i) {
        columnsLayout->addWidget(new QLabel(QStringLiteral("Column %1 Left").arg(i + 1), columns), 1 + i / 2,
                                 (i % 2) * 2);
        columnsLayout->addWidget(edColumnLeft[i], 1 + i / 2, (i % 2) * 2 + 1);
    }
    form->addWidget(columns, row++, 0, 1, 4);
    // Stretch below the last group keeps the groups at the top.
    form->setRowStretch(row, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* left = new QVBoxLayout;
    left->addLayout(form, 1);
    left->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(fraReportPreviewer, 1);

    // The sample's numbered labels, from an in-memory table.
    m_numbersConnection = std::make_unique<SqlConnection>();
    // The in-memory SQLite connection lives as long as the dialog and serves only the sample
    // numbers.
    m_numbersConnection->setConnectString(QStringLiteral("Provider=SQLite;Data Source=:memory:"));
    m_numbersConnection->connect();
    tblDummyRecords = std::make_unique<DataSet>();
    tblDummyRecords->setObjectName(QStringLiteral("tblDummyRecords"));
    tblDummyRecords->setConnection(m_numbersConnection.get());
    tblDummyRecords->setSql(
        QStringLiteral("WITH RECURSIVE n(Number) AS (SELECT 1 UNION ALL SELECT Number + 1 "
                       "FROM n WHERE Number < %1) SELECT Number FROM n")
            .arg(kSampleLabels));

    cbxPrinterName->addItems(QPrinterInfo::availablePrinterNames());
    const QString current = QPrinterInfo::defaultPrinterName();
    // Picks the default printer when there is one. The combo's signals are not connected yet, so
    // this and the paper fill below do not rebuild the preview.
    if (!current.isEmpty()) cbxPrinterName->setCurrentText(current);
    FillPaperList();

    // A printer change refills the paper list with nothing selected and rebuilds the preview. It
    // does not call Changed, because the printer is not part of the saved configuration.
    connect(cbxPrinterName, &QComboBox::currentTextChanged, this, [this] {
        FillPaperList();
        ApplyValues();
    });
    // textActivated fires only on a user's choice, not when FillPaperList refills the list.
    connect(cbxPaperName, &QComboBox::textActivated, this, [this] { PaperChosen(); });
    for (QRadioButton* b : {rbPortrait, rbLandscape})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for both radio buttons on a switch; acting only on the checked one
            // gives one rebuild per switch.
            if (!on) return;
            Changed();
            ApplyValues();
        });
    // ColumnsChanged calls Changed and ApplyValues itself.
    connect(edColumns, &QSpinBox::valueChanged, this, [this] { ColumnsChanged(); });
    QList<QDoubleSpinBox*> sizes = {edWidth,         edHeight,        edMarginTop,     edMarginBottom,
                                    edMarginLeft,    edMarginRight,   edColumnLeft[0], edColumnLeft[1],
                                    edColumnLeft[2], edColumnLeft[3], edRowSpacing};
    for (QDoubleSpinBox* box : sizes)
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            Changed();
            ApplyValues();
        });
    // A name change only enables OK; it does not rebuild the preview.
    connect(edConfigName, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmRBLabelConfiguration::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Draws the first picture here, because ApplyValues has not run yet.
    UpdateOrientationPicture();
}

TfrmRBLabelConfiguration::~TfrmRBLabelConfiguration()
{
    // The frame holds a raw pointer to the sample report. The report member is destroyed after
    // this body, while the frame, a child widget, is deleted later, so the pointer is cleared
    // first.
    fraReportPreviewer->setReport(nullptr);
}

void TfrmRBLabelConfiguration::FillPaperList()
{
    // Keeps the combo silent while it is cleared, refilled and deselected.
    const QSignalBlocker block(cbxPaperName);
    cbxPaperName->clear();
    cbxPaperName->addItems(PaperNames(cbxPrinterName->currentText()));
    // No paper is selected after a refill; width and height keep their values.
    cbxPaperName->setCurrentIndex(-1);
}

void TfrmRBLabelConfiguration::PaperChosen()
{
    const QPageSize size = pageSizeNamed(cbxPrinterName->currentText(), cbxPaperName->currentText());
    if (!size.isValid()) return;
    const QSizeF inches = size.size(QPageSize::Inch);
    {
        // Blocking both boxes avoids two rebuilds; the single Changed and ApplyValues below cover
        // them.
        const QSignalBlocker w(edWidth), h(edHeight);
        edWidth->setValue(inches.width());
        edHeight->setValue(inches.height());
    }
    Changed();
    ApplyValues();
}

void TfrmRBLabelConfiguration::ColumnsChanged()
{
    const int n = edColumns->value();
    // The left margin is editable only with one column; with more, the column-left positions take
    // its place.
    edMarginLeft->setEnabled(n == 1);
    for (int i = 0; i < 4; ++i)
        edColumnLeft[i]->setEnabled(n > 1 && i < n);
    Changed();
    ApplyValues();
}

void TfrmRBLabelConfiguration::Changed()
{
    // Changes made while loading or before the dialog is visible, as in the constructor and
    // LoadFromRecord, do not enable OK.
    if (!m_loading && isVisible()) btnOK->setEnabled(true);
}

void TfrmRBLabelConfiguration::UpdateOrientationPicture()
{
    QPixmap picture(imgOrientation->size());
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.setBrush(Qt::white);
    // Portrait draws a 20 by 34 page, landscape a 34 by 20 one.
    const QRect page = rbPortrait->isChecked() ? QRect(10, 2, 20, 34) : QRect(2, 10, 34, 20);
    p.drawRect(page);
    // Lines are 5 pixels apart and stop 3 short of the bottom; for portrait (top 2, bottom 35), y
    // = 7, 12, 17, 22, 27.
    for (int y = page.top() + 5; y < page.bottom() - 3; y += 5)
        p.drawLine(page.left() + 4, y, page.right() - 4, y);
    p.end();
    imgOrientation->setPixmap(picture);
}

void TfrmRBLabelConfiguration::ApplyValues()
{
    // Skipped while loading; LoadFromRecord triggers one rebuild at its end.
    if (m_loading) return;
    UpdateOrientationPicture();
    SaveToRecord(m_sample);
    // Detaches the old report before the assignment below destroys it.
    fraReportPreviewer->setReport(nullptr);
    ppLabelConfigReport = LabelSampleReport::build(m_sample, tblDummyRecords.get());
    fraReportPreviewer->setReport(ppLabelConfigReport.get());
}

void TfrmRBLabelConfiguration::LoadFromRecord(const TLabelConfiguration& config)
{
    m_loading = true;
    edConfigName->setText(config.Description);
    edWidth->setValue(config.PWidth);
    edHeight->setValue(config.PHeight);
    edMarginTop->setValue(config.MTop);
    edMarginBottom->setValue(config.MBottom);
    edMarginLeft->setValue(config.MLeft);
    edMarginRight->setValue(config.MRight);
    // The count is clamped to the spin box's range, so a stored 0 shows as 1 and 7 shows as 4.
    edColumns->setValue(std::clamp(int(config.ColumnCount), 1, 4));
    edRowSpacing->setValue(config.RowSpacing);
    // Positions are parsed only for multi-column configurations, with a count of 0 otherwise.
    // Boxes without a parsed value are set to 0.
    const QList<double> positions = LabelSampleReport::columnPositions(
        config.ColumnPositions, config.ColumnCount > 1 ? config.ColumnCount : 0);
    for (int i = 0; i < 4; ++i)
        edColumnLeft[i]->setValue(i < positions.size() ? positions.at(i) : 0);
    (config.Portrait ? rbPortrait : rbLandscape)->setChecked(true);
    // m_sample starts as the full incoming record, so fields the form does not edit, such as the
    // detail size, go into the preview unchanged.
    m_sample = config;
    m_loading = false;
    // Runs after m_loading is cleared, so it sets which fields are enabled and rebuilds the
    // preview once. OK is disabled again next, in case Changed enabled it.
    ColumnsChanged();
    btnOK->setEnabled(false);
}

void TfrmRBLabelConfiguration::SaveToRecord(TLabelConfiguration& config) const
{
    config.Description = edConfigName->text();
    config.PWidth = edWidth->value();
    config.PHeight = edHeight->value();
    config.MTop = edMarginTop->value();
    config.MBottom = edMarginBottom->value();
    config.MLeft = edMarginLeft->value();
    config.MRight = edMarginRight->value();
    config.Portrait = rbPortrait->isChecked();
    config.ColumnCount = qint16(edColumns->value());
    config.RowSpacing = edRowSpacing->value();
    QList<double> positions;
    // A single-column configuration stores joined positions from an empty list.
    if (config.ColumnCount > 1)
        for (int i = 0; i < config.ColumnCount; ++i)
            positions << edColumnLeft[i]->value();
    config.ColumnPositions = LabelSampleReport::joinPositions(positions);
}

void TfrmRBLabelConfiguration::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    // Fits the preview once the dialog is being shown and has its size.
    fraReportPreviewer->FrameShow();
}

void TfrmRBLabelConfiguration::btnOKClick()
{
    // A name of only spaces counts as empty.
    if (edConfigName->text().trimmed().isEmpty()) {
        MessageService::instance().warning(
            QStringLiteral("The configuration name must have a value entered."));
        edConfigName->setFocus();
        return;
    }
    accept();
}

bool EditLabelConfiguration(TLabelConfiguration& config, QWidget* owner)
{
    TfrmRBLabelConfiguration editor(owner);
    editor.LoadFromRecord(config);
    // On cancel the caller's configuration is left untouched.
    if (editor.exec() != QDialog::Accepted) return false;
    // The detail size passed in is kept across SaveToRecord and restored afterwards.
    const double width = config.CfgDetailWidth, height = config.CfgDetailHeight;
    editor.SaveToRecord(config);
    config.CfgDetailWidth = width;
    config.CfgDetailHeight = height;
    return true;
}
