/*
 * Builds a benchmark panel against a DXR processor on the local host: one protocol over one TCP
 * client, and a device node holding a card per meter and a gain block per fader or level-button
 * set, each with a control bound to it. Meter controls live in a vector; faders and level buttons
 * are children of one composite, which a 250 ms timer asks to request state. The controls are made
 * only in start(), once the client is connected.
 */
#include "ProcessorPanel.h"

#include "BenchTiming.h"
#include "NodeProperties.h"
#include "comms/PProtocolHost.h"
#include "controls/CControl.h"
#include "devices/HAudioIO.h"
#include "devices/HNode.h"

#include <QHostAddress>

namespace {

// The polling pause a set asks for goes nowhere: there is no model here.
class QuietHost : public PProtocolHost
{
public:
    void setPollingActive(bool) override {}
    void runReceiveDialog(PFileProtocol *, IInterface *) override {}
    void showReceiveFailure(const QString &) override {}
};

} // namespace

ProcessorPanel::ProcessorPanel(quint16 port, int meters, const QString &rate,
                               const QStringList &faderLabels, const QStringList &levelButtonLabels)
    : m_pHost(std::make_unique<QuietHost>())
    , m_meters(meters)
    , m_rate(rate)
    , m_faderLabels(faderLabels)
    , m_levelButtonLabels(levelButtonLabels)
{
    m_client.setAddress(QHostAddress(QHostAddress::LocalHost));
    m_client.setPort(port);
    // The protocol and the client are linked both ways: the protocol writes through the client,
    // and the client hands replies to its owner protocol.
    m_protocol.setInterface(&m_client);
    m_client.setOwner(&m_protocol);
    m_protocol.setHost(m_pHost.get());
    m_device.setTitle(QStringLiteral("DXR-880"));
    m_polling.setInterval(250);
    // The timer's context object is the panel, so this connection goes away once the panel is
    // destroyed.
    QObject::connect(&m_polling, &QTimer::timeout, &m_panel, [this] { m_panel.requestState(); });
}

ProcessorPanel::~ProcessorPanel()
{
    // The sweep stops before the meter controls are destroyed and the connection is closed.
    m_polling.stop();
    m_controls.clear();
    m_client.close();
}

bool ProcessorPanel::start(int timeoutMs, bool awaitSubscriptionState)
{
    // A successful open() is not enough: the wait runs the event loop until the client reports
    // that it is connected.
    if (!m_client.open() || !waitFor([&] { return m_client.isConnected(); }, timeoutMs))
        return false;
    // With awaitSubscriptionState false, the controls are bound as soon as the link is up.
    if (awaitSubscriptionState && !waitFor([&] { return m_client.hasSubscriptionState(); }, timeoutMs))
        return false;
    for (int i = 0; i < m_meters; ++i)
        addMeter(i);
    for (const QString &label : std::as_const(m_faderLabels))
        addGainControl(label, false);
    for (const QString &label : std::as_const(m_levelButtonLabels))
        addGainControl(label, true);
    m_panel.requestState();
    m_polling.start();
    return true;
}

void ProcessorPanel::addMeter(int i)
{
    auto *pCard = new HAudioIO(QStringLiteral("AIN-4"), HAudioIO::Input);
    pCard->setPinIndex(i);
    // Meter 0 gets the title "Input 1"; every card has the label Mics and channel 1.
    NodeProperties::read(*pCard, {QStringLiteral("title=Input %1").arg(i + 1), "label=Mics", "channel=1"});
    m_device.addChild(pCard);
    pCard->setProtocol(&m_protocol);

    auto pControl = std::make_unique<CControl>();
    pControl->setType(QStringLiteral("Control"));
    pControl->setName(QStringLiteral("Processor Meter %1").arg(i + 1));
    pControl->setKind(QStringLiteral("Meter"));
    pControl->setNode(pCard);
    for (const auto &leaf : QList<QPair<QString, QString>>{
             {"struct", "10"}, {"transform", "strV"}, {"doNotPoll", "1"}})
        pControl->setAttribute(QStringLiteral("meter"), leaf.first, leaf.second);
    // Meters stand 36 px apart from x=10, each 34 px wide, so the third meter (i=2) sits at x=82.
    for (const auto &leaf : QList<QPair<QString, QString>>{{"x", QString::number(10 + 36 * i)},
                                                           {"y", "220"},
                                                           {"width", "34"},
                                                           {"height", "160"},
                                                           {"meterRate", m_rate}})
        pControl->setWidgetAttribute(QStringLiteral("meter"), leaf.first, leaf.second);
    pControl->endWidget(QStringLiteral("meter"));
    pControl->bind();
    pControl->setVisible(true);
    // A meter counts in boundCount() only if its control ended up with a meter widget.
    if (pControl->widgetByType(QStringLiteral("meter")))
        ++m_bound;
    // Meter controls are kept apart from the panel, so fader() and levelButtons() index only the
    // gain controls.
    m_controls.push_back(std::move(pControl));
}

void ProcessorPanel::addGainControl(const QString &label, bool levelButtons)
{
    // The position among the panel's children is taken before this control is added, so faders
    // come first and level buttons after, as fader() and levelButtons() expect.
    const int index = m_panel.childCount();
    auto *pBlock = new HNode;
    pBlock->setTitle(QStringLiteral("Gain"));
    pBlock->setLabel(label);
    m_device.addChild(pBlock);
    pBlock->setProtocol(&m_protocol);

    auto *pControl = new CControl;
    pControl->setType(QStringLiteral("Control"));
    pControl->setName(label);
    pControl->setKind(levelButtons ? QStringLiteral("LevelButtons") : QStringLiteral("Slider"));
    pControl->setNode(pBlock);
    for (const auto &leaf : QList<QPair<QString, QString>>{{"index1", "1"},
                                                           {"minimum", "-60"},
                                                           {"maximum", "12"},
                                                           {"step", "0.5"},
                                                           {"format", "nn.n"},
                                                           {"transform", "strV"}})
        pControl->setAttribute(QStringLiteral("range"), leaf.first, leaf.second);
    const QString widgetType = levelButtons ? QStringLiteral("levelbutton") : QStringLiteral("slider");
    // Gain controls stand 50 px apart from x=400: with two faders, the first level buttons (index
    // 2) sit at x=500.
    for (const auto &leaf : QList<QPair<QString, QString>>{{"x", QString::number(400 + 50 * index)},
                                                           {"y", "20"},
                                                           {"width", "40"},
                                                           {"height", levelButtons ? "150" : "240"}})
        pControl->setWidgetAttribute(widgetType, leaf.first, leaf.second);
    pControl->endWidget(widgetType);
    m_panel.addChild(pControl);
    pControl->bind();
    pControl->setVisible(true);
}

CControl *ProcessorPanel::fader(int index) const
{
    // This also returns null before start() has added that control, since the panel's child count
    // then falls short.
    if (index < 0 || index >= m_faderLabels.size() || index >= m_panel.childCount())
        return nullptr;
    return m_panel.childAt(index);
}

CControl *ProcessorPanel::levelButtons(int index) const
{
    // Level buttons follow the faders among the panel's children: with three faders,
    // levelButtons(0) is child 3.
    const int child = int(m_faderLabels.size()) + index;
    if (index < 0 || index >= m_levelButtonLabels.size() || child >= m_panel.childCount())
        return nullptr;
    return m_panel.childAt(child);
}
