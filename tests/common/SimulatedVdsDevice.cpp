#include "SimulatedVdsDevice.h"

#include "PortReservation.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>

SimulatedVdsDevice::SimulatedVdsDevice(QObject *parent)
    : QObject(parent)
{
    // Command times (atMs) count from construction.
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &SimulatedVdsDevice::onNewConnection);
    listen();
}

SimulatedVdsDevice::~SimulatedVdsDevice()
{
    // Closing the server first stops new connections during teardown; each client is cut loose
    // from this object before abort, so its disconnected handler does not run against a device
    // being destroyed.
    m_server.close();
    for (const QPointer<QTcpSocket> &pSocket : std::as_const(m_clients)) {
        if (pSocket) {
            pSocket->disconnect(this);
            pSocket->abort();
        }
    }
}

bool SimulatedVdsDevice::listen(quint16 port)
{
    // Returns true while already listening, even when another port is asked for.
    if (m_server.isListening())
        return true;
    // Releasing the reservation frees the held port, so listen(port()) can bind it again.
    m_pAwayPort.reset();
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // With port 0 the system picks the port; serverPort gives the one actually bound.
    m_port = m_server.serverPort();
    return true;
}

void SimulatedVdsDevice::stopListening()
{
    if (!m_server.isListening())
        return;
    m_server.close();
    // Existing client connections stay open; the reservation keeps the port held and refusing
    // until listen takes it again.
    m_pAwayPort = std::make_unique<PortReservation>(PortReservation::Tcp, m_port);
}

void SimulatedVdsDevice::setResponse(const QByteArray &prefix, const Response &response)
{
    // One entry per prefix: setting a known prefix again replaces its response and keeps its place
    // in the list.
    for (auto &entry : m_responses) {
        if (entry.first == prefix) {
            entry.second = response;
            return;
        }
    }
    m_responses.append({prefix, response});
}

void SimulatedVdsDevice::clearResponses()
{
    m_responses.clear();
    m_defaultResponse = Response::acknowledge();
}

SimulatedVdsDevice::Response SimulatedVdsDevice::responseFor(const QByteArray &command) const
{
    // Longest matching prefix wins: with entries "G" and "GA", the command "GA1" gets the "GA"
    // response. Starting at -1 lets an empty prefix match too; no match gives the default
    // response.
    const Response *pBest = &m_defaultResponse;
    qsizetype bestLength = -1;
    for (const auto &entry : m_responses) {
        if (command.startsWith(entry.first) && entry.first.size() > bestLength) {
            pBest = &entry.second;
            bestLength = entry.first.size();
        }
    }
    return *pBest;
}

void SimulatedVdsDevice::push(const QByteArray &bytes)
{
    for (const QPointer<QTcpSocket> &pSocket : std::as_const(m_clients)) {
        if (pSocket)
            writeTo(pSocket, bytes);
    }
}

void SimulatedVdsDevice::dropClients()
{
    // Loops over a copy, so handlers run during disconnectFromHost cannot change the list under
    // the loop.
    const QList<QPointer<QTcpSocket>> clients = m_clients;
    for (const QPointer<QTcpSocket> &pSocket : clients) {
        if (pSocket)
            pSocket->disconnectFromHost();
    }
}

void SimulatedVdsDevice::resetClients()
{
    const QList<QPointer<QTcpSocket>> clients = m_clients;
    for (const QPointer<QTcpSocket> &pSocket : clients) {
        // Only connected sockets have a descriptor that reset can set options on.
        if (pSocket && pSocket->state() == QAbstractSocket::ConnectedState)
            reset(pSocket);
    }
}

