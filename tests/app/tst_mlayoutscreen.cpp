#include "VrTest.h"

#include "app/MLayout.h"
#include "app/MQmlInterface.h"
#include "controls/CComposite.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>

namespace {

// Set in the copy of this program that runs one case on its own screen.
constexpr char ScreenVariable[] = "VR_LAYOUT_SCREEN";
constexpr int ChildPatienceMs = 60000;

// The control root, recording the extent each layout scales it against.
class ExtentRecorder : public CComposite
{
public:
    void scale(float factor, float extent, bool multiply) override
    {
        extents.append(extent);
        CComposite::scale(factor, extent, multiply);
    }

    QList<float> extents;
};

// The offscreen platform's configuration: one screen of the given size.
QByteArray screenConfiguration(int width, int height)
{
    const QJsonObject screen{{"name", "test screen"}, {"x", 0}, {"y", 0}, {"width", width},
                             {"height", height}, {"logicalDpi", 96}, {"logicalBaseDpi", 96},
                             {"dpr", 1.0}};
    return QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson();
}

} // namespace

// The control tree is scaled against the view's height, but on a portrait
// screen twice as tall as wide (or more) against its width. The offscreen
// platform reads its screen from a file when it starts, so each case runs
// a copy of this program on a screen of its own and the case's checks run
// there.
class TestMLayoutScreen : public QObject
{
    Q_OBJECT

private slots:
    void extentFollowsTheScreenShape_data();
    void extentFollowsTheScreenShape();
};

void TestMLayoutScreen::extentFollowsTheScreenShape_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<bool>("againstWidth");
    QTest::newRow("landscape") << 1280 << 1024 << false;
    QTest::newRow("square") << 800 << 800 << false;
    QTest::newRow("portrait just under twice as tall") << 1000 << 1999 << false;
    QTest::newRow("portrait twice as tall") << 1000 << 2000 << true;
    QTest::newRow("portrait taller still") << 1080 << 2400 << true;
}

void TestMLayoutScreen::extentFollowsTheScreenShape()
{
    QFETCH(int, screenWidth);
    QFETCH(int, screenHeight);
    QFETCH(bool, againstWidth);

    if (qEnvironmentVariableIsEmpty(ScreenVariable)) {
        const QString configuration = QDir::current().filePath(QStringLiteral("screen.json"));
        QFile file(configuration);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(screenConfiguration(screenWidth, screenHeight));
        file.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + configuration);
        environment.insert(QString::fromLatin1(ScreenVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("extentFollowsTheScreenShape:") + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY2(child.waitForFinished(ChildPatienceMs),
                 "the copy of the test on its own screen did not end within 60 s");
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // The case ran there, and passed.
        QVERIFY2(output.contains("PASS   : TestMLayoutScreen::extentFollowsTheScreenShape("), output.constData());
        return;
    }

    const QScreen *pScreen = QGuiApplication::primaryScreen();
    QVERIFY(pScreen);
    QCOMPARE(pScreen->geometry(), QRect(0, 0, screenWidth, screenHeight));
    ExtentRecorder scenes;
    scenes.setKind(QStringLiteral("Scenes"));
    QQuickItem viewItem;
    viewItem.setSize(QSizeF(1000, 680));
    MQmlInterface interface;
    interface.setProperty("maxControlHeight", 340);
    interface.setObject(QStringLiteral("QmlView"), &viewItem);
    MLayout layout;
    layout.setInterface(&interface);
    layout.setScenes(&scenes);
    QVERIFY(layout.layoutCanvas());
    QCOMPARE(scenes.extents, QList<float>{againstWidth ? 1000.0f : 680.0f});
    QCOMPARE(layout.scale(), 2.0f);
}

VR_TEST_MAIN(TestMLayoutScreen)
#include "tst_mlayoutscreen.moc"
