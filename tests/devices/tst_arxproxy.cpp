/*
 * Checks how an ARX chassis chooses the route for its connection, through RTC, through the PC or
 * none, and what it records in the proxy QSettings. Each test starts from cleared settings and
 * builds chassis under an HRoot from key=value properties. It then seeds stored and design values
 * and calls createInterface, setOnline or the monitor timeout. Afterwards it reads back the
 * transport, the chassis' proxy state and the stored keys. All tests share one settings store, so
 * init's clear keeps one test's writes from steering the next. One test reads its design through
 * XVPJHandler to show a stored address outranking the design's.
 */
#include "VrTest.h"

#include "NodeProperties.h"
#include "comms/IInterface.h"
#include "devices/HChassis.h"
#include "devices/HRoot.h"
#include "devices/ProxySettings.h"
#include "devices/XVPJHandler.h"
#include "project/XmlFileReader.h"

#include <QBuffer>
#include <QSettings>

using NodeProperties::read;

namespace {

// Returns a new QSettings each call over the same organisation and application, so a value written
// through one is seen through the next.
QSettings proxySettings()
{
    return QSettings(ProxySettings::organisation(), ProxySettings::application());
}

HChassis *addChassis(HRoot &root, const QString &title, const QString &deviceType)
{
    auto *pChassis = new HChassis;
    read(*pChassis, {QStringLiteral("title=") + title, QStringLiteral("deviceType=") + deviceType,
                     QStringLiteral("ipAddress=127.0.0.1")});
    root.addChild(pChassis);
    return pChassis;
}

// A design whose only device is an ARX amplifier without RTC: its proxy is
// the PC, at the design's address unless one is stored.
bool readArxOnlyDesign(HRoot &root, const QByteArray &designAddress)
{
    // ARXProxyIpOnPC carries the design's PC address, and the single node is an ARX with node id 1
    // at the loopback address.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Project version=\"4.3\">\n"
                     "<ARXProxyIpOnPC value=\"" + designAddress + "\" />\n<Nodes>\n"
                     "<Node className=\"Halvern.Quillon.Nodes.Heron\" typeNumber=\"3\">\n"
                     "<Property name=\"title\" value=\"ARX-4800\" />\n"
                     "<Property name=\"label\" value=\"Stage Amplifier\" />\n"
                     "<Property name=\"nodeID\" value=\"1\" />\n"
                     "<Property name=\"deviceType\" value=\"ARX-4800\" />\n"
                     "<Property name=\"ipAddress\" value=\"127.0.0.1\" />\n"
                     "</Node>\n</Nodes>\n</Project>\n";
    // The buffer reads xml in place, and xml outlives the parse call.
    QBuffer buffer(&xml);
    XVPJHandler handler;
    handler.setRoot(&root);
    return XmlFileReader::parse(buffer, handler);
}

} // namespace

// Where the VDS connection of an ARX amplifier goes, and what the settings
// say about it afterwards.
class TestArxProxy : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void decision_data();
    void decision();
    void monitorFollowsTheStoredAddress();
    void monitorEndsWithoutPcProxy();
    void decidedOncePerChassis();

    void processorBeforeAmplifierKeepsThePcAddress();
    void designWithoutArxKeepsTheAddress_data();
    void designWithoutArxKeepsTheAddress();
    void operatorsAddressOutlivesADesignWithoutArx();
    void arxInTheDesignKeepsTheSettings();
};

void TestArxProxy::init()
{
    // Removes every key under this organisation and application, so no test inherits a proxy type,
    // address or flag.
    proxySettings().clear();
}

