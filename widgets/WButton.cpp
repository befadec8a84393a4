/*
 * Turns presses and releases of a QML button item into bytes that are written to its transform and
 * sent through the node's protocol, and turns device replies back into the item's checked state.
 * outputPressed and outputReleased pick the byte from the action. Each press and release restarts
 * a hold-off timer; while it runs, setState only sets a flag, and the timer's end shows the reply
 * the transform then holds. readAttribute fills members and item properties one attribute at a
 * time, applyAttributes then derives the channel index and the toggle and pulse positions from the
 * set list, and writeAttributes writes them all back. Short picture names map to skin paths, and a
 * connection-status button follows the host's indicator through one stored connection.
 */
#include "WButton.h"

#include "comms/PProtocol.h"
#include "comms/TTransform.h"
#include "controls/CAttributes.h"
#include "controls/CControl.h"
#include "controls/CPanelHost.h"
#include "devices/HNode.h"
#include "project/XmlWriter.h"

#include <QDebug>

#include <iterator>

namespace {

const QString kLabelMarker = QStringLiteral("*LABEL*");
const QString kChannelMarker = QStringLiteral("*Channel*");

// Codes in table order.
const char *const kActionTexts[] = {"alternating", "sequence",     "sendOthenF",    "toggle",
                                    "pulse",       "none",         "showSetupMenu", "showConnectionStatus"};
// Both tables are indexed by the ButtonAction and ButtonType codes, so their order must match the
// enums: entry 3 of the first table is "toggle" because ActionToggle is 3.
const char *const kTypeTexts[] = {"mute",       "logicChannel", "logicSet", "logicReset",
                                  "virtualGPI", "virtualGPO",   "setup",    "connectionIndicator"};

// Returns the position of the first exact, case-sensitive match among the first count texts, so a
// differently cased text is unknown.
int indexIn(const char *const *texts, int count, const QString &text)
{
    for (int i = 0; i < count; ++i) {
        if (text == QLatin1String(texts[i]))
            return i;
    }
    return -1;
}

// A decimal number of the panel file; 0 when the text is none.
int intOf(const QString &text)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : 0;
}

// The three types whose channel number is written to the attributes' second index in
// applyAttributes.
bool isLogicType(int type)
{
    return type == WButton::TypeLogicChannel || type == WButton::TypeLogicSet
        || type == WButton::TypeLogicReset;
}

} // namespace

WButton::WButton(QQuickItem *parent)
    : WWidget(parent)
{
    // Both timers are single-shot. A restarted pulse or hold-off therefore fires once, the given
    // interval after its last start.
    m_pulseTimer.setSingleShot(true);
    m_pulseTimer.setInterval(pulseInterval);
    connect(&m_pulseTimer, &QTimer::timeout, this, &WButton::onPulseTimerTimeout);
    m_holdOffTimer.setSingleShot(true);
    m_holdOffTimer.setInterval(holdOffInterval);
    connect(&m_holdOffTimer, &QTimer::timeout, this, &WButton::onHoldOffEnded);
}

// Stops the timers and drops the indicator connection so that no slot runs on a half-destroyed
// button.
WButton::~WButton()
{
    m_pulseTimer.stop();
    m_holdOffTimer.stop();
    if (m_indicatorConnection)
        QObject::disconnect(m_indicatorConnection);
}

void WButton::initialize(QQuickItem *pItem)
{
    Q_UNUSED(pItem);
}

void WButton::destroy()
{
}

void WButton::setCanvasItem(QQuickItem *pCanvasItem)
{
    Q_UNUSED(pCanvasItem);
}

void WButton::release()
{
    // The model outlives the panels: the indicator is followed only while
    // the control is there.
    if (m_indicatorConnection)
        QObject::disconnect(m_indicatorConnection);
    // Cleared together with the connection, so a later connectIndicator reconnects even to the
    // same host.
    m_pIndicatorHost = nullptr;
}

void WButton::setNode(HNode *pNode)
{
    WWidget::setNode(pNode);
}

void WButton::setTransform(TTransform *pTransform)
{
    if (!pTransform)
        qDebug() << "Setting a null TTranform on WButton.";
    TTransform *pOld = transform();
    // Only the previous transform is disconnected. Setting the same transform again keeps its
    // connection, and UniqueConnection below keeps it from doubling.
    if (pOld && pOld != pTransform)
        disconnect(pOld, &TTransform::valueRefused, this, &WButton::onValueRefused);
    WWidget::setTransform(pTransform);
    if (pTransform)
        connect(pTransform, &TTransform::valueRefused, this, &WButton::onValueRefused, Qt::UniqueConnection);
}

