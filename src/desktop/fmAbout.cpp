/*
 * Builds the About box as two pages of a tab widget whose tab bar is hidden, so only its buttons
 * switch pages. The constructor lays out both pages and records the running program's path. On
 * each show, FormShow refills the about page from the application info, falling back to the file's
 * version fields, and adds the site configuration file and data access method. It also decides
 * whether the parent-program panel appears. File Versions lists the loaded modules on the second
 * page; header clicks sort that list, and Escape there returns to the first page.
 */
#include "desktop/fmAbout.h"

#include "desktop/KvApplicationInfo.h"
#include "desktop/fmSplash.h"
#include "foundation/KorvelCfg.h"
#include "platform/KvExceptions.h"
#include "platform/OsFacts.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The spaces at the ends are trimmed away when the box is shown.
const char* const kCopyright = "  Jail Configuration Module\n"
                               "  Copyright (C) the makers of the jail management system.\n"
                               "  All rights reserved.  ";

// Written in short lines; the line breaks are taken out when shown so the text wraps to
// the window.
const char* const kWarning =
    "Warning: this computer program is protected by copyright law and international\n"
    "treaties. Unauthorized reproduction or distribution of this program, or any portion\n"
    "of it, may result in severe civil and criminal penalties, and will be prosecuted to\n"
    "the maximum extent possible under the law.";

