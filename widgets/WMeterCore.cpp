/*
 * Holds the state and polling that meter widgets share: a repeating timer that asks the node's
 * protocol for meter status while the meter is both shown and online, the scale read from the
 * panel file, and the turning of placeholder texts into node labels. A widget owns one core. It
 * forwards panel attributes to readAttribute, calls markTransform when attributes are applied,
 * finishBinding once bound, and followTransform when its transform is set. On an ARX chassis the
 * levels come from the chassis repository's feed instead: the core re-emits each model as arxModel
 * and each closed or stalled feed as arxDisconnected, and arxLevel picks the node's entry.
 */
#include "WMeterCore.h"

#include "amplifiers/ArxModelRepository.h"
#include "comms/PProtocol.h"
#include "comms/TTransform.h"
#include "controls/CAttributes.h"
#include "controls/CControl.h"
#include "controls/WWidget.h"
#include "devices/HNode.h"

#include <QDebug>
#include <QQuickItem>
#include <QRegularExpression>

#include <cmath>

namespace {

// Text that is not a number, or is infinite or NaN, reads as 0.
double numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

void WMeterCore::DevicePeak::update(double level)
{
    // The fall set on an earlier update is applied first, so the fall starts one update after the
    // hold runs out.
    if (peak > level)
        peak -= decay;
    if (level >= peak) {
        peak = level;
        decay = 0.0;
        // A new or equal peak stops the fall and holds for HoldUpdates updates.
        hold = HoldUpdates;
    } else if (hold > 0) {
        hold -= 1;
    } else {
        decay = Fall;
    }
}

void WMeterCore::ArxPeak::update(double fraction)
{
    // Unlike DevicePeak, the fall is steady: once the hold is spent, the peak drops by Fall on
    // every update until a reading reaches it.
    if (peak <= fraction) {
        peak = fraction;
        hold = HoldUpdates;
    } else if (hold > 0) {
        --hold;
    } else {
        peak -= Fall;
    }
}

// The meter is the QObject parent, and its node, protocol and transform are read through it on
// each use. The timer polls the level until setRate gives another interval.
WMeterCore::WMeterCore(WWidget *pMeter, const Texts &texts)
    : QObject(pMeter)
    , m_pMeter(pMeter)
    , m_texts(texts)
{
    m_statusTimer.setInterval(DefaultIntervalMs);
    m_statusTimer.setSingleShot(false);
    connect(&m_statusTimer, &QTimer::timeout, this, &WMeterCore::requestLevel);
}

WMeterCore::~WMeterCore()
{
    m_statusTimer.stop();
}

WMeterCore::Read WMeterCore::readAttribute(const QString &name, const QString &value)
{
    // The rate, channel name and offset are taken even before a node is bound; the scale needs a
    // node.
    if (name == QLatin1String("meterRate")) {
        setRate(value);
    } else if (name == QLatin1String("channelName")) {
        m_channelName = value;
    } else if (name == QLatin1String("indexOffset")) {
        bool ok = false;
        const int offset = value.toInt(&ok, 10);
        // An offset that is not a decimal number is 0.
        m_indexOffset = ok ? offset : 0;
    } else if (!m_pMeter->node()) {
        return Read::NotMine;
    } else if (name == QLatin1String("minimum")) {
        m_scale.minimum = numberOf(value);
        // Minimum and maximum are reported apart from Taken, so that the widget can tell them from
        // other attributes.
        return Read::Minimum;
    } else if (name == QLatin1String("maximum")) {
        m_scale.maximum = numberOf(value);
        return Read::Maximum;
    } else if (name == QLatin1String("colorBreakValue1")) {
        m_scale.break1 = numberOf(value);
    } else if (name == QLatin1String("colorBreakValue2")) {
        m_scale.break2 = numberOf(value);
    } else {
        return Read::NotMine;
    }
    return Read::Taken;
}

int WMeterCore::rateInterval(const QString &rate)
{
    struct Rate
    {
        const char *text;
        int ms;
    };
    static const Rate kRates[] = {
        {"1x/s", 1000}, {"2x/s", 500}, {"3x/s", 333}, {"4x/s", 250}, {"5x/s", 200},
    };
    for (const Rate &entry : kRates) {
        if (rate == QLatin1String(entry.text))
            return entry.ms;
    }
    // An unknown rate gives 0, and setRate then keeps the interval it had; for example "3x/s"
    // gives 333 ms, "10x/s" changes nothing.
    return 0;
}

void WMeterCore::setRate(const QString &rate)
{
    // The text is kept as given even when it names no interval, and it is what the widget writes
    // back.
    m_rate = rate;
    if (const int ms = rateInterval(rate))
        m_statusTimer.setInterval(ms);
}

void WMeterCore::setOnline(bool online)
{
    m_online = online;
    // Latched: once the meter has been online, setShown starts and stops polling on its own.
    if (online)
        m_onlineSeen = true;
    if (online && m_shown)
        start();
    else if (!online)
        m_statusTimer.stop();
}

void WMeterCore::syncShown(bool shown)
{
    const QQuickItem *pItem = m_pMeter->item();
    // The item's own visibility wins; the flag passed in counts only when there is no item.
    setShown(pItem ? pItem->isVisible() : shown);
}

void WMeterCore::watchItem(QQuickItem *pItem)
{
    if (pItem)
        connect(pItem, &QQuickItem::visibleChanged, this, &WMeterCore::onItemVisibleChanged,
                Qt::UniqueConnection);
}

void WMeterCore::onItemVisibleChanged()
{
    syncShown(m_shown);
}

void WMeterCore::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Before the first online state only the flag is kept: setOnline starts polling later if it is
    // still shown.
    if (!m_onlineSeen)
        return;
    if (!shown)
        m_statusTimer.stop();
    else if (m_online)
        start();
}

