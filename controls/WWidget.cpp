/*
 * Implements the native half of a panel widget: it reads and writes the panel file's geometry, id
 * and fraction attributes, scales and places the QML root item, and reaches the device side
 * through the transform, protocol, node and chassis. Item access goes through m_pWidget, so those
 * calls do nothing once the root item is gone. setTransform and setProtocol connect device signals
 * to followDevice, which disables and dims an input widget while its device is away or has not
 * given its value. leaveControl cuts all of these links before the control drops the widget.
 */
#include "WWidget.h"

#include "comms/IInterface.h"
#include "comms/PProtocol.h"
#include "comms/TTransform.h"
#include "controls/CControl.h"
#include "devices/HAudioIO.h"
#include "devices/HChassis.h"
#include "devices/HComposite.h"
#include "devices/HNode.h"
#include "project/UArchive.h"
#include "project/XmlWriter.h"

#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QScopedValueRollback>

#include <cmath>

WWidget::WWidget(QQuickItem *parent)
    : QQuickItem(parent)
{
}

WWidget::~WWidget() = default;

void WWidget::initialize(QQuickItem *pItem)
{
    Q_UNUSED(pItem);
}

void WWidget::destroy()
{
}

void WWidget::applyAttributes(CAttributes *pAttributes)
{
    Q_UNUSED(pAttributes);
}

void WWidget::bound()
{
}

void WWidget::setCanvasItem(QQuickItem *pCanvasItem)
{
    Q_UNUSED(pCanvasItem);
}

void WWidget::writeAttributes(XmlWriter &writer) const
{
    // Without a root item nothing is written, not even an empty element.
    if (!item())
        return;
    writer.writeStartElement(m_typeName);
    writeBaseAttributes(writer);
    writer.writeEndElement(m_typeName);
}

void WWidget::writeBaseAttributes(XmlWriter &writer) const
{
    const QQuickItem *pItem = item();
    if (!pItem)
        return;
    writer.writeIntElement(QStringLiteral("id"), m_id);
    // A zero link is left out, and reading it back gives the same zero because m_link starts at
    // zero.
    if (m_link != 0)
        writer.writeIntElement(QStringLiteral("link"), m_link);
    writer.writeFloatElement(QStringLiteral("x"), pItem->x());
    writer.writeFloatElement(QStringLiteral("y"), pItem->y());
    writer.writeFloatElement(QStringLiteral("width"), pItem->width());
    writer.writeFloatElement(QStringLiteral("height"), pItem->height());
    // The item's z is a real number but is saved as an integer, so a fractional z loses its
    // fraction here.
    writer.writeIntElement(QStringLiteral("z"), qint64(pItem->z()));
    // The near edges first: reading "xfract" moves the width as well.
    writer.writeFloatElement(QStringLiteral("xfract"), m_xFraction);
    writer.writeFloatElement(QStringLiteral("yfract"), m_yFraction);
    writer.writeFloatElement(QStringLiteral("widthfract"), m_widthFraction);
    writer.writeFloatElement(QStringLiteral("heightfract"), m_heightFraction);
}

void WWidget::beginAttributes()
{
}

void WWidget::endAttributes()
{
}

bool WWidget::readAttribute(const QString &name, const QString &value)
{
    // Without an item every attribute is refused, including those that would only set fields.
    if (!item())
        return false;
    // The three readers claim disjoint names, so their order only decides which one runs.
    // readFractionAttribute also runs its slider check for any name the first two did not claim.
    if (processRect(name, value) || readIdAttribute(name, value) || readFractionAttribute(name, value))
        return true;
    // The title text goes to the item's text property unchanged.
    if (name == QLatin1String("title")) {
        setItemProperty("text", value);
        return true;
    }
    return false;
}