void SimulatedVdsDevice::reset(QTcpSocket *pSocket)
{
    // No lingering: closing then sends a reset instead of a clean end.
    struct linger noLinger = {1, 0};
    ::setsockopt(int(pSocket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                 sizeof(noLinger));
    // With zero linger, this close sends a reset instead of a clean end.
    pSocket->abort();
}

QList<QByteArray> SimulatedVdsDevice::commandTexts() const
{
    QList<QByteArray> texts;
    for (const Command &command : m_commands)
        texts.append(command.text);
    return texts;
}

// Connection numbers start at 1 in accept order and keep counting across listen and stopListening.
QList<QByteArray> SimulatedVdsDevice::commandTextsOn(int connection) const
{
    QList<QByteArray> texts;
    for (const Command &command : m_commands) {
        if (command.connection == connection)
            texts.append(command.text);
    }
    return texts;
}

int SimulatedVdsDevice::commandCount(const QByteArray &prefix) const
{
    int count = 0;
    for (const Command &command : m_commands) {
        if (command.text.startsWith(prefix))
            ++count;
    }
    return count;
}

// Times in milliseconds since construction, in arrival order.
std::vector<qint64> SimulatedVdsDevice::commandTimes(const QByteArray &prefix) const
{
    std::vector<qint64> times;
    for (const Command &command : m_commands) {
        if (command.text.startsWith(prefix))
            times.push_back(command.atMs);
    }
    return times;
}

int SimulatedVdsDevice::openConnectionCount() const
{
    int count = 0;
    for (const QPointer<QTcpSocket> &pSocket : m_clients) {
        if (pSocket && pSocket->state() == QAbstractSocket::ConnectedState)
            ++count;
    }
    return count;
}

void SimulatedVdsDevice::onNewConnection()
{
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QTcpSocket *pSocket = m_server.nextPendingConnection()) {
        pSocket->setParent(this);
        // Entries stay in m_clients after their socket is deleted and turn null; every loop skips
        // null entries.
        m_clients.append(pSocket);
        m_connectionNumbers.insert(pSocket, ++m_connectionCount);
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { onReadyRead(pSocket); });
        // Each time bytes leave the socket, a running flood tops its send buffer up again.
        connect(pSocket, &QTcpSocket::bytesWritten, this, [this, pSocket]() { floodFeed(pSocket); });
        // Per-socket state is dropped here; the socket is deleted later, turning its m_clients
        // entry null.
        connect(pSocket, &QTcpSocket::disconnected, this, [this, pSocket]() {
            m_buffers.remove(pSocket);
            m_hung.removeAll(pSocket);
            m_connectionNumbers.remove(pSocket);
            pSocket->deleteLater();
        });
        emit clientConnected();
        // A new client joins a running flood at once.
        floodFeed(pSocket);
    }
}

void SimulatedVdsDevice::startFlood(FloodKind kind, qint64 bytes)
{
    m_flooding = true;
    m_floodKind = kind;
    // The limit counts on from bytes already sent, over all clients: with 1000 sent and bytes 500,
    // the flood ends at 1500. Zero or less floods until stopped.
    m_floodLimit = bytes > 0 ? m_floodBytesSent + bytes : 0;
    const QList<QPointer<QTcpSocket>> clients = m_clients;
    for (const QPointer<QTcpSocket> &pSocket : clients) {
        if (pSocket)
            floodFeed(pSocket);
    }
}

// Random bytes, a repeating alphabet, or reply lines of stored values in sorted key order, round
// robin. A value chunk may pass FloodChunkBytes by its last line; an empty store gives an empty
// chunk, which ends the feed loop.
QByteArray SimulatedVdsDevice::floodChunk()
{
    QByteArray chunk;
    if (m_floodKind == FloodKind::Random) {
        chunk.resize(FloodChunkBytes);
        for (char &byte : chunk)
            byte = char(m_floodRandom.bounded(256));
        return chunk;
    }
    if (m_floodKind == FloodKind::EndlessLine) {
        chunk.resize(FloodChunkBytes);
        for (qsizetype i = 0; i < chunk.size(); ++i)
            chunk[i] = char('a' + i % 26);
        return chunk;
    }
    QList<QByteArray> keys = m_values.keys();
    if (keys.isEmpty())
        return chunk;
    std::sort(keys.begin(), keys.end());
    while (chunk.size() < FloodChunkBytes) {
        // The modulo keeps the index in range when the store shrank; the index carries across
        // chunks.
        m_floodValueIndex %= int(keys.size());
        chunk += replyLine(keys.at(m_floodValueIndex++));
    }
    return chunk;
}

