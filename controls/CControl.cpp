/*
 * Implements one panel control: it ties a device node, a shared transform and the control's QML
 * widgets together, and it is the base for the containers. While the panel file is read,
 * setWidgetAttribute and endWidget either make each widget at once or, under a panel that records,
 * keep the element as a recipe. The recipe is turned into a widget later, when widgets() is called
 * or the panel asks. bind resolves the transform through TTransformFactory's registry, links and
 * configures the widgets, and asks the device for its value. When widgets are still recorded, the
 * widget half of binding waits for bindWidgetsMadeLate. The transform is reference counted:
 * resolveTransform retains it, dropTransform releases it, and ownership passes to another holder
 * when this control goes.
 */
#include "CControl.h"

#include "comms/PProtocol.h"
#include "comms/TTransform.h"
#include "controls/TTransformFactory.h"
#include "controls/WAttributeBatch.h"
#include "controls/WDelegate.h"
#include "controls/WWidget.h"
#include "controls/WWidgetFactory.h"
#include "devices/HComposite.h"
#include "devices/HNode.h"

#include <QDebug>

#include <algorithm>
#include <utility>

namespace {
// Separates the segments of the paths taken by selectPath.
const QString kPathSeparator = QStringLiteral("\\");
// The path segment that a control with no parent answers to.
const QString kParentPath = QStringLiteral("..");
} // namespace

// A fresh id comes from the delegate's counter; setId may replace it later.
CControl::CControl(QObject *parent)
    : QObject(parent)
    , m_id(WDelegate::instance()->nextId())
{
    m_attributes.setOwner(this);
}

CControl::~CControl()
{
    // Leaves the transform registry first, then gives up its share of the transform.
    TTransformFactory::unregisterControl(this);
    dropTransform();
    // Widgets that were never unbound still go with their control, and so
    // does one whose element the file broke off in. A widget lives among
    // its QML item's resources: the item goes, and the widget with it.
    const auto dispose = [](WWidget *pWidget) {
        if (!pWidget)
            return;
        // The widget is cut from this control before its deletion is queued; deleteLater only runs
        // later in the event loop, after this control is gone.
        pWidget->leaveControl();
        if (QObject *pItem = pWidget->widget())
            pItem->deleteLater();
        else
            pWidget->deleteLater();
    };
    for (const QPointer<WWidget> &pWidget : std::as_const(m_widgets))
        dispose(pWidget);
    // A widget whose element never ended is not in m_widgets, so it is disposed of separately.
    dispose(m_pPendingWidget);
    // A node made only for this control belongs to nobody else.
    if (m_pNode && !m_pNode->parentNode())
        delete m_pNode.data();
}

void CControl::dropTransform()
{
    // The member is cleared before anything else, so this control no longer refers to the
    // transform even on the early return.
    TTransform *pTransform = m_pTransform;
    m_pTransform = nullptr;
    if (!pTransform)
        return;
    // Ownership moves only when this control's attributes are the owner; if another control owns
    // it, the owner is left as it is.
    if (pTransform->owner() == &m_attributes) {
        // A transform shared with another control now speaks for that one;
        // it never keeps pointing into this control.
        CControl *pNext = TTransformFactory::lastHolder(pTransform, this);
        // With no other holder, both owner and owner node become null.
        pTransform->setOwner(pNext ? &pNext->m_attributes : nullptr);
        pTransform->setOwnerNode(pNext ? pNext->node() : nullptr);
    }
    // Balances the retain taken in resolveTransform.
    pTransform->release();
}

void CControl::setType(const QString &type)
{
    m_type = type;
    // Any other type only sets m_type; kind and name stay, and the registry is not told.
    if (type == QLatin1String("Scene")) {
        m_kind = QStringLiteral("Panels");
        m_name = QStringLiteral("Scene");
        registryKeyChanged();
    } else if (type == QLatin1String("Panel")) {
        m_kind = QStringLiteral("Controls");
        m_name = QStringLiteral("Panel");
        registryKeyChanged();
    }
}

void CControl::setName(const QString &name)
{
    m_name = name;
    registryKeyChanged();
}

void CControl::setKind(const QString &kind)
{
    m_kind = kind;
    registryKeyChanged();
}

void CControl::registryKeyChanged()
{
    // Only a registered control's change makes the registry refile its entries.
    if (TTransformFactory::isRegistered(this))
        TTransformFactory::registeredControlChanged();
}

