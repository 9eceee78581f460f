#pragma once
// The timed message window: a small stay-on-top window, 450 pixels wide and centred,
// that shows a word-wrapped text under a caption and closes itself after a given time
// (or earlier on a key press or click). The refused-login message uses it for 5 seconds.
// The duration is a parameter, so tests run it with a few milliseconds.
#include <QDialog>
#include <QTimer>

class QLabel;

class TimedMessage : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 450;

    TimedMessage(const QString& caption, const QString& text, int durationMs, QWidget* parent = nullptr);

    QString text() const;
    int durationMs() const { return m_durationMs; }
    // Shows the window modally until it closes itself.
    static void showTimedMessage(const QString& caption, const QString& text, int durationMs,
                                 QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_label = nullptr;
    QTimer m_timer;
    int m_durationMs = 0;
};
