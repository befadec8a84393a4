#pragma once

#include <QObject>

#include <functional>
#include <utility>

// Runs a callable once a turn of the event loop, for as long as it lives: a
// queued call that queues itself marks each turn.
class EveryTurn
{
public:
    explicit EveryTurn(std::function<void()> atEachTurn)
        : m_atEachTurn(std::move(atEachTurn))
    {
        onTurn();
    }

private:
    void onTurn()
    {
        m_atEachTurn();
        QMetaObject::invokeMethod(&m_turns, [this] { onTurn(); }, Qt::QueuedConnection);
    }

    std::function<void()> m_atEachTurn;
    QObject m_turns;
};