QString CControl::nodeLabel() const
{
    return m_pNode ? m_pNode->label() : QString();
}

CControl *CControl::rootControl()
{
    // Follows the panel-tree parent links, not the QObject parent.
    CControl *pRoot = this;
    while (pRoot->m_pParent)
        pRoot = pRoot->m_pParent;
    return pRoot;
}

QList<WWidget *> CControl::widgets() const
{
    // Recorded widgets may be made here through the parent; widgets already deleted are skipped,
    // because their QPointer reads null.
    ensureWidgets();
    QList<WWidget *> living;
    for (const QPointer<WWidget> &pWidget : m_widgets) {
        if (pWidget)
            living.append(pWidget);
    }
    return living;
}

void CControl::setNode(HNode *pNode)
{
    m_pNode = pNode;
    registryKeyChanged();
}

void CControl::setAttribute(const QString &element, const QString &name, const QString &value)
{
    m_attributes.setAttribute(element, name, value);
}

void CControl::updateDecimals()
{
    m_attributes.decimalsFromFormat();
}

WWidget *CControl::makeWidget(const QString &widgetType, HNode *pNode)
{
    // Returns null without a factory or for a type the factory cannot make. A made widget opens an
    // attribute batch, which endWidget or makeWidgetsFromRecipes closes.
    WWidgetFactory *pFactory = WDelegate::instance()->factory();
    if (!pFactory)
        return nullptr;
    WWidget *pWidget = pFactory->create(widgetType);
    if (!pWidget)
        return nullptr;
    pWidget->setNode(pNode);
    pWidget->setControl(this);
    pWidget->setCanvasItem(pFactory->parentItem());
    pWidget->setTypeName(widgetType);
    pWidget->beginAttributes();
    return pWidget;
}

bool CControl::setWidgetAttribute(const QString &widgetType, const QString &name, const QString &value)
{
    // Only the first attribute of an element decides between recording and making. It records only
    // when the parent records, a factory exists and the type has a resource; every later attribute
    // then goes to the last recipe.
    if (!m_pPendingWidget && !m_recordingWidget) {
        if (m_pParent && m_pParent->recordsWidgets() && WDelegate::instance()->factory()
            && !WWidgetFactory::resourceOf(widgetType).isEmpty()) {
            m_recipes.append(CWidgetRecipe(widgetType, m_pNode));
            m_recordingWidget = true;
        } else {
            m_pPendingWidget = makeWidget(widgetType, m_pNode);
            // Nothing is set on failure, so the next attribute of the same element tries to make
            // the widget again.
            if (!m_pPendingWidget)
                return false;
        }
    }
    if (m_recordingWidget) {
        m_recipes.last().addAttribute(name, value);
        return true;
    }
    m_pPendingWidget->readAttribute(name, value);
    return true;
}

void CControl::endWidget(const QString &widgetType)
{
    // A recorded element ends by storing the end name, which marks the recipe as ended.
    if (m_recordingWidget) {
        m_recipes.last().setEndName(widgetType);
        m_recordingWidget = false;
        return;
    }
    // Nothing to end when the widget could not be made.
    if (!m_pPendingWidget)
        return;
    // The type name is reset to the end element's name, which may differ from the one at the first
    // attribute.
    WAttributeBatch::endAttributes(m_pPendingWidget);
    m_pPendingWidget->setTypeName(widgetType);
    m_widgets.append(m_pPendingWidget);
    m_pPendingWidget = nullptr;
}

bool CControl::recordedWidgetsMayWait() const
{
    for (const CWidgetRecipe &recipe : m_recipes) {
        // A recipe whose element never ended, or whose type cannot wait, keeps the whole control
        // from waiting.
        if (!recipe.isEnded() || !WWidgetFactory::mayWaitForShow(recipe.typeName()))
            return false;
        // A widget linked to another hands values on when it is bound.
        bool linked = false;
        recipe.forEachAttribute([&linked](QStringView name, QStringView value) {
            linked = linked || (name == QLatin1String("link") && value.toUInt() != 0);
        });
        if (linked)
            return false;
    }
    return true;
}

