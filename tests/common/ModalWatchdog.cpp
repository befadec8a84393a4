/*
 * Watches on a timer for a modal widget, or a modal QML item, that code is waiting on in a nested
 * event loop. Once the box has stayed open past the patience, the watchdog fails the running test
 * with a description of it and closes it. check follows one box at a time by pointer and restarts
 * its clock whenever the box changes; fire reports the box, then close dismisses it. The first
 * watchdog constructed becomes current() until it is destroyed.
 */
#include "ModalWatchdog.h"

#include "controls/VModeManager.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QMessageBox>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace {

// The first live watchdog; watchdogs made while it exists do not replace it.
ModalWatchdog *s_pCurrent = nullptr;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Title "Save" with text "Quit?" gives ` "Save": "Quit?"`; text alone gives ` "Quit?"`; neither
// gives an empty string.
QString titleAndText(const QString &title, const QString &text)
{
    QString result;
    if (!title.isEmpty())
        result += QLatin1Char(' ') + quoted(title);
    if (!text.isEmpty())
        result += (title.isEmpty() ? QStringLiteral(" ") : QStringLiteral(": ")) + quoted(text);
    return result;
}

} // namespace

ModalWatchdog::ModalWatchdog(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(CheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ModalWatchdog::check);
    m_timer.start();
    if (!s_pCurrent)
        s_pCurrent = this;
}

ModalWatchdog::~ModalWatchdog()
{
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

ModalWatchdog *ModalWatchdog::current()
{
    return s_pCurrent;
}

QObject *ModalWatchdog::modalBox()
{
    // A modal widget comes first; the QML item is looked up only when no widget is modal.
    if (QWidget *pWidget = QApplication::activeModalWidget())
        return pWidget;
    // The registry is asked only when it exists: asking must not make one.
    if (const VModeManager *pModes = VModeManager::existingInstance())
        return pModes->modalItem();
    return nullptr;
}

QString ModalWatchdog::describe(const QObject *pBox)
{
    if (!pBox)
        return QString();
    const QString className = QString::fromLatin1(pBox->metaObject()->className());
    if (const auto *pMessage = qobject_cast<const QMessageBox *>(pBox))
        return className + titleAndText(pMessage->windowTitle(), pMessage->text());
    if (const auto *pWidget = qobject_cast<const QWidget *>(pBox))
        return className + titleAndText(pWidget->windowTitle(), QString());
    // A QML item is named by the file it came from, or by its class when there is none; its title
    // and text come from properties of those names and are empty when absent.
    QString file;
    if (const QQmlContext *pContext = QQmlEngine::contextForObject(pBox))
        file = pContext->baseUrl().toString();
    QString result = QStringLiteral("QML box ") + (file.isEmpty() ? className : file);
    if (!pBox->objectName().isEmpty())
        result += QStringLiteral(" (") + pBox->objectName() + QLatin1Char(')');
    return result + titleAndText(pBox->property("title").toString(), pBox->property("text").toString());
}

void ModalWatchdog::check()
{
    // A timer of the GUI thread runs inside a nested loop only while
    // something waits in one; a test's own QTRY_* waits run at level 0.
    QObject *pBox = modalBox();
    // When no box is shown, or one is shown but not waited on, tracking resets, so a later box
    // gets a fresh clock.
    const bool waitedOn = pBox && QThread::currentThread()->loopLevel() > 0;
    if (!waitedOn) {
        m_pWatched = nullptr;
        return;
    }
    // A newly seen box starts the clock and always gets at least one more tick before it can fire.
    if (pBox != m_pWatched) {
        m_pWatched = pBox;
        m_waiting.start();
        return;
    }
    if (m_waiting.elapsed() >= m_patienceMs)
        fire(pBox, m_waiting.elapsed());
}

void ModalWatchdog::fire(QObject *pBox, qint64 waitedMs)
{
    m_lastMessage = QStringLiteral("A modal box was waited on for %1 s and nothing closed it: %2. "
                                   "The watchdog closed it.")
                        .arg(waitedMs / 1000)
                        .arg(describe(pBox));
    // Inside a test function, the failure goes to that test; outside one, it is logged and
    // remembered in m_firedOutsideTests.
    if (QTest::currentTestFunction()) {
        QTest::qFail(qPrintable(m_lastMessage), "tests/common/ModalWatchdog.cpp", 0);
    } else {
        qCritical().noquote() << "FAIL!" << m_lastMessage;
        m_firedOutsideTests = true;
    }
    // Cleared before closing, so that if the same pointer comes back it is timed afresh.
    m_pWatched = nullptr;
    close(pBox);
}

void ModalWatchdog::close(QObject *pBox)
{
    // reject ends a dialog's exec loop; other widgets are closed; anything else, the QML boxes, is
    // deleted on a later turn of the event loop.
    if (auto *pDialog = qobject_cast<QDialog *>(pBox)) {
        pDialog->reject();
    } else if (auto *pWidget = qobject_cast<QWidget *>(pBox)) {
        pWidget->close();
    } else {
        // The program's QML boxes end their wait when they go away.
        pBox->deleteLater();
    }
}
