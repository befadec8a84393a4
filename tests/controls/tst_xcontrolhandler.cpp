/*
 * Drives XControlHandler through XmlFileReader over panel documents, written to disk or held in a
 * QBuffer, and checks what the handler builds. It checks the scene, panel and control tree under a
 * root CComposite, the device node each control is bound to, and the values it writes into the
 * canvas, project and chassis. Each test wires the handler with setRootComposite and, as needed,
 * setDeviceRoot, setCanvas, setProject or setControlFilter before parsing. DeviceTree supplies a
 * fixed chassis with blocks and groups for lookups to hit or miss. A fake widget factory is
 * installed once, and init empties the transform registry before every test.
 */
#include "VrTest.h"

#include "FakeWidgetFactory.h"
#include "NodeProperties.h"
#include "comms/TTransform.h"
#include "controls/CCanvas.h"
#include "controls/CComposite.h"
#include "controls/TTransformFactory.h"
#include "controls/WDelegate.h"
#include "controls/WWidget.h"
#include "controls/XControlHandler.h"
#include "devices/HBlock.h"
#include "devices/HChassis.h"
#include "devices/HGroup.h"
#include "devices/HRoot.h"
#include "project/MProject.h"
#include "project/XmlFileReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// Holds non-ASCII characters, so the label only compares equal if both fixture encodings are read
// back to the same text.
const QString kLabelText = QString::fromUtf8("Hall \u010D \u4E0D\u4E8C");

// Builds the panel document. %1 becomes the encoding named in the XML declaration, and %2 becomes
// the label control's name and title.
QString panelFile(const QString &encoding)
{
    // The three connections cover a chassis key whose node id 30216 is in DeviceTree, a key with
    // node id 999 that is not, and a key that is a plain label. The Lobby controls and Hall
    // controls exercise the lookup cases the test checks one by one.
    QString text = QStringLiteral(R"(<?xml version="1.0" encoding="%1"?>
<VDS>
	<Version>
		<appVersion>4.3.0</appVersion>
		<fileVersion>3.0</fileVersion>
	</Version>
	<Connections>
		<Connection name="Chassis|||30216">
			<Property name="attributes">
				<title>DXR-880</title>
				<ipaddress>10.0.0.9</ipaddress>
				<platform>DXR</platform>
			</Property>
		</Connection>
		<Connection name="Chassis|||999">
			<Property name="attributes">
				<ipaddress>10.0.0.10</ipaddress>
			</Property>
		</Connection>
		<Connection name="Lobby Amp">
			<Property name="attributes">
				<ipaddress>10.0.0.11</ipaddress>
			</Property>
		</Connection>
	</Connections>
	<Property name="stray" />
	<Canvas>
		<Property name="attributes">
			<device>Desktop 10.1in</device>
			<skin>Dark</skin>
			<accent>Green</accent>
			<orientation>2</orientation>
			<text></text>
		</Property>
	</Canvas>
	<Project>
		<Property name="attributes">
			<Facility>
				<name>Test  Site </name>
			</Facility>
		</Property>
	</Project>
	<Scenes>
		<Scene name="Lobby">
			<Panels>
				<Panel name="Main" type="complete">
					<Controls>
						<Control name="First" type="Button">
							<connection>Chassis|||30216</connection>
							<id>4294967296</id>
							<Property name="attributes" />
						</Control>
						<Control name="Fader" type="Slider">
							<block>Gain1</block>
							<nodeID>5</nodeID>
							<nodeCategory>Blocks</nodeCategory>
							<connection>Chassis|||30216</connection>
							<id>42</id>
							<Property name="widget">
								<slider>
									<x>10</x>
									<y>20</y>
									<width>50</width>
									<height>200</height>
								</slider>
								<dropsite>
									<x>1</x>
								</dropsite>
							</Property>
							<Property name="attributes">
								<range>
									<index1>2</index1>
									<format>nn.n</format>
									<transform>grpV</transform>
								</range>
							</Property>
						</Control>
						<Control name="Selector" type="Button">
							<block>Sel</block>
							<nodeID>0</nodeID>
							<nodeCategory>Groups</nodeCategory>
							<connection>Chassis|||30216</connection>
							<Property name="attributes" />
						</Control>
						<Control name="Reuse" type="Button">
							<connection>Chassis|||30216</connection>
							<Property name="attributes" />
						</Control>
					</Controls>
				</Panel>
			</Panels>
		</Scene>
		<Scene name="Hall">
			<Panels>
				<Panel name="Only">
					<Controls>
						<Control name="%2" type="Label">
							<id>43</id>
							<Property name="widget">
								<label>
									<x>0</x>
									<y>0</y>
									<width>100</width>
									<height>20</height>
									<title>%2</title>
								</label>
							</Property>
							<Property name="attributes" />
						</Control>
						<Control name="Lost" type="Button">
							<block>Gone</block>
							<connection>Chassis|||999</connection>
						</Control>
						<Control name="Amp" type="Slider">
							<block>Amp Out</block>
							<connection>Lobby Amp</connection>
						</Control>
						<Control name="Zone" type="DropList">
							<block>Lobby Zone</block>
							<nodeID>21</nodeID>
							<nodeCategory>Groups</nodeCategory>
							<connection>Chassis|||30216</connection>
						</Control>
						<Control name="Zone Level" type="Slider">
							<block>Hall Level</block>
							<nodeID>22</nodeID>
							<nodeCategory>Groups</nodeCategory>
							<connection>Chassis|||30216</connection>
						</Control>
						<Control name="Bar Zone" type="DropList">
							<block>Bar Select</block>
							<nodeID>23</nodeID>
							<nodeCategory>Groups</nodeCategory>
							<connection>Chassis|||30216</connection>
						</Control>
					</Controls>
				</Panel>
			</Panels>
		</Scene>
	</Scenes>
</VDS>
)");
    // A two-argument arg call replaces both placeholders in one pass, so a percent sign inside
    // either value is not taken as a further placeholder.
    return text.arg(encoding, kLabelText);
}

