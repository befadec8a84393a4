/*
 * Records each call in the public lists declared with the class; only onOnlineStateChanged also
 * emits a signal, and only onReplyLine hands on to PProtocol, so the base handling of replies
 * still runs.
 */
#include "RecordingProtocol.h"

#include "comms/TTransform.h"

bool RecordingProtocol::sendValue(TTransform *pTransform)
{
    Send send;
    send.pTransform = pTransform;
    // A null transform is still recorded, with a zero value and empty text.
    if (pTransform) {
        send.value = pTransform->uintValue();
        send.text = pTransform->text();
    }
    sends.append(send);
    return true;
}

bool RecordingProtocol::requestValue(TTransform *pTransform)
{
    requests.append(pTransform);
    return true;
}

QStringList RecordingProtocol::sentTexts() const
{
    QStringList texts;
    for (const Send &send : sends)
        texts.append(send.text);
    return texts;
}

bool RecordingProtocol::onDataReceived(const QByteArray &data, const QString &errorText)
{
    lines.append(data);
    errorTexts.append(errorText);
    return true;
}

void RecordingProtocol::onReplyTimeout(const QString &expected)
{
    timeouts.append(expected);
}

void RecordingProtocol::resetSubscriptions()
{
    ++resetCount;
}

bool RecordingProtocol::onOnlineStateChanged(bool online)
{
    onlineChanges.append(online);
    emit onlineStateChanged(online);
    return true;
}

void RecordingProtocol::onReplyLine(const QByteArray &line, quint64 answeredTag)
{
    answeredTags.append(answeredTag);
    // Handed on after the tag is recorded, so the base handling of the line still runs.
    PProtocol::onReplyLine(line, answeredTag);
}

void RecordingProtocol::onMessageRefused(const QByteArray &message, quint64 tag)
{
    Q_UNUSED(tag);
    refused.append(message);
}

void RecordingProtocol::onMessageUnanswered(const QByteArray &message, quint64 tag)
{
    Q_UNUSED(tag);
    // The emptiness test is needed because every message starts with an empty prefix, so without
    // it nothing would be recorded.
    if (unansweredIgnores.isEmpty() || !message.startsWith(unansweredIgnores))
        unanswered.append(message);
}

bool RecordingProtocol::isReport(const QByteArray &line) const
{
    Q_UNUSED(line);
    return linesAreReports;
}
