#include "TestFiles.h"
#include "VrTest.h"

#include "DemoAtPorts.h"
#include "ModelFixture.h"
#include "SimulatedVdsDevice.h"
#include "app/MModel.h"
#include "comms/TTransform.h"
#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "controls/WWidget.h"
#include "controls/WWidgetFactory.h"
#include "widgets/WSlider.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

constexpr int Patience = 10000;
const QByteArray kMusic = "GA\"Music Gain\">1";

// One scene of three custom panels on an 800 x 450 canvas that centres
// its panels. "Faders" holds only widgets that may wait for its first
// show; "Keys" holds a button, which is made at load.
QByteArray panelFile(const QByteArray &order)
{
    const QByteArray bounds = "<Control name=\"Bounds\" type=\"Bounds\"><Property name=\"widget\"><bounds><x>0</x>"
                              "<y>0</y><width>800</width><height>450</height></bounds></Property></Control>\n";
    const QByteArray front = "<Panel name=\"Front\" type=\"custom\"><Controls>\n" + bounds
                             + "<Control name=\"Title\" type=\"Passive\"><Property name=\"widget\"><label><x>100</x>"
                               "<y>20</y><width>300</width><height>40</height><text>Front</text></label></Property>"
                               "</Control>\n</Controls></Panel>\n";
    const QByteArray faders
        = "<Panel name=\"Faders\" type=\"custom\"><Controls>\n" + bounds
          + "<Control name=\"Caption\" type=\"Passive\"><Property name=\"widget\"><label><x>120</x><y>30</y>"
            "<width>200</width><height>30</height><text>Hall</text><align>center</align><face>bold</face></label>"
            "</Property></Control>\n"
            "<Control name=\"Box\" type=\"Passive\"><Property name=\"widget\"><frame><x>110</x><y>70</y>"
            "<width>260</width><height>300</height><z>0</z><fieldcolor>#336699</fieldcolor></frame></Property>"
            "</Control>\n"
            "<Control name=\"Level\" type=\"Slider\"><Property name=\"widget\"><slider><x>150</x><y>90</y>"
            "<width>40</width><height>240</height></slider><label><x>140</x><y>340</y><width>60</width>"
            "<height>20</height><text>Level</text></label></Property><Property name=\"attributes\"><range>"
            "<index1>1</index1><minimum>-60</minimum><maximum>12</maximum><step>0.5</step><units>dB</units>"
            "<format>nn.n</format><transform>strV</transform></range></Property></Control>\n"
            "<Control name=\"Back\" type=\"Passive\"><Property name=\"widget\"><panellink><x>250</x><y>90</y>"
            "<width>100</width><height>30</height><text>Back</text><path>..\\Site\\Front</path></panellink>"
            "</Property></Control>\n</Controls></Panel>\n";
    const QByteArray keys = "<Panel name=\"Keys\" type=\"custom\"><Controls>\n" + bounds
                            + "<Control name=\"Mute\" type=\"Button\"><Property name=\"widget\"><button><x>100</x>"
                              "<y>100</y><width>80</width><height>40</height><text>Mute</text></button></Property>"
                              "</Control>\n</Controls></Panel>\n";
    QByteArray panels;
    for (const char c : order)
        panels += c == 'F' ? front : c == 'L' ? faders : keys;
    return "<?xml version=\"1.0\"?>\n<VDS>\n<Canvas><Property name=\"attributes\"><size>10.1</size>"
           "<horizcenter>1</horizcenter><multiplyScaleFactor>1</multiplyScaleFactor></Property></Canvas>\n"
           "<Scenes><Scene name=\"Site\"><Panels>\n"
           + panels + "</Panels></Scene></Scenes>\n</VDS>\n";
}

CComposite *panelNamed(MModel &model, const QString &name)
{
    const CControl *pScene = model.scenes()->childAt(0);
    for (int i = 0; pScene && i < pScene->childCount(); ++i) {
        if (pScene->childAt(i)->name() == name)
            return qobject_cast<CComposite *>(pScene->childAt(i));
    }
    return nullptr;
}