// Read across the rows: with no PC address the proxy is rtc when the main chassis title carries
// (RTC), else none. A stored address, even an empty one, replaces the design's. With a PC address
// the proxy is vds, unless RTC is available and pcOnly is clear.
void TestArxProxy::decision_data()
{
    QTest::addColumn<QString>("mainTitle"); // empty: no main chassis
    QTest::addColumn<QString>("designPcAddress");
    QTest::addColumn<QString>("storedPcAddress"); // null: nothing stored
    QTest::addColumn<bool>("pcOnly");
    QTest::addColumn<QString>("proxyType");
    QTest::addColumn<QString>("proxyInfo");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("usesPc");

    // The RTC text names the main chassis address on its second line.
    const QString rtcInfo = QStringLiteral("Using RTC for ARX Proxy.\n127.0.0.1");
    const QString vdsInfo = QStringLiteral("Using VDS for ARX Proxy.");
    const QString noneInfo = QStringLiteral("There is no ARX Proxy configured for VDS or RTC.");

    QTest::newRow("no main chassis, no PC address")
        << "" << "" << QString() << false << "none" << noneInfo << "" << false;
    QTest::newRow("main chassis without RTC, no PC address")
        << "DXR-880" << "" << QString() << true << "none" << noneInfo << "" << false;
    QTest::newRow("RTC, no PC address")
        << "DXR-880 (RTC)" << "" << QString() << false << "rtc" << rtcInfo << "127.0.0.1" << false;
    QTest::newRow("RTC, empty stored address beats the design's")
        << "DXR-880 (RTC)" << "127.0.0.1" << "" << true << "rtc" << rtcInfo << "127.0.0.1" << false;
    QTest::newRow("no RTC, designed PC address, mark clear")
        << "DXR-880" << "127.0.0.1" << QString() << false << "vds" << vdsInfo << "127.0.0.1" << true;
    QTest::newRow("no main chassis, stored PC address")
        << "" << "" << "127.0.0.1" << false << "vds" << vdsInfo << "127.0.0.1" << true;
    QTest::newRow("RTC and PC address, PC only")
        << "DXR-880 (RTC)" << "127.0.0.1" << QString() << true << "vds" << vdsInfo << "127.0.0.1" << true;
    QTest::newRow("RTC and PC address, mark clear")
        << "DXR-880 (RTC)" << "127.0.0.1" << QString() << false << "rtc" << rtcInfo << "127.0.0.1" << false;
}

void TestArxProxy::decision()
{
    QFETCH(QString, mainTitle);
    QFETCH(QString, designPcAddress);
    QFETCH(QString, storedPcAddress);
    QFETCH(bool, pcOnly);

    // A null value leaves the key absent while an empty one is written, which is what the "empty
    // stored address" row depends on.
    if (!storedPcAddress.isNull())
        proxySettings().setValue(ProxySettings::arxIpKey(), storedPcAddress);

    HRoot root;
    // Only the title separates RTC rows from the others; both kinds of main chassis share one
    // deviceType.
    HChassis *pMain = mainTitle.isEmpty() ? nullptr : addChassis(root, mainTitle, QStringLiteral("DXR-880"));
    HChassis *pArx = addChassis(root, QStringLiteral("ARX-4800"), QStringLiteral("ARX-4800"));
    pArx->setMainChassis(pMain);
    pArx->setArxProxyOnPc(pcOnly);
    pArx->setArxProxyIpOnPc(designPcAddress);

    // createInterface makes the decision directly, without the chassis going online.
    pArx->createInterface();
    IInterface *pTransport = pArx->transport();
    QVERIFY(pTransport);
    QFETCH(QString, proxyType);
    const QSettings settings = proxySettings();
    QCOMPARE(settings.value(ProxySettings::proxyTypeKey()).toString(), proxyType);
    QTEST(settings.value(ProxySettings::proxyInfoKey()).toString(), "proxyInfo");
    // Every row, whatever the outcome, records that the design has ARX.
    QCOMPARE(settings.value(ProxySettings::isDesignHasArxKey()).toBool(), true);
    QTEST(pTransport->address(), "address");
    QTEST(pArx->usesPcProxy(), "usesPc");
    // The monitor timer runs exactly when the PC route is used, so one column checks both.
    QTEST(pArx->proxyMonitorTimer().isActive(), "usesPc");
    // Without a proxy the amplifier keeps a transport that never connects.
    QCOMPARE(pTransport->typeName(), proxyType == QLatin1String("none")
                                         ? QStringLiteral("Null Interface")
                                         : QStringLiteral("TcpClient Interface"));
    // In every row the transport names the chassis' protocol as its owner.
    QCOMPARE(pTransport->owner(), pArx->protocol());
}

