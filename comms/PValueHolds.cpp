#include "comms/PValueHolds.h"

#include "comms/TTransform.h"

PValueHolds::PValueHolds(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_readBackTimer.setSingleShot(true);
    connect(&m_readBackTimer, &QTimer::timeout, this, &PValueHolds::onReadBackTimer);
}

void PValueHolds::noteSet(const QString &key, quint64 tag, TTransform *pTransform, bool readBack)
{
    if (key.isEmpty() || tag == 0)
        return;
    Hold &hold = m_holds[key];
    hold.setTag = tag;
    hold.pTransform = pTransform;
    hold.readBack = readBack;
    hold.dueMs = readBack ? m_clock.elapsed() + ReadBackQuietMs : -1;
    armReadBack();
}

bool PValueHolds::admits(const QString &key, quint64 answeredTag)
{
    const auto it = m_holds.find(key);
    if (it == m_holds.end())
        return true;
    if (answeredTag <= it->setTag)
        return false;
    m_holds.erase(it);
    return true;
}

void PValueHolds::onRequestRefused(const QString &key, quint64 tag)
{
    const auto it = m_holds.find(key);
    if (it != m_holds.end() && tag > it->setTag)
        m_holds.erase(it);
}

void PValueHolds::onRequestUnanswered(const QString &key, quint64 tag)
{
    const auto it = m_holds.find(key);
    if (it == m_holds.end() || tag <= it->setTag || !it->readBack || it->dueMs >= 0)
        return;
    it->dueMs = m_clock.elapsed();
    armReadBack();
}

void PValueHolds::clear()
{
    m_holds.clear();
    m_readBackTimer.stop();
}

void PValueHolds::armReadBack()
{
    qint64 next = -1;
    for (const Hold &hold : std::as_const(m_holds)) {
        if (hold.dueMs >= 0 && (next < 0 || hold.dueMs < next))
            next = hold.dueMs;
    }
    if (next < 0) {
        m_readBackTimer.stop();
        return;
    }
    m_readBackTimer.start(int(qMax<qint64>(0, next - m_clock.elapsed())));
}

void PValueHolds::onReadBackTimer()
{
    const qint64 now = m_clock.elapsed();
    QList<QPointer<TTransform>> due;
    for (auto it = m_holds.begin(); it != m_holds.end();) {
        if (it->dueMs < 0 || it->dueMs > now) {
            ++it;
            continue;
        }
        if (!it->pTransform) {
            // Nobody left to read it for.
            it = m_holds.erase(it);
            continue;
        }
        it->dueMs = -1;
        due.append(it->pTransform);
        ++it;
    }
    armReadBack();
    // Asking may change the holds.
    for (const QPointer<TTransform> &pTransform : std::as_const(due)) {
        if (pTransform)
            emit readBackDue(pTransform);
    }
}
