/*
 * Checks how CCanvas reads its settings, which of them survive a reset, and how it turns a
 * diagonal size, an aspect and an orientation into a window size in pixels. Settings arrive as
 * name/value strings through setAttribute. Numbers out of range fall back to the defaults and are
 * named on the debug output. A loaded desktop view supplies the dots per inch, and with a model
 * attached the orientation step applies skin and accent to the host and has the desktop drawn
 * again.
 */
#include "VrTest.h"

#include "FakeDesktopView.h"
#include "FakePanelHost.h"
#include "controls/CCanvas.h"

#include <QRegularExpression>

class TestCCanvas : public QObject
{
    Q_OBJECT

private slots:
    void settings_data();
    void settings();
    void resetKeepsLook();
    void pixelSize_data();
    void pixelSize();
    void outOfRangeIsReported();
    void pixelSizeWithoutView();
    void orientationAppliesTheLook();
    void resetNotifiesTheDesktop();
};

// Each row applies its settings in order on a fresh canvas.
void TestCCanvas::settings_data()
{
    // The column names are also the tags that QTEST looks up in settings(), so they must match its
    // checks.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<bool>("horizcenter");
    QTest::addColumn<bool>("multiply");

    QTest::newRow("defaults") << QStringList() << QStringList() << "Light" << "Blue" << true << false;
    // Setting "device" puts the look back to Light and Blue, so a skin and accent set before it
    // are lost.
    QTest::newRow("skin then device restores the default look")
        << QStringList{"skin", "accent", "device"} << QStringList{"Dark", "Red", "Panel 10"}
        << "Light" << "Blue" << true << false;
    QTest::newRow("device then skin keeps the skin")
        << QStringList{"device", "skin", "accent"} << QStringList{"Panel 10", "Dark", "Green"}
        << "Dark" << "Green" << true << false;
    // "dark" is not "Dark": the lower-case name is unknown and the default Light stays.
    QTest::newRow("skin names are matched exactly")
        << QStringList{"skin"} << QStringList{"dark"} << "Light" << "Blue" << true << false;
    // Neon is unknown, so after Dark the skin becomes the first listed, Light, and the accent
    // stays Blue.
    QTest::newRow("unknown skin takes the first listed")
        << QStringList{"skin", "skin"} << QStringList{"Dark", "Neon"} << "Light" << "Blue" << true << false;
    QTest::newRow("horizcenter 1") << QStringList{"horizcenter"} << QStringList{"1"} << "Light" << "Blue" << true << false;
    QTest::newRow("horizcenter 0") << QStringList{"horizcenter"} << QStringList{"0"} << "Light" << "Blue" << false << false;
    // Only numbers count: "true" is not read as 1, so centring is turned off.
    QTest::newRow("horizcenter true reads as 0")
        << QStringList{"horizcenter"} << QStringList{"true"} << "Light" << "Blue" << false << false;
    // The setting's presence turns it on, whatever its value.
    QTest::newRow("multiplyScaleFactor 0 still sets it")
        << QStringList{"multiplyScaleFactor"} << QStringList{"0"} << "Light" << "Blue" << true << true;
    // Names are matched with case, so "Skin" and "colour" are both ignored.
    QTest::newRow("unknown names change nothing")
        << QStringList{"Skin", "colour"} << QStringList{"Dark", "red"} << "Light" << "Blue" << true << false;
}

void TestCCanvas::settings()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    CCanvas canvas;
    // Names and values pair by index, so each row gives both lists the same length.
    for (int i = 0; i < names.size(); ++i)
        canvas.setAttribute(names.at(i), values.at(i));
    QTEST(canvas.skin(), "skin");
    QTEST(canvas.accent(), "accent");
    QTEST(canvas.horizCenter(), "horizcenter");
    QTEST(canvas.multiplyScaleFactor(), "multiply");
}

