/*
 * Tests the model class through ModelFixture, which supplies the view item, the canvas and the
 * model under test. Panel-dependent cases write a temporary project with writePanel, load it
 * through loadProject and then read the bounds of the current panel's widgets after layout,
 * centring or paging. The rest check values the model writes into its interface and the singletons
 * it wires up and releases. One case runs a bare model with no fixture, so no interface is
 * present, and one checks path-to-name extraction.
 */
#include "VrTest.h"

#include "ModelFixture.h"
#include "SourceTree.h"

#include "app/MModel.h"
#include "app/MQmlInterface.h"
#include "controls/VModeManager.h"
#include "app/VQmlFrame.h"
#include "controls/CCanvas.h"
#include "controls/CComposite.h"
#include "controls/WDelegate.h"
#include "controls/WWidgetFactory.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <memory>

namespace {
// A panel file with one scene whose pages each hold a label 200 wide at
// the left edge.
QString writePanel(const QStringList &pages)
{
    // The file goes in the current directory and is overwritten by each call; an empty return
    // tells the caller it could not be opened.
    const QString path = QDir::current().filePath(QStringLiteral("pages.cpf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QString panels;
    // Every page gets the same Title label 200 wide at x 0, so pages differ only by name; arg puts
    // the page name into %1.
    for (const QString &page : pages) {
        panels += QStringLiteral(R"(
				<Panel name="%1" type="complete">
					<Controls>
						<Control name="Title" type="Label">
							<id>1</id>
							<Property name="widget">
								<label>
									<x>0</x>
									<y>0</y>
									<width>200</width>
									<height>100</height>
								</label>
							</Property>
							<Property name="attributes" />
						</Control>
					</Controls>
				</Panel>)")
                      .arg(page);
    }
    // All panels go into the single scene "Only" in the order given, so the first name becomes
    // page 0.
    file.write(QStringLiteral(R"(<?xml version="1.0"?>
<VDS>
	<Scenes>
		<Scene name="Only">
			<Panels>%1
			</Panels>
		</Scene>
	</Scenes>
</VDS>
)")
                   .arg(panels)
                   .toUtf8());
    return path;
}
} // namespace

class TestMModel : public QObject
{
    Q_OBJECT

private slots:
    void scaleFollowsTheViewHeight();
    void scaleUnchangedWithoutViewHeight();
    void centerNeedsFlagOrToneEqPanel_data();
    void centerNeedsFlagOrToneEqPanel();
    void pagesFitTheControlArea_data();
    void pagesFitTheControlArea();
    void applySkinWritesTheInterface();
    void initializeWiresFactoryAndRoots();
    void destructionReleasesSingletons();
    void worksWithoutInterface();
    void fileName_data();
    void fileName();
};

// The expected values follow from the fixture's view size and its maxControlHeight of 340; one
// computed scale of 2.0 shows up in viewScale and pixelScale alike.
void TestMModel::scaleFollowsTheViewHeight()
{
    ModelFixture f;
    MQmlInterface *pInterface = f.model->getInterface();
    QVERIFY(pInterface);
    QCOMPARE(pInterface->property("maxControlHeight").toInt(), 340);
    QVERIFY(f.model->layoutCanvas());
    QCOMPARE(f.model->viewScale(), 2.0f);
    QCOMPARE(pInterface->property("viewScale").toDouble(), 2.0);
    QCOMPARE(pInterface->property("textSize").toInt(), 24);
    QCOMPARE(pInterface->property("pixelScale").toDouble(), 2.0);
}

void TestMModel::scaleUnchangedWithoutViewHeight()
{
    ModelFixture f;
    const float before = f.model->viewScale();
    // With a zero height there is nothing to scale against: computeViewScale fails, the earlier
    // scale stays, and layoutCanvas fails as well.
    f.viewItem.setHeight(0);
    QVERIFY(!f.model->computeViewScale());
    QCOMPARE(f.model->viewScale(), before);
    QVERIFY(!f.model->layoutCanvas());
}

void TestMModel::centerNeedsFlagOrToneEqPanel_data()
{
    QTest::addColumn<QString>("horizcenter");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("paged");
    QTest::addColumn<bool>("centred");
    // Columns are the horizcenter attribute, the page name (empty skips loading), whether a plain
    // Start page is shown first, and the centring expected.
    QTest::newRow("flag on, no page") << "1" << QString() << false << true;
    QTest::newRow("flag off, no page") << "0" << QString() << false << false;
    QTest::newRow("flag on") << "1" << "Main" << false << true;
    QTest::newRow("flag off") << "0" << "Main" << false << false;
    // Only the exact spelling "ToneEQ" in the page name centres: the "Tone EQ" and lowercase
    // "toneeq" rows expect the label to stay at the left.
    QTest::newRow("flag off, ToneEQ page") << "0" << "Mixer ToneEQ" << false << true;
    QTest::newRow("flag off, Tone EQ page") << "0" << "Tone EQ" << false << false;
    // The page shown first is a plain one; the operator pages on to the
    // row's page.
    QTest::newRow("flag on, paged on") << "1" << "Main" << true << true;
    QTest::newRow("flag off, paged on") << "0" << "Main" << true << false;
    QTest::newRow("flag off, paged to a ToneEQ page") << "0" << "Mixer ToneEQ" << true << true;
    QTest::newRow("flag off, paged to a Tone EQ page") << "0" << "Tone EQ" << true << false;
    QTest::newRow("flag off, paged to a toneeq page") << "0" << "Mixer toneeq" << true << false;
}

// The load ends with the refresh chain, which centres the pages in the
// view's width; paging to a ToneEQ page centres it too. A page that is not
// centred keeps its label at the left.
void TestMModel::centerNeedsFlagOrToneEqPanel()
{
    QFETCH(QString, horizcenter);
    QFETCH(QString, page);
    QFETCH(bool, paged);
    QFETCH(bool, centred);
    ModelFixture f;
    f.canvas.setAttribute("horizcenter", horizcenter);
    if (!page.isEmpty()) {
        // When paged, Start is page 0 and the row's page is page 1, which is why showPage(1)
        // reaches it.
        const QString path = writePanel(paged ? QStringList{QStringLiteral("Start"), page} : QStringList{page});
        QVERIFY(!path.isEmpty());
        f.model->loadProject(path);
        QVERIFY(f.model->currentPanel());
        if (paged) {
            QCOMPARE(f.model->currentPanel()->name(), QStringLiteral("Start"));
            // Start is a plain page, so its label leaves the left edge exactly when the flag is
            // on.
            QCOMPARE(f.model->currentPanel()->childAt(0)->bounds().x() > 0, horizcenter == QLatin1String("1"));
            QVERIFY(f.model->showPage(1));
        }
        QCOMPARE(f.model->currentPanel()->name(), page);
        const QRectF b = f.model->currentPanel()->childAt(0)->bounds();
        QVERIFY(b.width() > 0);
        // Centred means equal margins, so 2x + w equals the view width; for example, a view 1000
        // wide with a label 400 wide puts x at 300.
        if (centred)
            QCOMPARE(qRound(2 * b.x() + b.width()), qRound(f.viewItem.width()));
        else
            QCOMPARE(b.x(), 0.0);
    }
    // centerControls also reports the decision on its own, which covers the rows with no page
    // loaded, where only the flag decides.
    QCOMPARE(f.model->centerControls(), centred);
}

void TestMModel::pagesFitTheControlArea_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("top"); // of the highest widget, as designed
    // A 7-inch landscape canvas at 96 dpi: its control area.
    QTest::newRow("widgets from y 10") << 0 << 10.0;
    QTest::newRow("widgets from y 0") << 1 << 0.0;
}

// The lowest widget of every page ends inside the control area, above the
// status row; a page that starts at y 0 keeps its scale.
void TestMModel::pagesFitTheControlArea()
{
    QFETCH(int, page);
    QFETCH(double, top);
    ModelFixture f;
    const qreal height = 274.7;
    f.viewItem.setSize(QSizeF(585, height));
    f.model->loadProject(SourceTree::testData(QStringLiteral("panels/lowpage.cpf")));
    QVERIFY(f.model->layoutCanvas());
    f.model->centerControls();
    QVERIFY(f.model->showPage(page));
    CComposite *pPanel = f.model->currentPanel();
    QVERIFY(pPanel);
    QCOMPARE(pPanel->childCount(), 3);
    // highest starts at the view height and lowest at 0, so the first child's bounds replace both.
    qreal highest = height;
    qreal lowest = 0;
    for (int i = 0; i < pPanel->childCount(); ++i) {
        const QRectF b = pPanel->childAt(i)->bounds();
        highest = qMin(highest, b.top());
        lowest = qMax(lowest, b.bottom());
    }
    // Designed from top to 290: scaled by the height over 290.
    const qreal factor = float(height) / 290.0f;
    QVERIFY2(qAbs(highest - top * factor) < 0.01, qPrintable(QString::number(highest)));
    QVERIFY2(qAbs(lowest - height) < 0.01, qPrintable(QString::number(lowest)));
}

void TestMModel::applySkinWritesTheInterface()
{
    ModelFixture f;
    // The later Green call brings the accent colour and the arrow image from the Accent folder;
    // the canvas colour checked is the one left after both calls.
    QVERIFY(f.model->applySkin("Dark"));
    QVERIFY(f.model->applySkin("Green"));
    MQmlInterface *pInterface = f.model->getInterface();
    QCOMPARE(pInterface->property("canvasColor").value<QColor>(), QColor("#464949"));
    QCOMPARE(pInterface->property("accentColor").value<QColor>(), QColor("#8BC34A"));
    QCOMPARE(f.model->getInterfaceProperty("downArrow").toString(),
             QString("../../images/skins/Accent/Green/arrow_down.png"));
}

void TestMModel::initializeWiresFactoryAndRoots()
{
    ModelFixture f;
    QVERIFY(f.model->root());
    QVERIFY(f.model->scenes());
    QCOMPARE(f.model->scenes()->kind(), QString("Scenes"));
    QVERIFY(f.model->project());
    WWidgetFactory *pFactory = WDelegate::instance()->factory();
    QVERIFY(pFactory);
    QCOMPARE(pFactory->parentItem(), &f.viewItem);
    QCOMPARE(pFactory->model(), f.model.get());
    QVERIFY(pFactory->context());
    // The timer is found by its object name "polling"; initialisation creates it but leaves it
    // stopped.
    auto *pTimer = f.model->findChild<QTimer *>("polling");
    QVERIFY(pTimer);
    QVERIFY(!pTimer->isActive());
}

void TestMModel::destructionReleasesSingletons()
{
    QObject canvasItem;
    {
        ModelFixture f;
        VModeManager::instance()->setCanvasItem(&canvasItem);
        QVERIFY(WDelegate::instance()->factory());
    }
    // Fresh instances: nothing of the old model's is left behind.
    QVERIFY(!VModeManager::instance()->canvasItem());
    QVERIFY(!WDelegate::instance()->factory());
}

void TestMModel::worksWithoutInterface()
{
    // Without the fixture the model has no interface, so each call must return an empty or default
    // value and the timeout slot must run without one.
    MModel model;
    model.initialize();
    QVERIFY(!model.getInterfaceProperty("connectInd").isValid());
    QVERIFY(!model.layoutCanvas());
    QVERIFY(!model.centerControls());
    QVERIFY(model.getSkinName().isEmpty());
    QVERIFY(model.getIsScaleMultiply());
    model.onExtraRefreshTimerTimeout();
}

void TestMModel::fileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("name");
    // A path with no slash yields an empty name, and only the last dot separates the extension.
    QTest::newRow("keep extension") << "/x/Archive/Demo.cpf" << true << "Demo.cpf";
    QTest::newRow("cut extension") << "/x/Archive/Demo.cpf" << false << "Demo";
    QTest::newRow("no slash") << "Demo.cpf" << true << "";
    QTest::newRow("no dot") << "/x/Demo" << false << "Demo";
    QTest::newRow("last dot only") << "/x/a.b.cpz" << false << "a.b";
}

void TestMModel::fileName()
{
    QFETCH(QString, path);
    QFETCH(bool, keep);
    // QTEST reads the "name" column itself, so that column needs no QFETCH.
    QTEST(MModel::fileName(path, keep), "name");
}

VR_TEST_MAIN(TestMModel)
#include "tst_mmodel.moc"
