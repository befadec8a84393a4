/*
 * Tests the reader that turns a design project XML file into a device tree. Each case builds a
 * small design or loads a fixture, runs it through XmlFileReader with an XVPJHandler (directly or
 * through parseProjectXml), and then checks the chassis, nodes, flags and proxy settings placed
 * under an HRoot. The helpers in the anonymous namespace build XML by string concatenation: design
 * wraps the nodes, node wraps the properties, and processor supplies one main chassis. They walk
 * the tree by index until childAt returns null. init clears the stored proxy settings and sends
 * every message box the handler would show into m_boxTitles and m_boxTexts, so no dialog waits for
 * a user; cleanup removes that hook.
 */
#include "VrTest.h"

#include "SourceTree.h"
#include "amplifiers/PARXProtocol.h"
#include "devices/HAudioIO.h"
#include "devices/HBlock.h"
#include "devices/HChassis.h"
#include "devices/HGroup.h"
#include "devices/HParameterSet.h"
#include "devices/HParameterSetList.h"
#include "devices/HRoot.h"
#include "devices/ParseProjectXml.h"
#include "devices/ProxySettings.h"
#include "devices/RCGroup.h"
#include "devices/XVPJHandler.h"
#include "project/MProject.h"
#include "project/UArchive.h"
#include "project/XmlFileReader.h"
#include "roomcombine/HRCGroup.h"
#include "roomcombine/HRCRoom.h"

#include <QBuffer>
#include <QDir>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>

