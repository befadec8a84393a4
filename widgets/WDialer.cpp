/*
 * Runs the native side of a telephone keypad: it keeps the number being typed and its display
 * form, sends call-control commands to the block through the control's transform and protocol, and
 * follows the block's replies. Once the QML is built, componentComplete wires the root item's key
 * signals to the "on" slots. Replies arrive through setState: sub-index 1 carries the call state
 * and goes to setDialerState, and sub-index 2 carries the caller identity and goes to
 * showIdentity. Four timers share the status line and the entry: the call duration, the "Call
 * Ended" pause, a watchdog that notices lost replies, and a toggle that keeps asking for the
 * caller's identity.
 */
#include "WDialer.h"

#include "comms/PProtocol.h"
#include "comms/TTransform.h"
#include "controls/CAttributes.h"
#include "project/XmlWriter.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Wraps the dialled number in onCallOrEnd and is stripped from every reply before it is compared.
const QLatin1Char kQuote('"');

// The state texts of the block; case matters.
const QHash<QString, WDialer::DialerState> &stateTexts()
{
    // Built once, on the first call; "HANGUP" and "IDLE" both give the hang-up state, and any text
    // not listed becomes State_OTHER in stateOfText.
    static const QHash<QString, WDialer::DialerState> texts = {
        {QStringLiteral("HANGUP"), WDialer::State_HangUp},
        {QStringLiteral("IDLE"), WDialer::State_HangUp},
        {QStringLiteral("ACTIVE"), WDialer::State_Active},
        {QStringLiteral("INCOMING"), WDialer::State_Incoming},
        {QStringLiteral("ACTIVE_INCOMING"), WDialer::State_ActiveIncoming},
        {QStringLiteral("OUTGOING"), WDialer::State_Outgoing},
        {QStringLiteral("RINGBACK"), WDialer::State_RingBack},
        {QStringLiteral("BUSY"), WDialer::State_Busy},
        {QStringLiteral("DIALING"), WDialer::State_Dialing},
        {QStringLiteral("DIALTONE"), WDialer::State_DialTone},
        {QStringLiteral("HOLD"), WDialer::State_Hold},
    };
    return texts;
}

// Only ASCII 0 to 9 count, and the empty text is not digits-only.
bool isDigitsOnly(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

// Zero-padded to at least two places: 5 gives "05", while 123 stays "123".
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// States in which the block is worth asking every poll: a call is being
// set up or is ringing.
bool isFastPolled(WDialer::DialerState state)
{
    // State_Active is not listed; setDialerState adds it to the fast states while the caller is
    // still unknown.
    switch (state) {
    case WDialer::State_Incoming:
    case WDialer::State_ActiveIncoming:
    case WDialer::State_Outgoing:
    case WDialer::State_RingBack:
    case WDialer::State_Dialing:
    case WDialer::State_DialTone:
        return true;
    default:
        return false;
    }
}

// The same translated text is written to m_idString and compared with it later, so it marks a
// caller that is not yet known.
QString unknownText()
{
    return WDialer::tr("UNKNOWN");
}

// Compared with m_idString in onAddCallOrFlash: while it is shown, a flash swaps no party.
QString conferenceText()
{
    return WDialer::tr("CONFERENCE");
}

} // namespace

// The call-ended and status timers fire once per start; the duration and identity toggle timers
// repeat until stopped.
WDialer::WDialer(QQuickItem *parent)
    : WWidget(parent)
{
    m_durationTimer.setInterval(DurationInterval);
    m_callEndedTimer.setInterval(CallEndedInterval);
    m_callEndedTimer.setSingleShot(true);
    m_statusTimer.setInterval(StatusInterval);
    m_statusTimer.setSingleShot(true);
    m_toggleTimer.setInterval(IdentityToggleInterval);
    connect(&m_durationTimer, &QTimer::timeout, this, &WDialer::onDurationTimeout);
    connect(&m_callEndedTimer, &QTimer::timeout, this, &WDialer::onCallEndedTimeout);
    connect(&m_statusTimer, &QTimer::timeout, this, &WDialer::onStatusTimeout);
    connect(&m_toggleTimer, &QTimer::timeout, this, &WDialer::onIdentityToggleTimeout);
    // Lets the held backspace empty the entry by emitting clear(), the same path the item's own
    // clear() signal takes.
    connect(this, &WDialer::clear, this, &WDialer::onClear);
    emit displayTextChanged();
}