// Writes the fixture into the current directory and returns its path, or an empty string when the
// file can't be opened, which the caller checks. With utf16 set, the bytes are big-endian UTF-16
// behind a byte-order mark, and the declaration says UTF-16 to match.
QString writeFixture(const QString &name, bool utf16)
{
    const QString path = QDir::current().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    if (utf16) {
        QStringEncoder encoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        file.write(encoder.encode(panelFile(QStringLiteral("UTF-16"))));
    } else {
        file.write(panelFile(QStringLiteral("UTF-8")).toUtf8());
    }
    return path;
}

// Gives the handler a device tree to search: an HRoot with one chassis, whose node id 30216
// matches the fixture's first connection key. The chassis holds two blocks and four groups, and
// the member pointers let tests compare which node a control was bound to.
struct DeviceTree
{
    DeviceTree()
    {
        pChassis = new HChassis;
        pChassis->setNodeID(30216);
        pChassis->setLabel("Main DXR");
        root.addChild(pChassis);
        // Node id 5 and label Gain1 are what the Fader control's nodeID and block name point to.
        pGain = new HBlock;
        pGain->setNodeID(5);
        pGain->setLabel("Gain1");
        pChassis->addChild(pGain);
        // Sel has node id 9, not 0, so the Selector control, whose nodeID is 0, can reach it only
        // by its label.
        pSelector = new HBlock;
        pSelector->setNodeID(9);
        pSelector->setLabel("Sel");
        pChassis->addChild(pSelector);
        // What a lookup by nodeID 0 in "Groups" would find.
        pOtherGroup = addGroup({"groupType=Level", "title=Group", "label=Other"});
        // Node ids 21, 22 and 23 match the Hall panel's Zone, Zone Level and Bar Zone controls.
        // Their groupType and title differ so the test can see which group takes over the
        // control's block text.
        pZoneSelector = addGroup({"groupType=Selector", "title=Group", "label=Zone A", "nodeID=21"});
        pZoneLevel = addGroup({"groupType=Level + Mute", "title=Group", "label=Zone B", "nodeID=22"});
        pOtherTitle = addGroup({"groupType=Selector", "title=Selector", "label=Zone C", "nodeID=23"});
    }