int WButton::actionFromText(const QString &text)
{
    return indexIn(kActionTexts, int(std::size(kActionTexts)), text);
}

int WButton::typeFromText(const QString &text)
{
    return indexIn(kTypeTexts, int(std::size(kTypeTexts)), text);
}

QString WButton::actionText(int action)
{
    // Out-of-range codes are written as the default. For example, actionText(9) gives
    // "alternating" and typeText(-1) gives "mute".
    if (action < 0 || action >= int(std::size(kActionTexts)))
        action = ActionAlternating;
    return QLatin1String(kActionTexts[action]);
}

QString WButton::typeText(int type)
{
    if (type < 0 || type >= int(std::size(kTypeTexts)))
        type = TypeMute;
    return QLatin1String(kTypeTexts[type]);
}

// --- Presses and device values ----------------------------------------------

void WButton::setChecked(bool checked)
{
    // The member and the item's "checked" property are kept equal; every change of the shown state
    // goes through here.
    m_checked = checked;
    setItemProperty("checked", checked);
}

bool WButton::sendByte(quint8 value, bool isAction)
{
    TTransform *pTransform = transform();
    if (!pTransform) {
        qDebug() << "WButton press on a button with no TTransform.";
        return false;
    }
    PProtocol *pProtocol = protocol();
    if (!pProtocol)
        return false;
    // What the device said before this send is no longer its state.
    m_isValueHeld = false;
    pTransform->setData(value);
    // The transform takes the byte first; the protocol then reads it from the transform.
    return isAction ? pProtocol->sendAction(pTransform) : pProtocol->sendValue(pTransform);
}

void WButton::outputClicked(bool checked)
{
    Q_UNUSED(checked);
}

void WButton::outputPressed()
{
    if (!item()) {
        qDebug() << "WButton::m_pWidget is null on button press.";
        return;
    }
    // ActionNone and the actions after it (setup menu, connection status) never send, and neither
    // does any button while output is disabled.
    if (m_action >= ActionNone || !isOutputEnabled())
        return;
    // A toggle or pulse needs its entry in the set list: without one there
    // is no value that means it, and the button stays as it is.
    const int position = m_action == ActionToggle ? m_togglePosition
                       : m_action == ActionPulse  ? m_pulsePosition
                                                  : 0;
    // The position is -1 when the set list has no "T" or "P" entry. Only positions up to 254 fit
    // the byte that is sent.
    if (position < 0 || position > 0xFE) {
        qDebug() << "WButton: no" << (m_action == ActionToggle ? "\"T\"" : "\"P\"")
                 << "in the set list, nothing sent.";
        return;
    }

    // Kept for the release of an on-then-off press, which needs the state from before the press.
    m_previousChecked = m_checked;
    // Restarting the hold-off here keeps the device's echo of this press from overwriting the new
    // state for holdOffInterval.
    m_holdOffTimer.start();
    // A device value above 1 counts as checked: the next alternating press
    // sends 0, never the value with its lowest bit flipped.
    setChecked(m_action == ActionSendOthenF ? true : !m_checked);

    quint8 value = 0;
    if (m_action == ActionToggle) {
        // A toggle sends its set-list position. For set list "A,T,P" that is 1, and a pulse would
        // send 2.
        value = quint8(position);
    } else if (m_action == ActionPulse) {
        value = quint8(position);
        // A second press while the pulse runs does not lengthen it.
        if (!m_pulseTimer.isActive())
            m_pulseTimer.start();
    } else {
        // Alternating, sequence and on-then-off send the new state as 0 or 1. For on-then-off that
        // is always 1, because its state was just forced to checked.
        value = m_checked ? 1 : 0;
        // Remembered so that a sequence release can send the opposite of the press.
        m_sentValue = value;
    }
    // A toggle or a pulse sent twice acts twice; an on or off state does
    // not.
    sendByte(value, m_action == ActionToggle || m_action == ActionPulse);
}

void WButton::outputReleased()
{
    if (!item())
        return;
    // The hold-off is restarted even when output is disabled, so replies to both halves of a press
    // wait.
    m_holdOffTimer.start();
    if (!isOutputEnabled())
        return;
    if (m_action == ActionSequence) {
        // Example: an unchecked sequence button is pressed, becomes checked and sends 1, so
        // m_sentValue is 1; the release then unchecks it and sends 0.
        setChecked(m_sentValue == 0);
        sendByte(m_checked ? 1 : 0);
    } else if (m_action == ActionSendOthenF) {
        // A logic channel that was off before the press stays lit.
        if (!(m_type == TypeLogicChannel && !m_previousChecked))
            setChecked(false);
        // An on-then-off button always sends 0 on release, whatever it shows.
        sendByte(0);
    }
}

