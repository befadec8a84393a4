#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// Guards every test against a modal box that nothing answers. The program
// waits on its boxes in nested event loops: a native box in exec() (a
// warning, a file error, a message), the QML box laid over the canvas, the
// receive box. In a test nobody clicks them, so such a wait would last until
// CTest's time limit. When the GUI thread has sat in a nested event loop
// with the same modal box open for longer than any wait a test makes for
// itself, the watchdog fails the running test with a message that names the
// box (its kind, QML file, title and text) and closes it, so the test goes
// on to its end.
//
// Only waits count: a box or a non-blocking view (the dashboard) that stays
// open while the test itself goes on does not.
class ModalWatchdog : public QObject
{
    Q_OBJECT

public:
    // Longer than the longest wait of a test (a QSignalSpy::wait of 15 s),
    // far shorter than CTest's 300 s.
    static constexpr int DefaultPatienceMs = 20000;
    static constexpr int CheckIntervalMs = 100;

    explicit ModalWatchdog(QObject *parent = nullptr);
    ~ModalWatchdog() override;

    int patience() const { return m_patienceMs; }
    void setPatience(int ms) { m_patienceMs = ms; }

    // The box that is modal now (a native modal widget first, else the QML
    // item the program registered as modal), or null.
    static QObject *modalBox();
    // What a failure says about the box: "QMessageBox "Warning": "text"",
    // "QML box qrc:/qml/objects/QmlMessageDialog.qml "title": "text"".
    static QString describe(const QObject *pBox);

    // What the last firing said; empty while it has not fired.
    QString lastMessage() const { return m_lastMessage; }
    // True once it closed a box while no test function ran (the test
    // program then ends with a failure status).
    bool firedOutsideTests() const { return m_firedOutsideTests; }

    // The running watchdog of this test program, or null.
    static ModalWatchdog *current();

private:
    void check();
    void fire(QObject *pBox, qint64 waitedMs);
    static void close(QObject *pBox);

    QTimer m_timer;
    QElapsedTimer m_waiting;
    QPointer<QObject> m_pWatched;
    int m_patienceMs = DefaultPatienceMs;
    QString m_lastMessage;
    bool m_firedOutsideTests = false;
};
