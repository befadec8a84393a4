/*
 * Turns the SAX callbacks of a panel file into the control tree, the bindings to the device tree,
 * and the canvas and project settings. startElement builds scenes, panels and controls, and opens
 * a scope for Control, Connection, Canvas, Project and Version elements. characters passes text on
 * only while such a scope is open, and handleText routes it by the current Property name and
 * scope. endElement reports the ends of elements that sit directly inside a Property, moves the
 * current scene and panel back up, and clears all per-scope state when the scope element closes.
 * Until startDocument runs, the current scene and panel are null, so Panel and Control elements
 * are ignored.
 */
#include "XControlHandler.h"

#include "controls/CCanvas.h"
#include "controls/CComposite.h"
#include "controls/CPanelHost.h"
#include "devices/HBlock.h"
#include "devices/HChassis.h"
#include "project/MProject.h"

#include <QDebug>
#include <QStringList>

namespace {
const QString kChassis = QStringLiteral("Chassis");
const QString kControl = QStringLiteral("Control");
const QString kProperty = QStringLiteral("Property");
const QString kWidget = QStringLiteral("widget");
const QString kAttributes = QStringLiteral("attributes");
const QString kConnection = QStringLiteral("Connection");
const QString kCanvas = QStringLiteral("Canvas");
const QString kProject = QStringLiteral("Project");
const QString kVersion = QStringLiteral("Version");
// Marker that each blank is swapped for while normalizeText simplifies a text, so that
// simplified() can neither collapse nor trim the blanks.
const QString kBlank = QStringLiteral("&sp;");
} // namespace

XControlHandler::XControlHandler() = default;

XControlHandler::~XControlHandler() = default;

// Each document starts at the root composite, so controls that come before any Scene go into the
// root, and the control and chassis of an earlier document are dropped.
bool XControlHandler::startDocument()
{
    XmlHandler::startDocument();
    m_pScene = m_pRootComposite;
    m_pPanel = m_pRootComposite;
    m_pActiveControl = nullptr;
    m_pChassis = nullptr;
    return true;
}

bool XControlHandler::endDocument()
{
    return true;
}

bool XControlHandler::processingInstruction(const QString &, const QString &)
{
    return true;
}

// characters handles text only while a scope is open. The scope stays open until an element with
// the same name ends, and m_currentElement decides where attribute texts go.
void XControlHandler::openScope(const QString &name)
{
    m_textFlag = true;
    m_currentElement = name;
}

bool XControlHandler::startElement(const QString &, const QString &localName, const QString &,
                                   const QXmlAttributes &atts)
{
    // The element is pushed first, so parentElement() names the element that contains this one.
    pushElement(localName);
    const QString parent = parentElement();

    if (localName == kControl) {
        const QString name = getAttribute(atts, QStringLiteral("name"));
        // With a filter set, only the control of that name is made. Other controls open no scope,
        // so their texts and properties are ignored.
        if ((m_controlFilter.isEmpty() || m_controlFilter == name)
            && parent == QLatin1String("Controls") && m_pPanel) {
            openScope(localName);
            auto *pControl = new CControl;
            m_pActiveControl = pControl;
            pControl->setModel(m_pRootComposite ? m_pRootComposite->model() : nullptr);
            pControl->setType(kControl);
            pControl->setName(name);
            pControl->setKind(getAttribute(atts, QStringLiteral("type")));
            // The default node is only a starting value: a later connection record in the control
            // replaces it through bindControlNode when its chassis is found.
            if (m_pDefaultNode)
                pControl->setNode(m_pDefaultNode);
            m_pPanel->addChild(pControl);
        }
    } else if (localName == kVersion) {
        openScope(localName);
    } else if (localName == QLatin1String("Scene")) {
        // A Scene under Scenes becomes both the current scene and the current panel, so controls
        // placed directly in a scene go to the scene itself until a Panel opens.
        if (parent == QLatin1String("Scenes") && m_pRootComposite) {
            m_pRootComposite->setKind(QStringLiteral("Scenes"));
            auto *pScene = new CComposite;
            pScene->setType(QStringLiteral("Scene"));
            pScene->setName(getAttribute(atts, QStringLiteral("name")));
            pScene->setModel(m_pRootComposite->model());
            m_pRootComposite->addChild(pScene);
            m_pScene = pScene;
            m_pPanel = pScene;
        }
    } else if (localName == QLatin1String("Panel")) {
        if (parent == QLatin1String("Panels") && m_pScene) {
            auto *pPanel = new CComposite;
            pPanel->setType(QStringLiteral("Panel"));
            pPanel->setName(getAttribute(atts, QStringLiteral("name")));
            pPanel->setPanelKind(getAttribute(atts, QStringLiteral("type")));
            // Recording starts before any control of this panel is added.
            if (m_recordPanelWidgets)
                pPanel->beginRecordingWidgets();
            pPanel->setModel(m_pRootComposite ? m_pRootComposite->model() : nullptr);
            m_pScene->addChild(pPanel);
            m_pPanel = pPanel;
        }
    } else if (localName == kConnection) {
        if (parent == QLatin1String("Connections")) {
            openScope(localName);
            if (m_pDeviceRoot) {
                const QString key = getAttribute(atts, QStringLiteral("name"));
                // A connection reuses the chassis its key names. An unknown key makes a new
                // chassis under the device root, labelled with the key.
                m_pChassis = findConnectionChassis(key);
                if (!m_pChassis) {
                    m_pChassis = new HChassis;
                    m_pDeviceRoot->addChild(m_pChassis);
                    m_pChassis->setLabel(key);
                }
            }
        }
    } else if (localName == kProject) {
        openScope(localName);
    } else if (localName == kCanvas) {
        openScope(localName);
        // The canvas is reset before its attributes are read, so values from an earlier canvas do
        // not remain.
        if (m_pCanvas)
            m_pCanvas->reset();
    } else if (localName == kProperty) {
        // Property names are taken only inside an open scope; they choose the route in handleText
        // and endElement.
        if (m_textFlag)
            m_propertyName = getAttribute(atts, QStringLiteral("name"));
    }
    return true;
}

