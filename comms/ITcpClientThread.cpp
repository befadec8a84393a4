#include "comms/ITcpClientThread.h"

#include "comms/PProtocol.h"

#include <QDebug>
#include <QSemaphore>
#include <QTime>

ITcpClientThread::ITcpClientThread(QObject *parent)
    : IMessageDispatcher(parent)
{
    connect(&m_dispatchTimer, &QTimer::timeout, this, &ITcpClientThread::onDispatch);
    connect(&m_wakeTimer, &QTimer::timeout, this, &ITcpClientThread::onDispatch);
    m_sweepTimer.setSingleShot(true);
    connect(&m_sweepTimer, &QTimer::timeout, this, &ITcpClientThread::sweep);
    m_clock.start();
}

ITcpClientThread::~ITcpClientThread() = default;

void ITcpClientThread::setSubscribed(bool subscribed)
{
    m_subscribed = subscribed;
    if (m_pReplySemaphore && m_pReplySemaphore->available() > 0)
        wake(); // what came meanwhile is read as the new state has it
}

int ITcpClientThread::awaitedAnswers() const
{
    int count = 0;
    for (const Unanswered &entry : m_unanswered)
        count += entry.settled() || entry.type == IInterface::SendDirect ? 0 : 1;
    return count;
}

bool ITcpClientThread::isDeviceLate() const
{
    return m_answerMs > qMax(m_current.timeoutMs, 0);
}

void ITcpClientThread::onStartMessageProcessing()
{
    clear();
    m_processing = true;
    step();
}

void ITcpClientThread::onQuitMessageProcessing()
{
    m_processing = false;
    m_dispatchTimer.stop();
    m_wakeTimer.stop();
    m_replyTimer.stop();
    m_sweepTimer.stop();
    clear();
}

void ITcpClientThread::onReplyReady()
{
    if (m_state != WaitingForReply) {
        // A late answer, or the device's own report: the next tick reads it.
        wake();
        return;
    }
    // The reply timer runs on: what came may answer another message.
    m_dispatchTimer.stop();
    if (m_processing)
        step();
}

void ITcpClientThread::onDispatch()
{
    if (m_processing)
        step();
}

void ITcpClientThread::step()
{
    if (!m_pQueue || !m_pReplies)
        return;
    switch (m_state) {
    case WaitingForReply:
        checkReplies();
        // While subscribed replies are routed by their content, so a
        // waiting message does not hold back the next one.
        if (m_state == WaitingForReply && m_subscribed && m_processing
            && m_pQueueSemaphore->tryAcquire())
            takeNextMessage();
        break;
    case Resend:
        write();
        break;
    default:
        if (m_pQueueSemaphore->tryAcquire())
            takeNextMessage();
        else
            checkReplies(); // late answers and the device's own reports
        break;
    }
    scheduleTick();
}

bool ITcpClientThread::hasWork() const
{
    return IMessageDispatcher::hasWork()
        || (m_pReplySemaphore && m_pReplySemaphore->available() > 0);
}

void ITcpClientThread::clear()
{
    clearQueues();
    // Nothing of a connection that went is told: its owner starts over.
    m_unanswered.clear();
    m_sweepTimer.stop();
    m_pairingCertain = true;
    // A new connection is measured anew.
    m_answerMs = -1;
}

void ITcpClientThread::takeNextMessage()
{
    // The semaphore counts the list; an empty list here means someone
    // emptied it without the count, so there is nothing to take.
    if (m_pQueue->isEmpty()) {
        m_state = Idle;
        return;
    }
    m_current = m_pQueue->takeFirst();
    m_currentId = m_nextId++;
    m_attempts = 0;
    write();
}

void ITcpClientThread::write()
{
    if (m_current.data.isEmpty()) {
        m_state = Idle;
        return;
    }
    uint written = 0;
    emit sendMessage(m_current.data, written);
    if (!m_processing)
        return; // the connection went while writing
    if (written != uint(m_current.data.size())) {
        // A write that did not go out is an attempt like a failed reply;
        // otherwise a dead socket would be written to on every tick.
        qWarning() << "TCP write failed," << written << "of" << m_current.data.size() << "bytes";
        handleFailure(false);
        return;
    }
    // The device answers also what no one waits for: its answer is to be
    // told from the others'.
    noteWritten(m_currentId);
    if (m_current.type == IInterface::SendNoReply) {
        m_state = Idle;
        return;
    }
    m_state = WaitingForReply;
    // Also while subscribed: a reply that takes longer than one tick is
    // not a failure.
    m_replyTimer.start(m_current.timeoutMs);
}

