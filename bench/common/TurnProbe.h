#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <vector>

// Runs once a turn of the event loop while started, and keeps the time
// between two runs: the longest is the longest the GUI thread kept input
// and drawing waiting.
class TurnProbe : public QObject
{
public:
    void start();
    // The turn under way counts too: it may be the longest.
    void stop();
    std::vector<qint64> turnsNs;

private:
    void onTurn();

    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    bool m_running = false;
};
