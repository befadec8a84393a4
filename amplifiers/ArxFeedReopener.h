#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Paces the reopening of an ARX amplifier's meter feed. A feed that closes,
// fails or stalls is opened again for as long as it is wanted (its chassis
// online): at once when the amplifier is known to be there (its REST poll
// answers), otherwise after a pause that doubles with each failed attempt,
// from FirstPauseMs up to MaxPauseMs, so an amplifier that is gone is not
// hammered. One attempt at a time: an attempt lasts until the new feed's
// first frame with meters, or fails when its connection ends or
// AttemptSpanMs pass without such a frame. A feed that delivers for an
// attempt's span has worked, and its loss starts the pace over; one that
// dies younger is reopened at once only the first time in a row, so an
// amplifier that takes each feed and drops it after a frame is not asked
// as fast as the network goes.
//
// It only decides when: each attempt is announced with reopenDue, on which
// its owner closes the feed and opens it again.
class ArxFeedReopener : public QObject
{
    Q_OBJECT

public:
    static constexpr int FirstPauseMs = 1000;
    static constexpr int MaxPauseMs = 30 * 1000;
    // An amplifier's frames come many times a second: an open feed that has
    // brought none within this span is no better than a closed one.
    static constexpr int AttemptSpanMs = 5000;

    explicit ArxFeedReopener(QObject *parent = nullptr);

    // The feed is wanted from now on, and kept open.
    void start();
    // No more attempts; one under way is forgotten.
    void stop();
    bool isRunning() const { return m_running; }

    // An attempt at once, unless one is under way.
    void openNow();
    // The feed closed, failed or stalled.
    void feedLost();
    // A frame with meters came.
    void feedDelivered()
    {
        if (m_down)
            onDelivered();
    }
    // Whether the amplifier answers its REST poll. Coming back, it is given
    // an attempt at once.
    void setAmplifierAnswering(bool answering);

    bool isAttempting() const { return m_attempting; }
    // The feed has not delivered since it was lost.
    bool isDown() const { return m_down; }
    // The pause that the next one scheduled waits.
    int pauseMs() const { return m_pauseMs; }
    int attemptCount() const { return m_attempts; }
    // Test seam: shorter pauses and span.
    void setTiming(int firstPauseMs, int maxPauseMs, int attemptSpanMs);

signals:
    // Close the feed and open it again.
    void reopenDue();
    // An attempt is to follow after pauseMs.
    void attemptScheduled(int pauseMs);

private:
    void attempt();
    void onDelivered();
    void attemptFailed();
    // The next attempt after the pause, which doubles for the one after.
    void scheduleNext();

    QTimer m_pauseTimer;
    QTimer m_spanTimer;
    int m_firstPauseMs = FirstPauseMs;
    int m_maxPauseMs = MaxPauseMs;
    int m_pauseMs = FirstPauseMs;
    int m_attempts = 0;
    bool m_running = false;
    bool m_attempting = false;
    bool m_down = false;
    bool m_answering = false;
    // Whether the next loss, the amplifier answering, is met at once.
    bool m_quickAgain = true;
    // Since the feed's first frame after it was lost.
    QElapsedTimer m_deliveringSince;
    // Set while the owner reopens: the old feed's end is no loss.
    bool m_reopening = false;
};