// The "device" setting restores Light and Blue before Dark is set again, so reset meets skin Dark
// and accent Blue. It keeps the skin and the text, and returns the size, orientation, centring,
// device and multiplying to their defaults.
void TestCCanvas::resetKeepsLook()
{
    CCanvas canvas;
    canvas.setAttribute("skin", "Dark");
    canvas.setAttribute("accent", "Pink");
    canvas.setAttribute("text", "Lobby");
    canvas.setAttribute("size", "10.1");
    canvas.setAttribute("orientation", "2");
    canvas.setAttribute("horizcenter", "0");
    canvas.setAttribute("device", "Panel");
    canvas.setAttribute("skin", "Dark");
    canvas.setAttribute("multiplyScaleFactor", "1");
    canvas.reset();
    QCOMPARE(canvas.skin(), QString("Dark"));
    QCOMPARE(canvas.accent(), QString("Blue"));
    QCOMPARE(canvas.text(), QString("Lobby"));
    QCOMPARE(canvas.size(), 6.0f);
    QCOMPARE(canvas.orientation(), 1);
    QVERIFY(canvas.horizCenter());
    QVERIFY(canvas.device().isEmpty());
    QVERIFY(!canvas.multiplyScaleFactor());
}

void TestCCanvas::pixelSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // At the offscreen platform's 96 dpi.
    QTest::newRow("defaults, portrait") << "6.0" << "1.7777778" << "1" << 282 << 502;
    // A 6 inch diagonal at 16:9 has sides of 6/√(1+1.7778²) ≈ 2.94 and 5.23 inches, which is 282
    // and 502 pixels at 96 dpi. Orientation 2 makes the long side the width.
    QTest::newRow("landscape") << "6.0" << "1.7777778" << "2" << 502 << 282;
    // 10.1 inches gives sides of 4.95 and 8.80 inches, which is 475 and 845 pixels.
    QTest::newRow("demo, landscape") << "10.1" << "1.7777778" << "2" << 845 << 475;
    // Values no design describes fall back to the defaults: the window is
    // always one to work in.
    QTest::newRow("size not a number") << "big" << "1.7777778" << "1" << 282 << 502;
    // The fallback keeps the row's orientation: a NaN size takes 6 inches but still lands in
    // landscape.
    QTest::newRow("size nan") << "nan" << "1.7777778" << "2" << 502 << 282;
    QTest::newRow("size infinite") << "inf" << "1.7777778" << "1" << 282 << 502;
    QTest::newRow("size zero") << "0" << "1.7777778" << "1" << 282 << 502;
    QTest::newRow("size negative") << "-10.1" << "1.7777778" << "2" << 502 << 282;
    QTest::newRow("size beyond any screen") << "1e30" << "1.7777778" << "2" << 502 << 282;
    // Aspect 1 makes a square with each side 100/√2 ≈ 70.71 inches, 6788 pixels at 96 dpi, and 100
    // is still accepted.
    QTest::newRow("size at the bound") << "100" << "1" << "1" << 6788 << 6788;
    QTest::newRow("aspect not a number") << "6.0" << "wide" << "2" << 502 << 282;
    // A bad aspect on its own falls back to 16:9 while the 10.1 inch size stays.
    QTest::newRow("aspect nan") << "10.1" << "nan" << "2" << 845 << 475;
    QTest::newRow("aspect negative") << "10.1" << "-1.78" << "2" << 845 << 475;
    // A zero aspect also takes 16:9, here in portrait: 475 wide and 845 high.
    QTest::newRow("aspect zero") << "10.1" << "0" << "1" << 475 << 845;
    QTest::newRow("aspect beyond any screen") << "10.1" << "3e38" << "2" << 845 << 475;
    // With aspect 0.5625, portrait comes out 845 wide and 475 high, the shape that orientation 2
    // gives at 16:9.
    QTest::newRow("aspect below one is a screen too") << "10.1" << "0.5625" << "1" << 845 << 475;
    // Each within range, but together a strip too narrow to show anything.
    QTest::newRow("narrow strip") << "1.0" << "10" << "2" << 502 << 282;
    // Either side under 100 pixels is too narrow, however long the other.
    QTest::newRow("one side under 100 px") << "2.0" << "10" << "2" << 502 << 282;
    // 2 inches at aspect 10 gives sides of about 19 and 191 pixels, and the short side sends both
    // back to the defaults.
    QTest::newRow("one side under 100 px, portrait") << "2.0" << "10" << "1" << 282 << 502;
    // 3.29403901/√10 inches at 96 dpi is a hair under 100 pixels, so the defaults are used.
    QTest::newRow("a side just under 100 px") << "3.29403901" << "3" << "2" << 502 << 282;
    // A side of 100 pixels is wide enough.
    QTest::newRow("a side of 100 px") << "3.29403925" << "3" << "2" << 300 << 100;
    // Portrait swaps the sides: 100 wide and 300 high.
    QTest::newRow("a side of 100 px, portrait") << "3.29403925" << "3" << "1" << 100 << 300;
}