    // Reads key=value properties into a new group and calls finishParsing before addChild, so the
    // group is complete by the time the chassis holds it.
    HGroup *addGroup(const QStringList &properties)
    {
        auto *pGroup = new HGroup;
        NodeProperties::read(*pGroup, properties);
        pGroup->finishParsing();
        pChassis->addChild(pGroup);
        return pGroup;
    }

    HRoot root;
    HChassis *pChassis = nullptr;
    HBlock *pGain = nullptr;
    HBlock *pSelector = nullptr;
    HGroup *pOtherGroup = nullptr;
    HGroup *pZoneSelector = nullptr;
    HGroup *pZoneLevel = nullptr;
    HGroup *pOtherTitle = nullptr;
};
} // namespace

class TestXControlHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void normalizeText_data();
    void normalizeText();
    void readsThePanelFile_data();
    void readsThePanelFile();
    void controlFilter();
    void malformedFileKeepsWhatWasRead();
    void widgetLeafWithoutAControl();
    void connectionKey_data();
    void connectionKey();
};

void TestXControlHandler::initTestCase()
{
    // Set once for the whole run: widgets built from "widget" properties come from the fake
    // factory, whose geometry and item text the tests read.
    WDelegate::instance()->setFactory(new FakeWidgetFactory);
}

void TestXControlHandler::init()
{
    // Runs before every test, so transforms registered while one test binds its scenes do not
    // carry over into the next.
    TTransformFactory::clearRegistry();
}

// Read across the rows: plain spaces are kept, even at the ends, unless the text is only spaces. A
// run of tabs or of no-break spaces becomes one space. A line break beside a blank becomes a
// space, and whitespace holding line breaks is dropped at the ends. The &sp; marker becomes a
// space only when a blank stands beside it.
void TestXControlHandler::normalizeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks kept") << "  a  b " << "  a  b ";
    QTest::newRow("line break beside a blank") << "a\n b" << "a  b";
    QTest::newRow("indented word") << "\n\t\tword\n\t" << "word";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("tabs inside") << "a\t\tb" << "a b";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("plain value") << "#336699" << "#336699";
    QTest::newRow("no-break space") << QString::fromUtf8("a\u00a0\u00a0b") << "a b";
    QTest::newRow("marker text alone") << "a&sp;b" << "a&sp;b";
    QTest::newRow("marker text beside a blank") << "a &sp;b" << "a  b";
    QTest::newRow("ampersand") << "R&D 1" << "R&D 1";
}

void TestXControlHandler::normalizeText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(XControlHandler::normalizeText(text), expected);
}

// Runs the same document in both encodings, so every expectation below must hold however the bytes
// were encoded.
void TestXControlHandler::readsThePanelFile_data()
{
    QTest::addColumn<bool>("utf16");
    QTest::newRow("UTF-16 big-endian with BOM") << true;
    QTest::newRow("UTF-8") << false;
}