namespace {

// Maps a fixture name to a path under the design folder of the source tree's test data. The file
// need not exist, and missingFile relies on that.
QString fixture(const QString &name)
{
    return SourceTree::testData(QStringLiteral("design/") + name);
}

// Returns a QSettings by value, opened on the same organisation and application names the proxy
// code uses, so every call reaches the same store the reader writes. init clears it so that a
// stored address from one case cannot change the next.
QSettings proxySettings()
{
    return QSettings(ProxySettings::organisation(), ProxySettings::application());
}

// A design file around the given content of "Nodes".
QByteArray design(const QByteArray &nodes, const QByteArray &rest = QByteArray(),
                  const QByteArray &version = "4.3")
{
    // The encoding declaration matches the single-byte text windowsFile writes. rest goes between
    // the Project start tag and Nodes, so cases can add project-level elements such as the proxy
    // entries. The default version 4.3 is one the version table accepts.
    return "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n<Project version=\"" + version
           + "\">\n" + rest + "<Nodes>\n" + nodes + "</Nodes>\n</Project>\n";
}

// Values are pasted in raw, so callers must pass text that is already valid inside an XML
// attribute.
QByteArray prop(const QByteArray &name, const QByteArray &value)
{
    return "<Property name=\"" + name + "\" value=\"" + value + "\" />\n";
}

QByteArray node(const QByteArray &className, const QByteArray &title, const QByteArray &label,
                const QByteArray &extraAttributes = QByteArray(),
                const QByteArray &extraContent = QByteArray())
{
    // The short class name gets a fixed namespace prefix. extraAttributes go into the start tag.
    // extraContent goes after the title and label properties but before the end tag, so nested
    // elements such as a LogicView land inside this node.
    return "<Node className=\"Halvern.Quillon.Nodes." + className + "\" " + extraAttributes + ">\n"
           + prop("title", title) + prop("label", label) + extraContent + "</Node>\n";
}

// A node with a device type, an address and the main flag forms the main chassis of the synthetic
// designs. Cases put it first because a node read before any chassis is deleted, as
// nodeBeforeAnyChassis shows.
QByteArray processor(const QByteArray &label = "Processor", const QByteArray &title = "DXR-880")
{
    return node("Wren", title, label, QByteArray(),
                prop("deviceType", "DXR-880") + prop("ipAddress", "127.0.0.1")
                    + prop("isMainDXR", "True"));
}

// Parses in-memory XML into pRoot and returns the reader's result. Without pHandler a local
// handler is used and destroyed on return, so a case that must query handler state afterwards
// passes its own.
bool parseText(HNode *pRoot, const QByteArray &xml, XVPJHandler *pHandler = nullptr)
{
    // QBuffer wraps a non-const QByteArray, so the argument is copied first. The buffer must not
    // outlive bytes, and it doesn't, because both are locals of this call.
    QByteArray bytes = xml;
    QBuffer buffer(&bytes);
    XVPJHandler own;
    // Binds to the caller's handler when one is given, otherwise to own. own is constructed either
    // way.
    XVPJHandler &handler = pHandler ? *pHandler : own;
    // setRoot has to come before parse so that placed nodes have a tree to go into.
    handler.setRoot(pRoot);
    return XmlFileReader::parse(buffer, handler);
}

// qobject_cast returns null for a null child as well as for a child that is not a chassis, so the
// CHASSIS_AT check below covers both an index past the end and a node of the wrong type.
HChassis *chassisAt(HRoot &root, int index)
{
    return qobject_cast<HChassis *>(root.childAt(index));
}

// The chassis at an index of the root as a new variable; fails the case
// when there is none, so that a fault fails one case instead of crashing the
// whole test program on a null pointer.
#define CHASSIS_AT(name, root, index)          \
    HChassis *name = chassisAt(root, index);   \
    QVERIFY2(name, "no chassis at index " #index " of the device tree")

// A child of a node, checked the same way.
#define CHILD_AT(name, pParent, index)         \
    HNode *name = (pParent)->childAt(index);   \
    QVERIFY2(name, "no child at index " #index " of " #pParent)

// Labels come out in child order. The loop stops at the first index where childAt is null, so it
// only sees children numbered contiguously from 0.
QStringList childLabels(const HNode *pNode)
{
    QStringList labels;
    for (int i = 0; pNode->childAt(i); ++i)
        labels << pNode->childAt(i)->label();
    return labels;
}

// Returns the first child with the label, or null if there is none. With duplicate labels, such as
// the two "Hall" blocks of the full design, the lower index wins.
HNode *childLabelled(const HNode *pNode, const QString &label)
{
    for (int i = 0; pNode->childAt(i); ++i) {
        if (pNode->childAt(i)->label() == label)
            return pNode->childAt(i);
    }
    return nullptr;
}

// Every node of the subtree, the top one included.
QList<HNode *> subtree(HNode *pNode)
{
    // Depth-first preorder: each node comes before its children, and each child's subtree follows
    // in index order. Recursion is as deep as the tree.
    QList<HNode *> nodes{pNode};
    for (int i = 0; pNode->childAt(i); ++i)
        nodes << subtree(pNode->childAt(i));
    return nodes;
}

} // namespace

// Qt Test runs each private slot as one case, with init before it and cleanup after it. A slot
// ending in _data supplies the rows for the slot of the same name.
class TestXVPJHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fullDesign();
    void fullDesignAssignments();
    void unassignedGroupsAndSetsArePruned();
    void projectRecord();
    void version_data();
    void version();
    void unknownChassisDropsItsNodes();
    void rejectedLastChassisKeepsTheMainChassisNodes();
    void arrayAcceptedByName();
    void mainChassisFoundLater();
    void proxySettingsFromTheDesign();
    void storedProxyAddressWins();

    void classNamePrefixes();
    void portAndPinIndex_data();
    void portAndPinIndex();
    void roomGroupAssignment_data();
    void roomGroupAssignment();
    void nodeBeforeAnyChassis();
    void logicViewOfLogicBlock();
    void logicViewOfOtherBlock();
    void malformedFileKeepsWhatWasPlaced();
    void windowsFile();
    void mergeUpdatesInPlace();
    void missingFile();
    void demoDesign();

private:
    QList<QMessageBox *> m_boxes;
    // Titles and texts of the boxes the handler asked to show, in order, filled by the runner set
    // in init. Entry i of both lists belongs to the same box.
    QStringList m_boxTitles;
    QStringList m_boxTexts;
};

void TestXVPJHandler::init()
{
    // A temporary QSettings on the shared store. clear removes every key the proxy code may have
    // stored in an earlier case.
    proxySettings().clear();
    m_boxTitles.clear();
    m_boxTexts.clear();
    // The runner replaces showing the box. Returning Ok lets the handler carry on at once, and the
    // text is kept for the case to check.
    XVPJHandler::setMessageBoxRunner([this](QMessageBox &box) {
        m_boxTitles << box.windowTitle();
        m_boxTexts << box.text();
        return int(QMessageBox::Ok);
    });
}

void TestXVPJHandler::cleanup()
{
    // The runner lambda captures this, so it has to be removed before the test object is gone.
    XVPJHandler::setMessageBoxRunner(nullptr);
}

// Reads the full fixture into a fresh tree. The last argument false asks for a plain read, while
// mergeUpdatesInPlace passes true. The case checks the chassis fields, the child order and the
// fields every placed node inherits from the design.
void TestXVPJHandler::fullDesign()
{
    HRoot root;
    MProject project;
    QVERIFY(parseProjectXml(&root, fixture(QStringLiteral("full.vpj")), &project, false));

    // The root holds only chassis, in file order: the main processor first, then the expander.
    QCOMPARE(childLabels(&root), (QStringList{"Main Processor", "Expander"}));
    CHASSIS_AT(pMain, root, 0);
    CHASSIS_AT(pExpander, root, 1);
    QCOMPARE(pMain->title(), QStringLiteral("DXR-880 (Main)"));
    QCOMPARE(pMain->platform(), QStringLiteral("DXR"));
    QCOMPARE(pMain->ipAddress(), QStringLiteral("127.0.0.1"));
    QCOMPARE(pMain->serialPort(), QStringLiteral("10055"));
    QCOMPARE(pMain->typenum(), QStringLiteral("1"));
    QVERIFY(pMain->hasFlags(HNode::MainChassisFlag | HNode::PlacedFlag));
    QCOMPARE(pExpander->ipAddress(), QStringLiteral("127.0.0.1"));
    QCOMPARE(pExpander->serialPort(), QStringLiteral("10056"));
    QVERIFY(!pExpander->hasFlags(HNode::MainChassisFlag));
    // Reading makes no connection.
    QCOMPARE(pMain->transport(), nullptr);

    // The delay block is not kept and the contact input has no node.
    QCOMPARE(childLabels(pMain),
             (QStringList{"Mic Inputs", "Zone Outputs", "Lobby Gain", "Source Select", "Hall",
                          "Hall", "All Zones", "Source Choice", "Unused Group", "Hall Group",
                          "Morning", "Evening", "Night", "Lobby Scenes"}));
    QCOMPARE(childLabels(pExpander), (QStringList{"Expander Mics", "Expander Gain"}));

    // The first two children are the input and output cards. direction tells them apart, and the
    // input's typenum comes from the design.
    auto *pInputs = qobject_cast<HAudioIO *>(pMain->childAt(0));
    QVERIFY(pInputs);
    QCOMPARE(pInputs->cardType(), QStringLiteral("AIN-4"));
    QCOMPARE(pInputs->direction(), int(HAudioIO::Input));
    QCOMPARE(pInputs->typenum(), QStringLiteral("5"));
    auto *pOutputs = qobject_cast<HAudioIO *>(pMain->childAt(1));
    QVERIFY(pOutputs);
    QCOMPARE(pOutputs->direction(), int(HAudioIO::Output));
    auto *pGain = qobject_cast<HBlock *>(pMain->childAt(2));
    QVERIFY(pGain);
    QCOMPARE(pGain->maxText(), QStringLiteral("12"));
    QCOMPARE(pGain->minText(), QStringLiteral("-60"));
    // Properties nested in the node's element belong to it.
    QCOMPARE(pGain->channel(), 2);

    // Visits every node below the root. The label in the failure message names the node that lacks
    // the placed flag.
    for (HNode *pNode : subtree(&root)) {
        if (pNode == &root)
            continue;
        QVERIFY2(pNode->hasFlags(HNode::PlacedFlag), qPrintable(pNode->label()));
        // The reader hands the design's fields to what it places; rooms are
        // made by their group.
        if (!qobject_cast<HRCRoom *>(pNode)) {
            QCOMPARE(pNode->mainChassis(), pMain);
            QVERIFY(pNode->arxProxyOnPc());
            QCOMPARE(pNode->arxProxyIpOnPc(), QStringLiteral("127.0.0.1"));
        }
        // Below a chassis every node talks through the chassis's protocol.
        if (!pNode->hasFlags(HNode::ChassisFlag))
            QCOMPARE(pNode->protocol(), pNode->findChassisAncestor()->protocol());
    }
    // Design nodes are never pruned for not being used.
    QVERIFY(!pGain->hasFlags(HNode::PrunableFlag));
    // Index 1 of the expander is Expander Gain, per the label list checked above.
    CHILD_AT(pExpanderGain, pExpander, 1);
    QVERIFY(!pExpanderGain->hasFlags(HNode::PrunableFlag));
}

// Checks the values the handler copies onto groups, parameter sets, set lists and room-combining
// groups from the design's assignment data.
void TestXVPJHandler::fullDesignAssignments()
{
    HRoot root;
    QVERIFY(parseProjectXml(&root, fixture(QStringLiteral("full.vpj")), nullptr, false));
    CHASSIS_AT(pMain, root, 0);

    auto *pLevels = qobject_cast<HGroup *>(childLabelled(pMain, QStringLiteral("All Zones")));
    auto *pSelector = qobject_cast<HGroup *>(childLabelled(pMain, QStringLiteral("Source Choice")));
    QVERIFY(pLevels && pSelector);
    QCOMPARE(pLevels->typenum(), QStringLiteral("1"));
    QCOMPARE(pLevels->id(), QStringLiteral("1"));
    QCOMPARE(pSelector->typenum(), QStringLiteral("3"));
    // The selector group's target id and its options come from its own entries, so later sets
    // cannot add options to it.
    QCOMPARE(pSelector->targetID(), 5);
    // The "Assign" entries of a later parameter set do not reach the group.
    QCOMPARE(pSelector->options(), (QStringList{"<1>", "<2>", "<3>", "Guest Mic"}));

    auto *pMorning = qobject_cast<HParameterSet *>(childLabelled(pMain, QStringLiteral("Morning")));
    QVERIFY(pMorning);
    QCOMPARE(pMorning->title(), QStringLiteral("Scene11"));
    QCOMPARE(pMorning->id(), QStringLiteral("41"));

    auto *pList = qobject_cast<HParameterSetList *>(childLabelled(pMain, QStringLiteral("Lobby Scenes")));
    QVERIFY(pList);
    // ids and names are checked separately and need not pair up: the list keeps three ids (41, 42,
    // 99) but only two names.
    QCOMPARE(pList->ids(), (QList<int>{41, 42, 99}));
    QCOMPARE(pList->names(), (QStringList{"Morning", "Evening"}));

    auto *pRoomGroup = qobject_cast<HRCGroup *>(childLabelled(pMain, QStringLiteral("Hall Group")));
    QVERIFY(pRoomGroup);
    QCOMPARE(childLabels(pRoomGroup), (QStringList{"[Hall-North]", "[Hall-South]"}));
    // The second room of the group is South. Its id and nodeID come from its own block, and it
    // shares the main chassis's protocol like any other node below it.
    auto *pSouth = qobject_cast<HRCRoom *>(pRoomGroup->childAt(1));
    QVERIFY(pSouth);
    QCOMPARE(pSouth->id(), QStringLiteral("2"));
    QCOMPARE(pSouth->nodeID(), 8);
    QCOMPARE(pSouth->protocol(), pMain->protocol());
    // findGroup(1) must find the group by its number, so the room-combine table on the chassis is
    // filled during reading.
    QCOMPARE(pMain->roomCombineInfo()->findGroup(1)->name(), QStringLiteral("Hall Group"));
}

// pruneIfNotUsed should remove exactly the unassigned group and the unassigned set from the main
// chassis. Comparing against the list taken before also shows that the order of the rest is kept
// and that the expander is untouched.
void TestXVPJHandler::unassignedGroupsAndSetsArePruned()
{
    HRoot root;
    QVERIFY(parseProjectXml(&root, fixture(QStringLiteral("full.vpj")), nullptr, false));
    CHASSIS_AT(pMain, root, 0);
    const QStringList before = childLabels(pMain);

    root.pruneIfNotUsed();
    QStringList expected = before;
    expected.removeAll(QStringLiteral("Unused Group"));
    expected.removeAll(QStringLiteral("Night"));
    QCOMPARE(childLabels(pMain), expected);
    CHASSIS_AT(pExpander, root, 1);
    QCOMPARE(childLabels(pExpander), (QStringList{"Expander Mics", "Expander Gain"}));
}

// Checks that project-level text fields and numbered comment slots of the fixture reach the
// MProject record passed to the reader.
void TestXVPJHandler::projectRecord()
{
    HRoot root;
    MProject project;
    QVERIFY(parseProjectXml(&root, fixture(QStringLiteral("full.vpj")), &project, false));
    QCOMPARE(project.siteName(), QStringLiteral("Fixture Hall"));
    QCOMPARE(project.businessManagerEmail(), QStringLiteral("ann@example.com"));
    QCOMPARE(project.engineerName(), QStringLiteral("Ben Example"));
    QCOMPARE(project.customerAddress(), QStringLiteral("2 Test Road"));
    QCOMPARE(project.comment(1), QStringLiteral("First"));
    QCOMPARE(project.comment(6), QStringLiteral("Sixth"));
}

// Each row gives the whole version attribute, whether the file opens, and the version text the
// error box should quote. 4.20 opens but 4.19 does not, so the minor part is compared as an
// integer (20 > 2 > 19 is false for 19): read as decimals, 4.19 would exceed 4.2. 10.0 opens
// because the major part alone decides. A row without the attribute quotes an empty version.
void TestXVPJHandler::version_data()
{
    QTest::addColumn<QByteArray>("attribute"); // the whole attribute, empty for none
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("shown");

    QTest::newRow("4.3") << QByteArray("version=\"4.3\"") << true << "";
    QTest::newRow("4.2 itself") << QByteArray("version=\"4.2\"") << true << "";
    QTest::newRow("4.20") << QByteArray("version=\"4.20\"") << true << "";
    QTest::newRow("10.0") << QByteArray("version=\"10.0\"") << true << "";
    QTest::newRow("4.19") << QByteArray("version=\"4.19\"") << false << "4.19";
    QTest::newRow("3.9") << QByteArray("version=\"3.9\"") << false << "3.9";
    QTest::newRow("not a number") << QByteArray("version=\"new\"") << false << "new";
    QTest::newRow("missing") << QByteArray() << false << "";
}

void TestXVPJHandler::version()
{
    QFETCH(QByteArray, attribute);
    QFETCH(bool, opens);
    QFETCH(QString, shown);
    // Built by hand rather than with design() so that the row can leave the version attribute out
    // entirely.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<Project " + attribute + ">\n<Nodes>\n"
                           + processor() + "</Nodes>\n</Project>\n";
    // A refused version must log a fatal reader warning that mentions 4.2. The Project start tag
    // sits on the second line of this XML, after the declaration.
    if (!opens)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Fatal error on line 2 .*4\\.2")));
    HRoot root;
    XVPJHandler handler;
    QCOMPARE(parseText(&root, xml, &handler), opens);
    // versionRefused separates a version refusal from other parse failures, and it is false
    // whenever the file opens.
    QCOMPARE(handler.versionRefused(), !opens);
    if (opens) {
        QCOMPARE(root.childCount(), 1);
        QVERIFY(m_boxTitles.isEmpty());
        return;
    }
    // Nothing after the refused start tag is read.
    QCOMPARE(root.childCount(), 0);
    // Exactly one box is shown for a refused file.
    QCOMPARE(m_boxTitles, QStringList{QStringLiteral("Open Varolin Designer File Error")});
    QVERIFY2(m_boxTexts.at(0).startsWith(
                 QStringLiteral("Varolin Remote builder cannot open this file. (version: ") + shown
                 + QStringLiteral(")\n\n")),
             qPrintable(m_boxTexts.at(0)));
    // The text names the lowest version accepted and the menu path for updating firmware.
    QVERIFY(m_boxTexts.at(0).contains(QLatin1String("4.2")));
    QVERIFY(m_boxTexts.at(0).contains(QLatin1String("System->Update Firmware")));
}

// The fixture's unknown device type is logged once as a warning. The two debug lines mean two
// nodes were deleted because no chassis was active. A later known chassis (the amplifier) is
// accepted again, so a rejection lasts only until the next chassis.
void TestXVPJHandler::unknownChassisDropsItsNodes()
{
    HRoot root;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("string QX-9000$")));
    QTest::ignoreMessage(QtDebugMsg, "ActiveChassis is null. Deleting parsed node.");
    QTest::ignoreMessage(QtDebugMsg, "ActiveChassis is null. Deleting parsed node.");
    QVERIFY(parseProjectXml(&root, fixture(QStringLiteral("unknownchassis.vpj")), nullptr, false));

    QCOMPARE(childLabels(&root), (QStringList{"Main Processor", "Amplifier"}));
    CHASSIS_AT(pMain, root, 0);
    QCOMPARE(childLabels(pMain), (QStringList{"Main Gain", "All Gains"}));
    CHASSIS_AT(pAmplifier, root, 1);
    QCOMPARE(pAmplifier->platform(), QStringLiteral("AV"));
    QCOMPARE(childLabels(pAmplifier), (QStringList{"Amplifier Outputs"}));
    // findByProperty searches the whole tree, so a null result shows the dropped node was not
    // placed anywhere else.
    QCOMPARE(root.findByProperty(QStringLiteral("label"), QStringLiteral("Future Gain")), nullptr);
}

