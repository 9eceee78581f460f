#pragma once
// Tabs in several rows for a tab widget with more tabs than one row holds: every caption
// shows whole, the rows wrap at the widget's width and each row's tabs share its width.
// The tab widget's own bar is hidden; the tab widget keeps the current page, so
// setCurrentIndex, currentChanged and the keyboard work on it as before.
//
//   auto* tabs = new QTabWidget(this);
//   ... addTab ...
//   layout->addWidget(new TabRows(tabs, this));
//   layout->addWidget(tabs);
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

class TabRows : public QWidget
{
    Q_OBJECT
public:
    TabRows(QTabWidget* tabs, QWidget* parent = nullptr);

    // Where tab index is drawn at the current width; the tab under a point (-1: none).
    QRect tabRect(int index) const;
    int tabAt(const QPoint& pos) const;
    int rowCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The tabs' rectangles laid out in rows at the given width.
    QList<QRect> layoutTabs(int width) const;
    QSize tabSize(int index) const;

    QPointer<QTabWidget> m_tabs;
};
