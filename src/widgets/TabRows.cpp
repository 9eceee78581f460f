/*
 * Draws the tabs of a QTabWidget in as many rows as the width needs, in place of the widget's own
 * tab bar, which it hides. Every query (tabRect, tabAt, rowCount, heightForWidth, painting)
 * recomputes the rectangles with layoutTabs at a given width, so nothing is cached and a font or
 * style change needs only updateGeometry. A left click on an enabled tab makes it the QTabWidget's
 * current tab, and a change of the current tab triggers a repaint. The height-for-width policy
 * lets layouts give the widget the height its rows need.
 */
#include "widgets/TabRows.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

TabRows::TabRows(QTabWidget* tabs, QWidget* parent) : QWidget(parent), m_tabs(tabs)
{
    setObjectName(tabs->objectName() + QStringLiteral("Rows"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    tabs->tabBar()->hide();
    connect(tabs, &QTabWidget::currentChanged, this, [this] { update(); });
    connect(tabs->tabBar(), &QTabBar::tabBarClicked, this, [this] { update(); });
}

// Sizes a tab the way the style sizes a tab-bar tab: the text, with its mnemonic, plus the style's
// horizontal and vertical tab spacing.
QSize TabRows::tabSize(int index) const
{
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedNorth;
    opt.text = m_tabs->tabText(index);
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, opt.text);
    const int hspace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
    const int vspace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &opt,
                                     QSize(text.width() + hspace, text.height() + vspace), this);
}

QList<QRect> TabRows::layoutTabs(int width) const
{
    QList<QRect> rects;
    if (!m_tabs) return rects;
    const int count = m_tabs->count();
    QList<QSize> sizes;
    for (int i = 0; i < count; ++i)
        sizes << tabSize(i);
    // The rows needed when each takes as many tabs as fit; then the tabs are dealt out
    // evenly over that many rows, as far as they fit.
    int rows = 0;
    // Greedy pass: each row starts with one tab, even one wider than width, then takes more tabs
    // while their widths still fit.
    for (int first = 0; first < count; ++rows) {
        int used = sizes.at(first).width();
        int last = first;
        while (last + 1 < count && used + sizes.at(last + 1).width() <= width)
            used += sizes.at(++last).width();
        first = last + 1;
    }
    // The per-row cap is rounded up: 7 tabs of 100 pixels in a width of 650 need 2 greedy rows (6
    // and 1), so perRow is 4 and the rows get 4 and 3 tabs.
    const int perRow = rows > 0 ? (count + rows - 1) / rows : 1;
    int y = 0;
    int first = 0;
    while (first < count) {
        // Up to perRow tabs that fit in the row (at least one), spread over its width.
        int used = sizes.at(first).width();
        int last = first;
        int height = sizes.at(first).height();
        while (last + 1 < count && last + 1 - first < perRow && used + sizes.at(last + 1).width() <= width) {
            ++last;
            used += sizes.at(last).width();
            height = qMax(height, sizes.at(last).height());
        }
        // The leftover width is shared out, with the first spare % n tabs getting one pixel more:
        // 250 spare pixels over 4 tabs give 63, 63, 62 and 62.
        const int spare = qMax(0, width - used);
        const int n = last - first + 1;
        int x = 0;
        for (int i = first; i <= last; ++i) {
            const int extra = spare / n + ((i - first) < spare % n ? 1 : 0);
            const int w = sizes.at(i).width() + extra;
            rects << QRect(x, y, w, height);
            x += w;
        }
        // Rows stack down from y 0, each as high as its tallest tab.
        y += height;
        first = last + 1;
    }
    return rects;
}

QRect TabRows::tabRect(int index) const
{
    const QList<QRect> rects = layoutTabs(width());
    return index >= 0 && index < rects.size() ? rects.at(index) : QRect();
}

int TabRows::tabAt(const QPoint& pos) const
{
    const QList<QRect> rects = layoutTabs(width());
    for (int i = 0; i < rects.size(); ++i)
        if (rects.at(i).contains(pos)) return i;
    return -1;
}

int TabRows::rowCount() const
{
    int rows = 0;
    int lastTop = -1;
    // Each row has its own top, so counting the changes of top counts the rows.
    for (const QRect& r : layoutTabs(width()))
        if (r.top() != lastTop) {
            ++rows;
            lastTop = r.top();
        }
    return rows;
}

int TabRows::heightForWidth(int width) const
{
    const QList<QRect> rects = layoutTabs(width);
    // The rows start at 0, so the last rect's bottom + 1 is the total height.
    return rects.isEmpty() ? 0 : rects.last().bottom() + 1;
}

QSize TabRows::sizeHint() const
{
    // All tabs in one row wide; as high as the rows are at the width it has.
    const int oneRow = layoutTabs(QWIDGETSIZE_MAX).value(m_tabs ? m_tabs->count() - 1 : 0).right() + 1;
    // Falls back to the one-row width while the widget is at most 1 pixel wide.
    return QSize(oneRow, heightForWidth(width() > 1 ? width() : oneRow));
}

QSize TabRows::minimumSizeHint() const
{
    // A width of 0 lets the widget shrink freely, while the height keeps room for one row.
    return QSize(0, m_tabs && m_tabs->count() > 0 ? tabSize(0).height() : 0);
}

void TabRows::paintEvent(QPaintEvent*)
{
    if (!m_tabs) return;
    QStylePainter painter(this);
    const QList<QRect> rects = layoutTabs(width());
    const int current = m_tabs->currentIndex();
    for (int i = 0; i < rects.size(); ++i) {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = QTabBar::RoundedNorth;
        opt.text = m_tabs->tabText(i);
        opt.rect = rects.at(i);
        // A tab begins or ends its row where a neighbour's top differs, so every row gets its own
        // beginning and end tab shapes.
        const bool rowStart = i == 0 || rects.at(i - 1).top() != rects.at(i).top();
        const bool rowEnd = i + 1 == rects.size() || rects.at(i + 1).top() != rects.at(i).top();
        opt.position = rowStart && rowEnd ? QStyleOptionTab::OnlyOneTab
                       : rowStart         ? QStyleOptionTab::Beginning
                       : rowEnd           ? QStyleOptionTab::End
                                          : QStyleOptionTab::Middle;
        if (i == current)
            opt.state |= QStyle::State_Selected;
        else
            opt.state &= ~QStyle::State_Selected;
        if (!m_tabs->isTabEnabled(i)) opt.state &= ~QStyle::State_Enabled;
        painter.drawControl(QStyle::CE_TabBarTab, opt);
    }
}

void TabRows::mousePressEvent(QMouseEvent* event)
{
    const int index = tabAt(event->position().toPoint());
    // Only a left click on an enabled tab selects it; any other press goes to the base handler.
    if (m_tabs && index >= 0 && event->button() == Qt::LeftButton && m_tabs->isTabEnabled(index)) {
        m_tabs->setCurrentIndex(index);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TabRows::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A font or style change alters the tab sizes, so layouts must ask for the size again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}
