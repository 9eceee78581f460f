/*
 * Runs the start-up splash and the creation of the program's objects under it. InitializeObjects
 * builds a TfrmSplash, sets its step count from the list, and calls PrimaryStepIt before each
 * creation so the caption and bar follow progress. The constructor fills the title labels through
 * SetFileName, which asks TKvVersionInfo about the running program; that class answers with
 * compiled-in values only when its path resolves to the program's own file. The global frmSplash,
 * cleared by FreeSplash and by the destructor, is separate from the splash that InitializeObjects
 * owns.
 */
#include "desktop/fmSplash.h"

#include "platform/Version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <memory>

TfrmSplash* frmSplash = nullptr;

void FreeSplash()
{
    // The global is cleared before the delete, so nothing reached during destruction sees a window
    // being freed. A second call deletes null and does nothing.
    TfrmSplash* splash = frmSplash;
    frmSplash = nullptr;
    delete splash;
}

// ---------------------------------------------------------------------------------------

QString TKvVersionInfo::ValueNotAvailable()
{
    return QStringLiteral("Value Not Available");
}

bool TKvVersionInfo::HasVersionValues() const
{
    if (m_filePath.isEmpty()) return false;
    // Both paths are resolved through links. A file that does not exist resolves to empty, and the
    // empty check keeps two empty results from matching.
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return !own.isEmpty() && QFileInfo(m_filePath).canonicalFilePath() == own;
}

QString TKvVersionInfo::ProductName() const
{
    return HasVersionValues() ? QStringLiteral(JAILCFG_PRODUCT_NAME) : ValueNotAvailable();
}

QString TKvVersionInfo::FileDescription() const
{
    return HasVersionValues() ? QStringLiteral(JAILCFG_FILE_DESCRIPTION) : ValueNotAvailable();
}

QString TKvVersionInfo::FileVersion() const
{
    return HasVersionValues() ? QStringLiteral(JAILCFG_VERSION) : ValueNotAvailable();
}

QString TKvVersionInfo::CustomValue(const QString& name) const
{
    // Only the name DataAccessMethod has a value, and only for the program's own file. Any other
    // name gives an empty string, not ValueNotAvailable.
    if (HasVersionValues() && name == QLatin1String("DataAccessMethod"))
        return QStringLiteral(JAILCFG_DATA_ACCESS_METHOD);
    return {};
}

QString TKvVersionInfo::FileVersionOf(const QString& path)
{
    TKvVersionInfo own;
    own.SetFilePath(path);
    if (own.HasVersionValues()) return own.FileVersion();
    // A library's real file name: "libQt6Core.so.6.4.2"; the link names stop at the major.
    const QString name = QFileInfo(QFileInfo(path).canonicalFilePath()).fileName();
    static const QRegularExpression versioned(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
    const QRegularExpressionMatch m = versioned.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

// ---------------------------------------------------------------------------------------

namespace {

// The title blue: red 47, green 96, blue 187.
const QColor SplashBlue(47, 96, 187);

QFont splashFont(int pixelHeight, bool bold)
{
    QFont font(TOrvThemeSupport::DesignFontFamily());
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QLabel* splashLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int pixelHeight,
                    bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(splashFont(pixelHeight, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SplashBlue);
    label->setPalette(palette);
    label->move(x, y);
    // Labels start hidden. The first PrimaryStepIt shows the three title labels, and
    // InitializeObjects shows the caption label.
    label->setVisible(false);
    return label;
}

} // namespace

// A pale blue band fading to white with a thin rule, which keeps the title labels of the
// splash readable over it.
QPixmap KorvelPicture(int width, int height)
{
    QPixmap picture(width, height);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, height);
    band.setColorAt(0.0, Qt::white);
    band.setColorAt(0.55, QColor(226, 234, 248));
    band.setColorAt(1.0, Qt::white);
    painter.fillRect(QRect(0, 0, width, height), band);
    painter.setPen(QPen(SplashBlue, 2));
    // At 42 per cent of the height, the rule lies at y 99.5 in the 237-pixel picture of the
    // splash.
    painter.drawLine(QPointF(0, height * 0.42), QPointF(width, height * 0.42));
    // A row of bars across the lower part.
    painter.setPen(Qt::NoPen);
    painter.setBrush(SplashBlue.lighter(150));
    const int bars = 9;
    // Nine bars sit at equal gaps of width / 10, each 8 wide and centred on its mark. At width 497
    // the gap is 49.7, so the first bar spans x 45.7 to 53.7.
    const qreal gap = width / qreal(bars + 1);
    for (int i = 1; i <= bars; ++i)
        painter.drawRoundedRect(QRectF(i * gap - 4, height * 0.5, 8, height * 0.42), 3, 3);
    return picture;
}

TfrmSplash::TfrmSplash(QWidget* parent) : TOrvStartupForm(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Initializing..."));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(splashFont(11, false));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    pnlSplash = new QFrame(this);
    pnlSplash->setObjectName(QStringLiteral("pnlSplash"));
    pnlSplash->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlSplash->setGeometry(0, 0, ClientWidth, ClientHeight);

    imageKorvel = new QLabel(pnlSplash);
    imageKorvel->setObjectName(QStringLiteral("imageKorvel"));
    imageKorvel->setGeometry(16, 16, 497, 237);
    imageKorvel->setPixmap(KorvelPicture(497, 237));

    lblPROGRAM_GROUP = splashLabel(pnlSplash, QStringLiteral("lblPROGRAM_GROUP"), QString(), 8, 8, 24, true);
    lblMODULE_NAME = splashLabel(pnlSplash, QStringLiteral("lblMODULE_NAME"), QString(), 8, 40, 19, true);
    lblVERSION_NO = splashLabel(pnlSplash, QStringLiteral("lblVERSION_NO"),
                                QStringLiteral("Version 4.6.11.0000"), 8, 64, 13, false);
    lblPrimaryCaption =
        splashLabel(pnlSplash, QStringLiteral("lblPrimaryCaption"), QStringLiteral("..."), 8, 256, 11, false);
    lblPrimaryCaption->setAlignment(Qt::AlignCenter);

    pbarPrimary = new QProgressBar(pnlSplash);
    pbarPrimary->setObjectName(QStringLiteral("pbarPrimary"));
    pbarPrimary->setGeometry(16, 278, 500, 23);
    pbarPrimary->setRange(0, 100);
    pbarPrimary->setValue(100);
    pbarPrimary->setTextVisible(false);
    pbarPrimary->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #8c8c8c; background: white; }"
                                              "QProgressBar::chunk { background-color: rgb(47, 96, 187); }"));

    AfterConstruction();

    // The labels keep their places; after the font has moved to the desktop face they take
    // the height it needs.
    lblPROGRAM_GROUP->resize(ClientWidth - 16, lblPROGRAM_GROUP->sizeHint().height());
    lblMODULE_NAME->resize(ClientWidth - 16, lblMODULE_NAME->sizeHint().height());
    lblVERSION_NO->resize(ClientWidth - 16, lblVERSION_NO->sizeHint().height());
    lblPrimaryCaption->resize(513, 25);
    lblPROGRAM_GROUP->raise();
    lblMODULE_NAME->raise();
    lblVERSION_NO->raise();
    lblPrimaryCaption->raise();
    // Raised last, the bar stays above the caption label, whose 25-pixel height starting at y 256
    // reaches past the bar's top at y 278.
    pbarPrimary->raise();

    // What the window does once it is created.
    SetFileName(QCoreApplication::applicationFilePath().left(260));
    pbarPrimary->setValue(0);
    FMaxSteps = 10;
    xiPrimaryStepCnt = 0;
}

