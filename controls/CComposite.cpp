/*
 * A composite control keeps an ordered list of child controls and passes binding, layout, lookup
 * and transform linking down to them, handling panel scaling and custom-panel centring itself.
 * Children are asked for their state one per single-shot timer tick. Widgets may be recorded while
 * a controls file is read and made only when the page is first shown; until then scale, move,
 * centre and hide calls are stored in the pending layout and replayed once the widgets exist.
 * loadControlsFile() runs the sequence: parse, finish recording, bind, then link transforms in
 * mode 0 and mode 1.
 */
#include "CComposite.h"

#include "controls/CCanvas.h"
#include "controls/CPanelHost.h"
#include "controls/TTransformFactory.h"
#include "controls/WAttributeBatch.h"
#include "controls/WDelegate.h"
#include "controls/WWidget.h"
#include "controls/XControlHandler.h"
#include "project/XmlFileReader.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
const QString kBoundsWidget = QStringLiteral("bounds");
const QString kPanelType = QStringLiteral("Panel");
} // namespace

CComposite::CComposite(QObject *parent)
    : CControl(parent)
{
    setKind(QStringLiteral("Composite"));
    setPollingActive(1);
    m_pollTimer.setInterval(SweepIntervalMs);
    // Each timeout asks one child and restarts the timer only while children remain, so a sweep
    // ends by itself after the last one.
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &CComposite::onGetStateTimerTimeout);
}

CComposite::~CComposite()
{
    detach();
}

void CComposite::bind()
{
    for (CControl *pChild : std::as_const(m_children))
        pChild->bind();
}

void CComposite::unbind()
{
    for (CControl *pChild : std::as_const(m_children))
        pChild->unbind();
}

bool CComposite::requestState()
{
    // Every path returns true, so a parent composite sweeping its children always moves past this
    // one; the sweep here goes on by the timer.
    if (!pollingActive())
        return true;
    if (m_children.isEmpty())
        return true;
    // An index of 0 or out of range starts a new sweep at the first child; an index between 1 and
    // size-1 resumes a sweep already under way.
    if (m_pollIndex <= 0 || m_pollIndex >= m_children.size())
        m_pollIndex = 0;
    CControl *pChild = m_children.at(m_pollIndex);
    // A child that declines leaves the index where it is, so the next requestState() asks it
    // again; no timer is started.
    if (!pChild || !pChild->requestState())
        return true;
    ++m_pollIndex;
    if (m_pollIndex < m_children.size())
        m_pollTimer.start();
    return true;
}

void CComposite::onGetStateTimerTimeout()
{
    // Past the end the sweep is over: the index goes back to 0 and no timer is restarted.
    if (m_pollIndex >= m_children.size()) {
        m_pollIndex = 0;
        return;
    }
    CControl *pChild = m_pollIndex >= 0 ? m_children.at(m_pollIndex) : nullptr;
    // Inactive polling or a declining child halts the sweep at this child without advancing; the
    // next requestState() resumes from it.
    if (pChild && pollingActive() && pChild->requestState()) {
        ++m_pollIndex;
        if (m_pollIndex < m_children.size())
            m_pollTimer.start();
    }
}

QRectF CComposite::bounds() const
{
    // A child holding a bounds widget defines the geometry outright; otherwise the children's
    // bounds are united, a null rectangle when there are none.
    for (const CControl *pChild : m_children) {
        if (const WWidget *pBounds = pChild->widgetByType(kBoundsWidget))
            return pBounds->itemGeometry();
    }
    QRectF united;
    for (const CControl *pChild : m_children)
        united = united.united(pChild->bounds());
    return united;
}

void CComposite::setVisible(bool visible)
{
    // A page that leaves the screen stops asking for its controls' state.
    if (!visible)
        m_pollTimer.stop();
    // While widgets wait, hiding is only recorded; showing makes them first, which replays the
    // recorded layout, and then shows the children.
    if (m_widgetState == WidgetsWaiting) {
        if (!visible) {
            m_pendingLayout.addVisible(false);
            return;
        }
        makeRecordedWidgets();
    }
    for (CControl *pChild : std::as_const(m_children))
        pChild->setVisible(visible);
}

