/*
 * Runs the vendor edit window on top of the shared code-table edit window, and holds the e-mail
 * address check it uses. The constructor finds the interface type, library and path boxes among
 * the shared window's controls, sends the OK button to btnSaveAndExitClick and watches the path
 * box's focus. FilterLibraries narrows the module's library table to the chosen interface type.
 * Before the first change it saves the table's open state and filter in the m_libraries fields,
 * and RestoreLibraries puts them back once, called from done or the destructor. Saving writes the
 * boxes into the record, runs ValidateEntries, and only then calls the shared btnOKClick.
 */
#include "operations/fmCFGVendoredit.h"

#include "app/dmVARDO.h"
#include "editors/CodeTableDescription.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "widgets/DbControls.h"
#include "widgets/RecordForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// True only for a dataset that holds unposted edits; a null dataset counts as not editing.
bool inEditOrInsert(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A character of an unquoted word of the local part.
bool isAtomCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Codes 128 to 255 pass and anything higher is refused. For example "é" (233) is accepted and
    // "€" (8364) is not.
    if (u >= 128) return u <= 255;
    // Dot and at sign are not in the list, so they end a word and are read by the caller.
    return isAsciiLetter(c) || isAsciiDigit(c) || QStringView(u"!#$%&'*+-=?^_`{|}~").contains(c);
}

} // namespace

// Reads the text once from left to right, keeping its place in i. Each part returns false at the
// first character that breaks it, and the text passes only if the reading ends exactly at the end
// of the text.
bool isValidEmailAddress(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    // The local part: words joined by single dots.
    for (;;) {
        // A word that opens with a quote runs up to the next quote that is not escaped.
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text[i];
                if (c == QLatin1Char('\\')) {
                    // A backslash as the last character has nothing to escape.
                    if (i + 1 >= n) return false;
                    // Any one character, whatever its code (one beyond the basic plane
                    // takes two units).
                    const bool pair =
                        text[i + 1].isHighSurrogate() && i + 2 < n && text[i + 2].isLowSurrogate();
                    i += pair ? 3 : 2;
                    continue;
                }
                if (c == QLatin1Char('"')) {
                    closed = true;
                    ++i;
                    break;
                }
                // A bare carriage return, or any character above 255, is refused inside quotes;
                // only a backslash escape lets one in.
                if (c == QLatin1Char('\r') || c.unicode() > 255) return false;
                ++i;
            }
            // Text that ends inside an open quote is refused, for example "\"abc".
            if (!closed) return false;
        } else {
            const qsizetype start = i;
            while (i < n && isAtomCharacter(text[i]))
                ++i;
            if (i == start) return false;
        }
        if (i < n && text[i] == QLatin1Char('.')) {
            ++i;
            continue;
        }
        break;
    }
    if (i >= n || text[i] != QLatin1Char('@')) return false;
    ++i;
    // The domain: at least two labels joined by single dots.
    int labels = 0;
    for (;;) {
        if (i >= n || !isAsciiLetter(text[i])) return false;
        ++i;
        while (i < n && (isAsciiLetter(text[i]) || isAsciiDigit(text[i]) || text[i] == QLatin1Char('-')))
            ++i;
        // At this point i is past the label's first letter, so i - 1 is the label's last
        // character; "a@x-.com" fails here.
        if (text[i - 1] == QLatin1Char('-')) return false;
        ++labels;
        if (i < n && text[i] == QLatin1Char('.')) {
            ++i;
            continue;
        }
        break;
    }
    // A single label such as "a@localhost" fails. Extra text such as a trailing space stops the
    // reading before n, so i is not n.
    return i == n && labels >= 2;
}

QString TfrmCFGVendoredit::VendorNumberInUseText(const QString& vendorNo)
{
    return QStringLiteral("Error: Vendor Number: ") + vendorNo + QStringLiteral("'") +
           QStringLiteral(" already exists.") + QStringLiteral("\n") +
           QStringLiteral("Please specify a different Vendor Number.");
}

