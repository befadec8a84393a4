#include "comms/ITcpClient.h"

#include "comms/ITcpClientThread.h"
#include "comms/PProtocol.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTime>

ITcpClient::ITcpClient(QObject *parent)
    : IInterface(parent)
    , m_pDispatcher(new ITcpClientThread(this))
    , m_liveness(this)
    , m_reader(&m_replies, &m_replySemaphore)
{
    m_pDispatcher->setSharedQueues(&m_queue, &m_queueSemaphore, &m_replies, &m_replySemaphore);
    connect(this, &ITcpClient::startMessageProcessing, m_pDispatcher,
            &ITcpClientThread::onStartMessageProcessing);
    connect(this, &ITcpClient::quitMessageProcessing, m_pDispatcher,
            &ITcpClientThread::onQuitMessageProcessing);
    connect(this, &ITcpClient::replyReady, m_pDispatcher, &ITcpClientThread::onReplyReady);
    connect(this, &ITcpClient::messageQueued, m_pDispatcher, &ITcpClientThread::onMessageQueued);
    connect(m_pDispatcher, &ITcpClientThread::sendMessage, this, &ITcpClient::onSendMessage,
            Qt::DirectConnection);
    connect(m_pDispatcher, &ITcpClientThread::messageError, this,
            &ITcpClient::onMessageSendError);
    connect(m_pDispatcher, &ITcpClientThread::replyOverdue, this, &ITcpClient::onReplyOverdue,
            Qt::DirectConnection);
    m_pDispatcher->start(QThread::InheritPriority);

    // Connected here once: every open reuses them.
    m_retryTimer.setInterval(RetryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &ITcpClient::retry);
    connect(&m_reader, &ITcpReader::heard, &m_liveness, &ITcpLiveness::noteHeard);
    connect(&m_reader, &ITcpReader::linesFramed, &m_liveness, &ITcpLiveness::noteLines);
    connect(&m_reader, &ITcpReader::repliesQueued, this, &ITcpClient::onRepliesQueued);
    connect(&m_reader, &ITcpReader::readDue, this, &ITcpClient::dataReady);
    connect(&m_liveness, &ITcpLiveness::answered, this, &ITcpClient::onDeviceAnswered);
    connect(&m_liveness, &ITcpLiveness::wentSilent, this, &ITcpClient::onDeviceSilent);
    connect(&m_liveness, &ITcpLiveness::renewalDue, this, &ITcpClient::resetConnection);
}

ITcpClient::~ITcpClient()
{
    m_retryTimer.stop();
    m_reader.attach(nullptr);
    m_liveness.stop();
    m_liveness.disconnect(this);
    if (m_pTcpSocket) {
        m_pTcpSocket->disconnect(this);
        m_pTcpSocket->abort();
    }
    m_pDispatcher->disconnect(this);
    if (m_pDispatcher->isRunning()) {
        m_pDispatcher->quit();
        if (!m_pDispatcher->wait(3000))
            qWarning() << "TCP dispatcher thread did not end";
    }
}

bool ITcpClient::open()
{
    qDebug() << "ITcpClient::open, m_TcpSocket = " << m_pTcpSocket;
    if (m_pTcpSocket)
        close();
    if (m_address.isNull() || m_port <= 0 || m_port > 65535) {
        qWarning() << "TCP client without a valid address or port:" << m_address << m_port;
        return false;
    }
    m_pTcpSocket = new QTcpSocket(this);
    qDebug() << "QTcpSocket object created.";
    QTcpSocket *pSocket = m_pTcpSocket;
    connect(pSocket, &QTcpSocket::connected, this, &ITcpClient::onConnected);
    connect(pSocket, &QTcpSocket::disconnected, this, &ITcpClient::onDisconnected);
    connect(pSocket, &QTcpSocket::readyRead, this, &ITcpClient::dataReady);
    connect(pSocket, &QTcpSocket::errorOccurred, this, &ITcpClient::error);
    connect(pSocket, &QTcpSocket::stateChanged, this, &ITcpClient::stateChanged);
    m_reader.attach(pSocket);
    // Opened anew, the owner follows its chassis's own word on line.
    m_ownerToldOffline = false;

    qDebug().nospace() << "Sock connect (2?) - " << address() << ":" << m_port;
    pSocket->connectToHost(m_address, quint16(m_port), QIODevice::ReadWrite);
    qDebug().nospace() << "Sock wait connect (2?) - " << m_connectWaitMs << " ms";
    // The wait runs the socket's signals, and a listener may close us.
    if (pSocket->waitForConnected(m_connectWaitMs) && pSocket == m_pTcpSocket) {
        m_liveness.startQuietInterval();
        return true;
    }
    return false;
}