// In this fixture the file ends on a rejected chassis, so the handler has no active chassis when
// parsing finishes. The main chassis must still keep its nodes and links.
void TestXVPJHandler::rejectedLastChassisKeepsTheMainChassisNodes()
{
    HRoot root;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("string QX-9000$")));
    XVPJHandler handler;
    QFile file(fixture(QStringLiteral("lastrejected.vpj")));
    handler.setRoot(&root);
    // Uses the reader directly rather than parseProjectXml so that the handler's state can be
    // queried after parsing.
    QVERIFY(XmlFileReader::parse(file, handler));
    QCOMPARE(handler.activeChassis(), nullptr);

    QCOMPARE(childLabels(&root), QStringList{"Main Processor"});
    CHASSIS_AT(pMain, root, 0);
    QCOMPARE(childLabels(pMain), (QStringList{"Main Gain", "Main Level", "Opening", "Scenes"}));
    auto *pList = qobject_cast<HParameterSetList *>(childLabelled(pMain, QStringLiteral("Scenes")));
    QVERIFY(pList);
    QCOMPARE(pList->names(), QStringList{"Opening"});
    for (const QString &label : {QStringLiteral("Main Level"), QStringLiteral("Opening"),
                                 QStringLiteral("Scenes")}) {
        const HNode *pNode = childLabelled(pMain, label);
        QVERIFY2(pNode, qPrintable(label));
        // None of these is flagged prunable, so a later pruneIfNotUsed would keep them even though
        // reading ended with no active chassis.
        QVERIFY(!pNode->hasFlags(HNode::PrunableFlag));
    }
}