void SimulatedVdsDevice::floodFeed(QTcpSocket *pSocket)
{
    if (!m_flooding || m_silent || m_hung.contains(pSocket)
        || pSocket->state() != QAbstractSocket::ConnectedState)
        return;
    // Writes until the backlog reaches FloodBacklogBytes; the limit may be overshot by up to one
    // chunk, since it is checked after each write.
    while (m_flooding && pSocket->bytesToWrite() < FloodBacklogBytes) {
        const QByteArray chunk = floodChunk();
        if (chunk.isEmpty())
            return;
        pSocket->write(chunk);
        m_floodBytesSent += chunk.size();
        if (m_floodLimit > 0 && m_floodBytesSent >= m_floodLimit) {
            m_flooding = false;
            emit floodFinished();
        }
    }
}

void SimulatedVdsDevice::onReadyRead(QTcpSocket *pSocket)
{
    // Holds a partial command per socket until its carriage return arrives.
    QByteArray &buffer = m_buffers[pSocket];
    buffer.append(pSocket->readAll());
    qsizetype end;
    while ((end = buffer.indexOf('\r')) >= 0) {
        Command command;
        command.text = buffer.left(end);
        command.atMs = m_clock.elapsed();
        command.connection = m_connectionNumbers.value(pSocket);
        buffer.remove(0, end + 1);
        m_commands.append(command);
        emit commandReceived(command.text);
        // The command is recorded and signalled even when it goes unanswered.
        if (m_silent || m_hung.contains(pSocket) || isSendingEndlessLine())
            continue;
        // With subscriptions ignored, a bare "SUB" gets no answer at all.
        if (m_subscriptionIgnored && command.text == "SUB")
            continue;
        // A scripted prefix bypasses both behaviours and the store.
        const bool scripted = isScripted(command.text);
        Response response;
        if (scripted || !behaviourResponse(command.text, &response))
            response = m_storeEnabled && !scripted ? storeResponse(command.text)
                                                   : responseFor(command.text);
        // Carried out, but its answer lost on the way.
        if (m_answerLoss && m_answerLoss(int(m_commands.size()), command.text))
            continue;
        respond(pSocket, response);
        if (pSocket->state() != QAbstractSocket::ConnectedState)
            return; // closed or reset by the answer; the buffer went with it
    }
}

void SimulatedVdsDevice::respond(QTcpSocket *pSocket, const Response &response)
{
    switch (response.action) {
    case Action::Acknowledge:
        // ASCII ACK (0x06); a refusal sends NAK (0x15).
        answerAfter(pSocket, QByteArray(1, '\x06'), 0);
        break;
    case Action::Refuse:
        answerAfter(pSocket, QByteArray(1, '\x15'), 0);
        break;
    case Action::Answer:
        answerAfter(pSocket, response.pieces.value(0), 0);
        break;
    case Action::AnswerLate:
        // Deferred, so even with no delay the answer goes through a timer, after the current
        // command has been handled.
        answerAfter(pSocket, response.pieces.value(0), response.delayMs, true);
        break;
    case Action::AnswerSplit:
        // Piece i goes out at i times delayMs plus the reply delay: three pieces with delay 50
        // leave at 0, 50 and 100 ms.
        for (int i = 0; i < response.pieces.size(); ++i)
            answerAfter(pSocket, response.pieces.at(i), i * response.delayMs, true);
        break;
    case Action::Silent:
        break;
    case Action::Close:
        pSocket->disconnectFromHost();
        break;
    case Action::Reset:
        reset(pSocket);
        break;
    case Action::Hang:
        // A hung connection stays open; its later commands are recorded but never answered, and
        // writes and floods skip it.
        m_hung.append(pSocket);
        break;
    }
}