bool ITcpClient::close()
{
    if (m_pDispatcher->isProcessing())
        emit quitMessageProcessing();
    if (!m_pTcpSocket)
        return false;
    QTcpSocket *pSocket = m_pTcpSocket;
    if (pSocket->state() != QAbstractSocket::UnconnectedState) {
        qDebug() << "Sock disconnect";
        pSocket->disconnectFromHost();
        if (pSocket->state() != QAbstractSocket::UnconnectedState
            && !pSocket->waitForDisconnected(DisconnectWaitMs))
            pSocket->abort();
    }
    qDebug() << "Sock close";
    releaseSocket();
    // Without a socket there is nothing to retry, watch or probe.
    m_retryTimer.stop();
    m_liveness.stop();
    return true;
}

void ITcpClient::releaseSocket()
{
    if (!m_pTcpSocket)
        return;
    QTcpSocket *pSocket = m_pTcpSocket;
    m_pTcpSocket = nullptr;
    m_reader.attach(nullptr);
    pSocket->disconnect(this);
    pSocket->close();
    // Later: we may be inside one of its signals.
    pSocket->deleteLater();
}

void ITcpClient::startConnection()
{
    if (!m_pTcpSocket)
        open();
}

void ITcpClient::stopConnection()
{
    close();
}

bool ITcpClient::isLevelRequest(const QByteArray &bytes)
{
    const QByteArray text = bytes.trimmed();
    if (!text.startsWith("GL"))
        return false;
    return text.size() == 2 || QChar::isSpace(uchar(text.at(2)));
}

int ITcpClient::send(const char *data, int length, int messageType, const char *expectedReply,
                     int timeoutMs)
{
    if (!data || length <= 0)
        return 0;
    const QByteArray bytes(data, length);
    if (dropsLevelRequests() && isLevelRequest(bytes))
        return 0;
    if (!m_pTcpSocket)
        return 0;
    if (messageType == SendDirect) {
        const qint64 written = writeDirect(bytes);
        return written > 0 ? int(written) : 0;
    }
    Message message;
    message.type = messageType;
    message.data = bytes;
    message.expectedReply = QByteArray(expectedReply ? expectedReply : "");
    message.timeoutMs = timeoutMs;
    return queueMessage(message);
}

int ITcpClient::queueMessage(const Message &message)
{
    if (message.type == SendDirect)
        return send(message.data.constData(), int(message.data.size()), message.type,
                    message.expectedReply.constData(), message.timeoutMs);
    if (message.data.isEmpty())
        return 0;
    if (dropsLevelRequests() && isLevelRequest(message.data))
        return 0;
    if (!m_pTcpSocket)
        return 0;
    if (!message.key.isEmpty()) {
        const qsizetype index = indexOfKey(message.key);
        if (index >= 0) {
            // In its place while nothing of its parameter follows it; else
            // behind what does, so the device ends with the newest.
            if (!isParameterQueuedAfter(index, message.parameter)) {
                m_queue[index] = message;
                return 0;
            }
            m_queue.removeAt(index);
            m_queueSemaphore.tryAcquire();
        }
    }
    m_queue.append(message);
    m_queueSemaphore.release();
    emit messageQueued();
    return 0;
}

qsizetype ITcpClient::indexOfKey(const QByteArray &key) const
{
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i).key == key)
            return i;
    }
    return -1;
}

bool ITcpClient::isParameterQueuedAfter(qsizetype index, const QByteArray &parameter) const
{
    if (parameter.isEmpty())
        return false;
    for (qsizetype i = index + 1; i < m_queue.size(); ++i) {
        if (m_queue.at(i).parameter == parameter)
            return true;
    }
    return false;
}

qint64 ITcpClient::writeNow(const QByteArray &bytes)
{
    if (!m_pTcpSocket || m_pTcpSocket->state() != QAbstractSocket::ConnectedState)
        return -1;
    const qint64 written = m_pTcpSocket->write(bytes);
    // Out now rather than at the next turn of the event loop.
    m_pTcpSocket->flush();
    m_liveness.noteWrite(bytes);
    return written;
}

qint64 ITcpClient::writeDirect(const QByteArray &bytes)
{
    const qint64 written = writeNow(bytes);
    // Answered like any write: its answer is paired with it.
    if (written == bytes.size())
        m_pDispatcher->noteDirectWrite(bytes);
    return written;
}

bool ITcpClient::waitForWrite(int ms)
{
    qDebug().nospace() << "Waiting for write - " << ms << " ms";
    return m_pTcpSocket && m_pTcpSocket->waitForBytesWritten(ms);
}

QString ITcpClient::stateText() const
{
    switch (m_connectionState) {
    case Idle:
        return tr(" - Offline - Idle");
    case Connecting:
        return tr(" - Offline - Connecting");
    case Running:
        return tr(" - Online - Running");
    case Reconnecting:
        return tr(" - Offline - Reconnecting");
    case Resetting:
        return tr(" - Offline - Resetting");
    default:
        return tr(" - Unknown State");
    }
}

