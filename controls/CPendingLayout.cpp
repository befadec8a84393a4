/*
 * Records layout calls for a panel as a list of tagged steps and replays them later, in arrival
 * order, on a CControl. Each add method appends one step, except that a visibility step replaces a
 * visibility step directly before it.
 */
#include "CPendingLayout.h"

#include "controls/CControl.h"

void CPendingLayout::addVisible(bool visible)
{
    // Only the last of several showings and hidings in a row counts.
    if (!m_steps.isEmpty() && m_steps.last().kind == Step::Visible)
        m_steps.removeLast();
    Step step(Step::Visible);
    step.flag = visible;
    m_steps.append(step);
}

void CPendingLayout::addScale(float factor, float extent, bool multiply)
{
    Step step(Step::Scale);
    step.factor = factor;
    step.extent = extent;
    step.flag = multiply;
    m_steps.append(step);
}

void CPendingLayout::addMove(const QPointF &delta)
{
    Step step(Step::Move);
    step.delta = delta;
    m_steps.append(step);
}

void CPendingLayout::addCenter(const QString &kind, float width)
{
    Step step(Step::Center);
    step.text = kind;
    step.extent = width;
    m_steps.append(step);
}

void CPendingLayout::replayOn(CControl &panel)
{
    // Taking the list out before replaying leaves this object empty, so any step added while the
    // panel runs the replay is kept for a later call and does not join this pass.
    const QList<Step> steps = std::exchange(m_steps, {});
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Visible:
            panel.setVisible(step.flag);
            break;
        case Step::Scale:
            panel.scale(step.factor, step.extent, step.flag);
            break;
        case Step::Move:
            panel.moveBy(step.delta);
            break;
        case Step::Center:
            panel.centerHorizontally(step.text, step.extent);
            break;
        }
    }
}
