#pragma once

#include "comms/ITcpClient.h"
#include "comms/PVDSProtocol.h"
#include "controls/CComposite.h"
#include "devices/HComposite.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class CControl;
class PProtocolHost;

// A panel of a DXR processor at 127.0.0.1, through the program's
// PVDSProtocol and a connected ITcpClient: bar meters (the shipped QML items
// and their WMeter) on its inputs, each polling its level list at its rate,
// and faders (the shipped QML items and their WSlider) and level buttons
// (the shipped QML items and their WLevelButtons) on the first index of
// named gain blocks, which the panel polls as the model polls the panel on
// screen: a sweep over them every 250 ms. Make it once the widget factory
// is set (ArxMeterRig sets one, whose window shows these controls too) and
// drop it before that.
class ProcessorPanel
{
public:
    ProcessorPanel(quint16 port, int meters, const QString &rate, const QStringList &faderLabels = {},
                   const QStringList &levelButtonLabels = {});
    ~ProcessorPanel();
    ProcessorPanel(const ProcessorPanel &) = delete;
    ProcessorPanel &operator=(const ProcessorPanel &) = delete;

    // Connects to the device and binds the controls, which then poll; false
    // when the device has not answered within the time, or, when asked for,
    // has not told whether it takes the connection subscription.
    bool start(int timeoutMs, bool awaitSubscriptionState = true);
    // The meters bound.
    int boundCount() const { return m_bound; }
    // The fader of each label, in their order; null where none was bound.
    CControl *fader(int index) const;
    // The level buttons of each label, in their order; null where none was
    // bound.
    CControl *levelButtons(int index) const;
    ITcpClient &client() { return m_client; }

private:
    void addMeter(int index);
    // A control on the first index of the named gain block: a fader, or
    // level buttons.
    void addGainControl(const QString &label, bool levelButtons);

    std::unique_ptr<PProtocolHost> m_pHost;
    ITcpClient m_client;
    PVDSProtocol m_protocol;
    HComposite m_device;
    std::vector<std::unique_ptr<CControl>> m_controls;
    // Owns the faders, then the level buttons.
    CComposite m_panel;
    QTimer m_polling;
    int m_meters = 0;
    QString m_rate;
    QStringList m_faderLabels;
    QStringList m_levelButtonLabels;
    int m_bound = 0;
};