WDialer::~WDialer()
{
    m_durationTimer.stop();
    m_callEndedTimer.stop();
    m_statusTimer.stop();
    m_toggleTimer.stop();
}

// --- The item --------------------------------------------------------------

void WDialer::componentComplete()
{
    // The base completes first, so the item exists before any connection is made.
    WWidget::componentComplete();
    // Declared as the root's (non-visual) child: the root is the item that
    // emits the operator's keys.
    if (auto *pRoot = qobject_cast<QQuickItem *>(parent()))
        connectItem(pRoot);
}

void WDialer::connectItem(QObject *pItem)
{
    // A null item or the item already connected is ignored, so calling this again adds no second
    // set of connections.
    if (!pItem || m_pConnectedItem == pItem)
        return;
    m_pConnectedItem = pItem;
    const struct
    {
        const char *signal;
        const char *slot;
    } pairs[] = {
        {SIGNAL(accept()), SLOT(onAccept())},
        {SIGNAL(backspace()), SLOT(onBackspace())},
        {SIGNAL(backspaceHeld()), SLOT(onBackspaceHeld())},
        {SIGNAL(clear()), SLOT(onClear())},
        {SIGNAL(end()), SLOT(onEnd())},
        {SIGNAL(callOrEnd(bool)), SLOT(onCallOrEnd(bool))},
        {SIGNAL(digit(QString)), SLOT(onDigit(QString))},
        {SIGNAL(digitHeld(QString)), SLOT(onDigitHeld(QString))},
        {SIGNAL(digitHeldFiveSeconds(QString)), SLOT(onDigitHeldFiveSeconds(QString))},
        {SIGNAL(directory()), SLOT(onDirectory())},
        {SIGNAL(hold()), SLOT(onHold())},
        {SIGNAL(addCallOrFlash()), SLOT(onAddCallOrFlash())},
        {SIGNAL(endAndAccept()), SLOT(onEndAndAccept())},
        {SIGNAL(declineAndStayActive()), SLOT(onDeclineAndStayActive())},
        {SIGNAL(holdAndAccept()), SLOT(onHoldAndAccept())},
        {SIGNAL(adjustHeight(double)), SLOT(onAdjustHeight(double))},
        {SIGNAL(adjustWidth(double)), SLOT(onAdjustWidth(double))},
    };
    // SIGNAL() text starts with a one-character code, and pair.signal + 1 skips it so
    // indexOfSignal can look up the bare signature.
    for (const auto &pair : pairs) {
        // An item without the signal (not the dialer's QML) simply gets no
        // connection for it.
        if (pItem->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(pair.signal + 1)) < 0)
            continue;
        // Qt::UniqueConnection also keeps a pair from being connected twice.
        connect(pItem, pair.signal, this, pair.slot, Qt::UniqueConnection);
    }
}

QQuickItem *WDialer::sizedItem() const
{
    // The root asks while it is being built, before the factory stored it.
    if (auto *pRoot = qobject_cast<QQuickItem *>(m_pConnectedItem.data()))
        return pRoot;
    // Used when the connected object is not a QQuickItem or has been destroyed, since the QPointer
    // then reads null.
    return item();
}

void WDialer::onAdjustWidth(double width)
{
    if (QQuickItem *pItem = sizedItem())
        pItem->setWidth(width);
}

void WDialer::onAdjustHeight(double height)
{
    if (QQuickItem *pItem = sizedItem())
        pItem->setHeight(height);
}

// --- Properties --------------------------------------------------------------

void WDialer::setDisplayText(const QString &text)
{
    // Each setter below stores a value and emits only on a real change, so QML bindings are not
    // re-run for equal values.
    if (m_displayText == text)
        return;
    m_displayText = text;
    emit displayTextChanged();
}

void WDialer::setStatusText(const QString &text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    emit statusTextChanged();
}