void TestXControlHandler::readsThePanelFile()
{
    QFETCH(bool, utf16);
    const QString path = writeFixture(QStringLiteral("panel.cpf"), utf16);
    QVERIFY(!path.isEmpty());
    DeviceTree tree;
    CComposite scenes;
    scenes.setKind("Scenes");
    CCanvas canvas;
    canvas.setAttribute("text", "Kept");
    MProject project;
    XControlHandler handler;
    handler.setRootComposite(&scenes);
    handler.setDeviceRoot(&tree.root);
    handler.setCanvas(&canvas);
    handler.setProject(&project);
    // parse returns false on a broken document, as malformedFileKeepsWhatWasRead shows, so true
    // here means the whole file was read.
    QVERIFY(XmlFileReader::parse(path, handler));

    // The connection entry overrides what the design said.
    QCOMPARE(tree.pChassis->ipAddress(), QString("10.0.0.9"));
    QCOMPARE(tree.pChassis->title(), QString("DXR-880"));
    QCOMPARE(canvas.skin(), QString("Dark"));
    QCOMPARE(canvas.accent(), QString("Green"));
    // The canvas "text" leaf is written without text: it changes nothing.
    QCOMPARE(canvas.text(), QString("Kept"));
    // The site name keeps its doubled and trailing spaces, in line with normalizeText keeping
    // plain blanks.
    QCOMPARE(project.siteName(), QString("Test  Site "));

    // The Version block and the stray top-level Property add no children: only the two Scene
    // elements do.
    QCOMPARE(scenes.childCount(), 2);
    auto *pLobby = qobject_cast<CComposite *>(scenes.childAt(0));
    QVERIFY(pLobby);
    QCOMPARE(pLobby->name(), QString("Lobby"));
    QCOMPARE(pLobby->kind(), QString("Panels"));
    auto *pMain = qobject_cast<CComposite *>(pLobby->childAt(0));
    QVERIFY(pMain);
    QCOMPARE(pMain->type(), QString("Panel"));
    // The Main panel's type="complete" maps to PanelComplete.
    QCOMPARE(pMain->panelKind(), int(CComposite::PanelComplete));
    QCOMPARE(pMain->childCount(), 4);

    // No "block" yet: the label "uninitialized" finds nothing and a block of
    // that name is made; the id does not fit 32 bits and reads as 0.
    CControl *pFirst = pMain->childAt(0);
    QVERIFY(pFirst->node());
    QCOMPARE(pFirst->node()->label(), QString("uninitialized"));
    QCOMPARE(pFirst->node()->parentNode(), tree.pChassis);
    QCOMPARE(pFirst->id(), 0u);

    CControl *pFader = pMain->childAt(1);
    QCOMPARE(pFader->kind(), QString("Slider"));
    QCOMPARE(pFader->node(), tree.pGain);
    QVERIFY(tree.pGain->isUsed());
    QCOMPARE(pFader->id(), 42u);
    // index1 is taken from the range element as is, while decimals is derived from the format:
    // nn.n has one digit after the point, giving 1. The element name is the tag of the attribute
    // group, range.
    QCOMPARE(pFader->attributes().index1(), 2);
    QCOMPARE(pFader->attributes().decimals(), 1);
    QCOMPARE(pFader->attributes().element(), QString("range"));
    // The dropsite is not a widget type: only the slider was made.
    QCOMPARE(pFader->widgets().size(), 1);
    // The rectangle is the slider's x, y, width and height in that order: 10, 20, 50, 200.
    QCOMPARE(pFader->widgets().first()->geometry(), QRectF(10, 20, 50, 200));

    // nodeID 0 skips the category lookup (which would find the group
    // "Other"): found by label.
    QVERIFY(tree.pOtherGroup->nodeID() == 0 && tree.pOtherGroup->category() == "Groups");
    QCOMPARE(pMain->childAt(2)->node(), tree.pSelector);
    // The last block name, id and category carry over.
    QCOMPARE(pMain->childAt(3)->node(), tree.pSelector);

    auto *pOnly = qobject_cast<CComposite *>(scenes.childAt(1)->childAt(0));
    QVERIFY(pOnly);
    // The Only panel has no type attribute and still reads as PanelComplete.
    QCOMPARE(pOnly->panelKind(), int(CComposite::PanelComplete));
    CControl *pLabel = pOnly->childAt(0);
    QCOMPARE(pLabel->name(), kLabelText);
    // The label title reaches the fake widget's item as its text property, so the non-ASCII text
    // has to survive both there and in the control name.
    QCOMPARE(pLabel->widgets().first()->item()->property("text").toString(), kLabelText);
    // A key with a node id that the design lacks adds a chassis that such
    // keys never find: the control stays without a node.
    QCOMPARE(pOnly->childAt(1)->node(), nullptr);
    // A chassis named by its label is found by later controls.
    HNode *pAmpBlock = pOnly->childAt(2)->node();
    QVERIFY(pAmpBlock);
    QCOMPARE(pAmpBlock->label(), QString("Amp Out"));
    QCOMPARE(pAmpBlock->parentNode()->label(), QString("Lobby Amp"));
    // The chassis found by label also takes its ipaddress from the connection entry.
    QCOMPARE(qobject_cast<HChassis *>(pAmpBlock->parentNode())->ipAddress(), QString("10.0.0.11"));
    // A selector group ("Group", typenum 3) takes the control's block text
    // as its label; any other group keeps its own.
    QCOMPARE(pOnly->childAt(3)->node(), tree.pZoneSelector);
    QCOMPARE(tree.pZoneSelector->label(), QString("Lobby Zone"));
    QCOMPARE(pOnly->childAt(4)->node(), tree.pZoneLevel);
    // Zone B's groupType gives typenum 1, so it is not a selector group and its label stays.
    QCOMPARE(tree.pZoneLevel->typenum(), QString("1"));
    QCOMPARE(tree.pZoneLevel->label(), QString("Zone B"));
    // Zone C has typenum 3 but the title Selector, so typenum 3 alone is not enough to take over
    // the label.
    QCOMPARE(pOnly->childAt(5)->node(), tree.pOtherTitle);
    QCOMPARE(tree.pOtherTitle->typenum(), QString("3"));
    QCOMPARE(tree.pOtherTitle->label(), QString("Zone C"));
    // The nodeID 0 group was never chosen, so its label is untouched.
    QCOMPARE(tree.pOtherGroup->label(), QString("Other"));

    // Transforms come only from bind, after parsing: before this call the Fader's transform is not
    // checked. Afterwards it is owned by the Gain1 block it was bound to.
    scenes.bind();
    QVERIFY(pFader->transform());
    QCOMPARE(pFader->transform()->ownerNode(), tree.pGain);
}

