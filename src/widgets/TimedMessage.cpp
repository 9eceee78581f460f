/*
 * Builds a fixed-width, stay-on-top dialog around a plain-text, word-wrapped label and closes it
 * with accept() when a single-shot timer fires, or on any key press or mouse press. showEvent
 * starts the timer only after it centres the window over its parent's window, or over the primary
 * screen's available area if there is no visible parent. The countdown therefore runs from the
 * moment the dialog appears. showTimedMessage builds one on the stack and runs it modally until it
 * closes.
 */
#include "widgets/TimedMessage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TimedMessage::TimedMessage(const QString& caption, const QString& text, int durationMs, QWidget* parent)
    : QDialog(parent), m_durationMs(qMax(0, durationMs))
{
    setObjectName(QStringLiteral("frmTimedMessage"));
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("lblMessage"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_label);

    setFixedWidth(DefaultWidth);
    // The label is narrower by the layout's 16-pixel left and right margins (450 - 32 = 418), so
    // the text wraps at the width it is drawn in.
    m_label->setFixedWidth(DefaultWidth - 32);
    adjustSize();
    // The height follows the wrapped text but never drops below 80 pixels.
    setFixedHeight(qMax(80, sizeHint().height()));

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QDialog::accept);
}

QString TimedMessage::text() const
{
    return m_label->text();
}

void TimedMessage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The parent's top-level window is used only while it is visible; otherwise centring falls
    // back to the screen.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (host && host->isVisible())
        area = host->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) move(area.center() - rect().center());
    m_timer.start(m_durationMs);
}

void TimedMessage::keyPressEvent(QKeyEvent* event)
{
    Q_UNUSED(event);
    accept();
}

void TimedMessage::mousePressEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    accept();
}

void TimedMessage::showTimedMessage(const QString& caption, const QString& text, int durationMs,
                                    QWidget* parent)
{
    TimedMessage window(caption, text, durationMs, parent);
    window.exec();
}