void ITcpClient::dump() const
{
    qDebug() << this << typeName() << address() << m_port << owner()
             << (m_isConnected ? "true" : "false");
}

QString ITcpClient::typeName() const
{
    return QStringLiteral("TcpClient Interface");
}

QString ITcpClient::address() const
{
    return m_address.toString();
}

void ITcpClient::setAddress(const QHostAddress &address)
{
    m_address = address;
}

void ITcpClient::setPort(int port)
{
    m_port = port;
}

int ITcpClient::connectionState() const
{
    return m_connectionState;
}

void ITcpClient::setOwner(PProtocol *pOwner)
{
    IInterface::setOwner(pOwner);
    m_pDispatcher->setOwner(pOwner);
}

bool ITcpClient::hasSubscriptionState() const
{
    return m_hasSubscriptionState;
}

bool ITcpClient::isSubscribed() const
{
    return m_hasSubscriptionState && m_subscribed;
}

void ITcpClient::setSubscribed(bool subscribed)
{
    m_subscribed = subscribed;
    m_hasSubscriptionState = true;
    m_pDispatcher->setSubscribed(isSubscribed());
}

void ITcpClient::clearSubscription()
{
    m_subscribed = false;
    m_hasSubscriptionState = false;
    m_pDispatcher->setSubscribed(false);
}

bool ITcpClient::carriesRequests() const
{
    return m_isConnected
        || (m_connectionState == Running && m_pTcpSocket && !m_liveness.isFoundSilent());
}

void ITcpClient::notifyOwner()
{
    PProtocol *pOwner = owner();
    if (!pOwner)
        return;
    // A connection on its way up, or up and waiting for its device's first
    // answer, has lost nothing: its owner's messages go out, and its
    // subscription is being asked for.
    if (!m_isConnected && (m_connectionState == Connecting || carriesRequests()))
        return;
    m_hasSubscriptionState = false;
    m_pDispatcher->setSubscribed(isSubscribed());
    // Not connected is offline, whatever the socket's own state: a remote
    // close reports its error before the socket leaves the connected state,
    // and an open socket may have a silent device behind it.
    if (!m_isConnected) {
        m_ownerToldOffline = true;
        pOwner->onOnlineStateChanged(false);
    } else {
        pOwner->resetSubscriptions();
    }
}

void ITcpClient::startHostStatusTimer()
{
    m_liveness.startQuietInterval();
}

// --- Socket events and the connection states ----------------------------

void ITcpClient::stateChanged(QAbstractSocket::SocketState socketState)
{
    m_socketState = socketState;
    m_lastError = -1;
    step();
    if (socketState == QAbstractSocket::UnconnectedState && m_pTcpSocket)
        m_retryTimer.start(RetryIntervalMs);
}

void ITcpClient::onConnected()
{
    qDebug() << "Client connected.";
    m_socketState = QAbstractSocket::ConnectedState;
    step();
}

void ITcpClient::onDisconnected()
{
    qDebug() << "Client disconnected.";
    m_socketState = QAbstractSocket::UnconnectedState;
    step();
}

void ITcpClient::error(QAbstractSocket::SocketError socketError)
{
    qWarning().noquote() << "Socket error" << socketError
                         << QTime::currentTime().toString(QStringLiteral("mm:ss.z"));
    m_lastError = socketError;
    step();
}

void ITcpClient::step()
{
    switch (m_connectionState) {
    case Idle:
        if (m_socketState == QAbstractSocket::HostLookupState
            || m_socketState == QAbstractSocket::ConnectingState)
            m_connectionState = Connecting;
        break;
    case Connecting:
        if (m_socketState == QAbstractSocket::ConnectedState) {
            enterRunning(true);
        } else if (m_socketState == QAbstractSocket::UnconnectedState) {
            m_connectionState = Reconnecting;
            m_retryTimer.start(RetryIntervalMs);
            m_liveness.stop();
            setConnected(false);
        }
        break;
    case Running:
        if (m_liveness.failures() >= MaxSendFailures)
            resetConnection();
        else if (m_lastError == QAbstractSocket::RemoteHostClosedError)
            leaveRunning(Reconnecting);
        else if (m_socketState == QAbstractSocket::UnconnectedState)
            leaveRunning(Idle);
        break;
    case Reconnecting:
        if (!m_pTcpSocket)
            m_connectionState = Idle;
        else if (m_socketState == QAbstractSocket::ConnectedState)
            enterRunning(false);
        break;
    case Resetting:
        finishReset();
        break;
    default:
        break;
    }
}

