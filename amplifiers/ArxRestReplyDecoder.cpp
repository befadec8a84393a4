/*
 * Turns ARX REST reply bodies into an ArxRestModel by looking for known substrings in each value's
 * id. apply parses the body and takes the values list through ArxReply; a single value goes to
 * applySingle and a longer list to applyList. Both find the channel number in the id with
 * channelOf and store through the store functions. These grow the model's lists on demand up to
 * MaxChannels and give each gain its 0..100 percent. Every warning goes through the caller's
 * UWarningBound.
 */
#include "amplifiers/ArxRestReplyDecoder.h"

#include "amplifiers/ArxReply.h"
#include "comms/UWarningBound.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace {

// What a warning quotes of a reply body: enough to recognise it, never a
// whole megabyte.
QString quoted(const QByteArray &body)
{
    return QString::fromUtf8(body.left(1024));
}

// The marker that names a channel segment of an id, and the warning texts for one kind of channel.
struct ChannelTexts
{
    const char *marker;
    const char *notFound;
    const char *noNumber;
    const char *nonNumeric;
    const char *noSegment;
};

const ChannelTexts kOutput{
    "Channel-",
    "Channel Index not found in Output result id: ",
    "Channel node in resposne's value id does not contain a channel number: ",
    "Channel node in response's value id and a non-numeric id: ",
    "No Channel number found in response id: ",
};

const ChannelTexts kInput{
    "InMute-",
    "Channel Index not found in Input Mute result id: ",
    "Channel node for Input Response's value id does not contain a channel number: ",
    "Channel node for Input response's value id is a non-numeric id: ",
    "No Channel number found for Input response id: ",
};

// Example: "OutputProcess/Channels/Channel-3/Gain" has the segment "Channel-3", which splits at
// hyphens into "Channel" and "3", giving 3. The first segment holding the marker decides. A
// trailing "Channel-" yields an empty piece and the non-numeric warning. Every failure warns and
// returns -1.
int channelOf(const QString &id, const ChannelTexts &texts, UWarningBound &warnings)
{
    const QString marker = QLatin1String(texts.marker);
    if (!id.contains(marker)) {
        warnings.warn(QLatin1String(texts.notFound) + id);
        return -1;
    }
    const QStringList segments = id.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (!segment.contains(marker))
            continue;
        const QStringList pieces = segment.split(QLatin1Char('-'));
        if (pieces.size() < 2) {
            warnings.warn(QLatin1String(texts.noNumber) + segment);
            return -1;
        }
        bool ok = false;
        // Only the piece after the first hyphen is read: "Channel-3-4" gives 3, and
        // "Pre-Channel-3" gives the non-numeric warning.
        const int channel = pieces.at(1).toInt(&ok, 10);
        if (!ok) {
            warnings.warn(QLatin1String(texts.nonNumeric) + segment);
            return -1;
        }
        // No amplifier has so many channels; storing it would grow the
        // lists as far as the number says.
        if (channel < 0 || channel >= ArxRestReplyDecoder::MaxChannels) {
            // An out-of-range number is reported with the same text as a missing one.
            warnings.warn(QLatin1String(texts.noNumber) + segment);
            return -1;
        }
        return channel;
    }
    warnings.warn(QLatin1String(texts.noSegment) + id);
    return -1;
}

bool contains(const QString &id, const char *text)
{
    return id.contains(QLatin1String(text));
}