void WButton::onPulseTimerTimeout()
{
    // Only the shown state flips back; nothing is sent to the device.
    setChecked(!m_checked);
}

void WButton::onValueRefused()
{
    // Nothing of the device's answer is the operator's own switching now.
    m_holdOffTimer.stop();
}

void WButton::onHoldOffEnded()
{
    // A subscribed device reports a change once: held back, it would be
    // lost for good.
    if (!m_isValueHeld)
        return;
    m_isValueHeld = false;
    // Runs after the hold-off timer has stopped, so setState shows the transform's current reply
    // instead of holding it again.
    setState();
}

void WButton::setState()
{
    // A connection indicator shows the program's indicator, also when the
    // design binds it to a parameter as it binds buttons.
    if (m_action == ActionShowConnectionStatus)
        return;
    TTransform *pTransform = transform();
    if (!item() || !pTransform)
        return;
    // The hold-off counts only while the timer is active. Once it fires, replies are shown at
    // once.
    if (m_holdOffTimer.isActive()) {
        // The transform keeps the value; it is shown when the hold-off ends.
        m_isValueHeld = true;
        return;
    }
    // The base's output-enabled flag is off only for the duration of this write, so the item's
    // change handlers are not taken for a press.
    setOutputEnabled(false);
    setChecked(pTransform->replyByteValue() != 0);
    setOutputEnabled(true);
}

// --- Binding and look -------------------------------------------------------

void WButton::applyAttributes(CAttributes *pAttributes)
{
    // Without attributes only the look is refreshed, and the channel and set-list positions stay
    // as they were.
    if (!pAttributes) {
        updateLook();
        return;
    }
    if (isLogicType(m_type) && !m_channel.isEmpty()) {
        bool ok = false;
        // For example, channel "12" sets index 2 to 12. Text that is not a number logs a warning
        // and uses 0.
        int channel = m_channel.toInt(&ok, 10);
        if (!ok) {
            qWarning().noquote() << QStringLiteral("m_channel is not convertable to int. Value is: ")
                    + m_channel;
            channel = 0;
        }
        pAttributes->setIndex2(channel);
        // A logic channel may read its state at another index than it sets.
        if (m_type == TypeLogicChannel && m_index1ForQuery > 0) {
            if (TTransform *pTransform = transform())
                pTransform->setIndexes(m_index1ForQuery, -1, true);
        }
    }
    // The set list is comma-separated. A missing "T" or "P" leaves -1, and outputPressed then
    // refuses to send.
    const QStringList entries = pAttributes->set().split(QLatin1Char(','));
    m_togglePosition = int(entries.indexOf(QStringLiteral("T")));
    m_pulsePosition = int(entries.indexOf(QStringLiteral("P")));
    updateLook();
}

void WButton::setText(const QString &text)
{
    setItemProperty("text", text);
    // "hasText" decides whether writeAttributes writes the text elements.
    setItemProperty("hasText", true);
}

void WButton::updateLook()
{
    // Only a connection-status button follows the indicator; every other button's look is left
    // unchanged.
    if (m_action != ActionShowConnectionStatus)
        return;
    CPanelHost *pHost = model();
    if (!pHost)
        return;
    connectIndicator(pHost);
    // Called once by hand so that the current indicator is shown without waiting for its next
    // change.
    onChangedStatusIndicator();
}

void WButton::connectIndicator(CPanelHost *pHost)
{
    // One connection, however often the look is refreshed.
    if (m_indicatorConnection && m_pIndicatorHost == pHost)
        return;
    if (m_indicatorConnection)
        QObject::disconnect(m_indicatorConnection);
    m_pIndicatorHost = pHost;
    // The stored handle lets release and the destructor cut exactly this connection.
    m_indicatorConnection = pHost->connectStatusIndicator(this, [this]() { onChangedStatusIndicator(); });
}

void WButton::onChangedStatusIndicator()
{
    const CPanelHost *pHost = model();
    if (!item() || !pHost)
        return;
    const QString path = pHost->statusIndicatorPath();
    // For example, a path with "ylw" and no "grn" gives checked false and partial true, and a path
    // with neither gives both false.
    const bool connected = path.contains(QLatin1String("grn"));
    const bool partly = !connected && path.contains(QLatin1String("ylw"));
    setChecked(connected);
    setItemProperty("isPartialStateActive", partly);
}

