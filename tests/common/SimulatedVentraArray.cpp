/*
 * Answers UDP requests the way a loudspeaker array does. onReadyRead records each datagram and
 * passes it to respond, which splits it into CR-separated requests and picks the first applicable
 * fault through faultFor. It builds one line per request with answerFor and moduleAnswer, then
 * applies the fault's change. The result goes out through sendTo, sendLater or the held list.
 * sendTo writes only while the socket is bound, so after stopListening every answer is dropped,
 * including ones already scheduled.
 */
#include "SimulatedVentraArray.h"

#include "PortReservation.h"

#include <QNetworkDatagram>
#include <QTimer>

#include <utility>

namespace {

// Only an exact match is answered from m_values as "<word> <value>"; "AUDIOLEVEL 1" goes on to
// moduleAnswer, which finds no module word and leaves it to be refused with NACK.
const QByteArray kDeviceWords[] = {"AUDIOLEVEL", "QINMODE", "GBKSTG",  "GINPUT",
                                   "GETSBST",    "GETSBTIME", "GCP"};

// A decimal number in 1..max, else 0.
int numberIn(const QByteArray &text, int max)
{
    // toInt fails on text such as "x" or "1a", so those give 0, as does "5" with max 3; with max 0
    // every text gives 0.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 1 && value <= max ? value : 0;
}

} // namespace

SimulatedVentraArray::SimulatedVentraArray(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    // The values a fresh array reports; setValue replaces them one by one.
    m_values = {{"AUDIOLEVEL", "1"}, {"QINMODE", "AUTO"}, {"GBKSTG", "FORCE"},
                {"GINPUT", "ANALOG"}, {"GETSBST", "0"},   {"GETSBTIME", "0"},
                {"GCP", "1"}};
    connect(&m_socket, &QUdpSocket::readyRead, this, &SimulatedVentraArray::onReadyRead);
    // Binding here lets port() be read right after construction; a failed bind leaves it 0.
    listen(0);
}

SimulatedVentraArray::~SimulatedVentraArray() = default;

bool SimulatedVentraArray::listen(quint16 port)
{
    // Dropping the reservation that stopListening made frees the old number, so listen(oldPort)
    // can bind it again.
    m_socket.close();
    m_pAwayPort.reset();
    if (!m_socket.bind(QHostAddress(QHostAddress::LocalHost), port)) {
        m_port = 0;
        return false;
    }
    m_port = m_socket.localPort();
    return true;
}

void SimulatedVentraArray::stopListening()
{
    m_socket.close();
    // m_port goes to 0 while the number stays reserved, so a test must keep the old number itself
    // to listen on it again.
    if (m_port != 0)
        m_pAwayPort = std::make_unique<PortReservation>(PortReservation::Udp, m_port);
    m_port = 0;
}

SimulatedVentraArray::Module &SimulatedVentraArray::module(int number)
{
    // Out-of-range numbers clamp instead of indexing past the array: module(0) is module 1,
    // module(9) is module 4.
    return m_modules[qBound(1, number, MaxModules) - 1];
}

void SimulatedVentraArray::addFault(const QByteArray &requestPrefix, const Fault &fault)
{
    m_faults.append({requestPrefix, fault});
}

int SimulatedVentraArray::moduleCount() const
{
    bool ok = false;
    const int count = m_moduleCount.toInt(&ok);
    // "7" gives 4, "-1" gives 0 and "three" gives 0, so a nonsense "ARRAY" answer acts as no
    // modules.
    return ok ? qBound(0, count, MaxModules) : 0;
}

QByteArray SimulatedVentraArray::answerFor(const QByteArray &request) const
{
    // Splitting on single spaces means a double space yields an empty word, which matches nothing
    // and ends in NACK.
    const QList<QByteArray> words = request.split(' ');
    const QByteArray &word = words.first();
    if (request == "ARRAY")
        return "ARRAY " + m_moduleCount;
    if (request == "REBOOT")
        return "REBOOT OK";
    for (const QByteArray &deviceWord : kDeviceWords) {
        if (request == deviceWord)
            return request + ' ' + m_values.value(deviceWord);
    }
    // Only preset 1 has a description; "GDESC 2 x" falls through and is refused.
    if (word == "GDESC" && words.size() >= 3 && words.at(1) == "1")
        return request + ' ' + m_presetName;
    const QByteArray answer = moduleAnswer(words);
    return answer.isEmpty() ? "NACK " + request : answer;
}