// Plain text format keeps any '<' in a file name or path from being read as markup, and selection
// lets the user copy the values.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return frame;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, int lines)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFrameStyle(QFrame::NoFrame);
    edit->viewport()->setAutoFillBackground(false);
    // Room for the lines and the document's own margins, so that no scroll bar shows.
    const int margins = 2 * int(edit->document()->documentMargin()) + 2 * edit->frameWidth() + 4;
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + margins);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return edit;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : TOrvThemeForm(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));

    pcAbout = new QTabWidget(this);
    pcAbout->setObjectName(QStringLiteral("pcAbout"));
    // With the tab bar hidden, pages change only through btnFileVersionsClick and btnOk2Click.
    pcAbout->tabBar()->hide();
    pcAbout->setDocumentMode(true);

    // The about page.
    tsAbout = new QWidget;
    tsAbout->setObjectName(QStringLiteral("tsAbout"));
    imageKorvel = new QLabel(tsAbout);
    imageKorvel->setObjectName(QStringLiteral("imageKorvel"));
    imageKorvel->setPixmap(KorvelPicture(150, 110));
    imageKorvel->setFixedSize(150, 110);

    lblPROGRAM_GROUP = valueLabel(tsAbout, "lblPROGRAM_GROUP");
    lblMODULE_NAME = valueLabel(tsAbout, "lblMODULE_NAME");
    lblVERSION_NO = valueLabel(tsAbout, "lblVERSION_NO");
    auto* names = new QFormLayout;
    names->addRow(QStringLiteral("Program Group"), lblPROGRAM_GROUP);
    names->addRow(QStringLiteral("Module"), lblMODULE_NAME);
    names->addRow(QStringLiteral("Version"), lblVERSION_NO);
    auto* top = new QHBoxLayout;
    top->addWidget(imageKorvel, 0, Qt::AlignTop);
    top->addLayout(names, 1);

    pnlParentAppInfo = panel(tsAbout, "pnlParentAppInfo");
    lblParentAppInfo = valueLabel(pnlParentAppInfo, "lblParentAppInfo");
    auto* parentForm = new QFormLayout(pnlParentAppInfo);
    parentForm->addRow(QStringLiteral("Parent Application"), lblParentAppInfo);
    // The panel stays hidden until FormShow finds another program that loaded the file.
    pnlParentAppInfo->hide();

    pnlConfigInfo = panel(tsAbout, "pnlConfigInfo");
    lblKorvelIni = valueLabel(pnlConfigInfo, "lblKorvelIni");
    lblDBAccessTypes = valueLabel(pnlConfigInfo, "lblDBAccessTypes");
    auto* configForm = new QFormLayout(pnlConfigInfo);
    configForm->addRow(QStringLiteral("Configuration File"), lblKorvelIni);
    configForm->addRow(QStringLiteral("Database Access Type"), lblDBAccessTypes);

    mmCopyright = memo(tsAbout, "mmCopyright", 3);
    mmCopyright->setPlainText(QString::fromUtf8(kCopyright));
    MemoWARN = memo(tsAbout, "MemoWARN", 4);
    MemoWARN->setPlainText(QString::fromUtf8(kWarning));

    btnFileVersions = new QPushButton(QStringLiteral("File &Versions"), tsAbout);
    btnFileVersions->setObjectName(QStringLiteral("btnFileVersions"));
    btnOk = new QPushButton(QStringLiteral("OK"), tsAbout);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto* aboutButtons = new QHBoxLayout;
    aboutButtons->addWidget(btnFileVersions);
    aboutButtons->addStretch();
    aboutButtons->addWidget(btnOk);

    auto* aboutLayout = new QVBoxLayout(tsAbout);
    aboutLayout->addLayout(top);
    aboutLayout->addWidget(pnlParentAppInfo);
    aboutLayout->addWidget(pnlConfigInfo);
    aboutLayout->addWidget(mmCopyright);
    aboutLayout->addWidget(MemoWARN);
    aboutLayout->addStretch();
    aboutLayout->addLayout(aboutButtons);

    // The file versions page.
    tsFileVersions = new QWidget;
    tsFileVersions->setObjectName(QStringLiteral("tsFileVersions"));
    lvFileVersions = new QTreeWidget(tsFileVersions);
    lvFileVersions->setObjectName(QStringLiteral("lvFileVersions"));
    lvFileVersions->setRootIsDecorated(false);
    lvFileVersions->setUniformRowHeights(true);
    lvFileVersions->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Full Path")});
    // The three widths add up to 635, which fits inside the 660-wide window.
    lvFileVersions->setColumnWidth(0, 150);
    lvFileVersions->setColumnWidth(1, 100);
    lvFileVersions->setColumnWidth(2, 385);
    // Header clicks are handled by lvFileVersionsColumnClick; the tree's own sorting is not
    // switched on.
    lvFileVersions->header()->setSectionsClickable(true);
    lvFileVersions->header()->setSortIndicatorShown(true);
    btnOk2 = new QPushButton(QStringLiteral("OK"), tsFileVersions);
    btnOk2->setObjectName(QStringLiteral("btnOk2"));
    auto* versionsButtons = new QHBoxLayout;
    versionsButtons->addStretch();
    versionsButtons->addWidget(btnOk2);
    auto* versionsLayout = new QVBoxLayout(tsFileVersions);
    versionsLayout->addWidget(lvFileVersions, 1);
    versionsLayout->addLayout(versionsButtons);

    pcAbout->addTab(tsAbout, QString());
    pcAbout->addTab(tsFileVersions, QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pcAbout);
    resize(660, 440);
    setMinimumSize(560, 400);

    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnFileVersions, &QPushButton::clicked, this, &TfrmAbout::btnFileVersionsClick);
    connect(btnOk2, &QPushButton::clicked, this, &TfrmAbout::btnOk2Click);
    connect(lvFileVersions->header(), &QHeaderView::sectionClicked, this,
            &TfrmAbout::lvFileVersionsColumnClick);

    // The box describes the running program unless SetFilename is called with another file before
    // it is shown.
    SetFilename(OsFacts::programFilePath());
}

void TfrmAbout::SetFilename(const QString& value)
{
    const QFileInfo info(value);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so the absolute path is used
    // instead.
    FFilename = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    FormShow();
    TOrvThemeForm::showEvent(event);
}

