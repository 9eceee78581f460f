/*
 * Edits the global fee row in a modal window. FeeSpinEdit is a money box with two decimals that
 * shows negative amounts in parentheses and accepts either parentheses or a minus sign. The
 * constructor puts the row into edit through the module; if that fails, the fee box becomes
 * read-only and OK is disabled. OK closes only after the pending row posts. Cancel, the close box
 * and destruction all go through leave(), which cancels an unposted edit once.
 */
#include "operations/fmCFGGlobalMedicalFee.h"

#include "app/dmVARDO.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/RunGuarded.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

FeeSpinEdit::FeeSpinEdit(QWidget* parent) : DbSpinEdit(parent)
{
    setDecimals(2);
    setRange(-999999999.99, 999999999.99);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    setGroupSeparatorShown(true);
}

QString FeeSpinEdit::textFromValue(double value) const
{
    QLocale grouped = locale();
    // The locale may omit group separators, so that option is cleared here. In a comma-and-dot
    // locale, 1234.5 then shows as "1,234.50" and -1234.5 as "(1,234.50)".
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString digits = grouped.toString(qAbs(value), 'f', decimals());
    return value < 0 ? QStringLiteral("(") + digits + QStringLiteral(")") : digits;
}

double FeeSpinEdit::valueFromText(const QString& text) const
{
    QString t = text.trimmed();
    bool negative = false;
    // Both "(12.50)" and "-12.50" give -12.5. A trailing ")" is dropped whether or not it is
    // matched.
    if (t.startsWith(QLatin1Char('(')) || t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    if (t.endsWith(QLatin1Char(')'))) t.chop(1);
    const double v = locale().toDouble(t);
    return negative ? -v : v;
}

QValidator::State FeeSpinEdit::validate(QString& text, int&) const
{
    QString t = text.trimmed();
    // An empty box or a lone opening sign is allowed as a start to typing.
    if (t.isEmpty() || t == QLatin1String("(") || t == QLatin1String("-")) return QValidator::Intermediate;
    const bool open = t.startsWith(QLatin1Char('(')), close = t.endsWith(QLatin1Char(')'));
    // A closing parenthesis without an opening one, as in "12)", is refused.
    if (close && !open) return QValidator::Invalid;
    if (open || t.startsWith(QLatin1Char('-'))) t.remove(0, 1);
    if (close) t.chop(1);
    bool ok = false;
    const double v = locale().toDouble(t, &ok);
    if (!ok) {
        // Digits still being typed ("1,", "12.") are not a number yet.
        return t.contains(QRegularExpression(QStringLiteral("^[0-9,.]*$"))) ? QValidator::Intermediate
                                                                            : QValidator::Invalid;
    }
    const int dot = t.indexOf(locale().decimalPoint());
    // At most two decimals: "1.234" has its dot at index 1 and a size of 5, so 5 - 1 - 1 = 3
    // decimals, and it is refused.
    if (dot >= 0 && t.size() - dot - 1 > decimals()) return QValidator::Invalid;
    // The sign has already been removed, so the magnitude is checked against the maximum, which
    // covers both negative and positive amounts.
    if (qAbs(v) > maximum()) return QValidator::Invalid;
    // "(12" stays Intermediate until the ")" is typed; "(12)" is Acceptable.
    return open && !close ? QValidator::Intermediate : QValidator::Acceptable;
}

TfrmCFGGlobalMedicalFee::TfrmCFGGlobalMedicalFee(const EditorContext& modules, QWidget* owner)
    : TOrvThemeForm(owner)
{
    TdtmVARDO& module = modules.vardoModule();
    m_fees = module.tblCFGGlobalFees;
    setObjectName(QStringLiteral("frmCFGGlobalMedicalFee"));
    setWindowTitle(QStringLiteral("Global Medical Fee Settings"));
    setModal(true);

    auto fee = [&](const char* name, const char* field) {
        auto* box = new FeeSpinEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setDataSource(module.dtsCFGGlobalFees);
        box->setDataField(QString::fromLatin1(field));
        setWidthInChars(box, 12, 16);
        return box;
    };
    dbedtGlobalMedicalFee = fee("dbedtGlobalMedicalFee", "GLOBALMEDVISITCOST");
    lblGlobalMedicalFee = new QLabel(QStringLiteral("Global Medical Fee"), this);
    lblGlobalMedicalFee->setObjectName(QStringLiteral("lblGlobalMedicalFee"));
    lblGlobalMedicalFee->setBuddy(dbedtGlobalMedicalFee);
    dbedtBookingFee = fee("dbedtBookingFee", "BOOKINGFEE");
    lblBookingFee = new QLabel(QStringLiteral("Booking Fee"), this);
    lblBookingFee->setObjectName(QStringLiteral("lblBookingFee"));
    // The booking fee box is created and bound but is hidden and left out of the layout.
    dbedtBookingFee->hide();
    lblBookingFee->hide();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter triggers OK; Cancel is kept from becoming the default button when it has focus.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(lblGlobalMedicalFee, dbedtGlobalMedicalFee);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addStretch(1);
    outer->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmCFGGlobalMedicalFee::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCFGGlobalMedicalFee::btnCancelClick);

    setMinimumWidth(340);

    // A row another station holds cannot be edited: the window then only shows the fee.
    if (!runGuarded([&] { module.EditGlobalFees(); })) {
        dbedtGlobalMedicalFee->setDbReadOnly(true);
        btnOK->setEnabled(false);
    }
    AfterConstruction();
}

TfrmCFGGlobalMedicalFee::~TfrmCFGGlobalMedicalFee()
{
    // Covers a window that is deleted without going through done().
    leave();
}

void TfrmCFGGlobalMedicalFee::btnOKClick()
{
    // A failed post leaves the window open with the edit still pending.
    if (!postPendingRecord(m_fees)) return;
    accept();
}

void TfrmCFGGlobalMedicalFee::btnCancelClick()
{
    reject();
}

void TfrmCFGGlobalMedicalFee::done(int result)
{
    // The unposted edit is cancelled before the base closes the dialog. After a successful OK,
    // leave() cancels only if the row is still in Edit or Insert.
    leave();
    TOrvThemeForm::done(result);
}

// Whatever was not posted by OK is discarded (the row's lock goes with it).
void TfrmCFGGlobalMedicalFee::leave()
{
    // done() and the destructor both call leave(), and the flag makes the cancel run only once.
    if (m_left) return;
    m_left = true;
    if (m_fees->state() == DataSetState::Edit || m_fees->state() == DataSetState::Insert)
        runGuarded([&] { m_fees->cancel(); });
}
