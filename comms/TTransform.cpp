/*
 * Base behaviour of the shared transforms: value setters and getters here ignore input and answer
 * zero or empty, while the base keeps the reply bookkeeping, the poll divider, the index fallbacks
 * to the owning binding, the chain links and the use count. Any emit of replyValueReady() counts
 * the reply, sets the device-value flag and clears the refused flag; besides that, only
 * forgetDeviceValue() and markDeviceValueRefused() move those flags. Every walk along the chain
 * stops after MaxChainLength steps.
 */
#include "comms/TTransform.h"

#include "comms/TBinding.h"

#include <QDebug>

TTransform::TTransform(QObject *parent)
    : QObject(parent)
    , m_pRoot(this)
{
    // Connected to its own signal, so an emit from anywhere updates the count and flags; each
    // notify signal fires only when its flag actually flips.
    connect(this, &TTransform::replyValueReady, this, [this] {
        ++m_replyCount;
        if (!m_hasDeviceValue) {
            m_hasDeviceValue = true;
            emit hasDeviceValueChanged();
        }
        // A reply after a refusal shows the device answers again, so the refused state ends here.
        if (!m_deviceValueRefused)
            return;
        m_deviceValueRefused = false;
        emit deviceValueRefusedChanged();
    });
}

void TTransform::forgetDeviceValue()
{
    if (!m_hasDeviceValue)
        return;
    m_hasDeviceValue = false;
    emit hasDeviceValueChanged();
}

void TTransform::markDeviceValueRefused()
{
    if (m_deviceValueRefused)
        return;
    m_deviceValueRefused = true;
    emit deviceValueRefusedChanged();
}

TTransform::~TTransform() = default;

// Derived transforms override these; the base carries no value of its own.
void TTransform::configure() {}
void TTransform::setUIntValue(quint32) {}
void TTransform::setFloatValue(double) {}
void TTransform::setData(quint8) {}
void TTransform::setText(const QString &) {}
void TTransform::setReplyText(const QString &) {}
quint32 TTransform::uintValue() const { return 0; }
double TTransform::floatValue() const { return 0.0; }
quint8 TTransform::byteValue() const { return 0; }
QString TTransform::text() const { return QString(); }
quint32 TTransform::replyUIntValue() const { return 0; }
double TTransform::replyFloatValue() const { return 0.0; }
quint8 TTransform::replyByteValue() const { return 0; }
QString TTransform::replyText() const { return QString(); }
void TTransform::receiveText(const QString &) {}
QString TTransform::displayText() const { return QString(); }
void TTransform::setDisplayValue(double) {}
QString TTransform::sourceText() { return QString(); }
int TTransform::dataSize() const { return 0; }
QString TTransform::typeName() const { return QStringLiteral("TTransform"); }

bool TTransform::replyIsNumber() const
{
    // With no reply text kept there is nothing to fail the check, so the base counts every reply
    // as a number.
    return true;
}

bool TTransform::tick()
{
    // With divider 4 and countdown 0 (as after setDivider), call one drops it to -1 and fires,
    // resetting to 4; calls two to four give 3, 2, 1 and return false; call five reaches 0 and
    // fires. A divider of 1 or less fires on every call.
    if (--m_countdown > 0)
        return false;
    m_countdown = m_divider;
    return true;
}

void TTransform::setIndexes(int readIndex, int readSubIndex, bool selected)
{
    m_readIndex = readIndex;
    m_readSubIndex = readSubIndex;
    m_selected = selected;
}

int TTransform::readIndex() const
{
    // A negative own index means unset and defers to the owner's index1(); with no owner the
    // negative value itself comes back.
    if (m_readIndex >= 0 || !m_pOwner)
        return m_readIndex;
    return m_pOwner->index1();
}

int TTransform::readSubIndex() const
{
    if (m_readSubIndex >= 0 || !m_pOwner)
        return m_readSubIndex;
    return m_pOwner->index2();
}

int TTransform::writeIndex() const
{
    // Unset write indexes fall back to the same owner indexes as the read ones.
    if (m_writeIndex >= 0 || !m_pOwner)
        return m_writeIndex;
    return m_pOwner->index1();
}

int TTransform::writeSubIndex() const
{
    if (m_writeSubIndex >= 0 || !m_pOwner)
        return m_writeSubIndex;
    return m_pOwner->index2();
}

void TTransform::setWriteIndexes(int writeIndex, int writeSubIndex)
{
    m_writeIndex = writeIndex;
    m_writeSubIndex = writeSubIndex;
}

void TTransform::setDivider(int divider)
{
    m_divider = divider;
    // A zero countdown makes the next tick() fire at once.
    m_countdown = 0;
}

void TTransform::setReplyIndexes(int index, int subIndex)
{
    m_replyIndex = index;
    m_replySubIndex = subIndex;
}

bool TTransform::setNext(TTransform *pNext)
{
    // Walking the candidate's next pointers must never come back here, or
    // the chain would have no end.
    int steps = 0;
    for (TTransform *p = pNext; p; p = p->m_pNext) {
        // The step cap also refuses a candidate that runs into a cycle not passing through this,
        // or a chain longer than MaxChainLength.
        if (p == this || ++steps > MaxChainLength) {
            qDebug() << "TTransform: link refused, it would close a cycle";
            return false;
        }
    }
    // pNext's root becomes this, not this chain's first member; linkTransform(1) is what carries
    // the first member's root forward.
    m_pNext = pNext;
    if (pNext)
        pNext->m_pRoot = this;
    return true;
}

bool TTransform::linkTransform(int mode)
{
    if (mode == 0) {
        if (!m_pOwner)
            return false;
        TTransform *pLinked = m_pOwner->linkedTransform();
        if (!pLinked)
            return false;
        return setNext(pLinked);
    }
    if (mode == 1) {
        if (!m_pNext)
            return false;
        // Only the direct next member is repointed; members beyond it still reach the first one by
        // following root pointers.
        m_pNext->m_pRoot = chainRoot();
        return true;
    }
    return false;
}

TTransform *TTransform::chainRoot() const
{
    const TTransform *p = this;
    // Bounded: a root pointer could still be stale after its transform
    // left the chain.
    for (int steps = 0; steps < MaxChainLength; ++steps) {
        const TTransform *pRoot = p->m_pRoot;
        // No root, or a root pointing at itself as set in the constructor, marks the first member.
        if (!pRoot || pRoot == p)
            break;
        p = pRoot;
    }
    return const_cast<TTransform *>(p);
}

void TTransform::dumpChain() const
{
    int steps = 0;
    for (const TTransform *p = this; p && steps < MaxChainLength; p = p->m_pNext, ++steps)
        qDebug() << p->typeName() << p->text();
}

void TTransform::release()
{
    // A count of 0 or 1 means this is the last user or retain() was never called; deleteLater()
    // defers deletion to the event loop, so a caller still on the stack keeps a live object.
    if (m_useCount < 2) {
        m_useCount = 0;
        deleteLater();
        return;
    }
    --m_useCount;
}