void TestCCanvas::pixelSize()
{
    QFETCH(QString, size);
    QFETCH(QString, aspect);
    QFETCH(QString, orientation);
    // The fake view reports 96 dots per inch, the figure at which the rows' pixel counts are
    // worked out.
    FakeDesktopView view(96.0f);
    CCanvas canvas;
    canvas.setAttribute("size", size);
    canvas.setAttribute("aspect", aspect);
    canvas.setAttribute("orientation", orientation);
    // loadDesktop needs a view. It shows the desktop QML and computes the pixel size from it.
    QVERIFY(canvas.loadDesktop(&view));
    QCOMPARE(view.shown, QUrl("qrc:/qml/QmlDesktop.qml"));
    QTEST(canvas.pixelWidth(), "width");
    QTEST(canvas.pixelHeight(), "height");
}

// A value out of range is named on the debug output.
void TestCCanvas::outOfRangeIsReported()
{
    CCanvas canvas;
    // ignoreMessage has to come before the call that prints, or the message counts as unexpected
    // output.
    QTest::ignoreMessage(QtDebugMsg, "Canvas size \"-10.1\" is out of range; the default 6 is used.");
    canvas.setAttribute("size", "-10.1");
    QCOMPARE(canvas.size(), 6.0f);
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^Canvas aspect \"nan\" is out of range; the default 1.777"));
    canvas.setAttribute("aspect", "nan");
    QCOMPARE(canvas.aspect(), 16.0f / 9.0f);
    // A valid value that follows a refused one takes effect: the earlier fallback blocks nothing.
    canvas.setAttribute("size", "10.1");
    QCOMPARE(canvas.size(), 10.1f);
}

void TestCCanvas::pixelSizeWithoutView()
{
    CCanvas canvas;
    // Before any view is loaded, the canvas reports 200 by 300.
    QCOMPARE(canvas.pixelWidth(), 200);
    QCOMPARE(canvas.pixelHeight(), 300);
    QVERIFY(!canvas.loadDesktop(nullptr));
    // Without a view, computePixelSize gives 0 and also zeroes the stored width.
    QCOMPARE(canvas.computePixelSize(), 0);
    QCOMPARE(canvas.pixelWidth(), 0);
}

// The look takes effect once the orientation has been read: skin, then
// accent, then the desktop is drawn anew and the size recomputed.
void TestCCanvas::orientationAppliesTheLook()
{
    FakePanelHost host;
    FakeDesktopView view(72.0f);
    CCanvas canvas;
    canvas.setModel(&host);
    QVERIFY(canvas.loadDesktop(&view));
    canvas.setAttribute("skin", "Dark");
    canvas.setAttribute("accent", "Green");
    // propertyDone for the skin applies nothing to the host; only the orientation step does.
    canvas.propertyDone("skin");
    QVERIFY(host.skins.isEmpty());
    canvas.setAttribute("orientation", "2");
    canvas.propertyDone("orientation");
    QCOMPARE(host.skins, (QStringList{"Dark", "Green"}));
    QCOMPARE(host.desktopCalls, QStringList{"reload"});
    // At 72 dpi the landscape sides are 5.2295 and 2.9416 inches, which is 376.5 and 211.8 pixels.
    // The checks expect 376 and 211, so fractions are dropped.
    QCOMPARE(canvas.pixelWidth(), 376);
    QCOMPARE(canvas.pixelHeight(), 211);
}

void TestCCanvas::resetNotifiesTheDesktop()
{
    FakePanelHost host;
    CCanvas canvas;
    canvas.setModel(&host);
    canvas.setAttribute("orientation", "2");
    // The host sees the desktop reset first, then its reload.
    canvas.resetAndNotify();
    QCOMPARE(host.desktopCalls, (QStringList{"reset", "reload"}));
    QCOMPARE(canvas.orientation(), 1);
}

// Builds the test executable's main for this class.
VR_TEST_MAIN(TestCCanvas)
#include "tst_ccanvas.moc"