void CControl::makeWidgetsFromRecipes()
{
    // m_recipes is left empty, so hasRecordedWidgets turns false and ensureWidgets stops asking
    // the parent.
    const QList<CWidgetRecipe> recipes = std::exchange(m_recipes, {});
    m_recordingWidget = false;
    for (const CWidgetRecipe &recipe : recipes) {
        WWidget *pWidget = makeWidget(recipe.typeName(), recipe.node());
        if (!pWidget)
            continue;
        recipe.forEachAttribute([pWidget](QStringView name, QStringView value) {
            pWidget->readAttribute(name.toString(), value.toString());
        });
        // An unended recipe becomes the pending widget and stays out of m_widgets, matching what
        // the immediate path does.
        if (!recipe.isEnded()) {
            // Where the file broke off, as when the widget was made at once.
            m_pPendingWidget = pWidget;
            continue;
        }
        WAttributeBatch::endAttributes(pWidget);
        pWidget->setTypeName(recipe.endName());
        m_widgets.append(pWidget);
    }
}

void CControl::bindWidgetsMadeLate()
{
    // Runs once after a deferred bind. It follows bind's order: links, transform and attributes,
    // protocol, then bound.
    if (!m_widgetBindingPending)
        return;
    m_widgetBindingPending = false;
    linkWidgets();
    if (m_pParent)
        linkWidgetsInParent();
    for (WWidget *pWidget : widgets()) {
        pWidget->setTransform(m_pTransform);
        pWidget->applyAttributes(&m_attributes);
    }
    if (m_pNode) {
        PProtocol *pProtocol = m_pNode->protocol();
        for (WWidget *pWidget : widgets())
            pWidget->setProtocol(pProtocol);
    }
    for (WWidget *pWidget : widgets())
        pWidget->bound();
    // What the device answered while the panel was away.
    if (m_pTransform && m_pTransform->replyCount() != m_replyCountAtBind) {
        for (WWidget *pWidget : widgets())
            pWidget->setState();
    }
}

void CControl::ensureWidgets() const
{
    // No parent means the recipes stay unmade.
    if (!m_recipes.isEmpty() && m_pParent)
        m_pParent->makeRecordedWidgets();
}

void CControl::bind()
{
    // The recipes check runs before any widgets() call, so binding does not itself make the
    // widgets.
    if (!m_recipes.isEmpty()) {
        // The widgets come with the panel's first show; the control is
        // bound and asks for its value now, and notes whether the value
        // came meanwhile.
        resolveTransform();
        m_widgetBindingPending = true;
        // Zero when there is no transform.
        m_replyCountAtBind = m_pTransform ? m_pTransform->replyCount() : 0;
        if (!m_attributes.doNotPoll()) {
            noteBinding();
            requestState();
        }
        return;
    }
    // Links come first so that linked widgets exist before attributes are applied, and bound is
    // called last, after state is requested.
    linkWidgets();
    if (m_pParent)
        linkWidgetsInParent();
    applyToWidgets();
    if (m_pNode) {
        PProtocol *pProtocol = m_pNode->protocol();
        for (WWidget *pWidget : widgets())
            pWidget->setProtocol(pProtocol);
    }
    if (!m_attributes.doNotPoll()) {
        noteBinding();
        requestState();
    }
    for (WWidget *pWidget : widgets())
        pWidget->bound();
}

void CControl::noteBinding()
{
    // Needs all three; otherwise the protocol hears nothing.
    if (m_pTransform && m_pNode && m_pNode->protocol())
        m_pNode->protocol()->noteBoundTransform(m_pTransform);
}

void CControl::linkWidgets()
{
    for (WWidget *pWidget : widgets()) {
        // A widget with id 0 is never linked. Links at or above PanelLinkBase are skipped here,
        // and those above it are handled by linkWidgetsInParent.
        if (pWidget->widgetId() == 0 || pWidget->linkId() >= PanelLinkBase)
            continue;
        WWidget *pLinked = widgetById(int(pWidget->linkId()));
        if (pLinked && pLinked != pWidget)
            pWidget->setLinkedWidget(pLinked);
    }
}

void CControl::linkWidgetsInParent()
{
    for (WWidget *pWidget : widgets()) {
        // A link exactly equal to PanelLinkBase is skipped here too, so it links nothing.
        if (pWidget->widgetId() == 0 || pWidget->linkId() <= PanelLinkBase)
            continue;
        // Uses the parent's lookup, which for a composite searches its children.
        WWidget *pLinked = m_pParent->widgetById(int(pWidget->linkId()));
        if (pLinked && pLinked != pWidget)
            pWidget->setLinkedWidget(pLinked);
    }
}