void ITcpClientThread::noteDirectWrite(const QByteArray &bytes)
{
    if (!m_processing)
        return;
    const QByteArray command = bytes.endsWith('\r') ? bytes.chopped(1) : bytes;
    Unanswered entry;
    entry.data = bytes;
    entry.expectedReply = command;
    entry.type = IInterface::SendDirect;
    entry.timeoutMs = m_current.timeoutMs > 0 ? m_current.timeoutMs : 200;
    entry.writtenMs = m_clock.elapsed();
    remember(entry);
}

void ITcpClientThread::noteWritten(quint64 messageId)
{
    Unanswered entry;
    entry.data = m_current.data;
    entry.expectedReply = m_current.expectedReply;
    entry.type = m_current.type;
    entry.timeoutMs = qMax(m_current.timeoutMs, 1);
    entry.writtenMs = m_clock.elapsed();
    entry.messageId = messageId;
    entry.tag = m_current.tag;
    remember(entry);
}

void ITcpClientThread::remember(const Unanswered &entry)
{
    if (m_unanswered.size() >= MaxUnanswered) {
        dropFirst(1);
        m_pairingCertain = false;
    }
    m_unanswered.append(entry);
    armSweep();
}

void ITcpClientThread::dropFirst(qsizetype count)
{
    count = qMin(count, m_unanswered.size());
    for (qsizetype i = 0; i < count; ++i) {
        // A message still has its answer to come while another of its
        // writes waits.
        bool later = false;
        for (qsizetype j = count; j < m_unanswered.size() && !later; ++j)
            later = m_unanswered.at(j).messageId != 0
                && m_unanswered.at(j).messageId == m_unanswered.at(i).messageId;
        if (!later)
            giveUp(m_unanswered[i]);
    }
    // Told, the owner may have closed the connection, which empties the list.
    m_unanswered.remove(0, qMin(count, m_unanswered.size()));
}

void ITcpClientThread::giveUp(Unanswered &entry)
{
    // The probe is the liveness's own question.
    if (entry.settled() || entry.type == IInterface::SendDirect)
        return;
    const quint64 id = entry.messageId;
    for (Unanswered &other : m_unanswered) {
        if (other.messageId == id)
            other.givenUp = true;
    }
    entry.givenUp = true;
    if (m_pOwner)
        m_pOwner->onMessageUnanswered(entry.data, entry.tag);
}

void ITcpClientThread::settle(quint64 messageId)
{
    if (messageId == 0)
        return;
    for (Unanswered &entry : m_unanswered) {
        if (entry.messageId == messageId)
            entry.answered = true;
    }
}

qint64 ITcpClientThread::overdueAt(const Unanswered &entry) const
{
    // Twice as long as answers take, and at least the time-out: a prompt
    // device's answer that has not come by then does not come.
    return entry.writtenMs + qMax<qint64>(entry.timeoutMs, 2 * qint64(m_answerMs));
}

bool ITcpClientThread::isOverdue(const Unanswered &entry, qint64 now) const
{
    // Before the device's first answer nothing tells how late it answers:
    // every write may still be answered, in order.
    return m_answerMs >= 0 && now > overdueAt(entry);
}

void ITcpClientThread::armSweep()
{
    qint64 next = -1;
    for (const Unanswered &entry : std::as_const(m_unanswered)) {
        const qint64 due = entry.settled() || m_answerMs < 0 ? entry.writtenMs + ForgetAfterMs
                                                             : overdueAt(entry);
        if (next < 0 || due < next)
            next = due;
    }
    if (next < 0) {
        m_sweepTimer.stop();
        return;
    }
    m_sweepTimer.start(int(qBound<qint64>(0, next - m_clock.elapsed() + 1, ForgetAfterMs)));
}

void ITcpClientThread::sweep()
{
    if (!m_processing)
        return;
    const qint64 now = m_clock.elapsed();
    for (qsizetype i = 0; i < m_unanswered.size(); ++i) {
        // A message whose every write is overdue has no answer to come; the
        // one being tried is settled by its own failures.
        Unanswered &entry = m_unanswered[i];
        if (entry.settled() || isCurrent(entry) || !isOverdue(entry, now))
            continue;
        bool waiting = false;
        for (const Unanswered &other : std::as_const(m_unanswered))
            waiting = waiting
                || (other.messageId == entry.messageId && entry.messageId != 0
                    && !isOverdue(other, now));
        if (waiting)
            continue;
        giveUp(entry);
        if (!m_processing)
            return;
    }
    while (!m_unanswered.isEmpty() && now - m_unanswered.first().writtenMs > ForgetAfterMs) {
        dropFirst(1);
        m_pairingCertain = false;
        if (!m_processing)
            return;
    }
    armSweep();
}