void WMeterCore::start()
{
    // Calling it while already polling neither sends a second request nor restarts the interval.
    if (m_statusTimer.isActive())
        return;
    // Asked at once, so the first reading does not wait a whole interval.
    requestLevel();
    m_statusTimer.start();
}

void WMeterCore::requestLevel()
{
    PProtocol *pProtocol = m_pMeter->protocol();
    TTransform *pTransform = m_pMeter->transform();
    // Nothing is sent until markTransform has selected the transform.
    if (pProtocol && pTransform && pTransform->isSelected())
        pProtocol->requestMeterStatus(pTransform);
}

// Each break belongs to the lower zone: with bottom -60, break1 -20 and break2 -6, a level of -20
// is Green, -10 is Yellow and -60 is Unlit.
WMeterCore::Zone WMeterCore::zoneOf(double level, double bottom, double break1, double break2)
{
    if (level <= bottom)
        return Zone::Unlit;
    if (level <= break1)
        return Zone::Green;
    if (level <= break2)
        return Zone::Yellow;
    return Zone::Orange;
}

void WMeterCore::followTransform(TTransform *pTransform)
{
    if (!pTransform) {
        qWarning() << m_texts.nullTransform;
        return;
    }
    // The base shows the transform's replies; an ARX amplifier's levels
    // come from its meter feed instead, never from a device reply.
    if (!m_pMeter->isArxChassis())
        return;
    QObject::disconnect(pTransform, &TTransform::replyValueReady, m_pMeter, &WWidget::setState);
    if (m_texts.arxSetUp)
        qDebug().noquote() << QLatin1String(m_texts.arxSetUp) + m_pMeter->chassisTitle();
    ArxModelRepository *pRepository = m_pMeter->chassisModelRepository(m_pMeter->chassis());
    if (!pRepository) {
        qWarning() << m_texts.noRepository;
        return;
    }
    attachArx(pRepository);
}

void WMeterCore::markTransform(CAttributes *pAttributes)
{
    TTransform *pTransform = m_pMeter->transform();
    if (!m_pMeter->node() || !pTransform || !pAttributes)
        return;
    // Selecting the transform is what lets requestLevel poll it.
    pTransform->setDanteChannel(pAttributes->cardPin());
    pTransform->setSelected(true);
}

QString WMeterCore::finishBinding(const QString &text)
{
    TTransform *pTransform = m_pMeter->transform();
    if (pTransform) {
        // A channelName from the panel file is set first; a label found for a placeholder below
        // replaces it.
        if (!m_channelName.isEmpty())
            pTransform->setOwnText(m_channelName);
        pTransform->setUsbChannel(m_indexOffset);
    }
    QString channelLabel;
    const QString shown = placeholderText(text, &channelLabel);
    if (!channelLabel.isEmpty()) {
        m_channelName = channelLabel;
        if (pTransform)
            pTransform->setOwnText(channelLabel);
    }
    PProtocol *pProtocol = m_pMeter->protocol();
    // A protocol that is already online starts polling at once, if the meter is shown.
    if (pProtocol && pProtocol->isOnline())
        setOnline(true);
    return shown;
}