void CComposite::scale(float factor, float extent, bool multiply)
{
    if (m_widgetState == WidgetsWaiting) {
        m_pendingLayout.addScale(factor, extent, multiply);
        return;
    }
    // Only a Panel computes its own factor; other composites hand the given factor through
    // unchanged.
    if (type() != kPanelType) {
        for (CControl *pChild : std::as_const(m_children))
            pChild->scale(factor, extent, multiply);
        return;
    }
    const QRectF b = bounds();
    float reference = float(b.height());
    bool byHeight = true;
    if (const QScreen *pScreen = QGuiApplication::primaryScreen()) {
        const QRect g = pScreen->geometry();
        const double screenWidth = g.right() - g.left() + 1;
        const double screenHeight = g.bottom() - g.top() + 1;
        // On a tall screen, height at least twice the width (1080 x 2400 gives 2.22), the panel is
        // fitted to its width instead of its height.
        if (screenWidth > 0 && screenHeight / screenWidth >= 2.0) {
            reference = float(b.width());
            byHeight = false;
        }
    }
    // A panel of zero extent (only a background, or nothing placed yet)
    // has nothing to scale against.
    if (!(reference > 0.0f))
        return;
    // Widgets scale from the control area's top edge, so a panel whose
    // widgets start below it needs room for that strip too: the lowest
    // widget's bottom edge, not the bounds' height, must come to the
    // extent. Bounds starting at (or above) the top keep their height.
    if (byHeight && b.y() > 0.0)
        reference = float(b.height() + b.y());
    // The factor passed in is not used here. Example: extent 600 and bounds of height 500 at y 100
    // give reference 600 and factor 1.0; at y 0 it would be 1.2.
    const float panelFactor = extent / reference;
    // A non-finite or non-positive extent leaves the panel unscaled.
    if (!std::isfinite(panelFactor) || !(panelFactor > 0.0f))
        return;
    for (CControl *pChild : std::as_const(m_children))
        pChild->scale(panelFactor, extent, multiply);
}

void CComposite::moveBy(const QPointF &delta)
{
    if (m_widgetState == WidgetsWaiting) {
        m_pendingLayout.addMove(delta);
        return;
    }
    for (CControl *pChild : std::as_const(m_children))
        pChild->moveBy(delta);
}

bool CComposite::centerHorizontally(const QString &kind, float width)
{
    if (width <= 0)
        return false;
    if (m_widgetState == WidgetsWaiting) {
        m_pendingLayout.addCenter(kind, width);
        // While waiting, the call is stored and the answer comes from the panel kind alone, true
        // only for a custom panel as on the live path.
        return m_panelKind == PanelCustom;
    }
    if (m_panelKind == PanelCustom) {
        layoutCustomPanel(width);
        return true;
    }
    // A composite of the requested kind centres itself as one control and does not pass the call
    // to its children.
    if (this->kind() == kind) {
        CControl::centerHorizontally(kind, width);
        return false;
    }
    for (CControl *pChild : std::as_const(m_children))
        pChild->centerHorizontally(kind, width);
    return false;
}

void CComposite::layoutCustomPanel(float width)
{
    if (!model() || !model()->canvas() || !model()->canvas()->horizCenter())
        return;
    const QRectF b = customLayoutBounds();
    double dx = 0.0;
    if (b.width() > 0 && b.height() > 0)
        dx = (width - (b.width() + b.x()) - b.x()) * 0.5;
    moveBy(QPointF(dx, 0.0));
}

QRectF CComposite::customLayoutBounds() const
{
    QRectF united;
    QList<const CControl *> setAside;
    for (const CControl *pChild : m_children) {
        const QString k = pChild->kind().toLower();
        // Children with their own bounds widget are left out, dialers excepted.
        if (pChild->widgetByType(kBoundsWidget) && k != QLatin1String("dialer"))
            continue;
        // Combo selectors and active room combos are merged last and only widen the vertical
        // extent; the horizontal span stays that of the other children.
        if (k == QLatin1String("comboselector") || k == QLatin1String("activeroomcombo")) {
            setAside.append(pChild);
            continue;
        }
        united = united.united(pChild->bounds());
    }
    for (const CControl *pChild : std::as_const(setAside)) {
        const QRectF merged = united.united(pChild->bounds());
        united.setTop(merged.top());
        united.setHeight(merged.height());
    }
    return united;
}

void CComposite::linkTransform(int mode)
{
    for (CControl *pChild : std::as_const(m_children))
        pChild->linkTransform(mode);
}

WWidget *CComposite::widgetById(int id) const
{
    for (const CControl *pChild : m_children) {
        if (WWidget *pWidget = pChild->widgetById(id))
            return pWidget;
    }
    return nullptr;
}

WWidget *CComposite::widgetByType(const QString &typeName) const
{
    for (const CControl *pChild : m_children) {
        if (WWidget *pWidget = pChild->widgetByType(typeName))
            return pWidget;
    }
    return nullptr;
}

CControl *CComposite::controlByName(const QString &name)
{
    for (CControl *pChild : std::as_const(m_children)) {
        if (CControl *pFound = pChild->controlByName(name))
            return pFound;
    }
    return nullptr;
}