// The array device is recognised by name. It takes its own platform and port and is marked as a
// status device.
void TestXVPJHandler::arrayAcceptedByName()
{
    HRoot root;
    QVERIFY(parseProjectXml(&root, fixture(QStringLiteral("ventra.vpj")), nullptr, false));
    CHASSIS_AT(pArray, root, 0);
    QCOMPARE(pArray->platform(), QStringLiteral("Ventra"));
    QCOMPARE(pArray->serialPort(), QStringLiteral("49494"));
    QCOMPARE(pArray->ipAddress(), QStringLiteral("127.0.0.1"));
    QVERIFY(pArray->isStatusDevice());
    QCOMPARE(childLabels(pArray), QStringList{"Array Control"});
}

// In this fixture the amplifier chassis comes before the main chassis. chassisList keeps file
// order.
void TestXVPJHandler::mainChassisFoundLater()
{
    HRoot root;
    XVPJHandler handler;
    QFile file(fixture(QStringLiteral("arx.vpj")));
    handler.setRoot(&root);
    QVERIFY(XmlFileReader::parse(file, handler));

    CHASSIS_AT(pArx, root, 0);
    CHASSIS_AT(pMain, root, 1);
    QCOMPARE(handler.mainChassis(), pMain);
    QCOMPARE(handler.chassisList(), (QList<HChassis *>{pArx, pMain}));
    // Every chassis learns the main chassis when it is found; the card
    // placed before that keeps none.
    QCOMPARE(pArx->mainChassis(), pMain);
    QCOMPARE(pMain->mainChassis(), pMain);
    CHILD_AT(pCard, pArx, 0);
    // The card was placed before the main chassis was read and is expected to keep a null main
    // chassis: finding the main chassis updates the chassis that are already known, not the nodes
    // below them.
    QCOMPARE(pCard->mainChassis(), nullptr);

    // The amplifier's objects are wired, and nothing is connected.
    QVERIFY(pArx->isArx());
    QVERIFY(pArx->arxProtocol());
    QCOMPARE(pArx->arxProtocol()->deviceAddress(), QStringLiteral("127.0.0.1"));
    QCOMPARE(pArx->transport(), nullptr);
    // The design has no proxy entries, so neither the handler nor the chassis is marked to run the
    // proxy on the PC.
    QVERIFY(!handler.runArxProxyOnPcOnly());
    QVERIFY(!pArx->arxProxyOnPc());
}