// Returns false only for a malformed item or an unusable channel. A value it does not handle still
// counts as success, so apply's caller announces the model.
bool applySingle(const QJsonValue &item, const QByteArray &body, ArxRestModel *pModel, UWarningBound &warnings)
{
    if (!item.isObject()) {
        warnings.warn(QStringLiteral("Values list item is not an object."));
        return false;
    }
    const QJsonObject object = item.toObject();
    if (!object.contains(QStringLiteral("id"))) {
        warnings.warn(QStringLiteral("Value Object does not contain member: id"));
        return false;
    }
    const QString id = object.value(QStringLiteral("id")).toString();
    // A missing or non-object data reads as an empty object, so the value read below is undefined
    // and draws the type warning.
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    // Mute is tested before Gain, so an id holding both is only ever a mute. Mute ids outside
    // OutputProcess, input mutes included, are accepted without being stored.
    if (contains(id, "Mute")) {
        if (!contains(id, "OutputProcess"))
            return true;
        const int channel = ArxRestReplyDecoder::outputChannel(id, warnings);
        if (channel < 0)
            return false;
        const QJsonValue value = data.value(QStringLiteral("boolValue"));
        // The value is stored even when its type is wrong, as ArxReply::boolOf reads it.
        if (!value.isBool() && !value.isDouble())
            warnings.warn("Response JSON boolValue is not a bool: " + quoted(body));
        ArxRestReplyDecoder::storeOutputMute(pModel, channel, ArxReply::boolOf(value));
        return true;
    }
    if (ArxRestReplyDecoder::isOutputGainId(id)) {
        if (!contains(id, "OutputProcess"))
            return true;
        const int channel = ArxRestReplyDecoder::outputChannel(id, warnings);
        if (channel < 0)
            return false;
        const QJsonValue value = data.value(QStringLiteral("floatValue"));
        if (!value.isDouble())
            warnings.warn("Response JSON floatValue is NaN: " + quoted(body));
        ArxRestReplyDecoder::storeGain(pModel, channel, ArxReply::doubleOf(value));
        return true;
    }
    qDebug().noquote() << "Unhandled response command: " + id;
    return true;
}

// Unlike applySingle, this skips a bad item with a warning and never fails the list. The id must
// be a string, and a value of the wrong type is stored without a warning.
void applyList(const QJsonArray &values, ArxRestModel *pModel, UWarningBound &warnings)
{
    for (const QJsonValue &item : values) {
        if (!item.isObject()) {
            warnings.warn(QStringLiteral("Found non-object in ARX response value list."));
            continue;
        }
        const QJsonObject object = item.toObject();
        const QJsonValue idValue = object.value(QStringLiteral("id"));
        if (idValue.isUndefined()) {
            warnings.warn(QStringLiteral("Json object does not contain expected member: id"));
            continue;
        }
        if (!idValue.isString()) {
            warnings.warn(QStringLiteral("Json member is not a string: id"));
            continue;
        }
        const QString id = idValue.toString();
        const QJsonObject data = object.value(QStringLiteral("data")).toObject();
        // The order is non-mute output gains, then output mutes, then input mutes; any other id is
        // passed over without a word.
        if (!contains(id, "Mute")) {
            if (ArxRestReplyDecoder::isOutputGainId(id) && contains(id, "OutputProcess")) {
                const int channel = ArxRestReplyDecoder::outputChannel(id, warnings);
                if (channel >= 0)
                    ArxRestReplyDecoder::storeGain(
                        pModel, channel, ArxReply::doubleOf(data.value(QStringLiteral("floatValue"))));
            }
        } else if (contains(id, "OutputProcess")) {
            const int channel = ArxRestReplyDecoder::outputChannel(id, warnings);
            if (channel >= 0)
                ArxRestReplyDecoder::storeOutputMute(
                    pModel, channel, ArxReply::boolOf(data.value(QStringLiteral("boolValue"))));
        } else if (contains(id, "InMute")) {
            const int input = ArxRestReplyDecoder::inputChannel(id, warnings);
            if (input >= 0)
                ArxRestReplyDecoder::storeInputMute(
                    pModel, input, ArxReply::boolOf(data.value(QStringLiteral("boolValue"))));
        }
    }
}

} // namespace

