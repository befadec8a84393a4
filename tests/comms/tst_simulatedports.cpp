#include "VrTest.h"

#include "ClosedPort.h"
#include "SimulatedVdsDevice.h"
#include "SimulatedVentraArray.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Patience = 5000; // ms

// Whether a socket that asks for no address reuse can bind the port on
// 127.0.0.1, as nothing can while the port is held.
bool portIsFree(int type, quint16 port)
{
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// Whether a connection to the port on 127.0.0.1 is refused.
bool connectionRefused(quint16 port)
{
    QTcpSocket socket;
    QSignalSpy errors(&socket, &QAbstractSocket::errorOccurred);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (errors.isEmpty() && !errors.wait(Patience))
        return false;
    return socket.error() == QAbstractSocket::ConnectionRefusedError;
}

} // namespace

// Tests run side by side, and their clients go on reconnecting to a device
// that has left. Its port must not go to a device another test starts, or
// that device counts strangers' connections and commands among its own.
class TestSimulatedPorts : public QObject
{
    Q_OBJECT

private slots:
    void closedPortStaysHeld();
    void leftDeviceKeepsItsPort_data();
    void leftDeviceKeepsItsPort();
    void leftArrayKeepsItsPort();
};

void TestSimulatedPorts::closedPortStaysHeld()
{
    const quint16 port = closedLocalPort();
    QVERIFY(port != 0);
    QVERIFY(connectionRefused(port));
    QVERIFY(!portIsFree(SOCK_STREAM, port));
    QVERIFY(closedLocalPort() != port);
}

void TestSimulatedPorts::leftDeviceKeepsItsPort_data()
{
    QTest::addColumn<bool>("clientStays");
    QTest::newRow("no connection open") << false;
    // The accepted connection still uses the port when the device leaves.
    QTest::newRow("a connection open") << true;
}

void TestSimulatedPorts::leftDeviceKeepsItsPort()
{
    QFETCH(bool, clientStays);
    SimulatedVdsDevice device;
    const quint16 port = device.port();
    QVERIFY(port != 0);
    QTcpSocket client;
    if (clientStays) {
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY2(client.waitForConnected(Patience), "the device took no connection");
        QTRY_COMPARE_WITH_TIMEOUT(device.openConnectionCount(), 1, Patience);
    }

    device.stopListening();
    QVERIFY(connectionRefused(port));
    client.abort();
    QTRY_COMPARE_WITH_TIMEOUT(device.openConnectionCount(), 0, Patience);
    QVERIFY(!portIsFree(SOCK_STREAM, port));

    // Back on its own port.
    QVERIFY(device.listen(port));
    QCOMPARE(device.port(), port);
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY2(again.waitForConnected(Patience), "the device took no connection after coming back");
}

void TestSimulatedPorts::leftArrayKeepsItsPort()
{
    SimulatedVentraArray array;
    const quint16 port = array.port();
    QVERIFY(port != 0);
    array.stopListening();
    QVERIFY(!portIsFree(SOCK_DGRAM, port));
    QVERIFY(array.listen(port));
    QCOMPARE(array.port(), port);
}

VR_TEST_MAIN(TestSimulatedPorts)
#include "tst_simulatedports.moc"
