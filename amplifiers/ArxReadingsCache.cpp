/*
 * Reads socket.io event frames of the meter feed and keeps the latest meters and slows objects,
 * each with a flag for whether it came since the feed last broke. takeMessage checks each level of
 * nesting in turn, warning through the bound. takeError clears the flags but keeps both objects.
 * forget drops the objects and the error text but leaves readingsMissing as it was.
 */
#include "amplifiers/ArxReadingsCache.h"

#include "amplifiers/ArxEventDocument.h"

#include <QJsonArray>
#include <QJsonDocument>

bool ArxReadingsCache::takeMessage(const QString &message)
{
    // A socket.io event packet: "4" (message), "2" (event), then the array.
    if (!message.startsWith(QLatin1String("42[")))
        return false;
    // The beginning of the JSON text, for the warnings.
    const QString json = message.mid(2, 1024);
    QJsonParseError error;
    const QJsonDocument document = ArxEventDocument::parse(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        m_warnings.warn(QStringLiteral("Invalid JSON Received from WebSocket: ") + json);
        return false;
    }
    const QJsonArray event = document.array();
    // Index 0 is the event name; the body is the object at index 1.
    if (event.size() < 2 || !event.at(1).isObject()) {
        m_warnings.warn(QStringLiteral("Unexpected JSON structure obtained from WebSocket: ") + json);
        return false;
    }
    const QJsonObject body = event.at(1).toObject();
    const QJsonValue payload = body.value(QStringLiteral("payload"));
    if (payload.isUndefined()) {
        m_warnings.warn(QStringLiteral("WebSocket JSON does not have payload member: ") + json);
        return false;
    }
    if (!payload.isObject()) {
        m_warnings.warn(QStringLiteral("WebSocket payload member is not an object: ") + json);
        return false;
    }
    const QJsonValue readings = payload.toObject().value(QStringLiteral("readings"));
    if (readings.isUndefined()) {
        m_warnings.warn(QStringLiteral("WebSocket payload does not contain readings member: ") + json);
        return false;
    }
    if (!readings.isObject()) {
        m_warnings.warn(QStringLiteral("WebSocket readings member is not an object."));
        return false;
    }
    // Any readings object ends the missing state, even one with neither meters nor slows.
    m_readingsMissing = false;
    const QJsonObject readingsObject = readings.toObject();
    const QJsonValue meters = readingsObject.value(QStringLiteral("meters"));
    // A frame with only slows keeps the previous meters object and its flag, and the same holds
    // the other way round.
    if (meters.isObject()) {
        m_meters = meters.toObject();
        m_metersReceived = true;
    }
    const QJsonValue slows = readingsObject.value(QStringLiteral("slows"));
    if (slows.isObject()) {
        m_slows = slows.toObject();
        m_slowsReceived = true;
    }
    return true;
}

void ArxReadingsCache::takeError(const QString &errorText)
{
    // The objects stay; only the flags say they are stale.
    m_readingsMissing = true;
    m_metersReceived = false;
    m_slowsReceived = false;
    m_lastError = errorText;
}

void ArxReadingsCache::forget()
{
    m_metersReceived = false;
    m_slowsReceived = false;
    m_meters = QJsonObject();
    m_slows = QJsonObject();
    m_lastError.clear();
}