// With the filter set to Fader, only a control of that name is kept. Scenes and panels are still
// made, so Main keeps one of its four controls and the Hall panel keeps none.
void TestXControlHandler::controlFilter()
{
    const QString path = writeFixture(QStringLiteral("filter.cpf"), false);
    DeviceTree tree;
    CComposite scenes;
    XControlHandler handler;
    handler.setRootComposite(&scenes);
    handler.setDeviceRoot(&tree.root);
    handler.setControlFilter(QStringLiteral("Fader"));
    QVERIFY(XmlFileReader::parse(path, handler));
    CControl *pMain = scenes.childAt(0)->childAt(0);
    QCOMPARE(pMain->childCount(), 1);
    QCOMPARE(pMain->childAt(0)->name(), QString("Fader"));
    QCOMPARE(scenes.childAt(1)->childAt(0)->childCount(), 0);
}

// The document ends inside an unclosed Panel. parse fails, yet the Scene made before the break
// stays under the root.
void TestXControlHandler::malformedFileKeepsWhatWasRead()
{
    const QString path = QDir::current().filePath("broken.cpf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<VDS><Scenes><Scene name=\"A\"><Panels><Panel name=\"P\"></Panels>");
    file.close();
    CComposite scenes;
    XControlHandler handler;
    handler.setRootComposite(&scenes);
    // A match-all pattern absorbs one warning of whatever text the reader prints about the broken
    // XML.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    QVERIFY(!XmlFileReader::parse(path, handler));
    QCOMPARE(scenes.childCount(), 1);
}