QString WButton::picturePath(const QString &text, const CPanelHost *pHost)
{
    // Checked in this order: "led_off" is also inside "green_led_off".
    static const struct {
        const char *key;
        const char *path; // %1 the skin, %2 the accent
    } pictures[] = {
        {"mute_on", "../images/skins/Accent/%2/mute_on.png"},
        {"mute_off", "../images/skins/%1/mute_off.png"},
        {"green_led_off", "../images/ledOffGreen.png"},
        {"led_off", "../images/ledOffRed.png"},
        {"led_on", "../images/ledOn.png"},
        {"red_led", "../images/ledRed.png"},
        {"reset_all", "../images/skins/%1/resetAll.png"},
        {"set_all", "../images/skins/%1/setAll.png"},
        {"setup_button", "../images/skins/%1/menu.png"},
        {"connection_indicator_off", "../images/skins/%1/indicator_red.png"},
        {"connection_indicator_on", "../images/skins/%1/indicator_grn.png"},
        {"connection_indicator_partial", "../images/skins/%1/indicator_ylw.png"},
    };
    // The first key contained anywhere in the text wins. A matched key with no host gives an empty
    // path, and text matching no key is returned unchanged, so full paths pass through.
    for (const auto &picture : pictures) {
        if (!text.contains(QLatin1String(picture.key)))
            continue;
        if (!pHost)
            return QString();
        QString path = QLatin1String(picture.path);
        // For example, "mute_off" becomes "../images/skins/<skin>/mute_off.png" with the host's
        // skin name.
        path.replace(QLatin1String("%1"), pHost->getSkinName());
        path.replace(QLatin1String("%2"), pHost->getAccentName());
        return path;
    }
    return text;
}