void SimulatedVdsDevice::answerAfter(QTcpSocket *pSocket, const QByteArray &bytes, int waitMs,
                                     bool deferred)
{
    // The device-wide reply delay is added to every answer.
    const int delayMs = m_replyDelayMs + waitMs;
    if (delayMs <= 0 && !deferred) {
        m_answersWritten.append(bytes);
        writeTo(pSocket, bytes);
        return;
    }
    // The socket may be deleted before the timer fires; the guard skips the write then.
    QPointer<QTcpSocket> pGuard(pSocket);
    QTimer::singleShot(delayMs, this, [this, pGuard, bytes]() {
        if (pGuard) {
            m_answersWritten.append(bytes);
            writeTo(pGuard, bytes);
        }
    });
}

void SimulatedVdsDevice::writeTo(QTcpSocket *pSocket, const QByteArray &bytes)
{
    // Checked again at write time, so a timed answer is dropped if the device turned silent or the
    // connection hung meanwhile.
    if (m_silent || pSocket->state() != QAbstractSocket::ConnectedState || m_hung.contains(pSocket)
        || isSendingEndlessLine())
        return;
    pSocket->write(bytes);
    pSocket->flush();
}

void SimulatedVdsDevice::addBehaviour(SimulatedVdsBehaviour *pBehaviour)
{
    // Null and duplicate behaviours are ignored; behaviours are asked in the order they were
    // added.
    if (pBehaviour && !m_behaviours.contains(pBehaviour))
        m_behaviours.append(pBehaviour);
}

void SimulatedVdsDevice::removeBehaviour(SimulatedVdsBehaviour *pBehaviour)
{
    m_behaviours.removeAll(pBehaviour);
}

bool SimulatedVdsDevice::behaviourResponse(const QByteArray &command, Response *pResponse)
{
    for (SimulatedVdsBehaviour *pBehaviour : std::as_const(m_behaviours)) {
        if (pBehaviour->respond(command, pResponse))
            return true;
    }
    return false;
}

bool SimulatedVdsDevice::isScripted(const QByteArray &command) const
{
    for (const auto &entry : m_responses) {
        if (command.startsWith(entry.first))
            return true;
    }
    return false;
}

void SimulatedVdsDevice::setValue(const QByteArray &getKey, const QByteArray &value)
{
    m_values.insert(getKey, value);
}

void SimulatedVdsDevice::setLevelList(const QByteArray &slot, const QList<QByteArray> &entries)
{
    m_levelLists.insert(slot, entries);
}

// "GS" answers "S value"; "GG" and "GN" keys use a comma: key "GG 3" with value "7" gives "GG
// 3,7\r"; any other key uses "=".
QByteArray SimulatedVdsDevice::replyLine(const QByteArray &getKey) const
{
    const QByteArray value = m_values.value(getKey);
    if (getKey == "GS")
        return "S " + value + '\r';
    if (getKey.startsWith("GG ") || getKey.startsWith("GN "))
        return getKey + ',' + value + '\r';
    return getKey + '=' + value + '\r';
}