// Once the PC route is chosen, each monitor timeout rereads the stored address and moves the
// transport to it when it differs from the last one seen.
void TestArxProxy::monitorFollowsTheStoredAddress()
{
    HRoot root;
    HChassis *pArx = addChassis(root, QStringLiteral("ARX-4800"), QStringLiteral("ARX-4800"));
    pArx->setArxProxyIpOnPc(QStringLiteral("127.0.0.1"));
    pArx->createInterface();
    QVERIFY(pArx->usesPcProxy());
    QCOMPARE(pArx->transport()->address(), QStringLiteral("127.0.0.1"));

    // The user clears the address in the settings view.
    proxySettings().setValue(ProxySettings::arxIpKey(), QString());
    // The slot is called directly, not waited for, so each step is checked at once.
    pArx->onPcProxyIpMonitorTimeout();
    QCOMPARE(pArx->lastProxyIp(), QString());
    QCOMPARE(pArx->transport()->address(), QString());

    proxySettings().setValue(ProxySettings::arxIpKey(), QStringLiteral("127.0.0.1"));
    pArx->onPcProxyIpMonitorTimeout();
    QCOMPARE(pArx->transport()->address(), QStringLiteral("127.0.0.1"));

    // The same address again changes nothing.
    pArx->transport()->setAddress(QHostAddress());
    pArx->onPcProxyIpMonitorTimeout();
    QCOMPARE(pArx->transport()->address(), QString());
    // The timer keeps running through all these timeouts.
    QVERIFY(pArx->proxyMonitorTimer().isActive());
}

void TestArxProxy::monitorEndsWithoutPcProxy()
{
    // This chassis never had createInterface or setOnline called, so it was never given the PC
    // route.
    HChassis chassis;
    read(chassis, {"title=ARX-4800", "ipAddress=127.0.0.1"});
    QTest::ignoreMessage(QtDebugMsg, "Not using the PC for Proxy. Ending the monitor.");
    // The first timeout finds no PC route, logs why and stops the timer.
    chassis.onPcProxyIpMonitorTimeout();
    QVERIFY(!chassis.proxyMonitorTimer().isActive());
}

void TestArxProxy::decidedOncePerChassis()
{
    HRoot root;
    HChassis *pArx = addChassis(root, QStringLiteral("ARX-4800"), QStringLiteral("ARX-4800"));
    // Going online runs the decision; with nothing stored and no main chassis it comes out as
    // none.
    pArx->setOnline(true);
    QCOMPARE(proxySettings().value(ProxySettings::proxyTypeKey()).toString(), QStringLiteral("none"));
    IInterface *pTransport = pArx->transport();

    // A PC address appearing later does not change the made decision.
    proxySettings().setValue(ProxySettings::arxIpKey(), QStringLiteral("127.0.0.1"));
    // A second setOnline keeps the same transport object and the none type.
    pArx->setOnline(true);
    QCOMPARE(pArx->transport(), pTransport);
    QCOMPARE(proxySettings().value(ProxySettings::proxyTypeKey()).toString(), QStringLiteral("none"));
}

void TestArxProxy::processorBeforeAmplifierKeepsThePcAddress()
{
    // A fresh install: the design reader stored the design's PC address,
    // "isDesignHasArx" was never written. The processor comes first in the
    // tree and goes online first.
    proxySettings().setValue(ProxySettings::arxIpKey(), QStringLiteral("127.0.0.1"));
    proxySettings().setValue(ProxySettings::isArxIpSetKey(), true);
    HRoot root;
    HChassis *pProcessor = addChassis(root, QStringLiteral("DXR-880"), QStringLiteral("DXR-880"));
    HChassis *pArx = addChassis(root, QStringLiteral("ARX-4800"), QStringLiteral("ARX-4800"));
    pArx->setMainChassis(pProcessor);

    // The processor going online first leaves the stored address and its set flag untouched, and
    // connects at its own address.
    pProcessor->setOnline(true);
    QCOMPARE(proxySettings().value(ProxySettings::arxIpKey()).toString(), QStringLiteral("127.0.0.1"));
    QVERIFY(proxySettings().value(ProxySettings::isArxIpSetKey()).toBool());
    QCOMPARE(pProcessor->transport()->address(), QStringLiteral("127.0.0.1"));

    // The amplifier then still finds the stored address and takes the PC route.
    pArx->setOnline(true);
    QCOMPARE(proxySettings().value(ProxySettings::proxyTypeKey()).toString(), QStringLiteral("vds"));
    QVERIFY(pArx->usesPcProxy());
}

// Each row leaves the address, its set flag and the design-has-ARX flag in a different state,
// including nothing stored at all.
void TestArxProxy::designWithoutArxKeepsTheAddress_data()
{
    QTest::addColumn<QString>("address"); // null: nothing stored
    QTest::addColumn<bool>("addressSet");
    QTest::addColumn<QVariant>("designHadArx"); // invalid: never written

    QTest::newRow("operator's address, after a design with ARX") << "127.0.0.7" << true << QVariant(true);
    QTest::newRow("design's address, after a design without ARX") << "127.0.0.1" << true << QVariant(false);
    QTest::newRow("address cleared by the operator") << "" << false << QVariant(true);
    QTest::newRow("fresh store") << QString() << false << QVariant();
}