namespace {

// A panel file's geometry is nearly always whole numbers: those take the
// integer parser, many times quicker than the floating-point one and with
// the same float; anything else (fractions, exponents) takes the latter.
float geometryNumber(const QString &value)
{
    bool ok = false;
    // For "12", toInt succeeds and gives 12.0f. For "12.5", toInt fails and toFloat gives 12.5f.
    // Text that neither parser reads gives 0.
    const int whole = value.toInt(&ok);
    return ok ? float(whole) : value.toFloat();
}

} // namespace

bool WWidget::processRect(const QString &name, const QString &value)
{
    QQuickItem *pItem = item();
    // This method is protected and can be called without readAttribute's check, so it checks for
    // the item again and logs when it is missing.
    if (!pItem) {
        qWarning() << "WWidget::processRect m_pWidget is not defined";
        return false;
    }
    if (name == QLatin1String("z")) {
        bool ok = false;
        const int z = value.toInt(&ok);
        // An unparsable z becomes 0 rather than keeping the item's previous z.
        pItem->setZ(ok ? z : 0);
        return true;
    }
    // Every attribute passes through here first: only a geometry value is
    // worth parsing.
    if (name == QLatin1String("x"))
        pItem->setX(geometryNumber(value));
    else if (name == QLatin1String("y"))
        pItem->setY(geometryNumber(value));
    else if (name == QLatin1String("width"))
        pItem->setWidth(geometryNumber(value));
    else if (name == QLatin1String("height"))
        pItem->setHeight(geometryNumber(value));
    else
        return false;
    return true;
}

bool WWidget::readIdAttribute(const QString &name, const QString &value)
{
    // The pointer picks the target field, so the id and the link share the single parse below.
    quint32 *pTarget = nullptr;
    if (name == QLatin1String("id"))
        pTarget = &m_id;
    else if (name == QLatin1String("link"))
        pTarget = &m_link;
    else
        return false;
    bool ok = false;
    // A negative or non-numeric value fails toUInt and stores 0, which writeBaseAttributes treats
    // as no link.
    const quint32 number = value.toUInt(&ok);
    *pTarget = ok ? number : 0;
    return true;
}

bool WWidget::readFractionAttribute(const QString &name, const QString &value)
{
    // A label inside a slider control is drawn as the slider's caption.
    if (m_typeName == QLatin1String("label") && m_pControl
        && m_pControl->kind() == QLatin1String("Slider"))
        setItemProperty("sliderLabel", true);

    // The value is parsed only inside a branch that uses it. toFloat gives 0 for bad text, and the
    // float is widened to double.
    const auto number = [&value] { return double(value.toFloat()); };
    if (name == QLatin1String("xfract")) {
        // The near edge moves, the far edge stays.
        const double delta = number() - m_xFraction;
        // Example: with x 0.25 and width 0.5 (far edge 0.75), reading xfract 0.5 gives delta 0.25,
        // x 0.5 and width 0.25, so the far edge stays at 0.75.
        m_xFraction += delta;
        m_widthFraction -= delta;
    } else if (name == QLatin1String("yfract")) {
        const double delta = number() - m_yFraction;
        m_yFraction += delta;
        m_heightFraction -= delta;
    } else if (name == QLatin1String("widthfract")) {
        // The width is set outright, so a widthfract read after xfract overrides the width that
        // xfract adjusted; writeBaseAttributes emits them in that order.
        m_widthFraction = number();
    } else if (name == QLatin1String("heightfract")) {
        m_heightFraction = number();
    } else {
        return false;
    }
    return true;
}

void WWidget::scale(float factor, bool multiply)
{
    QQuickItem *pItem = item();
    // Dividing by a zero (or endless) factor would leave the item nowhere.
    if (!pItem || !m_pControl || factor == 0.0f || !std::isfinite(factor))
        return;
    // A widget without a control is not scaled either. The vertical axis is always multiplied.
    // Example: factor 2 without multiply takes x 100 and y 50 to x 50 and y 100.
    pItem->setY(pItem->y() * factor);
    pItem->setHeight(pItem->height() * factor);
    if (multiply) {
        pItem->setX(pItem->x() * factor);
        pItem->setWidth(pItem->width() * factor);
    } else {
        pItem->setX(pItem->x() / factor);
        pItem->setWidth(pItem->width() / factor);
    }
}