void ITcpClient::enterRunning(bool firstConnection)
{
    m_retryTimer.stop();
    // Nothing read on an earlier connection belongs to this one.
    m_reader.reset();
    m_connectionState = Running;
    // The dispatcher first: the probe written next is noted like any write,
    // so that its answer, or refusal, is paired with it.
    emit startMessageProcessing();
    // In use at once; connected once the device answers. The owner asks
    // for its subscription on the first connection; a later one is probed
    // at once, as its owner may have nothing to ask.
    m_liveness.start(!firstConnection);
    if (firstConnection)
        emit connectionActive();
}

void ITcpClient::leaveRunning(ConnectionState next)
{
    m_connectionState = next;
    if (next == Reconnecting)
        m_retryTimer.start(RetryIntervalMs);
    m_liveness.stop();
    // A new connection starts without the device's subscriptions.
    clearSubscription();
    setConnected(false);
    emit quitMessageProcessing();
}

void ITcpClient::resetConnection()
{
    if (m_connectionState != Running)
        return;
    qWarning().nospace() << "No answers from " << address() << ":" << m_port
                         << ", renewing the connection";
    m_connectionState = Resetting;
    m_liveness.stop();
    clearSubscription();
    emit quitMessageProcessing();
    finishReset();
}

void ITcpClient::finishReset()
{
    if (m_connectionState != Resetting)
        return;
    // Reconnecting before the socket goes, so that its signals find the
    // new state.
    m_connectionState = Reconnecting;
    if (m_pTcpSocket && m_pTcpSocket->state() != QAbstractSocket::UnconnectedState) {
        qDebug() << "Sock disconnect (2)";
        m_pTcpSocket->abort();
    } else {
        qDebug() << "Sock state == QAbstractSocket::UnconnectedState";
    }
    m_retryTimer.start(RetryIntervalMs);
    m_lastError = -1;
    setConnected(false);
}

void ITcpClient::retry()
{
    if (!m_pTcpSocket || m_isConnected)
        return;
    QTcpSocket *pSocket = m_pTcpSocket;
    // An attempt still hanging from the last period is given up, so there
    // is one fresh attempt per period.
    if (pSocket->state() != QAbstractSocket::UnconnectedState)
        pSocket->abort();
    qDebug().nospace() << "Sock connect - " << address() << ":" << m_port;
    pSocket->connectToHost(m_address, quint16(m_port), QIODevice::ReadWrite);
    qDebug().nospace() << "Sock wait for connect - " << RetryConnectWaitMs << " ms";
    if (pSocket->waitForConnected(RetryConnectWaitMs) && pSocket == m_pTcpSocket)
        m_retryTimer.stop();
}

// --- Data ---------------------------------------------------------------

void ITcpClient::dataReady()
{
    // Without an owner the bytes stay unread in the socket.
    if (!m_pTcpSocket || !owner())
        return;
    m_reader.readShare();
}

void ITcpClient::onDeviceAnswered()
{
    if (m_connectionState != Running)
        return;
    setConnected(true);
    // Told offline on the way, the owner learns that its device is back.
    PProtocol *pOwner = owner();
    if (m_ownerToldOffline && pOwner && m_isConnected) {
        m_ownerToldOffline = false;
        pOwner->onOnlineStateChanged(true);
    }
}

void ITcpClient::onDeviceSilent()
{
    // Announced at once; a listener may close us meanwhile.
    setConnected(false);
}

bool ITcpClient::writeProbe(const QByteArray &probe)
{
    // Any answer will do.
    return writeDirect(probe) == probe.size();
}

bool ITcpClient::isAskingDevice() const
{
    return m_pDispatcher->isProcessing()
        && (m_pDispatcher->state() != IMessageDispatcher::Idle
            || m_queueSemaphore.available() > 0);
}

QString ITcpClient::endpoint() const
{
    return address() + QLatin1Char(':') + QString::number(m_port);
}

void ITcpClient::offerProbe(const QByteArray &command)
{
    ITcpLineProbe::offerBoundGet(endpoint(), command);
}

QByteArray ITcpClient::boundGet() const
{
    return ITcpLineProbe::boundGet(endpoint());
}

void ITcpClient::onReplyOverdue()
{
    m_reader.takeOverdue();
}

void ITcpClient::onRepliesQueued(bool announce)
{
    if (announce)
        emit replyReady();
}

// --- Dispatcher ---------------------------------------------------------

void ITcpClient::onSendMessage(const QByteArray &bytes, uint &bytesWritten)
{
    m_liveness.noteAttempt();
    const qint64 written = writeNow(bytes);
    bytesWritten = written > 0 ? uint(written) : 0;
}

void ITcpClient::onMessageSendError(const QByteArray &bytes)
{
    Q_UNUSED(bytes);
    // Counted at once, not at the next socket event: a device whose
    // application hangs keeps its TCP connection quiet and open.
    if (m_connectionState == Running)
        m_liveness.noteFailedAttempt();
}