bool XControlHandler::endElement(const QString &, const QString &localName, const QString &)
{
    popElement();
    // Scene and Panel only move the current composite back up. They never open a scope, so they
    // return before the scope check.
    if (localName == QLatin1String("Scene")) {
        m_pScene = m_pRootComposite;
        m_pPanel = m_pRootComposite;
        return true;
    }
    if (localName == QLatin1String("Panel")) {
        m_pPanel = m_pScene;
        return true;
    }
    // Any other element that ends inside the scope is reported only when it sits directly in a
    // Property, which closes one widget element or one attribute.
    if (localName != m_currentElement) {
        // The element that contains the one that ended.
        if (elementAt(m_depth - 1) != kProperty)
            return true;
        if (m_propertyName == kWidget) {
            if (m_pActiveControl)
                m_pActiveControl->endWidget(localName);
        } else if (m_propertyName == kAttributes) {
            // The ends of attributes in Project and Version scopes are not reported.
            if (m_currentElement == kControl) {
                if (m_pActiveControl)
                    m_pActiveControl->updateDecimals();
            } else if (m_currentElement == kConnection) {
                if (m_pChassis)
                    m_pChassis->connectionPropertyDone(localName);
            } else if (m_currentElement == kCanvas) {
                if (m_pCanvas)
                    m_pCanvas->propertyDone(localName);
            }
        }
        return true;
    }
    // The scope element itself has closed, and all per-scope state is cleared, so any text after
    // it is ignored until the next scope opens.
    m_textFlag = false;
    m_currentElement.clear();
    m_pActiveControl = nullptr;
    m_pChassis = nullptr;
    m_propertyName.clear();
    return true;
}

// Example: "\n    30\n  " holds a line break, so it takes the slow path. simplified() turns it
// into "&sp;&sp;&sp;&sp;30 &sp;&sp;", which comes back as "    30   ". Indentation alone, such as
// "\n    ", returns empty.
QString XControlHandler::normalizeText(const QString &text)
{
    // Most texts of a panel file are plain values ("30", "#336699", "Label
    // 1"): with nothing to collapse and no marker to undo, they stand as
    // they are, without the copies below.
    bool plain = true;
    bool blank = true;
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        if (c.isSpace() || c == QLatin1Char('&')) {
            plain = false;
            break;
        }
        blank = false;
    }
    if (plain)
        return blank ? QString() : text;
    if (text.trimmed().isEmpty())
        return QString();
    if (!text.contains(QLatin1Char(' ')))
        return text.simplified();
    QString marked = text;
    marked.replace(QLatin1Char(' '), kBlank);
    marked = marked.simplified();
    marked.replace(kBlank, QStringLiteral(" "));
    return marked;
}

bool XControlHandler::characters(const QString &ch)
{
    // Outside an open scope all text is ignored, including the text of controls the filter
    // skipped.
    if (!m_textFlag)
        return true;
    const QString text = normalizeText(ch);
    if (text.isEmpty())
        return true;
    // The text counts as one more level, so its element is the parent.
    pushElement(text);
    handleText(text);
    popElement();
    return true;
}