CControl *CComposite::controlById(quint32 id)
{
    for (CControl *pChild : std::as_const(m_children)) {
        if (CControl *pFound = pChild->controlById(id))
            return pFound;
    }
    return nullptr;
}

bool CComposite::contains(const CControl *pControl) const
{
    return pControl && m_children.contains(const_cast<CControl *>(pControl));
}

void CComposite::addChild(CControl *pChild)
{
    // Null and repeated additions are ignored, so each child retains its transform once.
    if (!pChild || m_children.contains(pChild))
        return;
    pChild->setParentControl(this);
    pChild->retainTransform();
    m_children.append(pChild);
}

void CComposite::removeChild(CControl *pChild, bool deleteChild)
{
    if (!pChild || !m_children.contains(pChild))
        return;
    m_children.removeOne(pChild);
    // The current child goes back to the first; the poll index is reset only when it now lies past
    // the end.
    m_currentIndex = 0;
    if (m_pollIndex > m_children.size())
        m_pollIndex = 0;
    pChild->setParentControl(nullptr);
    // A deleted child is unbound and unregistered before deferred deletion; a kept child only
    // drops this composite's hold on its transform, taken in addChild().
    if (deleteChild) {
        pChild->unbind();
        TTransformFactory::unregisterControl(pChild);
        pChild->deleteLater();
    } else {
        pChild->releaseTransform();
    }
}

void CComposite::detach()
{
    m_pollTimer.stop();
    m_widgetState = WidgetsMade;
    m_pendingLayout = CPendingLayout();
    // The list is copied and cleared first, so anything reaching back into this composite while
    // children are detached and deleted sees no children.
    const QList<CControl *> children = m_children;
    m_children.clear();
    m_currentIndex = 0;
    m_pollIndex = 0;
    for (CControl *pChild : children) {
        pChild->detach();
        delete pChild;
    }
}

bool CComposite::isNameFree(const QString &name, const CControl *pAsking) const
{
    // Without an asking control the base rule decides; otherwise a name is free when no other
    // direct child carries it.
    if (!pAsking)
        return CControl::isNameFree(name, pAsking);
    for (const CControl *pChild : m_children) {
        if (pChild != pAsking && pChild->name() == name)
            return false;
    }
    return true;
}

CControl *CComposite::currentChild(const QString &kind) const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_children.size())
        return nullptr;
    CControl *pCurrent = m_children.at(m_currentIndex);
    // In a composite of the requested kind the current child is the answer; otherwise the search
    // follows the current child down.
    if (this->kind() == kind)
        return pCurrent;
    return pCurrent ? pCurrent->currentChild(kind) : nullptr;
}

bool CComposite::selectChild(const QString &kind, const QString &name)
{
    // A matching name among this composite's own children wins; failing that, the first child that
    // selects a match ends the search.
    if (this->kind() == kind) {
        for (int i = 0; i < m_children.size(); ++i) {
            if (m_children.at(i)->name() == name) {
                m_currentIndex = i;
                return true;
            }
        }
    }
    for (CControl *pChild : std::as_const(m_children)) {
        if (pChild->selectChild(kind, name))
            return true;
    }
    return false;
}

bool CComposite::selectPath(QString &path)
{
    if (!CControl::selectPath(path))
        return false;
    if (path.isEmpty())
        return true;
    // Each child tries a copy of the remaining path, so a failing child leaves path as it was; the
    // first that succeeds becomes current and hands back its remainder.
    for (int i = 0; i < m_children.size(); ++i) {
        QString rest = path;
        if (m_children.at(i)->selectPath(rest)) {
            path = rest;
            m_currentIndex = i;
            return true;
        }
    }
    return false;
}

int CComposite::hasTransform() const
{
    int count = 0;
    // Sums over the whole subtree, so the result is a count, not a yes or no.
    for (const CControl *pChild : m_children)
        count += pChild->hasTransform();
    return count;
}

QString CComposite::toolTipText() const
{
    // Only a composite with exactly one child has a tip: the child's kind, then " : " and its tip
    // when it has one.
    if (m_children.size() != 1)
        return QString();
    const CControl *pChild = m_children.first();
    const QString tip = pChild->toolTipText();
    return tip.isEmpty() ? pChild->kind() : pChild->kind() + QStringLiteral(" : ") + tip;
}

QString CComposite::pathOf(const CControl *pTarget) const
{
    if (pTarget == this)
        return name();
    for (const CControl *pChild : m_children) {
        const QString childPath = pChild->pathOf(pTarget);
        if (!childPath.isEmpty())
            return (parentControl() ? name() : QStringLiteral("..")) + QStringLiteral("\\") + childPath;
    }
    return QString();
}