// The design carries two RunARXProxyOnPC entries, with PCProxyOnly first and RTCProxy after it.
// The address entry is written to the stored settings together with the key that marks it as set.
void TestXVPJHandler::proxySettingsFromTheDesign()
{
    HRoot root;
    XVPJHandler handler;
    QVERIFY(parseText(&root,
                      design(processor(), "<RunARXProxyOnPC value=\"PCProxyOnly\" />\n"
                                          "<ARXProxyIpOnPC value=\"127.0.0.1\" />\n"
                                          "<RunARXProxyOnPC value=\"RTCProxy\" />\n"),
                      &handler));
    // The mark is never set back.
    QVERIFY(handler.runArxProxyOnPcOnly());
    QCOMPARE(handler.arxProxyIpOnPc(), QStringLiteral("127.0.0.1"));
    const QSettings settings = proxySettings();
    QCOMPARE(settings.value(ProxySettings::arxIpKey()).toString(), QStringLiteral("127.0.0.1"));
    QVERIFY(settings.value(ProxySettings::isArxIpSetKey()).toBool());
    CHASSIS_AT(pMain, root, 0);
    QVERIFY(pMain->arxProxyOnPc());
}

void TestXVPJHandler::storedProxyAddressWins()
{
    // The user cleared the address the first design brought.
    proxySettings().setValue(ProxySettings::isArxIpSetKey(), true);
    // Each proxySettings() call makes a separate QSettings object, and both writes go to the same
    // store the handler reads.
    proxySettings().setValue(ProxySettings::arxIpKey(), QString());
    HRoot root;
    XVPJHandler handler;
    QVERIFY(parseText(&root, design(processor(), "<ARXProxyIpOnPC value=\"127.0.0.1\" />\n"), &handler));
    // Because the store marks the address as set, the design's address is ignored. The handler,
    // the chassis and the store all keep the stored value.
    QCOMPARE(handler.arxProxyIpOnPc(), QString());
    CHASSIS_AT(pMain, root, 0);
    QCOMPARE(pMain->arxProxyIpOnPc(), QString());
    QCOMPARE(proxySettings().value(ProxySettings::arxIpKey()).toString(), QString());
}

