#pragma once

#include <QList>
#include <QPointF>
#include <QString>

class CControl;

// The layout steps given to a panel whose widgets are not made yet, kept in
// order to be given again once they are: each step depends only on the
// panel's own widgets and its arguments, so the panel ends where it would
// have been had its widgets been made at load.
class CPendingLayout
{
public:
    void addVisible(bool visible);
    void addScale(float factor, float extent, bool multiply);
    void addMove(const QPointF &delta);
    void addCenter(const QString &kind, float width);

    // Gives every step to the panel, in the order they came, and forgets
    // them.
    void replayOn(CControl &panel);
    bool isEmpty() const { return m_steps.isEmpty(); }

private:
    struct Step
    {
        enum Kind { Visible, Scale, Move, Center };

        explicit Step(Kind k)
            : kind(k)
        {
        }

        Kind kind;
        bool flag = false;
        float factor = 0.0f;
        float extent = 0.0f;
        QPointF delta;
        QString text;
    };

    QList<Step> m_steps;
};