void TfrmAbout::FormShow()
{
    TKvVersionInfo version;
    version.SetFilePath(FFilename);
    const TKvApplicationInfo& info = KvApplicationInfo();
    // Names from the application info win; the version fields are used only when those names are
    // empty.
    const QString group = info.LongGroupName().isEmpty() ? version.ProductName() : info.LongGroupName();
    const QString module = info.LongName().isEmpty() ? version.FileDescription() : info.LongName();
    setWindowTitle(QStringLiteral("About ") + module);
    lblPROGRAM_GROUP->setText(group);
    lblMODULE_NAME->setText(module);
    lblVERSION_NO->setText(QFileInfo(FFilename).fileName() + QLatin1Char(' ') + version.FileVersion());

    try {
        // When no site configuration file is found, its exception message is shown in the label
        // and the box still opens.
        lblKorvelIni->setText(KorvelCfg::findSiteIniFile(KorvelCfg::defaultSearchEnvironment()).path);
    } catch (const EKvException& error) {
        lblKorvelIni->setText(error.message());
    }
    const QString access = version.CustomValue(QStringLiteral("DataAccessMethod"));
    // An empty DataAccessMethod value is shown as "SQL Server".
    lblDBAccessTypes->setText(access.isEmpty() ? QStringLiteral("SQL Server") : access);

    // This runs on every show; trimming and joining the lines again leave the text unchanged after
    // the first time.
    mmCopyright->setPlainText(mmCopyright->toPlainText().trimmed());
    MemoWARN->setPlainText(MemoWARN->toPlainText()
                               .remove(QLatin1Char('\r'))
                               .replace(QLatin1Char('\n'), QLatin1Char(' '))
                               .simplified());

    // The box may describe a library loaded by another program: then that program is named.
    const QString program = OsFacts::programFilePath();
    const bool sameFile =
        QFileInfo(program).fileName().toUpper() == QFileInfo(FFilename).fileName().toUpper();
    const QString programVersion = sameFile ? QString() : TKvVersionInfo::FileVersionOf(program);
    lblParentAppInfo->setText(sameFile ? QString()
                                       : QFileInfo(program).fileName() + QLatin1Char(' ') + programVersion);
    // The panel appears only when another program loaded the file and that program's version is
    // known.
    pnlParentAppInfo->setVisible(!sameFile && !programVersion.isEmpty());
}

void TfrmAbout::btnFileVersionsClick()
{
    const QStringList modules = OsFacts::loadedModules();
    // With no modules to list, the box stays on the first page and keeps any earlier list.
    if (modules.isEmpty()) return;
    lvFileVersions->clear();
    for (const QString& path : modules) {
        auto* item = new QTreeWidgetItem(lvFileVersions);
        item->setText(0, QFileInfo(path).fileName());
        item->setText(1, TKvVersionInfo::FileVersionOf(path));
        item->setText(2, path);
    }
    // The new list follows the current sort column and direction.
    sortFileVersions();
    pcAbout->setCurrentWidget(tsFileVersions);
    btnOk2->setDefault(true);
    lvFileVersions->setFocus();
}

void TfrmAbout::btnOk2Click()
{
    pcAbout->setCurrentWidget(tsAbout);
    btnOk->setDefault(true);
    btnOk->setFocus();
}

void TfrmAbout::reject()
{
    // Escape or closing on the file versions page goes back to the about page instead of closing
    // the box.
    if (pcAbout->currentWidget() == tsFileVersions) {
        btnOk2Click();
        return;
    }
    TOrvThemeForm::reject();
}

void TfrmAbout::lvFileVersionsColumnClick(int column)
{
    // Clicking the same column again reverses the direction; a new column starts ascending.
    if (column == iSortColumn) {
        bSortDescending = !bSortDescending;
    } else {
        iSortColumn = column;
        bSortDescending = false;
    }
    sortFileVersions();
}

int TfrmAbout::lvFileVersionsCompare(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2) const
{
    // Columns compare as case-insensitive text, so in the version column "10.0" sorts before
    // "9.1".
    return QString::compare(item1->text(iSortColumn), item2->text(iSortColumn), Qt::CaseInsensitive);
}

void TfrmAbout::sortFileVersions()
{
    QList<QTreeWidgetItem*> items;
    // All rows are taken out so they can be put back in sorted order.
    while (lvFileVersions->topLevelItemCount() > 0)
        items << lvFileVersions->takeTopLevelItem(0);
    // The stable sort keeps equal rows in their previous order, so the order from the last sort
    // survives among them.
    std::stable_sort(items.begin(), items.end(), [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const int order = lvFileVersionsCompare(a, b);
        // Descending inverts the comparison, while rows that compare equal keep their order in
        // both directions.
        return bSortDescending ? order > 0 : order < 0;
    });
    lvFileVersions->addTopLevelItems(items);
    // The indicator is set by hand because the tree's own sorting is not in use.
    lvFileVersions->header()->setSortIndicator(iSortColumn,
                                               bSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}