// Returns false for a body that is not a JSON object, for an empty values list, or for a single
// value that applySingle rejects. Any list of two or more values returns true, even if nothing was
// stored.
bool ArxRestReplyDecoder::apply(const QByteArray &body, ArxRestModel *pModel, UWarningBound &warnings)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        warnings.warn("Invalid JSON Response from ARX API: " + quoted(body));
        return false;
    }
    const QJsonArray values = ArxReply::values(document.object());
    if (values.isEmpty())
        return false;
    if (values.size() == 1)
        return applySingle(values.first(), body, pModel, warnings);
    applyList(values, pModel, warnings);
    return true;
}

// Example: an id ending in "Channel-2/Gain" is an output gain. One that also names DynamicEq or
// another listed block is that block's own gain and does not count.
bool ArxRestReplyDecoder::isOutputGainId(const QString &id)
{
    static const char *const kOwnGains[] = {
        "DynamicEq",      "IIR",          "TruePowerLimiter",  "CurrentLimiterRMS", "CurrentClamp",
        "ClipLimiter",    "PeakLimiter",  "VoltageLimiterRMS", "ThermalLimiter",
    };
    if (!contains(id, "Gain"))
        return false;
    for (const char *block : kOwnGains) {
        if (contains(id, block))
            return false;
    }
    return true;
}

// Classifies by the same substrings as the decoding, but does not require OutputProcess for a
// gain.
ArxRestReplyDecoder::IdClass ArxRestReplyDecoder::classOf(const QString &id)
{
    if (contains(id, "Mute")) {
        if (contains(id, "OutputProcess"))
            return IdClass::OutputMute;
        return contains(id, "InMute") ? IdClass::InputMute : IdClass::Other;
    }
    return isOutputGainId(id) ? IdClass::OutputGain : IdClass::Other;
}

int ArxRestReplyDecoder::outputChannel(const QString &id, UWarningBound &warnings)
{
    return channelOf(id, kOutput, warnings);
}

int ArxRestReplyDecoder::inputChannel(const QString &id, UWarningBound &warnings)
{
    return channelOf(id, kInput, warnings);
}

int ArxRestReplyDecoder::gainPercent(double gain)
{
    // Zero, negative, NaN and infinite gains all give 0; NaN fails the comparison.
    if (!(gain > 0.0) || !std::isfinite(gain))
        return 0;
    // (log2(g) + 10) / 10 * 100, multiplied out so that round gains give
    // round percents.
    const double percent = (std::log2(gain) + 10.0) * 10.0;
    return int(qBound(0.0, percent, 100.0));
}

void ArxRestReplyDecoder::storeGain(ArxRestModel *pModel, int channel, double gain)
{
    if (channel < 0 || channel >= MaxChannels)
        return;
    // The two lists grow separately to hold the channel: storing channel 3 into empty lists makes
    // both four long, with channels 0 to 2 at zero.
    if (pModel->outputGains.size() <= channel)
        pModel->outputGains.resize(channel + 1, 0.0);
    if (pModel->outputGainPercents.size() <= channel)
        pModel->outputGainPercents.resize(channel + 1, 0);
    pModel->outputGains[channel] = gain;
    pModel->outputGainPercents[channel] = gainPercent(gain);
}

void ArxRestReplyDecoder::storeOutputMute(ArxRestModel *pModel, int channel, bool muted)
{
    if (channel < 0 || channel >= MaxChannels)
        return;
    if (pModel->outputMutes.size() <= channel)
        pModel->outputMutes.resize(channel + 1, false);
    pModel->outputMutes[channel] = muted;
}

void ArxRestReplyDecoder::storeInputMute(ArxRestModel *pModel, int input, bool muted)
{
    if (input < 0 || input >= MaxChannels)
        return;
    // New inputs are filled with -1. A reply only ever stores 1 or 0, so -1 marks an input that no
    // reply has set.
    if (pModel->inputMutes.size() <= input)
        pModel->inputMutes.resize(input + 1, -1);
    pModel->inputMutes[input] = muted ? 1 : 0;
}
