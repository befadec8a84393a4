#pragma once

#include "comms/ITcpClient.h"
#include "comms/PVDSProtocol.h"
#include "devices/HComposite.h"

#include <QString>

#include <memory>
#include <vector>

class CControl;
class PProtocolHost;

// Bar meters (the shipped QML items and their WMeter) on the inputs of a
// DXR processor at 127.0.0.1, each polling its level list at its rate
// through the program's PVDSProtocol and a connected ITcpClient. Make it
// once the widget factory is set (ArxMeterRig sets one, whose window shows
// these meters too) and drop it before that.
class ProcessorMeters
{
public:
    ProcessorMeters(quint16 port, int meters, const QString &rate);
    ~ProcessorMeters();
    ProcessorMeters(const ProcessorMeters &) = delete;
    ProcessorMeters &operator=(const ProcessorMeters &) = delete;

    // Connects to the device and binds the meters, which then poll; false
    // when the connection is not made within the time.
    bool start(int timeoutMs);
    int boundCount() const { return m_bound; }

private:
    std::unique_ptr<PProtocolHost> m_pHost;
    ITcpClient m_client;
    PVDSProtocol m_protocol;
    HComposite m_device;
    std::vector<std::unique_ptr<CControl>> m_controls;
    int m_meters = 0;
    QString m_rate;
    int m_bound = 0;
};
