#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class HChassis;
class HNode;

// The demo project written as an archive into the working folder, its
// devices on 127.0.0.1 at test ports: the processor at processorPort (and
// with it, unless proxyPort is given, the proxy on this PC through which the
// demo reaches its ARX amplifier) and, unless arrayPort is 0, the
// loudspeaker array. Empty when it cannot be written. editPanels, when
// given, changes the panel file's text before it is written (a test's own
// controls added to a panel).
QString writeDemoAtPorts(quint16 processorPort, quint16 arrayPort = 0, quint16 proxyPort = 0,
                         const std::function<void(QByteArray &)> &editPanels = {});

// The demo's processor in a loaded device tree; null when there is none.
HChassis *demoProcessor(HNode *pRoot);