// Maps a set command to the key that reads it back: "SG 3,7" gives key "GG 3" and value "7"; "SS
// 5" gives "GS" and "5". An empty key tells the caller to refuse.
QByteArray SimulatedVdsDevice::getKeyOfSet(const QByteArray &command, QByteArray *pValue)
{
    if (command.startsWith("SS ")) {
        *pValue = command.mid(3).trimmed();
        return "GS";
    }
    if (command.startsWith("SG ") || command.startsWith("SN ")) {
        const qsizetype comma = command.indexOf(',');
        if (comma < 0)
            return QByteArray();
        *pValue = command.mid(comma + 1);
        return (command.startsWith("SG") ? "GG" : "GN") + command.mid(2, comma - 2);
    }
    if (command.startsWith("SA")) {
        // A quoted name may hold "=" itself.
        const qsizetype equals = command.indexOf('=', command.lastIndexOf('"') + 1);
        if (equals < 0)
            return QByteArray();
        *pValue = command.mid(equals + 1);
        // "SA \"n\">i" is read back by "GA\"n\">i"; the compact "SA\"l\">i"
        // by "GA\"l\">i".
        QByteArray address = command.mid(2, equals - 2);
        if (address.startsWith(' '))
            address.remove(0, 1);
        return "GA" + address;
    }
    return QByteArray();
}

SimulatedVdsDevice::Response SimulatedVdsDevice::storeResponse(const QByteArray &command)
{
    // A bare "SUB" is answered yes or no as the device is set; nothing is stored.
    if (command == "SUB")
        return Response::answer(m_subscriptionAccepted ? "SUB,yes\r" : "SUB,no\r");
    if (command.startsWith("SUB \"") && command.endsWith('"')) {
        if (m_valueSubscriptionsRefused)
            return Response::answer(command + ",no\r");
        // Strips "SUB \"" and the closing quote: "SUB \"GG 3\"" subscribes to the key "GG 3". A
        // key is kept once however often it is subscribed.
        const QByteArray subscribed = command.mid(5, command.size() - 6);
        if (!m_subscriptions.contains(subscribed))
            m_subscriptions.append(subscribed);
        // A new subscriber learns the current value at once, right after
        // the confirmation; later changes are reported as they come.
        const QByteArray current = m_values.contains(subscribed) ? replyLine(subscribed) : QByteArray();
        return Response::answer(command + ",yes\r" + current);
    }
    if (command.startsWith("UNS \"") && command.endsWith('"')) {
        // Answered yes even when the key was not subscribed.
        m_subscriptions.removeAll(command.mid(5, command.size() - 6));
        return Response::answer(command + ",yes\r");
    }
    if (command.startsWith("GL ")) {
        const QByteArray slot = command.mid(3);
        // An unknown slot is refused; slot "2" with entries a and b answers "GL 2 [a,b]\r".
        if (!m_levelLists.contains(slot))
            return Response::refuse();
        return Response::answer(command + " [" + m_levelLists.value(slot).join(',') + "]\r");
    }
    // Any command starting with "GS" reads the one "GS" value, whatever follows.
    if (command.startsWith("GS")) {
        if (!m_values.contains("GS"))
            return Response::refuse();
        return Response::answer(replyLine("GS"));
    }
    if (command.startsWith("GA") || command.startsWith("GG ") || command.startsWith("GN ")) {
        // The whole command text is the key, so it must match the key given to setValue exactly.
        if (!m_values.contains(command))
            return Response::refuse();
        return Response::answer(replyLine(command));
    }
    QByteArray value;
    const QByteArray key = getKeyOfSet(command, &value);
    if (key.isEmpty())
        return Response::refuse();
    // Any value is stored as sent, with no check.
    m_values.insert(key, value);
    // A subscribed value is reported after the acknowledge, as the device
    // does on its own.
    const QByteArray subscribedAs = key == "GS" ? QByteArray("GS") : key;
    if (m_subscriptions.contains(subscribedAs)) {
        const QByteArray line = replyLine(key);
        // After the acknowledge, also when answers are held back.
        int afterAnswerMs = m_replyDelayMs > 0 ? m_replyDelayMs + 1 : 0;
        // Held back each by a time of its own, reports overtake each other.
        if (m_reportHoldMs > 0)
            afterAnswerMs += m_reportRandom.bounded(m_reportHoldMs + 1);
        // The report goes to every connected client, not only the one that set the value.
        QTimer::singleShot(afterAnswerMs, this, [this, line]() { push(line); });
    }
    return Response::acknowledge();
}