// Text goes to the widget first, then by scope to the attribute targets, and otherwise to the
// binding records block, nodeID, nodeCategory, id and connection.
void XControlHandler::handleText(const QString &text)
{
    const QString parent = parentElement();
    if (m_propertyName == kWidget) {
        processWidget(text);
        return;
    }
    if (m_propertyName == kAttributes) {
        if (m_currentElement == kControl) {
            if (m_pActiveControl)
                m_pActiveControl->setAttribute(grandparentElement(), parent, text);
        } else if (m_currentElement == kConnection) {
            if (m_pChassis)
                m_pChassis->setConnectionProperty(parent, text);
        } else if (m_currentElement == kCanvas) {
            if (m_pCanvas)
                m_pCanvas->setAttribute(parent, text);
        } else if (m_currentElement == kProject) {
            if (m_pProject)
                m_pProject->setValue(grandparentElement(), parent, text);
        } else if (m_currentElement == kVersion) {
            applyVersion(text);
        }
        return;
    }
    // Version texts outside an attributes property still count, as long as they sit in
    // fileVersion.
    if (m_currentElement == kVersion) {
        applyVersion(text);
        return;
    }
    // A block starts a new binding record and drops the node id and category of an earlier block.
    // To be used, they must follow the block in the file.
    if (parent == QLatin1String("block")) {
        m_blockName = text;
        m_nodeId = -1;
        m_nodeCategory.clear();
    } else if (parent == QLatin1String("nodeID")) {
        bool ok = false;
        const int id = text.toInt(&ok);
        // An unreadable id becomes 0, which, like the reset value -1, makes bindControlNode skip
        // the id lookup.
        m_nodeId = ok ? id : 0;
    } else if (parent == QLatin1String("nodeCategory")) {
        m_nodeCategory = text;
    } else if (parent == QLatin1String("id")) {
        bool ok = false;
        const quint32 id = text.toUInt(&ok);
        if (m_pActiveControl)
            m_pActiveControl->setId(ok ? id : 0);
    } else if (parent == QLatin1String("connection")) {
        // The connection binds with whatever block, nodeID and nodeCategory were read before it.
        bindControlNode(text);
    }
}

void XControlHandler::applyVersion(const QString &text)
{
    // Only text directly inside fileVersion sets the model's version text.
    if (parentElement() != QLatin1String("fileVersion"))
        return;
    if (m_pRootComposite && m_pRootComposite->model())
        m_pRootComposite->model()->setVersionText(text);
}

void XControlHandler::processWidget(const QString &text)
{
    if (!m_pActiveControl) {
        qDebug().noquote().nospace() << "m_pActiveControl not defined while trying to processWidget( " << text
                                     << ")";
        return;
    }
    m_pActiveControl->setWidgetAttribute(grandparentElement(), parentElement(), text);
}

HChassis *XControlHandler::findConnectionChassis(const QString &key) const
{
    if (!m_pDeviceRoot)
        return nullptr;
    // The key "Chassis|||7" splits into two parts and finds the chassis with node id 7; an
    // unreadable number searches for id 0. Any other key, including one with more parts, is
    // matched against the chassis label instead.
    const QStringList parts = key.split(QStringLiteral("|||"));
    HNode *pFound = nullptr;
    if (parts.size() == 2 && parts.first() == kChassis) {
        bool ok = false;
        const int nodeId = parts.at(1).toInt(&ok);
        pFound = m_pDeviceRoot->findByCategoryAndNodeID(kChassis, ok ? nodeId : 0);
    } else {
        pFound = m_pDeviceRoot->findByCategoryAndProperty(kChassis, QStringLiteral("label"), key);
    }
    // A found node that is not an HChassis gives null.
    return qobject_cast<HChassis *>(pFound);
}

void XControlHandler::bindControlNode(const QString &connection)
{
    if (!m_pActiveControl || !m_pDeviceRoot)
        return;
    HChassis *pChassis = findConnectionChassis(connection);
    if (!pChassis)
        return;
    HNode *pNode = nullptr;
    // The lookup tries category and node id when both are set, then the block name as a label
    // within the chassis, and last makes a new HBlock. So once its chassis is found, a control
    // always gets a node.
    if (m_nodeId > 0 && !m_nodeCategory.isEmpty())
        pNode = pChassis->findByCategoryAndNodeID(m_nodeCategory, m_nodeId);
    if (!pNode)
        pNode = pChassis->findByProperty(QStringLiteral("label"), m_blockName);
    if (!pNode) {
        auto *pBlock = new HBlock;
        pBlock->setLabel(m_blockName);
        pChassis->addChild(pBlock);
        pNode = pBlock;
    }
    m_pActiveControl->setNode(pNode);
    if (pNode->title() == QLatin1String("Group") && pNode->typenum() == QLatin1String("3"))
        pNode->setLabel(m_blockName);
    // The node is marked used and finishes parsing each time a control binds to it.
    pNode->setUsed(true);
    pNode->finishParsing();
}