// The requests that name a module; empty when the module is not there or
// the request is not understood.
QByteArray SimulatedVentraArray::moduleAnswer(const QList<QByteArray> &words) const
{
    const int count = moduleCount();
    const QByteArray request = words.join(' ');
    const QByteArray &word = words.first();
    // 0 when the number is missing, not a number or above the module count, which makes every
    // module request below answer empty.
    int number = words.size() >= 2 ? numberIn(words.at(1), count) : 0;
    if (word == "GDATA" && words.size() == 3) {
        // A two-module array is asked for its second module as number 3.
        if (count == 2 && words.at(1) == "3")
            number = 2;
        if (!number)
            return QByteArray();
        const Module &m = m_modules[number - 1];
        // Module 2 of three with empty fields gives "MDN2:MDC3:".
        const QByteArray mdn = m.mdn.isEmpty() ? QByteArray::number(number) : m.mdn;
        const QByteArray mdc = m.mdc.isEmpty() ? QByteArray::number(count) : m.mdc;
        return request + " MDN" + mdn + ":MDC" + mdc + ':';
    }
    if (!number)
        return QByteArray();
    const Module &m = m_modules[number - 1];
    // A third word other than "1" or "0" matches neither case and ends in NACK.
    if (word == "STATUS" && words.size() == 3 && words.at(2) == "1")
        return request + ' ' + m.fault;
    if (word == "STATUS" && words.size() == 3 && words.at(2) == "0")
        return request + ' ' + m.warning;
    if (word == "DRIVERFAULTS" && words.size() == 2)
        return request + ' ' + m.driver;
    if (word == "VERSION" && words.size() == 2)
        return "FW " + request + ' ' + m.firmware;
    if (word == "TEMPERATURE" && words.size() == 3) {
        // With four readings, "TEMPERATURE 1 5" gives sensor 0 and so NACK.
        const int sensor = numberIn(words.at(2), int(m.temperatures.size()));
        if (sensor)
            return request + ' ' + m.temperatures.at(sensor - 1);
    }
    return QByteArray();
}

void SimulatedVentraArray::onReadyRead()
{
    // One readyRead may stand for several datagrams, so all of them are drained here.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        m_lastSender = datagram.senderAddress();
        m_lastSenderPort = quint16(datagram.senderPort());
        const QByteArray bytes = datagram.data();
        // Recording and the signal come before the answer, so datagramReceived fires before
        // answered for the same datagram.
        m_datagrams.append({bytes, m_clock.elapsed()});
        emit datagramReceived(bytes);
        respond(bytes, m_lastSender, m_lastSenderPort);
    }
}

// Returns the first rule with uses left whose prefix begins any request; an empty prefix begins
// every one. One use is spent per datagram, not per request, and -1 never reaches 0. The pointer
// is into m_faults and respond uses it at once.
SimulatedVentraArray::FaultRule *SimulatedVentraArray::faultFor(const QList<QByteArray> &requests)
{
    for (FaultRule &rule : m_faults) {
        if (rule.fault.times == 0)
            continue;
        for (const QByteArray &request : requests) {
            if (request.startsWith(rule.prefix)) {
                if (rule.fault.times > 0)
                    --rule.fault.times;
                return &rule;
            }
        }
    }
    return nullptr;
}