void CComposite::dump() const
{
    CControl::dump();
    for (const CControl *pChild : m_children)
        pChild->dump();
}

void CComposite::setModel(CPanelHost *pModel)
{
    CControl::setModel(pModel);
    for (CControl *pChild : std::as_const(m_children))
        pChild->setModel(pModel);
}

CControl *CComposite::childAt(int index) const
{
    return (index >= 0 && index < m_children.size()) ? m_children.at(index) : nullptr;
}

int CComposite::indexOfChild(const CControl *pChild) const
{
    return int(m_children.indexOf(const_cast<CControl *>(pChild)));
}

void CComposite::makeRecordedWidgets()
{
    if (m_widgetState == WidgetsMade)
        return;
    // The state is set first so the replayed scale, move and centre calls act on the widgets
    // instead of being recorded again, and a second call returns at once.
    m_widgetState = WidgetsMade;
    {
        // The batch's held-back writes are made when it leaves scope at the brace, before late
        // binding and the layout replay.
        WAttributeBatch batch;
        for (CControl *pChild : std::as_const(m_children))
            pChild->makeWidgetsFromRecipes();
    }
    for (CControl *pChild : std::as_const(m_children))
        pChild->bindWidgetsMadeLate();
    m_pendingLayout.replayOn(*this);
}

void CComposite::finishRecordingWidgets()
{
    // Nested composites are finished first, depth first.
    for (CControl *pChild : std::as_const(m_children)) {
        if (auto *pComposite = qobject_cast<CComposite *>(pChild))
            pComposite->finishRecordingWidgets();
    }
    if (m_widgetState != WidgetsRecording)
        return;
    bool recorded = false;
    bool mayWait = true;
    for (const CControl *pChild : std::as_const(m_children)) {
        recorded = recorded || pChild->hasRecordedWidgets();
        mayWait = mayWait && pChild->recordedWidgetsMayWait();
    }
    // Widgets wait only when some child recorded any and every child allows waiting; otherwise
    // they are made now.
    if (recorded && mayWait)
        m_widgetState = WidgetsWaiting;
    else
        makeRecordedWidgets();
}

void CComposite::setPanelKind(const QString &kind)
{
    // Only a Controls composite takes a panel kind; an unknown word leaves it unchanged, and an
    // empty one picks custom for a single child, complete otherwise.
    if (this->kind() != QLatin1String("Controls"))
        return;
    if (kind == QLatin1String("complete"))
        m_panelKind = PanelComplete;
    else if (kind == QLatin1String("template"))
        m_panelKind = PanelTemplate;
    else if (kind == QLatin1String("custom"))
        m_panelKind = PanelCustom;
    else if (kind.isEmpty())
        m_panelKind = m_children.size() == 1 ? PanelCustom : PanelComplete;
}

void CComposite::loadChildren(const QString &path, HNode *pDeviceRoot, HNode *pDefaultNode,
                              CPanelHost *pModel)
{
    // Only this composite gets the model before reading, as loadControlsFile() needs it;
    // setModel() then passes it to the children read from the file.
    CControl::setModel(pModel);
    loadControlsFile(pDeviceRoot, pDefaultNode, path, QString());
    setModel(pModel);
}

bool CComposite::loadControlsFile(HNode *pDeviceRoot, HNode *pDefaultNode, const QString &path,
                                  const QString &filter)
{
    WDelegate::instance()->setPanelFilePath(path);
    CPanelHost *pModel = model();
    // An archive without a panel member gives an empty path: nothing to read.
    if (!pModel || path.isEmpty())
        return false;
    XControlHandler handler;
    handler.setRootComposite(this);
    handler.setDefaultNode(pDefaultNode);
    handler.setDeviceRoot(pDeviceRoot);
    handler.setControlFilter(filter);
    // Reading the whole file, each panel may keep its widgets for its
    // first show.
    handler.setRecordPanelWidgets(filter.isEmpty());
    handler.setProject(pModel->project());
    handler.setCanvas(pModel->canvas());
    bool read = false;
    {
        // Held-back widget writes are made once the whole file is read,
        // and before the controls bind, whether or not the file was whole.
        WAttributeBatch batch;
        read = XmlFileReader::parse(path, handler);
        finishRecordingWidgets();
    }
    // A failed parse has still finished recording, but nothing is bound or linked.
    if (!read)
        return false;
    bind();
    // Mode 1 repoints the next members set by mode 0, so it must come second.
    linkTransform(0);
    linkTransform(1);
    return true;
}