qsizetype ITcpClientThread::answeredWrite(qsizetype index, qint64 now) const
{
    // A message written again, after its first answer was lost: an answer
    // that comes within the time-out of its last write, from a device that
    // answers within the time-out, is that write's, however close the
    // first one still is to its own time.
    const Unanswered &first = m_unanswered.at(index);
    if (first.messageId == 0 || m_answerMs < 0 || isDeviceLate())
        return index;
    qsizetype last = index;
    for (qsizetype i = index + 1; i < m_unanswered.size(); ++i) {
        if (m_unanswered.at(i).messageId == first.messageId)
            last = i;
    }
    if (last == index || now - m_unanswered.at(last).writtenMs > first.timeoutMs)
        return index;
    return last;
}

void ITcpClientThread::takeAnswered(qsizetype index, qint64 now)
{
    const Unanswered entry = m_unanswered.at(index);
    measure(now - entry.writtenMs);
    // What was written before it has had its answer, or lost it.
    dropFirst(index);
    if (!m_processing || m_unanswered.isEmpty())
        return;
    m_unanswered.removeFirst();
    settle(entry.messageId);
    armSweep();
}

void ITcpClientThread::checkReplies()
{
    bool answered = false;
    if (!takeReplies(&answered))
        return;
    if (!answered && m_state == WaitingForReply && !m_replyTimer.isActive()) {
        // A reply that came within the time-out without its line end is
        // still the reply.
        emit replyOverdue();
        if (!takeReplies(&answered))
            return;
    }
    if (answered || m_state != WaitingForReply || m_replyTimer.isActive())
        return;
    const QString expected = QString::fromLatin1(m_current.expectedReply);
    handleFailure(true);
    if (m_pOwner)
        m_pOwner->onReplyTimeout(expected);
}

bool ITcpClientThread::takeReplies(bool *pAnswered)
{
    while (m_pReplySemaphore->tryAcquire()) {
        const QByteArray reply = m_pReplies->isEmpty() ? QByteArray() : m_pReplies->takeFirst();
        const Verdict verdict = takeAnswer(reply);
        if (!m_processing)
            return false; // the owner closed the connection meanwhile
        if (verdict == Verdict::Passed) {
            *pAnswered = true;
            m_state = Idle;
        } else if (verdict == Verdict::Failed) {
            *pAnswered = true;
            handleFailure(false);
        }
    }
    return true;
}

ITcpClientThread::Verdict ITcpClientThread::takeAnswer(const QByteArray &reply)
{
    Verdict verdict = Verdict::None;
    qsizetype start = 0;
    for (; start < reply.size() && (reply.at(start) == AckByte || reply.at(start) == NakByte);
         ++start) {
        const Verdict byVerdict = answerByte(reply.at(start));
        if (verdict == Verdict::None)
            verdict = byVerdict;
        if (!m_processing)
            return verdict;
    }
    const QByteArray text = reply.mid(start);
    if (text.isEmpty())
        return verdict;
    // Lines that came together may answer several writes, one each; each
    // reaches the owner with what it answers.
    const QList<QByteArray> lines = text.split('\r');
    for (const QByteArray &line : lines) {
        quint64 tag = 0;
        const Verdict lineVerdict = line.isEmpty() ? Verdict::None : answerText(line, &tag);
        if (verdict == Verdict::None)
            verdict = lineVerdict;
        if (!m_pOwner || !m_processing)
            break;
        m_pOwner->onReplyLine(line, tag);
    }
    return verdict;
}

bool ITcpClientThread::answers(const QByteArray &line, const QByteArray &expected)
{
    if (expected.isEmpty() || !line.startsWith(expected))
        return false;
    if (line.size() == expected.size())
        return true;
    const char last = expected.back();
    if (last == '=' || last == ',' || last == ' ')
        return true;
    // The expected text is a whole word of the line: "SUB" is answered by
    // "SUB,yes", not by the confirmation "SUB \"GA...\",yes" of another.
    const char next = line.at(expected.size());
    if (next == ' ')
        return line.size() == expected.size() + 1 || line.at(expected.size() + 1) != '"';
    return next == ',' || next == '=' || next == ';';
}

bool ITcpClientThread::isCurrent(const Unanswered &entry) const
{
    return entry.messageId == m_currentId && (m_state == WaitingForReply || m_state == Resend);
}

