/*
 * Shows a meter level as one of four lamp pictures, grey, green, yellow or orange, chosen by where
 * the level falls among the minimum and two colour breaks. It hands polling, binding, scale and
 * ARX feed handling to its WMeterCore: a device reply reaches setState, an ARX feed model reaches
 * onArxWebSocketUpdate, and both pick a picture through pictureFor. Going offline, or a closed or
 * stalled ARX feed, shows the grey picture. Panel attributes of the picture and the text are read
 * here, and the rest go to the core.
 */
#include "WMeterImage.h"

#include "amplifiers/ArxWebSocketModel.h"
#include "comms/PProtocol.h"
#include "comms/TTransform.h"
#include "controls/CAttributes.h"
#include "controls/CControl.h"
#include "devices/HNode.h"
#include "project/XmlWriter.h"

#include <QDebug>

#include <cmath>

namespace {

// The strings follow the order of the fields of WMeterCore::Texts: null transform, missing
// repository, ARX set-up, unknown direction, then missing analog, digital and output data.
const WMeterCore::Texts kTexts = {
    "Setting a null TTransform on WMeterImage",
    "The parent chassis for a ARX meterImage does not have a ARX repository",
    "Setting meterImage for ARX: ",
    "WMeterImage can't tell if it is input or output.",
    "No input meter data available for arx channel ",
    "No digital input meter data available for arx channel ",
    "No output meter data available for arx channel ",
};

double numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that is not a number, or is infinite or NaN, reads as 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

const QString WMeterImage::GreyPicture = QStringLiteral("../images/meterGrey.png");
const QString WMeterImage::GreenPicture = QStringLiteral("../images/meterGreen.png");
const QString WMeterImage::YellowPicture = QStringLiteral("../images/meterYellow.png");
const QString WMeterImage::OrangePicture = QStringLiteral("../images/meterOrange.png");

WMeterImage::WMeterImage(QQuickItem *parent)
    : WWidget(parent)
    , m_core(this, kTexts)
{
    // The core passes on the ARX feed; the lamp does not subscribe to the repository itself.
    connect(&m_core, &WMeterCore::arxModel, this, &WMeterImage::onArxWebSocketUpdate);
    // A lamp lit by readings that no longer come would show signal where
    // there is none: a closed or stalled feed darkens it, as the bar.
    connect(&m_core, &WMeterCore::arxDisconnected, this, [this]() { showPicture(GreyPicture); });
}

WMeterImage::~WMeterImage() = default;

void WMeterImage::initialize(QQuickItem *pItem)
{
    // Grey until a first reading arrives.
    showPicture(GreyPicture);
    setItemProperty("imageOpacity", 1.0);
    m_core.watchItem(pItem);
}

void WMeterImage::showPicture(const QString &path)
{
    // An unchanged picture is not written again, so a run of readings in one zone sets the
    // property once. Without a widget, m_picture stays as it was.
    if (!m_pWidget || path == m_picture)
        return;
    m_picture = path;
    setPictureProperty("path", path);
}

bool WMeterImage::readAttribute(const QString &name, const QString &value)
{
    if (!m_pWidget)
        return false;
    if (processRect(name, value) || readIdAttribute(name, value))
        return true;
    // The panel file is written with "image"; both name the picture.
    if (name == QLatin1String("path") || name == QLatin1String("image")) {
        showPicture(value);
    } else if (name == QLatin1String("imagesize")) {
        setItemProperty("imageSize", numberOf(value));
    } else if (name == QLatin1String("imageOpacity")) {
        // An opacity that is not a number reads as 0 and is shown at 0.01.
        setItemProperty("imageOpacity", qBound(0.01, numberOf(value), 1.0));
    } else if (name == QLatin1String("text")) {
        setText(value);
    } else {
        // Anything the core does not own is reported as not read.
        return m_core.readAttribute(name, value) != WMeterCore::Read::NotMine;
    }
    return true;
}

void WMeterImage::writeAttributes(XmlWriter &writer) const
{
    if (!m_pWidget)
        return;
    writer.writeStartElement(typeName());
    writeBaseAttributes(writer);
    writer.writeFloatElement(QStringLiteral("minimum"), minimum());
    writer.writeFloatElement(QStringLiteral("maximum"), maximum());
    writer.writeTextElement(QStringLiteral("image"), itemProperty("path").toString());
    writer.writeTextElement(QStringLiteral("imagesize"), itemProperty("imageSize").toString());
    writer.writeFloatElement(QStringLiteral("imageOpacity"), itemProperty("imageOpacity").toDouble());
    writer.writeTextElement(QStringLiteral("text"), itemText());
    writer.writeTextElement(QStringLiteral("meterRate"), m_core.rate());
    writer.writeFloatElement(QStringLiteral("colorBreakValue1"), colorBreakValue1());
    writer.writeFloatElement(QStringLiteral("colorBreakValue2"), colorBreakValue2());
    if (!channelName().isEmpty())
        writer.writeTextElement(QStringLiteral("channelName"), channelName());
    // Only a positive offset is written; 0 and negative offsets are left out.
    if (indexOffset() > 0)
        writer.writeIntElement(QStringLiteral("indexOffset"), indexOffset());
    writer.writeEndElement(typeName());
}

void WMeterImage::applyAttributes(CAttributes *pAttributes)
{
    m_core.markTransform(pAttributes);
}

void WMeterImage::bound()
{
    const QString text = itemText();
    const QString shown = m_core.finishBinding(text);
    // The text is only rewritten when a placeholder was turned into a label.
    if (shown != text)
        setText(shown);
}

void WMeterImage::setTransform(TTransform *pTransform)
{
    // Base first: for an ARX chassis the core then cuts the reply-to-setState link, so the lamp
    // follows the meter feed and not device replies.
    WWidget::setTransform(pTransform);
    m_core.followTransform(pTransform);
}

void WMeterImage::setText(const QString &text)
{
    setItemProperty("text", text);
}

void WMeterImage::setItemVisible(bool visible)
{
    WWidget::setItemVisible(visible);
    // Hiding the item stops polling; showing it again restarts it if online.
    m_core.syncShown(visible);
}

void WMeterImage::onOnlineStateChanged(bool online)
{
    m_core.setOnline(online);
    if (!online)
        showPicture(GreyPicture);
}

void WMeterImage::onGetStatusTimerTimeout()
{
    m_core.requestLevel();
}

QString WMeterImage::pictureFor(double level, double bottom, double b1, double b2) const
{
    switch (WMeterCore::zoneOf(level, bottom, b1, b2)) {
    case WMeterCore::Zone::Unlit:
        break;
    case WMeterCore::Zone::Green:
        return GreenPicture;
    case WMeterCore::Zone::Yellow:
        return YellowPicture;
    case WMeterCore::Zone::Orange:
        return OrangePicture;
    }
    return GreyPicture;
}

void WMeterImage::setState()
{
    TTransform *pTransform = transform();
    // A reply that is not a number, or a level that is not finite, keeps the picture shown last.
    if (!pTransform || !pTransform->replyIsNumber())
        return;
    const double level = pTransform->replyFloatValue() + WMeterCore::outputOffset(node());
    if (!std::isfinite(level))
        return;
    showPicture(pictureFor(level, minimum(), colorBreakValue1(), colorBreakValue2()));
}

void WMeterImage::onArxWebSocketUpdate(const ArxWebSocketModel &model)
{
    // Falls back to the transform's node when the widget has none bound.
    HNode *pNode = node() ? node() : transformNode();
    double x = 0.0;
    if (!m_core.arxLevel(model, pNode, &x))
        return;
    // The display level in dB above -60.
    const double level = 60.0 * x;
    // The breaks are moved up by 60 onto the same scale, and 0 (-60 dB) is the bottom: x = 0.8
    // gives 48, that is -12 dB; with breaks -20 and -6 (40 and 54) it lights yellow, and x = 0
    // stays grey.
    showPicture(pictureFor(level, 0.0, colorBreakValue1() + 60.0, colorBreakValue2() + 60.0));
}
