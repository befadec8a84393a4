#include "VrTest.h"

#include "app/DQmlMessageDialog.h"
#include "controls/VModeManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

// The test-wide watchdog of VR_TEST_MAIN against the program's modal boxes
// that nobody answers in a test. Its patience is cut to one second here;
// each case that leaves a box unanswered expects the failure the watchdog
// records and checks what it said.
class TestModalWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unansweredNativeBox();
    void unansweredQmlBox();
    void boxesLeftOpenWhileTheTestGoesOn();

private:
    ModalWatchdog *watchdog() const { return ModalWatchdog::current(); }

    QTemporaryDir m_dir;
};

namespace {

constexpr int ShortPatienceMs = 1000;
// The watchdog's patience and a generous margin on a loaded machine.
constexpr int WithinMs = ShortPatienceMs + 4000;

// Like the program's message box: it closes itself only on a click.
const QByteArray kQmlBox = R"(
import QtQuick
Item {
    property string title
    property string text
    property string button
    visible: false
}
)";

} // namespace

void TestModalWatchdog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(watchdog());
}

void TestModalWatchdog::init()
{
    watchdog()->setPatience(ShortPatienceMs);
}

void TestModalWatchdog::cleanup()
{
    watchdog()->setPatience(ModalWatchdog::DefaultPatienceMs);
    VModeManager::destroyInstance();
}

void TestModalWatchdog::unansweredNativeBox()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Open Varolin Designer File Error"),
                    QStringLiteral("Nobody answers this box."), QMessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    QEXPECT_FAIL("", "the watchdog fails a test that waits on an unanswered box", Continue);
    box.exec();
    QVERIFY2(clock.elapsed() < WithinMs, qPrintable(QString::number(clock.elapsed())));
    const QString message = watchdog()->lastMessage();
    QVERIFY2(message.contains(QStringLiteral("QMessageBox \"Open Varolin Designer File Error\": "
                                             "\"Nobody answers this box.\"")),
             qPrintable(message));
    QVERIFY(!box.isVisible());
}

void TestModalWatchdog::unansweredQmlBox()
{
    QFile file(m_dir.filePath(QStringLiteral("QmlMessageDialog.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(kQmlBox), qint64(kQmlBox.size()));
    file.close();

    QQmlEngine engine;
    QQuickItem canvas;
    VModeManager::instance()->setCanvasItem(&canvas);
    DQmlMessageDialog dialog;
    dialog.setQmlFile(QUrl::fromLocalFile(file.fileName()).toString());
    dialog.setContext(engine.rootContext());
    dialog.setTitle(QStringLiteral("Network Status"));
    dialog.setText(QStringLiteral("All devices online."));

    QElapsedTimer clock;
    clock.start();
    QEXPECT_FAIL("", "the watchdog fails a test that waits on an unanswered box", Continue);
    QVERIFY(dialog.DoModal());
    QVERIFY2(clock.elapsed() < WithinMs, qPrintable(QString::number(clock.elapsed())));
    const QString message = watchdog()->lastMessage();
    QVERIFY2(message.contains(QStringLiteral("QML box ") + QUrl::fromLocalFile(file.fileName()).toString()
                              + QStringLiteral(" \"Network Status\": \"All devices online.\"")),
             qPrintable(message));
    QCOMPARE(dialog.dialogObject(), nullptr);
    QCOMPARE(VModeManager::instance()->modalItem(), nullptr);
}

// A box that stays open while the test itself goes on waits on nobody: a
// non-blocking native box and a modal view (as the dashboard is), both
// open for twice the watchdog's patience.
void TestModalWatchdog::boxesLeftOpenWhileTheTestGoesOn()
{
    const QString before = watchdog()->lastMessage();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Receive Control Panel..."), QString(),
                    QMessageBox::Cancel);
    box.open();
    QObject view;
    VModeManager::instance()->setModalItem(&view);
    QVERIFY(ModalWatchdog::modalBox());
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() > 2 * ShortPatienceMs, 3 * ShortPatienceMs);
    QVERIFY(box.isVisible());
    QCOMPARE(VModeManager::instance()->modalItem(), &view);
    QCOMPARE(watchdog()->lastMessage(), before);
}

VR_TEST_MAIN(TestModalWatchdog)
#include "tst_modalwatchdog.moc"
