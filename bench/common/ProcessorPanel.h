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
// and faders (the shipped QML items and their WSlider) on the first index
// of named gain blocks, which the panel polls as the model polls the panel
// on screen: a sweep over them every 250 ms. Make it once the widget
// factory is set (ArxMeterRig sets one, whose window shows these controls
// too) and drop it before that.
class ProcessorPanel
{
public:
    ProcessorPanel(quint16 port, int meters, const QString &rate, const QStringList &faderLabels = {});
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
    ITcpClient &client() { return m_client; }

private:
    void addMeter(int index);
    void addFader(const QString &label);

    std::unique_ptr<PProtocolHost> m_pHost;
    ITcpClient m_client;
    PVDSProtocol m_protocol;
    HComposite m_device;
    std::vector<std::unique_ptr<CControl>> m_controls;
    // Owns the faders.
    CComposite m_panel;
    QTimer m_polling;
    int m_meters = 0;
    QString m_rate;
    QStringList m_faderLabels;
    int m_bound = 0;
};