// A widget property outside a control has no control to go to: one debug
// line with the text, written as it stands.
void TestXControlHandler::widgetLeafWithoutAControl()
{
    // A QBuffer serves as the source here in place of a file path.
    QBuffer file;
    file.setData("<VDS><Canvas><Property name=\"widget\"><frame><x>10</x></frame></Property></Canvas></VDS>");
    CComposite scenes;
    CCanvas canvas;
    XControlHandler handler;
    handler.setRootComposite(&scenes);
    handler.setCanvas(&canvas);
    // The message is compared whole, so the space before 10 in the parenthesis is part of what the
    // handler must print.
    QTest::ignoreMessage(QtDebugMsg, "m_pActiveControl not defined while trying to processWidget( 10)");
    QVERIFY(XmlFileReader::parse(file, handler));
    // Parsing still succeeds, and nothing reaches the scenes.
    QCOMPARE(scenes.childCount(), 0);
}

// Each row gives a connection key and the label of the chassis holding the control's block.
// Chassis|||6 matches the second chassis by id, and that chassis' label is itself a three-part
// key, which lets the three-part rows show that such text is matched as a label.
void TestXControlHandler::connectionKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("chassis"); // the label of the chassis found, empty for none
    QTest::newRow("Chassis and a node id") << "Chassis|||5" << "Main DXR";
    QTest::newRow("the other node id") << "Chassis|||6" << "Chassis|||5|||Hall";
    // Only a key of exactly two parts is a node id: one of three parts is
    // a label, even when its first two parts would name another chassis.
    QTest::newRow("three parts") << "Chassis|||5|||Hall" << "Chassis|||5|||Hall";
    QTest::newRow("three parts, no such label") << "Chassis|||6|||Hall" << "";
    QTest::newRow("a label") << "Main DXR" << "Main DXR";
    // Two parts led by anything but Chassis match neither by id nor by label, so the control gets
    // no node.
    QTest::newRow("two parts, not Chassis") << "Device|||5" << "";
}

// A control finds its chassis through the connection key of the panel file.
void TestXControlHandler::connectionKey()
{
    QFETCH(QString, key);
    QFETCH(QString, chassis);
    HRoot root;
    // The chassis labelled Chassis|||5|||Hall has node id 6, so one chassis can answer both an id
    // key and a label key.
    auto addChassis = [&root](int nodeId, const QString &label) {
        auto *pChassis = new HChassis;
        pChassis->setNodeID(nodeId);
        pChassis->setLabel(label);
        root.addChild(pChassis);
    };
    addChassis(5, QStringLiteral("Main DXR"));
    addChassis(6, QStringLiteral("Chassis|||5|||Hall"));
    QBuffer file;
    // Builds a one-control document with the row's key spliced in. The control has a block name
    // but no nodeID, so only the connection key steers the lookup.
    file.setData(QStringLiteral("<VDS><Scenes><Scene name=\"S\"><Panels><Panel name=\"P\" type=\"complete\">"
                                "<Controls><Control name=\"C\" type=\"Button\"><block>Gain1</block>"
                                "<connection>%1</connection></Control></Controls></Panel></Panels>"
                                "</Scene></Scenes></VDS>")
                     .arg(key)
                     .toUtf8());
    CComposite scenes;
    scenes.setKind("Scenes");
    XControlHandler handler;
    handler.setRootComposite(&scenes);
    handler.setDeviceRoot(&root);
    QVERIFY(XmlFileReader::parse(file, handler));
    QVERIFY(scenes.childAt(0) && scenes.childAt(0)->childAt(0));
    const CControl *pControl = scenes.childAt(0)->childAt(0)->childAt(0);
    QVERIFY(pControl);
    const HNode *pNode = pControl->node();
    // The block found hangs under the chosen chassis; a control without a node yields an empty
    // string, matching the rows that expect none.
    QCOMPARE(pNode ? pNode->parentNode()->label() : QString(), chassis);
}

VR_TEST_MAIN(TestXControlHandler)
#include "tst_xcontrolhandler.moc"