QString TfrmCFGVendoredit::InvalidEmailText()
{
    return QStringLiteral("Invalid email address. Please check format of email. ") + QStringLiteral("\n") +
           QStringLiteral("Example: ") + SampleEmailAddress;
}

TfrmCFGVendoredit::TfrmCFGVendoredit(const CodeTableDescription& description, const EditorContext& modules,
                                     QWidget* owner)
    : TfrmCodeTableEdit(description, modules, owner)
{
    TdtmVARDO& module = this->modules().vardoModule();
    // With no data source there is no vendor record, and ValidateEntries then passes without
    // checking anything.
    m_vendor = dataSource() ? dataSource()->dataSet() : nullptr;
    m_libraries = module.tblCFGDLL;

    // Each cast yields null when the field has no control or a control of another kind, and each
    // use below checks for null first.
    dbcbInterfaceType = qobject_cast<DbComboBox*>(control(QStringLiteral("INTERFACETYPE")));
    lkpInterface_dll = qobject_cast<DbLookupCombo*>(control(QStringLiteral("INTERFACE_DLL")));
    dbedFilePath = qobject_cast<DbEdit*>(control(QStringLiteral("FILEPATH")));
    if (dbcbInterfaceType) {
        dbcbInterfaceType->setObjectName(QStringLiteral("dbcbInterfaceType"));
        // Runs after the box has written the chosen type into the vendor.
        connect(dbcbInterfaceType, &QComboBox::activated, this, [this](int) { FilterLibraries(); });
    }
    if (lkpInterface_dll) lkpInterface_dll->setObjectName(QStringLiteral("lkpInterface_dll"));
    if (dbedFilePath) {
        dbedFilePath->setObjectName(QStringLiteral("dbedFilePath"));
        // The box has no label of its own; the list's column names it.
        dbedFilePath->setPlaceholderText(QStringLiteral("File path or URL"));
        // The window filters the path box's events itself; see eventFilter.
        dbedFilePath->installEventFilter(this);
        if (QLabel* l = label(QStringLiteral("FILEPATH"))) l->hide();
    }

    // Save and Exit checks the entries before the shared edit window stores the vendor.
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("btnOK"))) {
        ok->setText(QStringLiteral("&Save and Exit"));
        // Drops every slot connected to clicked, including the shared window's own, so the record
        // is stored only after the checks pass.
        disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
        connect(ok, &QPushButton::clicked, this, &TfrmCFGVendoredit::btnSaveAndExitClick);
    }
}

TfrmCFGVendoredit::~TfrmCFGVendoredit()
{
    RestoreLibraries();
}

void TfrmCFGVendoredit::showEvent(QShowEvent* event)
{
    TfrmCodeTableEdit::showEvent(event);
    // The first show filters the list for the type the vendor already holds. After that, only
    // choosing a type in the box changes the filter.
    if (!m_librariesTouched) FilterLibraries();
}

void TfrmCFGVendoredit::FilterLibraries()
{
    if (!m_libraries) return;
    runGuarded([&] {
        // The table's state is saved only on the first call, so later calls cannot overwrite it
        // with this window's own filter.
        if (!m_librariesTouched) {
            m_librariesTouched = true;
            m_librariesWereOpen = m_libraries->active();
            m_librariesWereFiltered = m_libraries->filtered();
            m_librariesFilter = m_libraries->filter();
        }
        if (!m_libraries->active()) m_libraries->open();
        const Field* type = m_vendor ? m_vendor->findField(QStringLiteral("INTERFACETYPE")) : nullptr;
        const QString chosen = type ? type->asString().trimmed() : QString();
        QString libraryType;
        // Only Orders and Synch are recognised, in any letter case and with spaces trimmed. For
        // example " synch " filters to TYPE Synch, while any other text takes the branch that sets
        // no type filter.
        for (const QString& known : {QStringLiteral("Orders"), QStringLiteral("Synch")})
            if (chosen.compare(known, Qt::CaseInsensitive) == 0) libraryType = known;
        if (libraryType.isEmpty()) {
            // No interface type: the libraries as the module had them before.
            m_libraries->setFilter(m_librariesFilter);
            m_libraries->setFiltered(m_librariesWereFiltered);
            return;
        }
        FilterCondition byType;
        byType.fieldName = QStringLiteral("TYPE");
        byType.value = libraryType;
        byType.caseInsensitive = true;
        // Replaces any earlier filter outright instead of adding to it.
        m_libraries->setFilter({byType});
        m_libraries->setFiltered(true);
    });
}

