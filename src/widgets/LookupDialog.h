#pragma once
// The lookup dialog: a read-only grid over a data source with a search box above it.
// Typing in the search box moves to the first record whose search field starts with
// the typed text (without regard to letter case), reading further rows as needed.
// The user picks one record (single selection) or several (multiple selection) and
// confirms with OK, Enter or a double click; the dialog returns the key field's
// value(s) of the chosen records. It never changes the records.
//
//   LookupDialog dlg(dsEmployees, {DbGridColumn::text("NAME", 30, "Name"),
//                                  DbGridColumn::text("BADGE_NUMBER", 10, "Badge")},
//                    "NAME", "PERNO", this);
//   dlg.setCaption("Select Employee");
//   if (dlg.exec() == QDialog::Accepted) use(dlg.selectedKey());
//
// Object names: "edtSearch", "grdLookup", "btnOK", "btnCancel".
#include "widgets/DbGrid.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QLabel;

class LookupDialog : public QDialog
{
    Q_OBJECT
public:
    LookupDialog(DataSource* source, const QList<DbGridColumn>& columns, const QString& searchField,
                 const QString& keyField, QWidget* parent = nullptr);

    void setCaption(const QString& caption) { setWindowTitle(caption); }
    // Text of the label before the search box (default "Search for:").
    void setSearchLabel(const QString& text);
    bool multiSelect() const { return m_multi; }
    void setMultiSelect(bool on);
    // Starts with this text in the search box (and the record it finds current).
    void setSearchText(const QString& text);

    DbGrid* grid() const { return m_grid; }
    QLineEdit* searchEdit() const { return m_search; }

    // The key of the current record (null when there is none).
    QVariant selectedKey() const;
    // Multiple selection: the keys of the ticked rows in row order; single selection:
    // the current record's key.
    QVariantList selectedKeys() const;
    // Whether the last search found a record.
    bool searchFound() const { return m_found; }

public slots:
    void accept() override;

private:
    void search(const QString& text);
    QVariant keyAt(int row) const;

    QPointer<DataSource> m_source;
    QString m_searchField;
    QString m_keyField;
    DbGrid* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_searchLabel = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_multi = false;
    bool m_found = false;
};