void CControl::applyToWidgets()
{
    resolveTransform();
    for (WWidget *pWidget : widgets()) {
        pWidget->setTransform(m_pTransform);
        pWidget->applyAttributes(&m_attributes);
    }
}

void CControl::resolveTransform()
{
    // Resolved once per binding; a control with no transform name gets no transform.
    if (m_pTransform)
        return;
    const QString name = m_attributes.transformName();
    if (name.isEmpty())
        return;

    // The last registered control on the same node with the same name and
    // kind shares its transform.
    bool needsOwn = true;
    // Takes the sharing control's transform. A node that demands an exclusive transform overrides
    // this with a new one, while a control without a node keeps the shared one.
    if (CControl *pOther = TTransformFactory::lastSharingControl(this)) {
        m_pTransform = pOther->m_pTransform;
        needsOwn = m_pNode ? m_pNode->exclusiveTransform() : false;
    }
    bool made = false;
    if (needsOwn) {
        m_pTransform = TTransformFactory::createTransform(name);
        made = true;
    }
    if (!m_pTransform)
        return;
    // Each holder retains, and the latest control to resolve becomes the owner, even of a shared
    // transform.
    m_pTransform->retain();
    m_pTransform->setOwner(&m_attributes);
    m_pTransform->setOwnerNode(m_pNode);
    m_pTransform->configure();
    // Only a newly made transform registers this control; a sharer just has its entry refiled.
    if (made)
        TTransformFactory::registerControl(this);
    else
        registryKeyChanged();
}

void CControl::unbind()
{
    // The transform is kept. Recipes and the deferred-binding flag are dropped, and widgets are
    // disposed of as in the destructor.
    if (m_pNode)
        m_pNode->setUsed(false);
    m_recipes.clear();
    m_recordingWidget = false;
    m_widgetBindingPending = false;
    for (const QPointer<WWidget> &pWidget : std::as_const(m_widgets)) {
        if (!pWidget)
            continue;
        pWidget->leaveControl();
        if (QObject *pItem = pWidget->widget())
            pItem->deleteLater();
        else
            pWidget->deleteLater();
    }
    m_widgets.clear();
}

bool CControl::requestState()
{
    // Always true. It returns without asking when polling is off, no transform, node or protocol
    // is there, the transform is busy, or its tick says not yet.
    if (m_attributes.doNotPoll() || !m_pTransform)
        return true;
    if (!m_pNode || !m_pNode->protocol())
        return true;
    if (m_pTransform->isBusy() || !m_pTransform->tick())
        return true;
    m_pNode->protocol()->requestValue(m_pTransform);
    return true;
}

QRectF CControl::bounds() const
{
    QRectF united;
    // Starts from a null rectangle, so a control with no widgets reports an empty one.
    for (const WWidget *pWidget : widgets())
        united = united.united(pWidget->geometry());
    return united;
}

void CControl::setVisible(bool visible)
{
    for (WWidget *pWidget : widgets())
        pWidget->setItemVisible(visible);
}

void CControl::showWidgets()
{
    // Only its own widgets: a container's children stay as they are.
    for (WWidget *pWidget : widgets())
        pWidget->setItemVisible(true);
}

void CControl::scale(float factor, float extent, bool multiply)
{
    Q_UNUSED(extent);
    for (WWidget *pWidget : widgets())
        pWidget->scale(factor, multiply);
}

void CControl::moveBy(const QPointF &delta)
{
    for (WWidget *pWidget : widgets())
        pWidget->moveBy(delta);
}

bool CControl::centerHorizontally(const QString &kind, float width)
{
    if (kind != m_kind)
        return false;
    const QRectF b = bounds();
    // The shift is (width - right - left) / 2. Example: width 200, x 20, w 100 gives right 120 and
    // shift 30, moving the box to 50..150 with 50 on each side.
    moveBy(QPointF((width - (b.width() + b.x()) - b.x()) * 0.5, 0.0));
    return true;
}

void CControl::linkTransform(int mode)
{
    if (m_pTransform)
        m_pTransform->linkTransform(mode);
}

WWidget *CControl::widgetById(int id) const
{
    for (WWidget *pWidget : widgets()) {
        if (int(pWidget->widgetId()) == id)
            return pWidget;
    }
    return nullptr;
}