void TfrmCFGVendoredit::RestoreLibraries() noexcept
{
    // The flag is cleared before the restore, so the destructor does nothing once done has already
    // restored the table.
    if (!m_libraries || !m_librariesTouched) return;
    m_librariesTouched = false;
    try {
        m_libraries->setFilter(m_librariesFilter);
        m_libraries->setFiltered(m_librariesWereFiltered);
        // The table is closed only when it was closed before this window first touched it.
        if (!m_librariesWereOpen) m_libraries->close();
    } catch (...) {
        // Nothing is written here; the filter is lifted again when the list next opens it.
        TdtmVARDO::CloseQuietly(m_libraries);
    }
}

void TfrmCFGVendoredit::done(int result)
{
    TfrmCodeTableEdit::done(result);
    // Restores the table only when the shared done has left the window hidden.
    if (!isVisible()) RestoreLibraries();
}

bool TfrmCFGVendoredit::ValidateEntries()
{
    if (!m_vendor) return true;
    try {
        // The vendor number is checked only while the record holds unposted edits; the e-mail
        // address is checked in any state.
        if (inEditOrInsert(m_vendor)) {
            const QString vendorNo = m_vendor->fieldByName(QStringLiteral("VENDORNO"))->asString();
            const QString key = m_vendor->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
            if (modules().vardoModule().VendorNumberInUse(vendorNo, key)) {
                MessageService::instance().warning(VendorNumberInUseText(vendorNo));
                return false;
            }
        }
        const QString email = m_vendor->fieldByName(QStringLiteral("EMAIL"))->asString();
        // An empty address is allowed; only a filled-in address has to pass isValidEmailAddress.
        if (!email.isEmpty() && !isValidEmailAddress(email)) {
            MessageService::instance().warning(InvalidEmailText());
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        // A number that could not be looked up is not known to be free.
        TdtmVARDO::ShowError(MsgKind::Error, error,
                             QStringLiteral("\tOn: TfrmCFGVendoredit.ValidateEntries"));
        return false;
    }
}

void TfrmCFGVendoredit::btnSaveAndExitClick()
{
    // The steps run in a fixed order. The inputs are checked, then updateRecord runs so that
    // ValidateEntries reads what was typed, and only then does the shared OK store and close. Any
    // refusal returns early and leaves the window open.
    if (!form()->checkInputs()) return;
    if (inEditOrInsert(m_vendor) && !runGuarded([&] { m_vendor->updateRecord(); })) return;
    if (!ValidateEntries()) return;
    btnOKClick();
}

// Leaving the path box for another box of the window checks the entries; going to the
// buttons does not (Save and Exit checks them itself, Cancel never).
bool TfrmCFGVendoredit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbedFilePath && event->type() == QEvent::FocusOut) {
        // Focus that goes to a popup or a menu bar, or moves when another window becomes active,
        // is ignored. Only moves made inside the window lead to a check.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason ||
            reason == Qt::OtherFocusReason) {
            // Queued so the check runs after focus has arrived, when focusWidget names the box
            // that now has it.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QWidget* now = QApplication::focusWidget();
                    // Skips the check when the window is hidden, when focus went outside the
                    // window or back to the path box, or to any button that is not a check box.
                    if (!isVisible() || !now || now == dbedFilePath || !isAncestorOf(now) ||
                        (qobject_cast<QAbstractButton*>(now) && !qobject_cast<QCheckBox*>(now)))
                        return;
                    if (inEditOrInsert(m_vendor) && !runGuarded([&] { m_vendor->updateRecord(); })) return;
                    // The result is not used here; the only effect of a refusal is its warning
                    // message.
                    ValidateEntries();
                },
                Qt::QueuedConnection);
        }
    }
    return TfrmCodeTableEdit::eventFilter(watched, event);
}