// Four cards with different class-name forms: the prefixed long name, the prefixed short name, a
// bare name without the namespace prefix (and without a title), and a GPO card. The first three
// must each become an HAudioIO child, and the GPO card must make no child.
void TestXVPJHandler::classNamePrefixes()
{
    HRoot root;
    const QByteArray cards = node("Devices.Input", "Input 1", "A", "cardType=\"AIN-4\"")
                             + node("Input", "Input 2", "B", "cardType=\"AIN-4\"")
                             + "<Node className=\"Devices.Output\" cardType=\"AOUT-4\">"
                             + prop("label", "C") + "</Node>\n"
                             + node("Devices.GPO", "GPO", "D");
    QVERIFY(parseText(&root, design(processor() + cards)));
    CHASSIS_AT(pMain, root, 0);
    QCOMPARE(childLabels(pMain), (QStringList{"A", "B", "C"}));
    for (int i = 0; i < 3; ++i)
        QVERIFY(qobject_cast<HAudioIO *>(pMain->childAt(i)));
}

// portIndex falls back to 0 and pinIndex to -1 when the attribute is absent, empty or not a
// number. Both are read in decimal, so "08" gives 8 and "12" gives 12.
void TestXVPJHandler::portAndPinIndex_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<int>("pinIndex");
    QTest::newRow("both") << QByteArray("portIndex=\"2\" pinIndex=\"5\"") << 2 << 5;
    QTest::newRow("none") << QByteArray() << 0 << -1;
    QTest::newRow("empty pin") << QByteArray("portIndex=\"1\" pinIndex=\"\"") << 1 << -1;
    QTest::newRow("pin not a number") << QByteArray("pinIndex=\"x\"") << 0 << -1;
    QTest::newRow("port not a number") << QByteArray("portIndex=\"x\" pinIndex=\"0\"") << 0 << 0;
    // Card slots are counted in decimal: slot 12 is not 0x12, slot 08 is 8.
    QTest::newRow("two-digit slot") << QByteArray("portIndex=\"12\" pinIndex=\"10\"") << 12 << 10;
    QTest::newRow("leading zero") << QByteArray("portIndex=\"08\"") << 8 << -1;
}

void TestXVPJHandler::portAndPinIndex()
{
    QFETCH(QByteArray, attributes);
    HRoot root;
    // typeNumber comes before the row's attributes, and the trailing space does no harm when the
    // row adds none.
    QVERIFY(parseText(&root, design(processor()
                                    + node("Input", "Input 1", "Card",
                                           "cardType=\"AIN-4\" typeNumber=\"5\" " + attributes))));
    CHASSIS_AT(pMain, root, 0);
    CHILD_AT(pCard, pMain, 0);
    QTEST(pCard->portIndex(), "portIndex");
    QTEST(pCard->pinIndex(), "pinIndex");
    // typenum comes from the typeNumber attribute whatever the row's port and pin are.
    QCOMPARE(pCard->typenum(), QStringLiteral("5"));
}

// Each row gives the group id used everywhere in the design and the room labels the group should
// end with.
void TestXVPJHandler::roomGroupAssignment_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QStringList>("rooms");
    QTest::newRow("group 1") << QByteArray("1") << QStringList{"[Hall-North]", "[Hall-South]"};
    QTest::newRow("group 12") << QByteArray("12") << QStringList{"[Hall-North]", "[Hall-South]"};
    // An id of 0 (or below, or not a number) names no group: the entry is
    // refused, builds no rooms and leaves the group unused.
    QTest::newRow("group 0") << QByteArray("0") << QStringList();
    QTest::newRow("group -1") << QByteArray("-1") << QStringList();
    QTest::newRow("not a number") << QByteArray("x") << QStringList();
}