void SimulatedVentraArray::respond(const QByteArray &bytes, const QHostAddress &sender,
                                   quint16 senderPort)
{
    QList<QByteArray> requests;
    // Trimming makes "\r\n" endings and padding harmless; a datagram holding only separators gets
    // no answer at all.
    for (const QByteArray &piece : bytes.split('\r')) {
        if (!piece.trimmed().isEmpty())
            requests.append(piece.trimmed());
    }
    if (requests.isEmpty())
        return;
    const FaultRule *pRule = faultFor(requests);
    // Without a rule this kind is a placeholder; every use below also tests pRule.
    const Fault::Kind kind = pRule ? pRule->fault.kind : Fault::Silence; // read only with pRule
    const int delayMs = pRule ? pRule->fault.delayMs : 0;
    if (pRule && kind == Fault::Silence)
        return;
    if (pRule && kind == Fault::Busy) {
        sendTo("NACK BUSY\r", sender, senderPort);
        return;
    }

    QList<QByteArray> lines;
    for (const QByteArray &request : requests) {
        QByteArray line = answerFor(request);
        // Only requests starting with the prefix change. With prefix "STATUS 1" and Refuse,
        // "STATUS 1 1\rVERSION 1\r" answers "NACK STATUS 1 1\rFW VERSION 1 1.60\r".
        if (pRule && request.startsWith(pRule->prefix)) {
            if (kind == Fault::Refuse)
                line = "NACK " + request;
            else if (kind == Fault::AckOnly)
                line = "ACK";
            else if (kind == Fault::ReplaceLine)
                line = pRule->fault.text;
        }
        // Applied after the fault's change, so a ReplaceLine text also gets "ACK " unless it
        // starts with ACK or NACK.
        if (m_ackPrefix && !line.startsWith("ACK") && !line.startsWith("NACK"))
            line.prepend("ACK ");
        lines.append(line);
    }
    if (pRule && kind == Fault::StrayLine)
        lines.prepend(pRule->fault.text);
    if (pRule && kind == Fault::Reorder) {
        QList<QByteArray> reordered;
        // Positions refer to lines, and out-of-range ones are dropped; an empty order leaves an
        // answer of "\r" alone.
        for (const int position : pRule->fault.order) {
            if (position >= 0 && position < lines.size())
                reordered.append(lines.at(position));
        }
        lines = reordered;
    }

    if (pRule && kind == Fault::Split && lines.size() > 1) {
        // Rounds up: three lines send two now and one after delayMs. A single line skips this and
        // is sent whole.
        const qsizetype half = (lines.size() + 1) / 2;
        sendTo(lines.mid(0, half).join('\r') + '\r', sender, senderPort);
        sendLater(lines.mid(half).join('\r') + '\r', sender, senderPort, delayMs);
        return;
    }
    QByteArray answer = lines.join('\r');
    // With TrailingSemicolon, "ARRAY" answers "ARRAY 3;\r".
    answer += (pRule && kind == Fault::TrailingSemicolon) ? ";\r" : "\r";
    if (pRule && kind == Fault::Late)
        sendLater(answer, sender, senderPort, delayMs);
    else if (pRule && kind == Fault::Held)
        m_held.append({answer, sender, senderPort});
    else
        sendTo(answer, sender, senderPort);
}

void SimulatedVentraArray::sendLater(const QByteArray &bytes, const QHostAddress &to,
                                     quint16 port, int delayMs)
{
    // Counted before the timer starts, so answersPending shows it at once. The timer is tied to
    // this object, so destroying the array cancels it.
    ++m_answersPending;
    QTimer::singleShot(delayMs, this, [this, bytes, to, port]() {
        --m_answersPending;
        sendTo(bytes, to, port);
    });
}

void SimulatedVentraArray::releaseHeld()
{
    // The list is emptied before sending, so each held answer goes out once.
    const QList<HeldAnswer> held = std::exchange(m_held, {});
    for (const HeldAnswer &answer : held)
        sendTo(answer.bytes, answer.to, answer.port);
}

void SimulatedVentraArray::sendTo(const QByteArray &bytes, const QHostAddress &to, quint16 port)
{
    // Nothing is counted or signalled for an answer dropped here.
    if (m_socket.state() != QAbstractSocket::BoundState)
        return;
    m_socket.writeDatagram(bytes, to, port);
    ++m_answersSent;
    emit answered(bytes);
}

void SimulatedVentraArray::push(const QByteArray &bytes)
{
    // Before the first datagram the port is 0, so push sends nothing.
    if (m_lastSenderPort)
        sendTo(bytes, m_lastSender, m_lastSenderPort);
}

int SimulatedVentraArray::datagramCount(const QByteArray &prefix) const
{
    int count = 0;
    for (const Datagram &datagram : m_datagrams) {
        if (prefix.isEmpty()) {
            ++count;
            continue;
        }
        // Pieces are not trimmed here, unlike in respond, so a leading space or "\n" keeps a
        // request from matching; a datagram counts once however many pieces match.
        for (const QByteArray &piece : datagram.bytes.split('\r')) {
            if (piece.startsWith(prefix)) {
                ++count;
                break;
            }
        }
    }
    return count;
}