QString WMeterCore::placeholderText(const QString &text, QString *pChannelLabel) const
{
    const HNode *pNode = m_pMeter->node();
    if (!pNode)
        return text;
    if (text == QLatin1String("*LABEL*"))
        return pNode->label();
    if (text == QLatin1String("*USB*"))
        return pNode->label() + QLatin1Char(' ') + pNode->portLabel(m_indexOffset);
    if (text == QLatin1String("*TITLE*")) {
        const QString controlText = m_pMeter->control() ? m_pMeter->control()->name() : QString();
        const QString title = pNode->title();
        // Other nodes show the control's name.
        if (!title.startsWith(QLatin1String("DXRLink")) && !title.startsWith(QLatin1String("Vexlink")))
            return controlText;
        // A control named like "In 3" shows the card's third channel.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QStringList words = controlText.split(blanks, Qt::SkipEmptyParts);
        bool ok = false;
        // With no second word, or one that is not a number, channelLabelAt is asked for -2.
        const int number = words.value(1).toInt(&ok, 10);
        const QString label = pNode->channelLabelAt(ok ? number - 1 : -2);
        if (pChannelLabel)
            *pChannelLabel = label;
        return label;
    }
    // "*CHLABEL*" resolves only on a node whose title holds "Dante" and only with both a transform
    // and attributes; otherwise the text is returned as given.
    if (text == QLatin1String("*CHLABEL*") && pNode->title().contains(QLatin1String("Dante"))
        && m_pMeter->transform() && m_pMeter->attributes()) {
        const QString label = m_pMeter->attributes()->channelLabel();
        if (pChannelLabel)
            *pChannelLabel = label;
        return label;
    }
    return text;
}

double WMeterCore::outputOffset(const HNode *pNode)
{
    // Only a node titled "Output ..." with type number "2" gets 24 added to its reply level.
    if (pNode && pNode->title().startsWith(QLatin1String("Output "))
        && pNode->typenum() == QLatin1String("2"))
        return 24.0;
    return 0.0;
}

void WMeterCore::attachArx(ArxModelRepository *pRepository)
{
    if (!pRepository)
        return;
    // The signals are rewired only when the repository changes: all of the old one's connections
    // to this core are cut first, so one feed drives it.
    if (pRepository != m_pRepository) {
        if (m_pRepository)
            m_pRepository->disconnect(this);
        m_pRepository = pRepository;
        connect(pRepository, &ArxModelRepository::audioModelUpdate, this, &WMeterCore::arxModel);
        connect(pRepository, &ArxModelRepository::websocketDisconnect, this,
                &WMeterCore::arxDisconnected);
        // Levels that no longer come are dark as on a closed feed.
        connect(pRepository, &ArxModelRepository::feedStalled, this, &WMeterCore::arxDisconnected);
    }
    // A closed socket is reopened on every call, including one for the repository already
    // attached.
    if (!pRepository->isWebSocketConnected())
        pRepository->reconnectWebSocket();
}

WMeterCore::ArxList WMeterCore::arxListOf(HNode *pNode) const
{
    if (m_pMeter->isInputNode(pNode)) {
        // Digital when either the category or the title holds "digital", in any case.
        const bool digital = pNode->category().contains(QLatin1String("digital"), Qt::CaseInsensitive)
            || pNode->title().contains(QLatin1String("digital"), Qt::CaseInsensitive);
        return digital ? ArxList::DigitalInputs : ArxList::AnalogInputs;
    }
    if (m_pMeter->isOutputNode(pNode))
        return ArxList::Outputs;
    qWarning() << m_texts.unknownDirection;
    return ArxList::None;
}

bool WMeterCore::arxLevel(const ArxWebSocketModel &model, HNode *pNode, double *pLevel) const
{
    const ArxList list = arxListOf(pNode);
    const QList<double> *pLevels = nullptr;
    const char *missing = nullptr;
    switch (list) {
    case ArxList::None:
        return false;
    case ArxList::AnalogInputs:
        pLevels = &model.analogInputLevels;
        missing = m_texts.noAnalog;
        break;
    case ArxList::DigitalInputs:
        pLevels = &model.digitalInputLevels;
        missing = m_texts.noDigital;
        break;
    case ArxList::Outputs:
        pLevels = &model.outputLevels;
        missing = m_texts.noOutput;
        break;
    }
    // The node's I/O index is -1 when unknown; the amplifier decides the
    // list's length.
    const int n = m_pMeter->ioIndexOfNode(pNode);
    if (n < 0 || n >= pLevels->size()) {
        // The message counts channels from 1; qint64 keeps n + 1 from overflowing.
        qDebug().noquote() << QLatin1String(missing) + QString::number(qint64(n) + 1);
        return false;
    }
    *pLevel = pLevels->at(n);
    return true;
}
