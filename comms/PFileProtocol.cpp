/*
 * Sends a file over the protocol's transport in 4096-byte chunks under a modal progress dialog,
 * and receives one into the target path plus "t" while the host's receive wait runs. During
 * reception, onDataReceived() appends each block and counts it against the size limit,
 * senderFinished() (wired to the transport's connectionClose) flushes and marks the transfer
 * Complete, and connectionClose() or failReceive() ends it as Failed; both endings emit
 * receiveEnded(). After the wait, receiveFile() disconnects and settles any still-running state,
 * then swapFile() renames the temporary file over the target only when it is complete, non-empty
 * and passes the check. The first failure text is kept and reported once, after the wait.
 */
#include "comms/PFileProtocol.h"

#include "comms/IInterface.h"
#include "comms/ITcpServer.h"
#include "comms/PProtocolHost.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

PFileProtocol::PFileProtocol(QObject *parent)
    : PProtocol(parent)
{
}

PFileProtocol::~PFileProtocol()
{
    // A reception cut off by our end leaves no half file behind.
    if (m_receiveState == ReceiveState::Receiving)
        failReceive(QString());
}

QString PFileProtocol::protocolName() const
{
    return QStringLiteral("File");
}

bool PFileProtocol::sendFile(const QString &path)
{
    IInterface *pInterface = transport();
    if (!pInterface)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    // The dialog takes an int range, so the file size is clamped to INT_MAX. A 10,000-byte file
    // gives a range of 0 to 10000.
    QProgressDialog progress(QObject::tr("Sending to Mobile Device..."), QObject::tr("Abort"), 0,
                             int(qMin<qint64>(file.size(), INT_MAX)));
    // Reaching the maximum must not reset the dialog: that would forget an
    // Abort pressed just before the last chunk.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowFlags(progress.windowFlags() | Qt::WindowStaysOnTopHint);
    progress.show();

    bool whole = true;
    while (!file.atEnd()) {
        // Reads at most ChunkSize bytes, so a 10,000-byte file goes out as 4096, 4096 and 1808
        // bytes.
        const QByteArray chunk = file.read(ChunkSize);
        if (chunk.isEmpty()) {
            // A read error before the end.
            whole = false;
            break;
        }
        progress.setValue(int(qMin<qint64>(file.pos(), INT_MAX)));
        // Lets the dialog see an Abort click before the next chunk goes out. During this call the
        // transport may also be deleted.
        QCoreApplication::processEvents();
        // transport() is read again because the QPointer is cleared when the interface is deleted.
        // After that, pInterface must not be used.
        if (progress.wasCanceled() || !transport()) {
            whole = false;
            break;
        }
        const int written = pInterface->send(chunk.constData(), int(chunk.size()),
                                             IInterface::SendDirect, "", 0);
        // A short write ends the send. The rest of the chunk is not retried.
        if (written < chunk.size()) {
            whole = false;
            break;
        }
        pInterface->waitForWrite(ChunkWriteWaitMs);
    }
    if (transport())
        pInterface->waitForWrite(FinalWriteWaitMs);
    // Both conditions must hold: every chunk went out whole, and the file was read to its end.
    const bool sent = whole && file.atEnd();
    file.close();
    progress.close();
    return sent;
}

bool PFileProtocol::receiveFile(const QString &path)
{
    IInterface *pInterface = transport();
    if (!pInterface || !host()) {
        reportFailure(QObject::tr("Receive Mode Failure: ")
                      + QObject::tr("Interface or Model is null."));
        return false;
    }
    // One reception at a time per protocol.
    if (m_receiveState == ReceiveState::Receiving)
        return false;

    // For example, "show.prj" is received as "show.prjt". The target itself is untouched until
    // swapFile().
    const QString tempPath = path + QLatin1Char('t');
    m_pFile = std::make_unique<QFile>(tempPath);
    // Truncate drops anything left in the temporary file by an earlier attempt.
    if (!m_pFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(tempPath).absolutePath());
        reportFailure(QObject::tr("Receive Mode Failure: ") + QObject::tr("Cannot open file at ")
                      + QLatin1Char('`') + folder + QLatin1Char('`') + QObject::tr(" because ")
                      + m_pFile->errorString());
        m_pFile.reset();
        return false;
    }
    // Per-reception state is reset here. Rights advice is on by default, and the failure text is
    // cleared so the first new failure can be kept.
    m_receiveState = ReceiveState::Receiving;
    m_receivedBytes = 0;
    m_failure.clear();
    m_failureAdvisesRights = true;
    connect(pInterface, &IInterface::connectionClose, this, &PFileProtocol::senderFinished,
            Qt::UniqueConnection);

    // Blocks until the host's wait ends. Meanwhile, data and the close signal arrive through the
    // slots above.
    host()->runReceiveDialog(this, pInterface);

    // This drops every connection from the transport to this object, not only senderFinished.
    if (transport())
        transport()->disconnect(this);
    // The wait ended without an outcome: nothing was finished.
    if (m_receiveState == ReceiveState::Receiving)
        failReceive(QString());
    if (m_pFile && m_pFile->isOpen())
        m_pFile->close();
    // Called on failure too, so that the temporary file is removed in every outcome.
    const bool swapped = swapFile(path, tempPath);
    m_pFile.reset();
    // Back to Idle, so that the next receiveFile() is accepted.
    m_receiveState = ReceiveState::Idle;
    if (!m_failure.isEmpty())
        reportFailure(m_failure, m_failureAdvisesRights);
    return swapped;
}