WWidget *CControl::widgetByType(const QString &typeName) const
{
    // Waiting widgets are made only when one of them may be of the type
    // asked for (a type name within the one asked for: some widgets answer
    // to longer names): the panel's extent is looked up this way across
    // all panels.
    if (!m_recipes.isEmpty()) {
        // Example: asking for "FaderH" with a recipe ended as "Fader" makes the widgets, because
        // the name contains it. An unended recipe always may match.
        const bool recorded = std::any_of(m_recipes.cbegin(), m_recipes.cend(), [&typeName](const CWidgetRecipe &r) {
            return !r.isEnded() || typeName.contains(r.endName());
        });
        if (!recorded)
            return nullptr;
    }
    for (WWidget *pWidget : widgets()) {
        if (pWidget->isType(typeName))
            return pWidget;
    }
    return nullptr;
}

CControl *CControl::controlByName(const QString &name)
{
    return name == m_name ? this : nullptr;
}

CControl *CControl::controlById(quint32 id)
{
    // An id of 0 never matches.
    return (id != 0 && id == m_id) ? this : nullptr;
}

bool CControl::contains(const CControl *pControl) const
{
    return pControl == this;
}

void CControl::addChild(CControl *pChild)
{
    Q_UNUSED(pChild);
}

void CControl::removeChild(CControl *pChild, bool deleteChild)
{
    Q_UNUSED(pChild);
    Q_UNUSED(deleteChild);
}

void CControl::detach()
{
    unbind();
    TTransformFactory::unregisterControl(this);
}

bool CControl::isNameFree(const QString &name, const CControl *pAsking) const
{
    Q_UNUSED(pAsking);
    // A control with no parent always reports the name as taken; otherwise the parent decides,
    // with this control as the asker.
    if (!m_pParent)
        return false;
    return m_pParent->isNameFree(name, this);
}

CControl *CControl::currentChild(const QString &kind) const
{
    Q_UNUSED(kind);
    return nullptr;
}

bool CControl::selectChild(const QString &kind, const QString &name)
{
    Q_UNUSED(kind);
    Q_UNUSED(name);
    return false;
}

QString CControl::pathName() const
{
    return m_pParent ? m_name : kParentPath;
}

bool CControl::selectPath(QString &path)
{
    // Example: at the root, "..\Scene\Panel" matches "..", so path becomes "Scene\Panel" and the
    // result is true. A last segment that matches empties path.
    const int separator = path.indexOf(kPathSeparator);
    if (separator < 0) {
        if (path != pathName())
            return false;
        showWidgets();
        path.clear();
        return true;
    }
    if (path.left(separator) != pathName())
        return false;
    path = path.mid(separator + 1);
    showWidgets();
    return true;
}

int CControl::hasTransform() const
{
    return m_pTransform ? 1 : 0;
}

QString CControl::toolTipText() const
{
    for (const WWidget *pWidget : widgets()) {
        // The first widget that provides a tooltip gives the text.
        if (pWidget->providesToolTip())
            return pWidget->toneEqToolTip();
    }
    return QString();
}

QString CControl::pathOf(const CControl *pTarget) const
{
    return pTarget == this ? m_name : QString();
}

void CControl::dump() const
{
    qDebug().noquote() << this << m_name << m_kind;
    for (const WWidget *pWidget : widgets())
        pWidget->dump();
    qDebug().noquote() << QString(23, QLatin1Char('^'));
}

CControl *CControl::childAt(int index) const
{
    Q_UNUSED(index);
    return nullptr;
}

void CControl::retainTransform()
{
    if (!m_pTransform)
        return;
    m_pTransform->retain();
    m_pTransform->setAttached(true);
}

void CControl::releaseTransform()
{
    if (!m_pTransform)
        return;
    // The count is read before the release; if it was 1, this was the last use, so the control
    // leaves the registry and the transform is marked detached.
    const int before = m_pTransform->useCount();
    m_pTransform->releaseUse();
    if (before == 1) {
        TTransformFactory::unregisterControl(this);
        m_pTransform->setAttached(false);
    }
}

// The minimums only grow from their starting 15.
void CControl::expandMinimumSize(int width, int height)
{
    m_minimumWidth = qMax(m_minimumWidth, width);
    m_minimumHeight = qMax(m_minimumHeight, height);
}