QString WButton::pictureBaseName(const QString &path)
{
    // With no slash, lastIndexOf gives -1 and the whole text is kept. For example,
    // "../images/ledOn.png" becomes "ledOn".
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

QString WButton::imageSetOf(const QString &onImage, const QString &offImage, const QString &partialImage)
{
    const QString on = pictureBaseName(onImage);
    const QString off = pictureBaseName(offImage);
    const QString partial = pictureBaseName(partialImage);
    // The raw names are compared after stripping folder and extension, and the first rule that
    // matches names the set.
    if (on == QLatin1String("mute_on") && off == QLatin1String("mute_off"))
        return tr("Mute/Unmute");
    if (on == QLatin1String("led_on") && off == QLatin1String("led_off"))
        return tr("Green LED");
    if (off == QLatin1String("setup_button"))
        return tr("Setup Icon");
    if (off == QLatin1String("connection_indicator_off") && on == QLatin1String("connection_indicator_on")
        && partial == QLatin1String("connection_indicator_partial"))
        return tr("Connection Status Icon");
    if (off == QLatin1String("set_all"))
        return tr("Set All");
    if (off == QLatin1String("reset_all"))
        return tr("Reset All");
    return tr("Custom");
}

void WButton::setPicture(const char *property, const QString &text)
{
    setPictureProperty(property, picturePath(text, model()));
    setItemProperty("hasImage", true);
    // Every picture attribute recomputes the set from all three raw names, so a picture read after
    // "imageSet" overrides it.
    m_imageSet = imageSetOf(m_onImage, m_offImage, m_partialImage);
}

QString WButton::preparedText(const QString &text, bool isOnText) const
{
    QString prepared = text;
    if (const CControl *pControl = control())
        prepared.replace(kLabelMarker, pControl->nodeLabel());
    // For example, with channel "3", "*Channel*" becomes "Ch3".
    prepared.replace(kChannelMarker, QStringLiteral("Ch") + m_channel);
    const HNode *pNode = node();
    if (!pNode)
        return prepared;
    if (pNode->teleconInputs() > 0)
        pNode->substitutePortLabel(prepared, false);
    // An automatic mixer's "Mic N ..." names its N-th input.
    if (pNode->title().startsWith(QLatin1String("AMM")) && prepared.startsWith(QLatin1String("Mic"))) {
        // For example, "Mic 2" with isOnText set becomes input label 1 followed by " UNMUTE". If
        // the second word is not a number the label is empty, and the whole text is replaced
        // either way.
        const QStringList words = prepared.split(QLatin1Char(' '));
        bool ok = false;
        const int number = words.value(1).toInt(&ok, 10);
        const QString label = ok ? pNode->inputLabelAt(number - 1) : QString();
        prepared = label + (isOnText ? QStringLiteral(" UNMUTE") : QStringLiteral(" MUTE"));
    }
    return prepared;
}

// --- Panel file -------------------------------------------------------------

bool WButton::readAttribute(const QString &name, const QString &value)
{
    if (!item())
        return false;
    // Geometry and id attributes are handled by the base and claim the name before the button's
    // own attributes are checked.
    if (processRect(name, value) || readIdAttribute(name, value))
        return true;

    if (name == QLatin1String("action")) {
        const int action = actionFromText(value);
        // These flags are set even for an unknown action, and then both are false.
        setItemProperty("isSequence", action == ActionSequence || action == ActionSendOthenF);
        setItemProperty("isSetupButton", action == ActionShowSetupMenu);
        // An unknown action keeps the previous one.
        if (action >= 0)
            m_action = ButtonAction(action);
        if (action == ActionShowConnectionStatus)
            setItemProperty("isTristateButton", true);
    } else if (name == QLatin1String("buttonType")) {
        const int type = typeFromText(value);
        m_type = type < 0 ? TypeMute : ButtonType(type);
        if (const HNode *pNode = node()) {
            // For example, on a node with index 4 a logic set gets channel "5" and a logic reset
            // "6". A "channel" attribute read later replaces it.
            if (m_type == TypeLogicSet)
                m_channel = QString::number(pNode->index() + 1);
            else if (m_type == TypeLogicReset)
                m_channel = QString::number(pNode->index() + 2);
        }
    } else if (name == QLatin1String("title")) {
        setItemProperty("onText", value);
        setItemProperty("offText", value);
        setItemProperty("hasText", true);
    } else if (name == QLatin1String("channel")) {
        m_channel = value;
    } else if (name == QLatin1String("ontext") || name == QLatin1String("offtext")) {
        const bool isOn = name == QLatin1String("ontext");
        setItemProperty(isOn ? "onText" : "offText", preparedText(value, isOn));
        setItemProperty("hasText", true);
    } else if (name == QLatin1String("partialText")) {
        setItemProperty("partialText", value);
        setItemProperty("hasText", true);
    } else if (name == QLatin1String("onimage")) {
        m_onImage = value;
        setPicture("onImage", value);
    } else if (name == QLatin1String("offimage")) {
        m_offImage = value;
        setPicture("offImage", value);
    } else if (name == QLatin1String("partialImage")) {
        m_partialImage = value;
        setPicture("partialImage", value);
    } else if (name == QLatin1String("imageSet")) {
        m_imageSet = value;
    } else if (name == QLatin1String("imagesize")) {
        // Text that is not a number gives 0.
        setItemProperty("imageSize", double(value.toFloat()));
    } else if (name == QLatin1String("hasBorder")) {
        setItemProperty("hasBorder", intOf(value) != 0);
    } else if (name == QLatin1String("index1ForQuery")) {
        m_index1ForQuery = intOf(value);
    } else {
        // False tells the caller the attribute is not the button's.
        return false;
    }
    return true;
}

void WButton::writeAttributes(XmlWriter &writer) const
{
    if (!item())
        return;
    writer.writeStartElement(typeName());
    writeBaseAttributes(writer);
    // Text elements are written only for buttons that received a text. The partial text is left
    // out when empty.
    if (itemProperty("hasText").toBool()) {
        writer.writeTextElement(QStringLiteral("ontext"), itemProperty("onText").toString());
        writer.writeTextElement(QStringLiteral("offtext"), itemProperty("offText").toString());
        const QString partial = itemProperty("partialText").toString();
        if (!partial.isEmpty())
            writer.writeTextElement(QStringLiteral("partialText"), partial);
    }
    if (itemProperty("hasImage").toBool()) {
        // Pictures are written as the base names of the paths the item holds, which are not always
        // the short names that were read.
        writer.writeTextElement(QStringLiteral("onimage"), pictureBaseName(itemProperty("onImage").toString()));
        writer.writeTextElement(QStringLiteral("offimage"), pictureBaseName(itemProperty("offImage").toString()));
        const QString partial = itemProperty("partialImage").toString();
        if (!partial.isEmpty())
            writer.writeTextElement(QStringLiteral("partialImage"), pictureBaseName(partial));
        writer.writeFloatElement(QStringLiteral("imagesize"), itemProperty("imageSize").toDouble());
    }
    // The border flag, action, type, channel, image set and query index are always written.
    // Unknown codes are written as their defaults.
    writer.writeIntElement(QStringLiteral("hasBorder"), itemProperty("hasBorder").toBool() ? 1 : 0);
    writer.writeTextElement(QStringLiteral("action"), actionText(m_action));
    writer.writeTextElement(QStringLiteral("buttonType"), typeText(m_type));
    writer.writeTextElement(QStringLiteral("channel"), m_channel);
    writer.writeTextElement(QStringLiteral("imageSet"), m_imageSet);
    writer.writeIntElement(QStringLiteral("index1ForQuery"), m_index1ForQuery);
    writer.writeEndElement(typeName());
}
