#pragma once

#include "EveryTurn.h"

#include <QtGlobal>

// The most of something counted in one turn of the event loop.
class PerTurnCount
{
public:
    // Counts n more this turn; true when they are the first of its turn.
    bool count(int n = 1)
    {
        const bool first = m_thisTurn == 0;
        m_thisTurn += n;
        return first;
    }
    int most() const { return qMax(m_most, m_thisTurn); }

private:
    void newTurn()
    {
        m_most = qMax(m_most, m_thisTurn);
        m_thisTurn = 0;
    }

    int m_thisTurn = 0;
    int m_most = 0;
    EveryTurn m_turns{[this] { newTurn(); }};
};