// A room-combining group with two rooms, assigned by its id.
void TestXVPJHandler::roomGroupAssignment()
{
    QFETCH(QByteArray, id);
    QFETCH(QStringList, rooms);
    // Captures id by reference, so both rooms carry the row's group number. Both blocks share the
    // label "Hall"; the expected labels combine that label with roomName.
    auto room = [&id](const QByteArray &nodeId, const QByteArray &number, const QByteArray &name) {
        return node("RoomCombiner", "Standard Room Combiner", "Hall", "typeNumber=\"30\"",
                    prop("nodeID", nodeId) + prop("roomNumber", number) + prop("rcGroupNumber", id)
                        + prop("roomName", name));
    };
    // The same id appears in each room's rcGroupNumber, in the RCGroup definition and in the
    // Assignment entry. Only the Nodes section belongs to the device tree; the two later sections
    // carry the group and its assignment.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<Project version=\"4.3\">\n<Nodes>\n" + processor()
                           + room("7", "1", "North") + room("8", "2", "South")
                           + "</Nodes>\n<RCGroups>\n<RCGroup id=\"" + id + "\">\n"
                           + prop("label", "Hall Group") + prop("nodeID", "30") + prop("index", "1")
                           + "</RCGroup>\n</RCGroups>\n<Assignment>\n<RCGroup id=\"" + id
                           + "\" />\n</Assignment>\n</Project>\n";
    HRoot root;
    QVERIFY(parseText(&root, xml));
    CHASSIS_AT(pMain, root, 0);
    const HNode *pGroup = childLabelled(pMain, QStringLiteral("Hall Group"));
    QVERIFY(pGroup);
    QCOMPARE(childLabels(pGroup), rooms);
    // A group that built no rooms is flagged prunable. After pruning it stays only when rooms were
    // built.
    QCOMPARE(pGroup->hasFlags(HNode::PrunableFlag), rooms.isEmpty());
    root.pruneIfNotUsed();
    QCOMPARE(childLabelled(pMain, QStringLiteral("Hall Group")) != nullptr, !rooms.isEmpty());
}

// The gain comes before any chassis and is deleted, with a debug message. The processor that
// follows is still placed, with no children.
void TestXVPJHandler::nodeBeforeAnyChassis()
{
    HRoot root;
    QTest::ignoreMessage(QtDebugMsg, "ActiveChassis is null. Deleting parsed node.");
    QVERIFY(parseText(&root, design(node("Gain", "Gain", "Early Gain") + processor())));
    QCOMPARE(childLabels(&root), QStringList{"Processor"});
    CHASSIS_AT(pMain, root, 0);
    QVERIFY(childLabels(pMain).isEmpty());
}

void TestXVPJHandler::logicViewOfLogicBlock()
{
    HRoot root;
    const QByteArray view = "<LogicView>\n<Nodes>\n" + node("Gain", "Gain", "Inner Gain")
                            + "</Nodes>\n</LogicView>\n" + prop("scriptFile", "toggleff.js");
    QVERIFY(parseText(&root, design(processor() + node("Logic", "Logic", "Toggle", QByteArray(), view)
                                    + node("Gain", "Gain", "After"))));
    CHASSIS_AT(pMain, root, 0);
    // The inner node makes nothing and does not end the logic block early:
    // the property after the view still reaches it.
    QCOMPARE(childLabels(pMain), (QStringList{"Toggle", "After"}));
    CHILD_AT(pToggle, pMain, 0);
    QCOMPARE(pToggle->scriptFile(), QStringLiteral("toggleff.js"));
}

void TestXVPJHandler::logicViewOfOtherBlock()
{
    HRoot root;
    const QByteArray view = "<LogicView>\n<Nodes>\n" + node("Gain", "Gain", "Inner Gain")
                            + "</Nodes>\n</LogicView>\n";
    // For a block that is not a logic block, the nested LogicView node is expected to replace the
    // open outer one, so only the inner label is placed.
    QVERIFY(parseText(&root, design(processor() + node("Gain", "Gain", "Outer Gain", QByteArray(), view))));
    // The nested node replaces the open one, which is dropped (and freed).
    CHASSIS_AT(pMain, root, 0);
    QCOMPARE(childLabels(pMain), QStringList{"Inner Gain"});
}

void TestXVPJHandler::malformedFileKeepsWhatWasPlaced()
{
    HRoot root;
    // The last Property start tag is not self-closed, so the Node end tag that follows does not
    // match and the reader must fail.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<Project version=\"4.3\">\n<Nodes>\n" + processor()
                           + node("Gain", "Gain", "Placed") + "<Node className=\"Gain\">\n"
                           + prop("title", "Gain") + "<Property name=\"label\" value=\"Open\">\n"
                           + "</Node>\n";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Fatal error on line")));
    QVERIFY(!parseText(&root, xml));
    CHASSIS_AT(pMain, root, 0);
    // The node completed before the error stays placed. The node still open at the error is not
    // placed.
    QCOMPARE(childLabels(pMain), QStringList{"Placed"});
}

void TestXVPJHandler::windowsFile()
{
    // As the design software writes it: Windows-1252 bytes, CR LF line ends.
    QByteArray bytes = design(processor() + node("Gain", "Gain", "Caf\xe9 Gain"));
    // Every line end, including those written by design(), becomes CR LF.
    bytes.replace("\n", "\r\n");
    // Writes into the current directory. WriteOnly truncates a file left there by an earlier run.
    const QString path = QDir::currentPath() + QStringLiteral("/windows.vpj");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    HRoot root;
    QVERIFY(parseProjectXml(&root, path, nullptr, false));
    CHASSIS_AT(pMain, root, 0);
    QCOMPARE(childLabels(pMain), QStringList{QStringLiteral("Caf\u00e9 Gain")});
}

