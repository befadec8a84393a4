#include "comms/PValueHolds.h"

#include "comms/TTransform.h"

PValueHolds::PValueHolds(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_readBackTimer.setSingleShot(true);
    connect(&m_readBackTimer, &QTimer::timeout, this, &PValueHolds::onReadBackTimer);
}

void PValueHolds::noteSet(const QString &key, quint64 tag, TTransform *pTransform, bool readBack,
                          const QString &sentValue)
{
    if (key.isEmpty() || tag == 0)
        return;
    Hold &hold = m_holds[key];
    hold.setTag = tag;
    hold.pTransform = pTransform;
    hold.readBack = readBack;
    hold.settling = false;
    hold.expected = sentValue;
    hold.anyExpected = false;
    hold.dueMs = readBack ? m_clock.elapsed() + ReadBackQuietMs : -1;
    armReadBack();
}

bool PValueHolds::admits(const QString &key, quint64 answeredTag, const QString &value)
{
    const auto it = m_holds.find(key);
    if (it == m_holds.end())
        return true;
    const qint64 now = m_clock.elapsed();
    if (it->settling && now >= it->settleUntilMs) {
        m_holds.erase(it);
        return true;
    }
    if (answeredTag > it->setTag) {
        // The answer to a request after the last set: the device's value
        // since. Polled, that ends the hold.
        if (!it->readBack) {
            m_holds.erase(it);
            return true;
        }
        // Subscribed, a report of an earlier step may have come in its
        // place, in the same words: a value other than the one sent, or
        // than the last read back, is read once more before it is shown.
        if (!it->anyExpected && value != it->expected) {
            it->expected = value;
            it->dueMs = now + ReadBackQuietMs;
            armReadBack();
            return false;
        }
        if (!it->settling) {
            it->settling = true;
            it->settleUntilMs = now + SettleMs;
        }
        return true;
    }
    if (answeredTag == 0 && it->readBack) {
        // A report: not shown, but read back once the reports rest.
        if (it->settling)
            it->settleUntilMs = now + SettleMs;
        it->dueMs = now + ReadBackQuietMs;
        armReadBack();
    }
    return false;
}

void PValueHolds::onRequestRefused(const QString &key, quint64 tag)
{
    const auto it = m_holds.find(key);
    if (it != m_holds.end() && tag > it->setTag)
        m_holds.erase(it);
}

void PValueHolds::onSetRefused(const QString &key)
{
    const auto it = m_holds.find(key);
    if (it != m_holds.end())
        it->anyExpected = true;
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