void WDialer::setIdString(const QString &text)
{
    if (m_idString == text)
        return;
    m_idString = text;
    emit idStringChanged();
}

void WDialer::setCallType(const QString &text)
{
    if (m_callType == text)
        return;
    m_callType = text;
    emit callTypeChanged();
}

void WDialer::setHoldActive(bool active)
{
    if (m_isHoldActive == active)
        return;
    m_isHoldActive = active;
    emit holdStateChanged(active);
}

void WDialer::setAspectRatioCorrectionActive(bool active)
{
    if (m_isAspectRatioCorrectionActive == active)
        return;
    m_isAspectRatioCorrectionActive = active;
    emit aspectRatioCorrectionActivationChanged();
}

// Keeps the transform's selection and index 0, and changes only the sub-index: 1 polls the call
// state, 2 polls the identity. Without a transform nothing changes.
void WDialer::setReadSubIndex(int subIndex)
{
    if (TTransform *pTransform = transform())
        pTransform->setIndexes(0, subIndex, pTransform->isSelected());
}

// --- Texts -------------------------------------------------------------------

QString WDialer::noConnectionText()
{
    return tr("No Connection");
}

// Trace: "5551234567" gives "(555) 123-4567" and "5551234" gives "555-1234". Lengths 8 and 9 also
// take the bracketed form ("12345678" gives "(123) 456-78"), and 4 to 6 take the dashed one
// ("1234" gives "123-4").
QString WDialer::formatNumber(const QString &entry)
{
    const qsizetype length = entry.size();
    if (length < 4 || length > 10 || !isDigitsOnly(entry))
        return entry;
    if (length >= 8)
        return QLatin1Char('(') + entry.left(3) + QStringLiteral(") ") + entry.mid(3, 3)
            + QLatin1Char('-') + entry.mid(6);
    return entry.left(3) + QLatin1Char('-') + entry.mid(3);
}