// Reads the full fixture, then reads it again with merging on. The case expects the existing nodes
// to be updated in place rather than replaced.
void TestXVPJHandler::mergeUpdatesInPlace()
{
    HRoot root;
    QVERIFY(parseProjectXml(&root, fixture(QStringLiteral("full.vpj")), nullptr, false));
    const QList<HNode *> before = subtree(&root);
    CHASSIS_AT(pMain, root, 0);
    // The room-combine table answers findRoom(1, 1) after the first read.
    QVERIFY(pMain->roomCombineInfo()->findRoom(1, 1));

    QVERIFY(parseProjectXml(&root, fixture(QStringLiteral("full.vpj")), nullptr, true));
    const QList<HNode *> after = subtree(&root);
    // The same nodes, each placed again; the parsed copies are gone.
    QCOMPARE(QSet<HNode *>(after.cbegin(), after.cend()), QSet<HNode *>(before.cbegin(), before.cend()));
    QCOMPARE(chassisAt(root, 0), pMain);
    for (HNode *pNode : after) {
        if (pNode != &root)
            QVERIFY2(pNode->hasFlags(HNode::PlacedFlag), qPrintable(pNode->label()));
    }
    // The tables were started afresh and filled again by the merged blocks.
    QVERIFY(pMain->roomCombineInfo()->findRoom(1, 2));
}

void TestXVPJHandler::missingFile()
{
    HRoot root;
    // An absent file makes the reader return false and leaves the tree empty.
    QVERIFY(!parseProjectXml(&root, fixture(QStringLiteral("absent.vpj")), nullptr, false));
    QCOMPARE(root.childCount(), 0);
}

void TestXVPJHandler::demoDesign()
{
    // Opens the demo archive from the program's resources and takes the path of the .vpj file it
    // holds.
    QVERIFY(UArchive::instance().open(QStringLiteral(":/data/Varolin/Demo.cpz")));
    const QString path = UArchive::instance().extractedPath(QStringLiteral(".vpj"));
    QVERIFY(!path.isEmpty());

    // Any warning logged from here on fails the case, so the demo design must read without a
    // single warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    HRoot root;
    MProject project;
    QVERIFY(parseProjectXml(&root, path, &project, false));
    // The demo holds three chassis: the processor, the amplifier and the loudspeaker array, in
    // that order.
    QCOMPARE(root.childCount(), 3);
    CHASSIS_AT(pChassis, root, 0);
    QCOMPARE(pChassis->title(), QStringLiteral("DXR-880"));
    QCOMPARE(pChassis->ipAddress(), QStringLiteral("127.0.0.1"));
    QCOMPARE(pChassis->controlPort(), quint16(10055));
    QCOMPARE(pChassis->chassisKey(), QStringLiteral("Chassis|||1"));
    QCOMPARE(childLabels(pChassis), (QStringList{"Music Gain", "Mic Gain", "Mic Inputs", "Zone Out",
                                                 "Music Source", "Logic Out", "Zone Volume",
                                                 "Hall Rooms", "Morning", "Conference",
                                                 "Evening Concert", "Hall Scenes"}));
    // The drop lists' parameter-set list, with its sets in order.
    HNode *pScenes = root.findByCategoryAndNodeID(QStringLiteral("ParameterSetLists"), 60);
    QVERIFY(pScenes);
    QCOMPARE(pScenes->title(), QStringLiteral("PSetList"));
    QStringList setNames;
    QList<int> setIds;
    // parameterSets fills both lists in set order and returns true. The ids 61 to 63 line up with
    // the three names.
    QVERIFY(pScenes->parameterSets(&setNames, &setIds));
    QCOMPARE(setNames, (QStringList{"Morning", "Conference", "Evening Concert"}));
    QCOMPARE(setIds, (QList<int>{61, 62, 63}));
    // The amplifier with its inputs and outputs, the meters' I/O indexes.
    CHASSIS_AT(pAmplifier, root, 1);
    QVERIFY(pAmplifier->isArx());
    QCOMPARE(pAmplifier->chassisKey(), QStringLiteral("Chassis|||10"));
    QCOMPARE(pAmplifier->controlPort(), quint16(10055));
    QCOMPARE(childLabels(pAmplifier),
             (QStringList{"In 1", "In 2", "Out A", "Out B", "Out C", "Out D"}));
    CHILD_AT(pOutB, pAmplifier, 3);
    // The fourth amplifier child (index 3) is Out B, with pin index 1.
    QCOMPARE(pOutB->pinIndex(), 1);
    QVERIFY(pAmplifier->arxProtocol());
    // The panels find their blocks by chassis key, category and node id.
    HNode *pMusic = root.findByCategoryAndNodeID(QStringLiteral("Blocks"), 2);
    QVERIFY(pMusic);
    QCOMPARE(pMusic->label(), QStringLiteral("Music Gain"));
    QCOMPARE(project.siteName(), QStringLiteral("Demo Site"));
    // The loudspeaker array, on this machine at its own port.
    CHASSIS_AT(pArray, root, 2);
    QCOMPARE(pArray->platform(), QStringLiteral("Ventra"));
    QCOMPARE(pArray->ipAddress(), QStringLiteral("127.0.0.1"));
    QCOMPARE(pArray->controlPort(), quint16(49494));
    QVERIFY(pArray->isStatusDevice());
    // The array's protocol object carries the same name as its platform.
    QCOMPARE(pArray->protocol()->protocolName(), QStringLiteral("Ventra"));
}

// The test class is declared in this .cpp file with Q_OBJECT, so its meta-object code comes from
// the generated .moc file included right after.
VR_TEST_MAIN(TestXVPJHandler)
#include "tst_xvpjhandler.moc"