// What the panel's widgets show, widget by widget in file order: the
// item's type, geometry, stacking, visibility and the properties the
// widgets set.
QStringList looks(const CControl *pPanel)
{
    static const char *const kProperties[] = {"x", "y", "width", "height", "z", "visible", "text",
                                              "horizontalAlignment", "textFormat", "color", "value",
                                              "minimumValue", "maximumValue", "font"};
    QStringList lines;
    for (int c = 0; c < pPanel->childCount(); ++c) {
        for (const WWidget *pWidget : pPanel->childAt(c)->widgets()) {
            QString line = pWidget->typeName();
            for (const char *name : kProperties)
                line += QStringLiteral(" %1=%2").arg(QLatin1String(name), pWidget->itemProperty(name).toString());
            lines.append(line);
        }
    }
    return lines;
}

int itemsOn(const QQuickItem &canvas)
{
    return int(canvas.childItems().size());
}

} // namespace

// The widgets of a panel that is not shown at load are made when it is
// first shown, looking as they would had they been made at load; its
// controls are bound at load all the same.
class TestPanelFirstShow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void hiddenPanelWaitsForItsFirstShow();
    void shownLaterLooksAsMadeAtLoad_data();
    void shownLaterLooksAsMadeAtLoad();
    void valueAnsweredWhileHiddenShows_data();
    void valueAnsweredWhileHiddenShows();
};

void TestPanelFirstShow::hiddenPanelWaitsForItsFirstShow()
{
    const QString path = QDir::current().filePath("site.cpf");
    QVERIFY(writeFile(path, panelFile("FLK")));
    ModelFixture f;
    f.model->loadProject(path);
    CComposite *pFront = panelNamed(*f.model, "Front");
    CComposite *pFaders = panelNamed(*f.model, "Faders");
    CComposite *pKeys = panelNamed(*f.model, "Keys");
    QVERIFY(pFront && pFaders && pKeys);
    QCOMPARE(f.model->currentPanel(), pFront);

    // The shown panel and the one with a button have their items; the
    // faders' panel has none yet, but its fader is bound.
    QVERIFY(!pFront->widgetsWaiting());
    QVERIFY(!pKeys->widgetsWaiting());
    QVERIFY(pFaders->widgetsWaiting());
    QCOMPARE(itemsOn(f.viewItem), 2 + 2);
    const CControl *pLevel = pFaders->controlByName("Level");
    QVERIFY(pLevel);
    QVERIFY(pLevel->transform());
    QCOMPARE(pFaders->hasTransform(), 1);

    // Asking for a type that none of its widgets has makes nothing.
    QCOMPARE(pFaders->widgetByType("button"), nullptr);
    QVERIFY(pFaders->widgetsWaiting());

    QVERIFY(f.model->showPage(1));
    QVERIFY(!pFaders->widgetsWaiting());
    QCOMPARE(itemsOn(f.viewItem), 4 + 6);
    for (int c = 0; c < pFaders->childCount(); ++c) {
        for (const WWidget *pWidget : pFaders->childAt(c)->widgets())
            QVERIFY2(pWidget->itemProperty("visible").toBool(), qPrintable(pWidget->typeName()));
    }
    QCOMPARE(pLevel->widgets().size(), 2);
    QCOMPARE(pLevel->widgets().first()->transform(), pLevel->transform());

    // Back and forth: made once.
    QVERIFY(f.model->showPage(0));
    QVERIFY(f.model->showPage(1));
    QCOMPARE(itemsOn(f.viewItem), 4 + 6);
}

void TestPanelFirstShow::shownLaterLooksAsMadeAtLoad_data()
{
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("byLink");
    // The faders' panel shown first, its widgets made at load, is the
    // reference; behind other panels it is shown by paging or by a link.
    QTest::newRow("second page") << QByteArray("FLK") << 1 << false;
    QTest::newRow("last page") << QByteArray("FKL") << 2 << false;
    QTest::newRow("by a link") << QByteArray("KFL") << 2 << true;
}