void ITcpClientThread::measure(qint64 answerMs)
{
    // Up at once, down gently: one prompt answer does not make a slow
    // device prompt.
    const int ms = int(qMin<qint64>(answerMs, ForgetAfterMs));
    m_answerMs = (m_answerMs < 0 || ms > m_answerMs) ? ms : (3 * m_answerMs + ms) / 4;
}

ITcpClientThread::Verdict ITcpClientThread::answerByte(char byte)
{
    if (m_unanswered.isEmpty()) {
        m_pairingCertain = false;
        return Verdict::None;
    }
    // An acknowledge or refusal answers the oldest write whose answer may
    // still come; older ones are taken as never answered.
    const qint64 now = m_clock.elapsed();
    qsizetype index = 0;
    while (index < m_unanswered.size() && isOverdue(m_unanswered.at(index), now))
        ++index;
    if (index == m_unanswered.size())
        index = 0; // all overdue: the oldest, in order, but not for certain
    index = answeredWrite(index, now);
    const Unanswered entry = m_unanswered.at(index);
    const bool overdue = isOverdue(entry, now);
    if (overdue || (index > 0 && !isLeftOver(index)))
        m_pairingCertain = false;
    const bool current = isCurrent(entry);
    const bool wasSettled = entry.settled();
    if (overdue) {
        // Not measured: it may answer anything.
        dropFirst(index);
        if (m_processing && !m_unanswered.isEmpty())
            m_unanswered.removeFirst();
        armSweep();
    } else {
        takeAnswered(index, now);
    }
    if (!m_processing)
        return Verdict::None;
    if (byte != NakByte)
        return current ? Verdict::Passed : Verdict::None;
    // The owner hears of it in both modes: a refused get tells that the
    // device holds no value to show for it.
    if (m_pairingCertain && !overdue && !wasSettled && m_pOwner) {
        qDebug() << "Refused:" << entry.data;
        m_pOwner->onMessageRefused(entry.data, entry.tag);
    } else {
        qDebug() << "A refusal that cannot be paired for certain, left alone";
        // It may be the answer of the question it was paired with, which is
        // then not waited for as if its answer were still to come; those
        // it passed over were given up with it.
        Unanswered paired = entry;
        if (paired.type == IInterface::SendWaitReply && !wasSettled)
            giveUp(paired);
    }
    if (!m_processing)
        return Verdict::None;
    if (current && !m_subscribed) {
        qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("H:mm:ss.zzz"))
                           << "RECEIVED NAK, not ACK";
        return Verdict::Failed;
    }
    return current ? Verdict::Passed : Verdict::None;
}

bool ITcpClientThread::isLeftOver(qsizetype index) const
{
    // Skipping only writes of messages answered already, whose own answers
    // may have been lost, loses no certainty; skipping a message that was
    // never answered does.
    for (qsizetype i = 0; i < index; ++i) {
        const Unanswered &skipped = m_unanswered.at(i);
        if (!skipped.answered && skipped.messageId != m_unanswered.at(index).messageId)
            return false;
    }
    return true;
}

ITcpClientThread::Verdict ITcpClientThread::answerText(const QByteArray &text, quint64 *pTag)
{
    // A text answers the write that waits for it, and so ends the wait of
    // every write before it. A write whose answer can no longer come is
    // passed over for a later one that expects the same.
    const qint64 now = m_clock.elapsed();
    qsizetype found = -1;
    for (qsizetype i = 0; i < m_unanswered.size(); ++i) {
        if (!answers(text, m_unanswered.at(i).expectedReply))
            continue;
        if (found < 0)
            found = i;
        if (!isOverdue(m_unanswered.at(i), now)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        // A text that answers nothing written, and that the device does
        // not send by itself, may stand for an answer that was counted on.
        if (m_pOwner && !m_pOwner->isReport(text))
            m_pairingCertain = false;
        return Verdict::None;
    }
    found = answeredWrite(found, now);
    const Unanswered entry = m_unanswered.at(found);
    const bool current = isCurrent(entry);
    *pTag = entry.answered ? 0 : entry.tag;
    takeAnswered(found, now);
    m_pairingCertain = true;
    return current ? Verdict::Passed : Verdict::None;
}

void ITcpClientThread::handleFailure(bool timedOut)
{
    ++m_attempts;
    // Written again only when it is safe to repeat and its answer cannot
    // come any more: a late device's answer to it is on its way.
    const bool again = !m_current.once && m_attempts <= MaxResends
        && !(timedOut && isDeviceLate());
    m_state = again ? Resend : Idle;
    emit messageError(m_current.data);
}