// Only the proxy description follows a design without amplifier; the PC
// address and its flag stay as they were stored.
void TestArxProxy::designWithoutArxKeepsTheAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, addressSet);
    QFETCH(QVariant, designHadArx);
    // The address and its flag are written together, so a null address leaves both absent.
    if (!address.isNull()) {
        proxySettings().setValue(ProxySettings::arxIpKey(), address);
        proxySettings().setValue(ProxySettings::isArxIpSetKey(), addressSet);
    }
    if (designHadArx.isValid())
        proxySettings().setValue(ProxySettings::isDesignHasArxKey(), designHadArx);
    HRoot root;
    HChassis *pProcessor = addChassis(root, QStringLiteral("DXR-880"), QStringLiteral("DXR-880"));
    HChassis *pAmplifier = addChassis(root, QStringLiteral("AV-2150"), QStringLiteral("AV-2150"));

    // Neither chassis is ARX, so going online records that the design has no ARX and sets the rtc
    // type with the no-ARX description.
    pProcessor->setOnline(true);
    pAmplifier->setOnline(true);
    const QSettings settings = proxySettings();
    QCOMPARE(settings.value(ProxySettings::isDesignHasArxKey()).toBool(), false);
    QCOMPARE(settings.value(ProxySettings::proxyTypeKey()).toString(), QStringLiteral("rtc"));
    QCOMPARE(settings.value(ProxySettings::proxyInfoKey()).toString(),
             QStringLiteral("This design does not use ARX."));
    QCOMPARE(settings.value(ProxySettings::arxIpKey()).toString(), address);
    // contains tells an absent key from an empty one, which value alone cannot.
    QCOMPARE(settings.contains(ProxySettings::arxIpKey()), !address.isNull());
    QCOMPARE(settings.value(ProxySettings::isArxIpSetKey()).toBool(), addressSet);
    QCOMPARE(pProcessor->transport()->address(), QStringLiteral("127.0.0.1"));
}

// The operator stores a PC address, opens a design without amplifier, then
// one with an amplifier whose design names another PC address: the
// amplifier is reached through the operator's address.
void TestArxProxy::operatorsAddressOutlivesADesignWithoutArx()
{
    proxySettings().setValue(ProxySettings::isDesignHasArxKey(), true);
    proxySettings().setValue(ProxySettings::arxIpKey(), QStringLiteral("127.0.0.7"));
    proxySettings().setValue(ProxySettings::isArxIpSetKey(), true);
    {
        HRoot processorOnly;
        addChassis(processorOnly, QStringLiteral("DXR-880"), QStringLiteral("DXR-880"))->setOnline(true);
    }
    HRoot root;
    QVERIFY(readArxOnlyDesign(root, "127.0.0.1"));
    auto *pArx = qobject_cast<HChassis *>(root.childAt(0));
    QVERIFY(pArx && pArx->isArx());
    pArx->setOnline(true);
    QCOMPARE(proxySettings().value(ProxySettings::proxyTypeKey()).toString(), QStringLiteral("vds"));
    QCOMPARE(pArx->transport()->address(), QStringLiteral("127.0.0.7"));
    QCOMPARE(proxySettings().value(ProxySettings::arxIpKey()).toString(), QStringLiteral("127.0.0.7"));
}

void TestArxProxy::arxInTheDesignKeepsTheSettings()
{
    proxySettings().setValue(ProxySettings::proxyInfoKey(), QStringLiteral("Using VDS for ARX Proxy."));
    HRoot root;
    // The ARX chassis is in the tree but never goes online.
    addChassis(root, QStringLiteral("ARX-4800"), QStringLiteral("ARX-4800"));
    HChassis *pProcessor = addChassis(root, QStringLiteral("DXR-880"), QStringLiteral("DXR-880"));
    // With an ARX in the tree, the processor going online leaves proxyInfo as stored, unlike the
    // design without ARX.
    pProcessor->setOnline(true);
    QCOMPARE(proxySettings().value(ProxySettings::proxyInfoKey()).toString(),
             QStringLiteral("Using VDS for ARX Proxy."));
}

VR_TEST_MAIN(TestArxProxy)
#include "tst_arxproxy.moc"