void TestPanelFirstShow::shownLaterLooksAsMadeAtLoad()
{
    QFETCH(QByteArray, order);
    QFETCH(int, page);
    QFETCH(bool, byLink);
    const QString reference = QDir::current().filePath("reference.cpf");
    const QString later = QDir::current().filePath("later.cpf");
    QVERIFY(writeFile(reference, panelFile("LFK")));
    QVERIFY(writeFile(later, panelFile(order)));

    QStringList expected;
    {
        ModelFixture f;
        f.model->loadProject(reference);
        QVERIFY(!panelNamed(*f.model, "Faders")->widgetsWaiting());
        expected = looks(panelNamed(*f.model, "Faders"));
    }
    QCOMPARE(expected.size(), 6);

    ModelFixture f;
    f.model->loadProject(later);
    CComposite *pFaders = panelNamed(*f.model, "Faders");
    QVERIFY(pFaders->widgetsWaiting());
    // The window's size comes after the load, as at start: every panel is
    // laid out again, the waiting one when it is made.
    f.viewItem.setSize(QSizeF(1200, 700));
    QVERIFY(f.model->layoutCanvas());
    QVERIFY(f.model->centerControls());
    QVERIFY(pFaders->widgetsWaiting());
    if (byLink)
        QVERIFY(f.model->followLink(QStringLiteral("..\\Site\\Faders")));
    else
        QVERIFY(f.model->showPage(page));
    QCOMPARE(f.model->currentPanel(), pFaders);

    ModelFixture g;
    g.model->loadProject(reference);
    g.viewItem.setSize(QSizeF(1200, 700));
    QVERIFY(g.model->layoutCanvas());
    QVERIFY(g.model->centerControls());
    QCOMPARE(looks(pFaders), looks(panelNamed(*g.model, "Faders")));
    QVERIFY(looks(pFaders) != expected);
}

void TestPanelFirstShow::valueAnsweredWhileHiddenShows_data()
{
    QTest::addColumn<bool>("subscribe");
    QTest::newRow("poll mode") << false;
    QTest::newRow("subscribe mode") << true;
}

// The demo's level panel waits behind its overview; a value of its fader
// that comes while it waits (here asked for by the test, as another panel
// bound to the same gain would) shows the moment the panel is shown,
// before any further word from the device.
void TestPanelFirstShow::valueAnsweredWhileHiddenShows()
{
    QFETCH(bool, subscribe);
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(subscribe);
    device.setValue(kMusic, "-10.0");
    const QString path = writeDemoAtPorts(device.port());
    QVERIFY(!path.isEmpty());

    ModelFixture f;
    f.model->loadProject(path);
    CComposite *pLevels = panelNamed(*f.model, "Levels");
    QVERIFY(pLevels);
    QVERIFY(pLevels->widgetsWaiting());
    CControl *pMusic = pLevels->controlByName("Music Level");
    QVERIFY(pMusic && pMusic->transform());
    QSignalSpy replies(pMusic->transform(), &TTransform::replyValueReady);
    f.model->setConnectionsEnabled(true);
    f.model->rebuildInterfaceSet();
    QTRY_VERIFY_WITH_TIMEOUT(
        f.model->getInterfaceProperty(QStringLiteral("connectInd")).toString().endsWith("indicator_grn.png"),
        Patience);
    // Asked until the transform's poll divider lets the request out; a
    // subscribing device reports the value once it is subscribed to.
    const auto answered = [&] {
        pMusic->requestState();
        if (subscribe && device.subscriptions().contains(kMusic) && replies.isEmpty())
            device.push(device.replyLine(kMusic));
        return !replies.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(answered(), Patience);
    QVERIFY(pLevels->widgetsWaiting());

    device.setSilent(true);
    QVERIFY(f.model->followLink(QStringLiteral("..\\Demo\\Levels")));
    QVERIFY(!pLevels->widgetsWaiting());
    WSlider *pFader = nullptr;
    for (WWidget *pWidget : pMusic->widgets()) {
        if (auto *pSlider = qobject_cast<WSlider *>(pWidget))
            pFader = pSlider;
    }
    QVERIFY(pFader);
    QCOMPARE(pFader->itemProperty("value").toInt(), -20);
}

VR_TEST_MAIN(TestPanelFirstShow)
#include "tst_panelfirstshow.moc"