bool PFileProtocol::onDataReceived(const QByteArray &data, const QString &errorText)
{
    Q_UNUSED(errorText);
    if (m_receiveState != ReceiveState::Receiving || !m_pFile)
        return false;
    // The limit is tested by subtraction so the sum cannot overflow. With the default limit of
    // 268,435,456 bytes and 268,435,000 received, a 1,000-byte block fails because 1000 > 456.
    if (data.size() > m_maxReceiveBytes - m_receivedBytes) {
        failReceive(QObject::tr("Receive Mode Failure: ")
                    + QObject::tr("The sender sent more than %1 bytes.").arg(m_maxReceiveBytes),
                    Advice::None);
        return false;
    }
    const qint64 written = m_pFile->write(data);
    // A partial write fails the reception. failReceive() then removes the partial file.
    if (written != data.size()) {
        failReceive(writeFailureText());
        return false;
    }
    m_receivedBytes += written;
    return true;
}

void PFileProtocol::senderFinished()
{
    if (m_receiveState != ReceiveState::Receiving || !m_pFile)
        return;
    // Only a server transport can say whether its client ended cleanly. Other transports go
    // straight to the flush.
    const auto *pServer = qobject_cast<const ITcpServer *>(transport());
    if (pServer && !pServer->clientEndedCleanly()) {
        failReceive(QObject::tr("Receive Mode Failure: ")
                    + QObject::tr("The connection to the sender failed."),
                    Advice::None);
        return;
    }
    // The last bytes reach the disk here; a full disk shows up now.
    if (!m_pFile->flush()) {
        failReceive(writeFailureText());
        return;
    }
    m_pFile->close();
    // Complete is the only state in which swapFile() installs the file.
    m_receiveState = ReceiveState::Complete;
    emit receiveEnded();
}

void PFileProtocol::connectionClose()
{
    if (m_receiveState != ReceiveState::Receiving)
        return;
    qDebug() << "RM: reception cancelled after" << m_receivedBytes << "bytes.";
    failReceive(QString());
}

void PFileProtocol::failReceive(const QString &reason, Advice advice)
{
    // The object stays allocated after close() and remove(), so swapFile() still finds m_pFile and
    // returns false.
    m_receiveState = ReceiveState::Failed;
    if (m_pFile) {
        m_pFile->close();
        m_pFile->remove();
    }
    // Only the first reason is kept. An empty reason, from a user cancel, leaves room for a later
    // one.
    if (m_failure.isEmpty()) {
        m_failure = reason;
        m_failureAdvisesRights = advice == Advice::Rights;
    }
    emit receiveEnded();
}

bool PFileProtocol::swapFile(const QString &path, const QString &tempPath)
{
    qDebug() << "RM: PFileProtocol::swapFile()";
    if (!m_pFile)
        return false;
    // Any state other than Complete, Idle or Failed included, discards the temporary file.
    if (m_receiveState != ReceiveState::Complete) {
        QFile::remove(tempPath);
        return false;
    }
    // A zero-byte transfer is refused even when it completed.
    if (QFileInfo(tempPath).size() <= 0) {
        QFile::remove(tempPath);
        return false;
    }
    QString reason;
    // The check is optional. Without one, any complete, non-empty file is installed.
    if (m_fileCheck && !m_fileCheck(tempPath, &reason)) {
        QFile::remove(tempPath);
        if (m_failure.isEmpty()) {
            m_failure = QObject::tr("Receive Mode Failure: ")
                + QObject::tr("The received file is not a usable project: ") + reason;
            // The check names the cause; rights have nothing to do with it.
            m_failureAdvisesRights = false;
        }
        return false;
    }
    // rename() replaces the target in one step: the old file stays whole
    // until the new one is in place.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData())
        != 0) {
        // errno is read at once, before QFile::remove() can change it.
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tempPath);
        if (m_failure.isEmpty()) {
            m_failure = QObject::tr("Receive Mode Failure: ") + QObject::tr("Cannot replace ")
                + QLatin1Char('`') + QDir::toNativeSeparators(path) + QLatin1Char('`')
                + QObject::tr(" because ") + error;
        }
        return false;
    }
    return true;
}

QString PFileProtocol::writeFailureText() const
{
    return QObject::tr("Receive Mode Failure: ") + QObject::tr("Cannot write file at ") + QLatin1Char('`')
        + QDir::toNativeSeparators(m_pFile->fileName()) + QLatin1Char('`') + QObject::tr(" because ")
        + m_pFile->errorString();
}

QString PFileProtocol::failureMessage(const QString &text)
{
    // The advice is appended after a blank line.
    return text
        + QObject::tr("\n\nTry both re-installing and running this application "
                      "with Administrator priveleges.");
}

void PFileProtocol::reportFailure(const QString &text, bool adviseRights)
{
    // The text is always logged. The failure box appears only when a host is set.
    qWarning().noquote() << text;
    if (host())
        host()->showReceiveFailure(adviseRights ? failureMessage(text) : text);
}