void WWidget::moveBy(const QPointF &delta)
{
    if (QQuickItem *pItem = item()) {
        // Unlike scale, moving needs no control, only an item.
        pItem->setX(pItem->x() + delta.x());
        pItem->setY(pItem->y() + delta.y());
    }
}

void WWidget::layoutIn(const QRectF &parentRect)
{
    // An axis of zero extent has nothing to place the item in.
    if (parentRect.width() > 0.0) {
        // Example: a parent rectangle at x 10 with width 200, and fractions x 0.25 and width 0.5,
        // give x 60 and width 100. The values go through item properties, so a root that is not a
        // QQuickItem is placed too.
        setItemProperty("x", parentRect.width() * m_xFraction + parentRect.x());
        setItemProperty("width", m_widthFraction * parentRect.width());
    }
    if (parentRect.height() > 0.0) {
        setItemProperty("y", parentRect.height() * m_yFraction + parentRect.y());
        setItemProperty("height", parentRect.height() * m_heightFraction);
    }
}

void WWidget::relayout(const QRectF &oldRect, const QRectF &newRect)
{
    // An axis is recomputed only when its new extent is positive and its offset or extent differs
    // from the old rectangle. Otherwise the item keeps its current values on that axis.
    if (newRect.width() > 0.0
        && (newRect.width() != oldRect.width() || newRect.x() != oldRect.x())) {
        setItemProperty("x", newRect.width() * m_xFraction + newRect.x());
        setItemProperty("width", m_widthFraction * newRect.width());
    }
    if (newRect.height() > 0.0
        && (newRect.height() != oldRect.height() || newRect.y() != oldRect.y())) {
        setItemProperty("y", newRect.height() * m_yFraction + newRect.y());
        setItemProperty("height", newRect.height() * m_heightFraction);
    }
}

void WWidget::placeAt(const QPointF &point, int index, bool flag)
{
    Q_UNUSED(point);
    Q_UNUSED(index);
    Q_UNUSED(flag);
}

void WWidget::setTransform(TTransform *pTransform)
{
    // Links are cut only from a different previous transform. Setting the same transform again
    // keeps them, and UniqueConnection below stops duplicate connections.
    if (m_pTransform && m_pTransform != pTransform) {
        disconnect(m_pTransform, &TTransform::replyValueReady, this, &WWidget::setState);
        disconnect(m_pTransform, &TTransform::deviceValueRefusedChanged, this,
                   &WWidget::followDevice);
        disconnect(m_pTransform, &TTransform::hasDeviceValueChanged, this, &WWidget::followDevice);
    }
    m_pTransform = pTransform;
    if (pTransform) {
        connect(pTransform, &TTransform::replyValueReady, this, &WWidget::setState,
                Qt::UniqueConnection);
        connect(pTransform, &TTransform::deviceValueRefusedChanged, this, &WWidget::followDevice,
                Qt::UniqueConnection);
        connect(pTransform, &TTransform::hasDeviceValueChanged, this, &WWidget::followDevice,
                Qt::UniqueConnection);
    }
    // Runs on every call, even for an unchanged transform, so the blocked state reflects the
    // transform now stored.
    followDevice();
}

void WWidget::setState()
{
}

bool WWidget::canDrop(const QString &controlType) const
{
    Q_UNUSED(controlType);
    return false;
}

void WWidget::setText(const QString &text)
{
    Q_UNUSED(text);
}

void WWidget::setChildControl(CControl *pControl)
{
    Q_UNUSED(pControl);
}

CControl *WWidget::childControl() const
{
    return nullptr;
}