TfrmSplash::~TfrmSplash()
{
    // Clears the global only when it points here, so deleting another splash, such as the one
    // InitializeObjects owns, leaves frmSplash alone.
    if (frmSplash == this) frmSplash = nullptr;
}

void TfrmSplash::PrimaryStepIt(int iMax, const QString& sCaption)
{
    // The title labels are shown only on the first step. repaint draws them at once instead of
    // waiting for the event loop.
    if (xiPrimaryStepCnt == 0) {
        lblPROGRAM_GROUP->setVisible(true);
        lblMODULE_NAME->setVisible(true);
        lblVERSION_NO->setVisible(true);
        repaint();
    }
    ++xiPrimaryStepCnt;
    lblPrimaryCaption->setText(QStringLiteral("Initializing [") + sCaption.trimmed() +
                               QStringLiteral("]..."));
    lblPrimaryCaption->repaint();
    // A bar of no steps cannot be divided; it is taken as the default number of steps.
    const int steps = iMax > 0 ? iMax : qMax(1, FMaxSteps);
    // The product is computed in 64 bits. With 3 steps, the second call gives 200 / 3 = 66, and
    // calls past the last step stay at 100.
    pbarPrimary->setValue(qMin(100, int(qint64(xiPrimaryStepCnt) * 100 / steps)));
    // Lets the window paint while the caller keeps creating objects without returning to the event
    // loop.
    QCoreApplication::processEvents();
}

void TfrmSplash::PrimaryStepIt(const QString& sCaption)
{
    PrimaryStepIt(FMaxSteps, sCaption);
}

void TfrmSplash::SetFileName(const QString& value)
{
    FFileName = value;
    RzVersionInfo.SetFilePath(value);
    SetModuleName(RzVersionInfo.ProductName());
    SetProgramGroup(RzVersionInfo.FileDescription());
    lblVERSION_NO->setText(QStringLiteral("Version ") + RzVersionInfo.FileVersion());
}

void TfrmSplash::SetModuleName(const QString& value)
{
    FModuleName = value;
    lblMODULE_NAME->setText(value);
}

void TfrmSplash::SetProgramGroup(const QString& value)
{
    FProgramGroup = value;
    lblPROGRAM_GROUP->setText(value);
}

void TfrmSplash::InitializeObjects(const QList<TKvCreationItem>& ACreationItems, bool AShowSplash)
{
    TKvApplication& application = TKvApplication::Instance();
    // Owned here, the splash is freed on return and also when a creation raises.
    std::unique_ptr<TfrmSplash> splash;
    if (AShowSplash) {
        splash = std::make_unique<TfrmSplash>();
        // The wait cursor is pushed only when there is a splash, and each way out pops it only
        // then, keeping the override stack balanced.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        splash->show();
        splash->pbarPrimary->setVisible(true);
        splash->lblPrimaryCaption->setVisible(true);
        // There is one step more than there are items: a step comes before each creation, and the
        // closing step below brings the bar to 100. With 3 items the bar reads 25, 50, 75 and then
        // 100.
        splash->FMaxSteps = int(ACreationItems.size()) + 1;
    }
    try {
        for (const TKvCreationItem& item : ACreationItems) {
            if (splash) splash->PrimaryStepIt(item.FCaption);
            item.FCreate(application, item.FAppCreate);
        }
        if (splash) {
            // The closing step repeats the last caption. With an empty list there is no step, and
            // the bar stays at 0 until the splash is hidden.
            if (!ACreationItems.isEmpty()) splash->PrimaryStepIt(ACreationItems.last().FCaption);
            splash->hide();
        }
    } catch (...) {
        if (splash) QGuiApplication::restoreOverrideCursor();
        throw;
    }
    if (splash) QGuiApplication::restoreOverrideCursor();
}