// Negative lengths show as zero. Trace: 3725 s is 62 minutes, so the text is "1:02:05", with the
// hours unpadded; 65 s gives "01:05".
QString WDialer::durationText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 minutes = seconds / 60;
    QString text;
    if (minutes > 59)
        text = QString::number(minutes / 60) + QLatin1Char(':');
    return text + twoDigits(minutes % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

WDialer::DialerState WDialer::stateOfText(const QString &text)
{
    return stateTexts().value(text, State_OTHER);
}

// The four set-up states share "Dialing", and the idle states give the empty text.
QString WDialer::statusTextOf(DialerState state)
{
    switch (state) {
    case State_Active:
        return tr("Active");
    case State_Incoming:
        return tr("Incoming");
    case State_ActiveIncoming:
        return tr("Active + Incoming");
    case State_Busy:
        return tr("Busy");
    case State_Hold:
        return tr("Hold");
    case State_Outgoing:
    case State_RingBack:
    case State_Dialing:
    case State_DialTone:
        return tr("Dialing");
    case State_HangUp:
    case State_OTHER:
    case State_Startup:
        break;
    }
    return QString();
}

void WDialer::refreshDisplay()
{
    // Overwrites whatever setDisplayText put there, such as the display emptied at hang-up, with
    // the formatted entry.
    setDisplayText(formatNumber(m_entry));
}

void WDialer::refreshStatusText(DialerState state)
{
    const QString text = statusTextOf(state);
    // The dialling states pass through the empty text, so the item sees a
    // change whenever one of them begins.
    if (text == tr("Dialing"))
        setStatusText(QString());
    setStatusText(text);
    // The hold flag follows the state, so any state other than Hold clears it.
    setHoldActive(state == State_Hold);
}

void WDialer::showDuration()
{
    setStatusText(durationText(m_callStart.secsTo(QDateTime::currentDateTime())));
}

bool WDialer::isIdle() const
{
    // Startup counts as idle, so digits typed before the first state reply are only kept locally.
    return m_state == State_HangUp || m_state == State_OTHER || m_state == State_Startup;
}

// --- Commands ----------------------------------------------------------------

bool WDialer::sendCommand(DialerCommand code, const QString &text)
{
    TTransform *pTransform = transform();
    PProtocol *pProtocol = protocol();
    // Without a transform that has an owner, or without a protocol, nothing is written and the
    // caller gets false.
    if (!pTransform || !pTransform->owner() || !pProtocol)
        return false;
    // The command code becomes the write index and the text its argument; End, Accept and Hold
    // send the empty text.
    pTransform->setWriteIndexes(int(code), -1);
    pTransform->setText(text);
    // A key or a call action done twice is done twice on the line.
    return pProtocol->sendAction(pTransform);
}

void WDialer::onDigit(const QString &digit)
{
    // While idle, keys only edit the local entry. In Active or DialTone each key is also sent to
    // the line, and in every other state the key is ignored.
    if (isIdle()) {
        m_entry += digit;
        refreshDisplay();
    } else if (m_state == State_Active || m_state == State_DialTone) {
        m_entry += digit;
        refreshDisplay();
        sendCommand(Command_Digit, digit);
    }
}

void WDialer::onDigitHeld(const QString &text)
{
    onDigit(text);
}

void WDialer::onDigitHeldFiveSeconds(const QString &text)
{
    Q_UNUSED(text);
}

void WDialer::onDirectory()
{
}

void WDialer::onBackspace()
{
    // Only idle entries can be edited, because digits pressed during a call have already been
    // sent.
    if (!isIdle() || m_entry.isEmpty())
        return;
    m_entry.chop(1);
    refreshDisplay();
}

void WDialer::onBackspaceHeld()
{
    if (isIdle())
        emit clear();
}

void WDialer::onClear()
{
    m_entry.clear();
    refreshDisplay();
}

void WDialer::onCallOrEnd(bool doNotSendEnd)
{
    // The key that ended a call does not start the next one by accident.
    if (m_callEndedTimer.isActive())
        return;
    // Startup is not in this set, so a press before the first state reply takes the end branch
    // below.
    if (m_state == State_HangUp || m_state == State_DialTone || m_state == State_OTHER) {
        if (m_entry.isEmpty()) {
            // Call on an empty display recalls the last number; there is
            // nothing to dial before anything was dialled.
            if (!m_lastDialled.isEmpty()) {
                m_entry = m_lastDialled;
                refreshDisplay();
            }
            return;
        }
        // Remembered before sending, whether or not the send succeeds. Example: entry 5551234 goes
        // out as "5551234" with the quotes.
        m_lastDialled = m_entry;
        sendCommand(Command_Dial, kQuote + m_entry + kQuote);
        return;
    }
    // In any non-dialling state the key ends the call, unless the item asked for no end.
    if (!doNotSendEnd)
        sendCommand(Command_End);
}

void WDialer::onEnd()
{
    sendCommand(Command_End);
}

void WDialer::onDeclineAndStayActive()
{
    sendCommand(Command_End);
}

void WDialer::onAccept()
{
    sendCommand(Command_Accept);
}

void WDialer::onEndAndAccept()
{
    sendCommand(Command_Accept);
}

void WDialer::onHoldAndAccept()
{
    // Two separate sends, hold first, so the current call is held before the waiting one is taken.
    sendCommand(Command_Hold);
    sendCommand(Command_Accept);
}

void WDialer::onHold()
{
    // Only an active call is put on hold; pressing again while in Hold sends nothing from here.
    if (m_state == State_Active)
        sendCommand(Command_Hold);
}

void WDialer::onAddCallOrFlash()
{
    if (m_state == State_Active && m_idString != conferenceText()) {
        // Swap the shown party with the saved one.
        const QString keptId = m_savedId;
        const QString keptText = m_savedText;
        // Without a saved party, the other slot becomes the conference text. The shown side takes
        // the previous saved id, and the flag itself is left unchanged.
        if (m_isSaved) {
            m_savedId = m_idString;
            m_savedText = m_entry;
        } else {
            m_savedId = conferenceText();
            m_savedText.clear();
        }
        setIdString(keptId);
        m_entry = keptText;
        refreshDisplay();
    }
    // The flash goes out as the "!" digit command in Active and ActiveIncoming, whether or not the
    // swap ran.
    if (m_state == State_Active || m_state == State_ActiveIncoming)
        sendCommand(Command_Digit, QStringLiteral("!"));
}

// --- Call state ----------------------------------------------------------------

void WDialer::setDialerState(DialerState state)
{
    // Restarted on every state report, changed or not, so the watchdog fires only after
    // StatusInterval with no report at all.
    m_statusTimer.start();
    // Once reports come back, "No Connection" gives way to the current state's status.
    if (m_statusText == noConnectionText())
        refreshStatusText(m_state);
    TTransform *pTransform = transform();
    // A repeated state stops here, so only real changes run the transitions below.
    if (state == m_state || !pTransform)
        return;

    // Uses the new state but the caller text from before the change: fast states, and an active
    // call with an unknown caller, get divider 1, and every other state gets 4.
    const bool fast = isFastPolled(state) || (state == State_Active && m_idString == unknownText());
    pTransform->setDivider(fast ? 1 : 4);

    const DialerState oldState = m_state;
    m_state = state;
    // The ended call's number goes now, not when "Call Ended" is over:
    // by then the entry may hold what the device reported of this call.
    if (oldState == State_HangUp && m_callEndedTimer.isActive())
        m_entry.clear();
    // Taken and cleared on every change, so a stored report survives only into the next state.
    const QString reported = m_reportedIdentity;
    m_reportedIdentity.clear();

    bool askIdentity = false;
    bool settled = false;
    if (state == State_Active) {
        // Each entry into Active restarts the call clock, so the duration counts from this report.
        m_callStart = QDateTime::currentDateTime();
        showDuration();
        m_durationTimer.start();
        // With a known caller the function returns early and skips the settled cleanup, so the
        // saved party stays available for a flash.
        if (m_idString == unknownText()) {
            askIdentity = true;
        } else {
            m_toggleTimer.stop();
            emit dialerStateChanged();
            return;
        }
    } else {
        m_durationTimer.stop();
        // A hang-up reported right after Startup shows no "Call Ended"; it takes the
        // refreshStatusText path and settles.
        if (state == State_HangUp && oldState != State_Startup) {
            setStatusText(tr("Call Ended"));
            m_callEndedTimer.start();
            setIdString(QString());
            // Only the display is emptied; m_entry stays until onCallEndedTimeout or the next
            // state change clears it.
            setDisplayText(QString());
            settled = true;
        } else {
            refreshStatusText(state);
            if (state == State_Incoming || state == State_ActiveIncoming) {
                if (state == State_ActiveIncoming) {
                    // The call in progress, to be swapped back in by a flash.
                    m_savedId = m_idString;
                    // Saves the formatted display text, not the raw entry.
                    m_savedText = m_displayText;
                    m_isSaved = true;
                }
                // The unknown text keeps isWaitingForCaller true until an identity arrives.
                setIdString(unknownText());
                askIdentity = true;
            } else {
                settled = true;
            }
        }
    }

    if (askIdentity) {
        // The next poll asks for the identity. The toggle timer switches back to sub-index 2
        // whenever a reply has reset it to 1, and the count starts again for each call event.
        setReadSubIndex(2);
        m_toggleTimer.start();
        m_toggleCount = 0;
        // Reported before the call rang: taken as the answer to the query.
        if (!reported.isEmpty()) {
            showIdentity(reported);
            setReadSubIndex(1);
        }
    } else if (settled) {
        // A settled state drops the saved party and goes back to polling only the call state.
        m_toggleTimer.stop();
        m_savedId.clear();
        m_savedText.clear();
        m_isSaved = false;
        setReadSubIndex(1);
    }
    emit dialerStateChanged();
}

void WDialer::setState()
{
    TTransform *pTransform = transform();
    // Only replies at index 0 are handled here.
    if (!pTransform || pTransform->replyIndex() != 0)
        return;
    const int subIndex = pTransform->replySubIndex();
    if (subIndex == 1) {
        stateReply(pTransform->replyText());
    } else if (subIndex == 2) {
        identityReply(pTransform->replyText());
        // After an identity reply, polling returns to the call state until the toggle timer asks
        // again.
        setReadSubIndex(1);
    }
}

void WDialer::stateReply(QString text)
{
    text.remove(kQuote);
    // An error reply leaves the state as it is but restarts the watchdog, so it counts as a sign
    // that the block is reachable. SYNC_ERROR is compared in its translated form from the
    // PVDSProtocol context.
    if (text == QLatin1String("ERROR")
        || text == QCoreApplication::translate("PVDSProtocol", "SYNC_ERROR")) {
        m_statusTimer.start();
        return;
    }
    setDialerState(stateOfText(text));
}

bool WDialer::isWaitingForCaller() const
{
    // Also true for an active call whose caller is still the unknown text.
    return m_state == State_Incoming || m_state == State_ActiveIncoming || m_idString == unknownText();
}

void WDialer::identityReply(QString text)
{
    text.remove(kQuote);
    // Shown at once, it would take the place of the party on the line, and
    // a waiting call would then save the new caller as the call in progress.
    if (!isWaitingForCaller()) {
        m_reportedIdentity = text;
        return;
    }
    showIdentity(text);
}

void WDialer::showIdentity(const QString &text)
{
    // For VoIP the whole report is the caller, and the typed number is dropped.
    if (m_callType == QLatin1String("VoIP")) {
        setIdString(text);
        m_entry.clear();
    } else {
        // "&"-separated: the number second, the name third; a name may
        // itself hold "&".
        QStringList parts = text.split(QLatin1Char('&'));
        if (parts.size() > 3) {
            parts[2] = parts.mid(2).join(QLatin1Char('&'));
            parts.erase(parts.begin() + 3, parts.end());
        }
        if (parts.size() == 3 && !parts.at(2).isEmpty())
            setIdString(parts.at(2));
        if (parts.size() >= 2 && !parts.at(1).isEmpty())
            m_entry = parts.at(1);
    }
    // The toggle stops only for a real name, so an empty or unknown id keeps the queries going.
    if (!m_idString.isEmpty() && m_idString != unknownText())
        m_toggleTimer.stop();
    refreshDisplay();
}

// --- Timers --------------------------------------------------------------------

void WDialer::onDurationTimeout()
{
    // Ticks every DurationInterval (1000 ms) and shows the time only while the call is active.
    if (m_state == State_Active)
        showDuration();
}

void WDialer::onCallEndedTimeout()
{
    // A call came meanwhile and shows itself.
    if (m_state != State_HangUp)
        return;
    m_entry.clear();
    refreshDisplay();
    // A lost connection found meanwhile stays on the status line.
    if (m_statusText != noConnectionText())
        refreshStatusText(m_state);
}

void WDialer::onStatusTimeout()
{
    // Without a model the single-shot timer is not restarted, so the watch ends.
    if (!model())
        return;
    PProtocol *pProtocol = protocol();
    if (pProtocol && pProtocol->isOnline()) {
        m_statusTimer.start();
        return;
    }
    // The order matters: setDialerState may show "Call Ended" and restarts the watch, and the next
    // line then overwrites the status with "No Connection".
    setDialerState(State_HangUp);
    setStatusText(noConnectionText());
}

void WDialer::onIdentityToggleTimeout()
{
    TTransform *pTransform = transform();
    // Acts only while polling the state, that is, once the last identity reply has been taken.
    if (!pTransform || pTransform->readSubIndex() != 1)
        return;
    if (!m_idString.isEmpty() && m_idString != unknownText())
        return;
    setReadSubIndex(2);
    // The count is tested after the increment, so the timer stops on the 41st tick, roughly 20 s
    // at 490 ms.
    if (++m_toggleCount > MaxIdentityToggles)
        m_toggleTimer.stop();
}

// --- Binding and the panel file -------------------------------------------------

void WDialer::applyAttributes(CAttributes *pAttributes)
{
    if (!m_pWidget || !pAttributes)
        return;
    setCallType(pAttributes->callType());
    // Built from the components readAttribute stored, so the attributes must be read before they
    // are applied.
    m_secondaryColor = QColor(m_secondaryRed, m_secondaryGreen, m_secondaryBlue);
    emit secondaryColorChanged();
    // Polling starts with the call state.
    setReadSubIndex(1);
}

bool WDialer::readAttribute(const QString &name, const QString &value)
{
    if (!m_pWidget)
        return false;
    if (processRect(name, value) || readIdAttribute(name, value) || readFractionAttribute(name, value))
        return true;
    // A value that is not a number gives 0, and larger numbers keep their low 8 bits: 300 gives
    // 44.
    const auto component = [&value]() {
        bool ok = false;
        const uint number = value.toUInt(&ok, 10);
        return ok ? quint8(number & 0xFF) : quint8(0);
    };
    // The primary color takes effect at once; the secondary components wait for applyAttributes.
    if (name == QLatin1String("primaryColor")) {
        m_primaryColor = value;
        emit primaryColorChanged();
    } else if (name == QLatin1String("secondaryColorRed")) {
        m_secondaryRed = component();
    } else if (name == QLatin1String("secondaryColorGreen")) {
        m_secondaryGreen = component();
    } else if (name == QLatin1String("secondaryColorBlue")) {
        m_secondaryBlue = component();
    } else if (name == QLatin1String("alwaysShowCallAndEnd")) {
        // A value that is not a number reads as 0, and so as false.
        const bool show = value.toInt() != 0;
        if (show != m_alwaysShowCallAndEnd) {
            m_alwaysShowCallAndEnd = show;
            emit alwaysShowCallAndEndChanged();
        }
    } else {
        return false;
    }
    return true;
}

void WDialer::writeAttributes(XmlWriter &writer) const
{
    if (!m_pWidget)
        return;
    writer.writeStartElement(typeName());
    writeBaseAttributes(writer);
    // Uses the same names readAttribute accepts, with the flag written as 1 or 0.
    writer.writeTextElement(QStringLiteral("primaryColor"), m_primaryColor);
    writer.writeIntElement(QStringLiteral("secondaryColorRed"), m_secondaryRed);
    writer.writeIntElement(QStringLiteral("secondaryColorGreen"), m_secondaryGreen);
    writer.writeIntElement(QStringLiteral("secondaryColorBlue"), m_secondaryBlue);
    writer.writeIntElement(QStringLiteral("alwaysShowCallAndEnd"), m_alwaysShowCallAndEnd ? 1 : 0);
    writer.writeEndElement(typeName());
}

// --- Placement: exact, without the item's aspect correction -------------------------

void WDialer::scale(float factor, bool multiply)
{
    // Correction is off while the base places the item exactly, and is switched back on afterwards
    // whatever its earlier value.
    setAspectRatioCorrectionActive(false);
    WWidget::scale(factor, multiply);
    setAspectRatioCorrectionActive(true);
}

void WDialer::moveBy(const QPointF &delta)
{
    setAspectRatioCorrectionActive(false);
    WWidget::moveBy(delta);
    setAspectRatioCorrectionActive(true);
}

void WDialer::layoutIn(const QRectF &parentRect)
{
    setAspectRatioCorrectionActive(false);
    WWidget::layoutIn(parentRect);
    setAspectRatioCorrectionActive(true);
}

void WDialer::relayout(const QRectF &oldRect, const QRectF &newRect)
{
    QQuickItem *pItem = item();
    if (!pItem)
        return;
    setAspectRatioCorrectionActive(false);
    // Each axis is redone only when its new extent is positive and its extent or origin changed.
    // Example: x 100, width 400, xFraction 0.25 and widthFraction 0.5 give x 200 and width 200.
    if (newRect.width() > 0.0
        && (newRect.width() != oldRect.width() || newRect.x() != oldRect.x())) {
        pItem->setX(newRect.width() * xFraction() + newRect.x());
        const double width = widthFraction() * newRect.width();
        if (pItem->width() != width)
            pItem->setWidth(width);
    }
    if (newRect.height() > 0.0
        && (newRect.height() != oldRect.height() || newRect.y() != oldRect.y())) {
        pItem->setY(newRect.height() * yFraction() + newRect.y());
        const double height = heightFraction() * newRect.height();
        if (pItem->height() != height)
            pItem->setHeight(height);
    }
    setAspectRatioCorrectionActive(true);
}