void WWidget::setItemVisible(bool visible)
{
    // This goes through the property rather than item(), so a root that is only a QObject is
    // covered too.
    setItemProperty("visible", visible);
}

QRectF WWidget::geometry() const
{
    const QQuickItem *pItem = item();
    // Reads the QQuickItem accessors directly, whereas itemGeometry reads the same values as
    // properties of any QObject root.
    if (!pItem)
        return QRectF(0, 0, 0, 0);
    return QRectF(pItem->x(), pItem->y(), pItem->width(), pItem->height());
}

void WWidget::setTargetPanel(CControl *pPanel)
{
    Q_UNUSED(pPanel);
}

void WWidget::setAuxiliaryText(const QString &text)
{
    Q_UNUSED(text);
}

bool WWidget::hasProperties() const
{
    return false;
}

void WWidget::showProperties(CAttributes *pAttributes)
{
    Q_UNUSED(pAttributes);
}

bool WWidget::providesToolTip() const
{
    return true;
}

void WWidget::dump() const
{
    qDebug().noquote() << "WWidget" << m_typeName << m_pWidget.data();
}

void WWidget::updateLook()
{
}

void WWidget::release()
{
}

void WWidget::passLinkValue(WWidget *pSource)
{
    if (!m_pLinkedWidget || m_isPassingLink)
        return;
    // The rollback clears the flag again when linkValue returns, so a later value can pass through
    // this widget.
    const QScopedValueRollback<bool> passing(m_isPassingLink, true);
    m_pLinkedWidget->linkValue(pSource);
}

void WWidget::linkValue(WWidget *pSource)
{
    qDebug().noquote().nospace() << "WWidget::linkValue: " << this << ' ' << pSource;
}

void WWidget::setProtocol(PProtocol *pProtocol)
{
    // For the same protocol nothing is reconnected and followDevice does not run again.
    if (m_pProtocol == pProtocol)
        return;
    if (m_pProtocol)
        disconnect(m_pProtocol, &PProtocol::onlineStateChanged, this, &WWidget::onOnlineStateChanged);
    m_pProtocol = pProtocol;
    if (m_pProtocol)
        connect(m_pProtocol, &PProtocol::onlineStateChanged, this, &WWidget::onOnlineStateChanged);
    followDevice();
}

void WWidget::leaveControl()
{
    // release() runs before any disconnection, so an override still sees its control, transform
    // and protocol.
    release();
    // The objects outside the control that a widget may have connected to.
    QList<QObject *> senders = {m_pTransform.data(), m_pProtocol.data(), m_pNode.data(), m_pChassis.data()};
    // The repositories are reached only through the cached chassis, which chassis() fills on first
    // use.
    if (m_pChassis)
        senders << m_pChassis->arxModelRepository() << m_pChassis->arxRestApiRepository();
    // Helpers such as a meter's core connect in the widget's stead.
    QList<QObject *> receivers = findChildren<QObject *>();
    receivers.prepend(this);
    for (QObject *pSender : std::as_const(senders)) {
        if (!pSender)
            continue;
        // A null signal and a null slot remove every connection from this sender to this receiver.
        for (QObject *pReceiver : std::as_const(receivers))
            QObject::disconnect(pSender, nullptr, pReceiver, nullptr);
    }
    for (QObject *pReceiver : std::as_const(receivers))
        QCoreApplication::removePostedEvents(pReceiver, QEvent::MetaCall);
    // This is cleared by hand because, unlike the QPointer fields, a raw pointer would not notice
    // the control being deleted.
    m_pControl = nullptr;
    m_pNode = nullptr;
    m_pTransform = nullptr;
    m_pProtocol = nullptr;
    m_pChassis = nullptr;
    m_pLinkedWidget = nullptr;
}

CPanelHost *WWidget::model() const
{
    return m_pControl ? m_pControl->model() : nullptr;
}

CAttributes *WWidget::attributes() const
{
    return m_pControl ? &m_pControl->attributes() : nullptr;
}

void WWidget::setItemProperty(const char *name, const QVariant &value)
{
    if (m_pWidget)
        m_pWidget->setProperty(name, value);
}

QVariant WWidget::itemProperty(const char *name) const
{
    return m_pWidget ? m_pWidget->property(name) : QVariant();
}

void WWidget::setPictureProperty(const char *name, const QString &path)
{
    QString resolved = path;
    // The work is done on a copy because resolveFileUrl rewrites the string it is given.
    UArchive::instance().resolveFileUrl(resolved);
    setItemProperty(name, resolved);
}

void WWidget::setColorProperty(const char *name, const QString &text)
{
    setItemProperty(name, QColor::fromString(text));
}

QString WWidget::itemColorName(const char *name) const
{
    const QColor colour = itemProperty(name).value<QColor>();
    if (!colour.isValid())
        return QString();
    // Example: opaque red gives "#ff0000", while red with alpha 128 gives "#80ff0000".
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString WWidget::itemText() const
{
    return itemProperty("text").toString();
}

void WWidget::setItemGeometry(const QRectF &rect)
{
    setItemProperty("x", rect.x());
    setItemProperty("y", rect.y());
    setItemProperty("width", rect.width());
    setItemProperty("height", rect.height());
}

QRectF WWidget::itemGeometry() const
{
    if (!m_pWidget)
        return QRectF(0, 0, 0, 0);
    return QRectF(m_pWidget->property("x").toReal(), m_pWidget->property("y").toReal(),
                  m_pWidget->property("width").toReal(), m_pWidget->property("height").toReal());
}

QString WWidget::toneEqToolTip() const
{
    if (!m_pNode)
        return QString();
    QString text = m_pNode->label();
    // Only labels starting with ToneEQ or Tone_EQ get a band. A control name starting with "Level
    // 1" or "Bypass 1" adds :Low, one with 2 adds :Mid, and one with 3 adds :High.
    if (text.startsWith(QLatin1String("ToneEQ")) || text.startsWith(QLatin1String("Tone_EQ"))) {
        // The control's name tells which band of the EQ it works.
        const QString name = m_pControl ? m_pControl->name() : QString();
        if (name.startsWith(QLatin1String("Level 1")) || name.startsWith(QLatin1String("Bypass 1")))
            text += QLatin1String(":Low");
        else if (name.startsWith(QLatin1String("Level 2")) || name.startsWith(QLatin1String("Bypass 2")))
            text += QLatin1String(":Mid");
        if (name.startsWith(QLatin1String("Level 3")) || name.startsWith(QLatin1String("Bypass 3")))
            text += QLatin1String(":High");
    }
    // Example: a control "Level 2 gain" on a node labelled "ToneEQ" whose parent is labelled "In
    // 1" gives "In 1 : ToneEQ:Mid".
    if (const HNode *pParent = m_pNode->parentNode())
        text = pParent->label() + QLatin1String(" : ") + text;
    return text;
}

HNode *WWidget::transformNode() const
{
    if (!m_pTransform) {
        qWarning() << "Attempting to get Transform Node witout a Transform set on the WMeter.";
        return nullptr;
    }
    // The transform's owner goes through HNode::fromBound, and a transform with no owner node logs
    // a warning and gives null.
    HNode *pNode = HNode::fromBound(m_pTransform->ownerNode());
    if (!pNode)
        qWarning() << "Attempting to get Transform Node and Transform doesn't have a Node set.";
    return pNode;
}

int WWidget::ioIndex() const
{
    // Returns -1 when there is no transform or no owner node, and otherwise the node's pin index.
    const HNode *pNode = m_pTransform ? HNode::fromBound(m_pTransform->ownerNode()) : nullptr;
    if (!pNode) {
        qWarning() << "Cannot get I/O index. WWidget does not have a Transform node.";
        return -1;
    }
    return pNode->pinIndex();
}

int WWidget::ioIndexOfNode(HNode *pNode) const
{
    if (!pNode) {
        qWarning() << "The Meter does not have a transformNode";
        return -1;
    }
    return pNode->pinIndex();
}

bool WWidget::hasIoDirection(HNode *pNode, int direction) const
{
    if (!pNode) {
        qWarning() << "Trying to get Meter IO Type and WMeter doesn't have a transform node.";
        return false;
    }
    // A node that is not an HAudioIO is neither an input nor an output.
    const auto *pAudioIO = qobject_cast<const HAudioIO *>(pNode);
    return pAudioIO && pAudioIO->direction() == direction;
}

bool WWidget::isInputNode(HNode *pNode) const
{
    return hasIoDirection(pNode, HAudioIO::Input);
}

bool WWidget::isOutputNode(HNode *pNode) const
{
    return hasIoDirection(pNode, HAudioIO::Output);
}

bool WWidget::isInputWidget() const
{
    // The node is found as in ioIndex; a missing node logs a warning and answers false.
    HNode *pNode = m_pTransform ? HNode::fromBound(m_pTransform->ownerNode()) : nullptr;
    if (!pNode) {
        qWarning() << "Cannot check if is input widget. WWidget does not have a Transform node.";
        return false;
    }
    return isInputNode(pNode);
}

bool WWidget::isOutputWidget() const
{
    HNode *pNode = m_pTransform ? HNode::fromBound(m_pTransform->ownerNode()) : nullptr;
    if (!pNode) {
        qWarning() << "Cannot check if is output widget. WWidget does not have a Transform node.";
        return false;
    }
    return isOutputNode(pNode);
}

HChassis *WWidget::chassis()
{
    // The chassis is cached after the first lookup that finds one. The QPointer empties itself if
    // the chassis is deleted, and the next call looks it up again.
    if (m_pChassis)
        return m_pChassis;
    const HNode *pNode = m_pTransform ? HNode::fromBound(m_pTransform->ownerNode()) : nullptr;
    if (pNode)
        m_pChassis = pNode->getChassis();
    return m_pChassis;
}

QString WWidget::chassisIpAddress()
{
    const HChassis *pChassis = chassis();
    return pChassis ? pChassis->ipAddress() : QString();
}

QString WWidget::chassisTitle()
{
    const HChassis *pChassis = chassis();
    return pChassis ? pChassis->title() : QString();
}

bool WWidget::isArxChassis()
{
    const HChassis *pChassis = chassis();
    return pChassis && pChassis->deviceFamily() == HChassis::Family::ArxAmplifier;
}

ArxRestApiRepository *WWidget::arxRestRepository()
{
    HChassis *pChassis = chassis();
    if (!pChassis) {
        qWarning() << "Cannot get ARX Rest Repository. WWidget does not have an HChasis parent.";
        return nullptr;
    }
    return pChassis->arxRestApiRepository();
}

ArxModelRepository *WWidget::chassisModelRepository(HChassis *pChassis) const
{
    if (!pChassis) {
        qWarning() << "The Meter does not have a chassis.";
        return nullptr;
    }
    return pChassis->arxModelRepository();
}

void WWidget::onOnlineStateChanged(bool online)
{
    // A notice, not the state: a chassis announces itself on line before
    // its connection is made, so the transport's own state decides.
    Q_UNUSED(online);
    followDevice();
}

bool WWidget::isDeviceAway() const
{
    const IInterface *pTransport = m_pProtocol ? m_pProtocol->transport() : nullptr;
    // Example: with a transport that reports no connection state, the device never counts as away,
    // whatever isOnline says.
    return pTransport && pTransport->hasConnectionState() && !m_pProtocol->isOnline();
}

void WWidget::watchTransport()
{
    IInterface *pTransport = m_pProtocol ? m_pProtocol->transport() : nullptr;
    // With the same transport nothing changes, so the frequent followDevice calls do not
    // reconnect.
    if (pTransport == m_pWatchedTransport)
        return;
    // Disconnecting a default Connection has no effect, so the first call needs no special case.
    disconnect(m_transportConnection);
    m_pWatchedTransport = pTransport;
    // The lambda's context is this widget, so the connection also ends when the widget is
    // destroyed.
    m_transportConnection = pTransport ? connect(pTransport, &IInterface::interfaceStateChanged, this,
                                                 [this]() { followDevice(); })
                                       : QMetaObject::Connection();
}

bool WWidget::awaitsDeviceValue() const
{
    // There is nothing to wait for without a transform or protocol, for a widget that needs no
    // device value, or when the protocol does not read this transform.
    if (!m_pTransform || !m_pProtocol || !needsDeviceValue()
        || !m_pProtocol->readsValueOf(m_pTransform))
        return false;
    // A control that is never asked for its value has none to wait for.
    const CAttributes *pAttributes = attributes();
    if (pAttributes && pAttributes->doNotPoll())
        return false;
    // The wait lasts until the transform reports a device value, and hasDeviceValueChanged then
    // runs followDevice again.
    return !m_pTransform->hasDeviceValue();
}

void WWidget::followDevice()
{
    // A widget whose input is not meant for a device never blocks, and its opacity and enabled
    // state are never touched.
    if (!takesDeviceInput())
        return;
    // The transport is watched first, so the away check below uses the current transport, and a
    // later change of its state calls back here.
    watchTransport();
    const bool away = isDeviceAway();
    // The next connection starts without the device's value.
    if (away && m_pTransform)
        m_pTransform->forgetDeviceValue();
    // A device that refuses to tell the value, or has not told it yet,
    // leaves the control as bare of a device value as a device that is
    // away.
    const bool blocked = away || (m_pTransform && m_pTransform->isDeviceValueRefused())
        || awaitsDeviceValue();
    // Only a change of state touches the item, so the opacity saved below is the item's own and
    // never the dimmed 0.3.
    if (blocked == m_inputBlocked)
        return;
    m_inputBlocked = blocked;
    QQuickItem *pItem = item();
    // The flag is recorded even when there is no item to dim.
    if (!pItem)
        return;
    // Dimmed as Qt Quick's controls dim when disabled.
    static constexpr qreal UnavailableOpacity = 0.3;
    if (blocked) {
        // The opacity is saved at the moment of blocking, so an item that was at 0.8 gets 0.8 back
        // rather than 1.
        m_opacityBeforeBlock = pItem->opacity();
        pItem->setOpacity(UnavailableOpacity);
    } else {
        pItem->setOpacity(m_opacityBeforeBlock);
    }
    pItem->setEnabled(!blocked);
}

void WWidget::outputValue(int value)
{
    // The base output slots only log the value together with the widget.
    qDebug().noquote().nospace() << "WWidget::outputValue: " << value << ' ' << this;
}

void WWidget::outputChecked(bool state)
{
    qDebug().noquote().nospace() << "WWidget::outputChecked: " << (state ? "true" : "false") << ' ' << this;
}

void WWidget::outputCurrentIndex(int index)
{
    qDebug().noquote().nospace() << "WWidget::outputCurrentIndex: " << index << ' ' << this;
}

void WWidget::outputCurrentText(const QString &text)
{
    qDebug().noquote().nospace() << "WWidget::outputCurrentText: " << text << ' ' << this;
}

void WWidget::onTextChanged()
{
    qDebug().noquote().nospace() << "WWidget::onTextChanged: " << this;
}

QString WWidget::getToolTip(bool hover) const
{
    // No text is given unless the call is for a hover and the widget has a control; the control
    // supplies the text.
    if (!hover || !m_pControl)
        return QString();
    return m_pControl->toolTipText();
}
