/*
 * Tests WWidget, which reads panel attributes onto its QML root item and scales or lays that item
 * out inside a parent rectangle. It also covers colour properties read back as names, tone EQ
 * tooltips, and how the widget follows its protocol's online signal and its transport's connection
 * to block input and dim the item. Most tests build a WidgetOnItem first, because a widget with no
 * item, or with a root that is not a QQuickItem, must refuse every attribute and leave every
 * geometry call without effect.
 */
#include "VrTest.h"

#include "StubInterface.h"
#include "comms/PProtocol.h"
#include "controls/CControl.h"
#include "controls/WWidget.h"
#include "devices/HComposite.h"
#include "devices/HNode.h"

#include <QColor>
#include <QRegularExpression>
#include <QQuickItem>

#include <cmath>
#include <memory>

namespace {

// A widget inside its root item, as the factory leaves it.
struct WidgetOnItem
{
    // pRoot is declared before pWidget, so it exists when pWidget's initializer passes it on.
    WidgetOnItem()
        : pRoot(std::make_unique<QQuickItem>())
        , pWidget(new WWidget(pRoot.get()))
    {
        pWidget->setObjectName(QStringLiteral("widget"));
        pWidget->setWidget(pRoot.get());
    }

    std::unique_ptr<QQuickItem> pRoot;
    WWidget *pWidget;
};

using Attributes = QList<QPair<QString, QString>>;

class OnlineCountingWidget : public WWidget
{
public:
    // Records each notification in order, so a test can tell which protocol's signals still reach
    // the widget.
    void onOnlineStateChanged(bool online) override { states.append(online); }
    QList<bool> states;
};

// A widget of a kind that sends to its device, or one that only shows.
class InputWidget : public WWidget
{
public:
    // Lets a test choose whether the widget counts as one that sends to its device, which decides
    // whether it may be blocked.
    bool takesDeviceInput() const override { return takesInput; }
    bool takesInput = true;
};

// A transport with no connection to tell of, as UDP is.
class StatelessInterface : public StubInterface
{
public:
    // With no connection state, the widget has nothing to wait for and stays enabled.
    bool hasConnectionState() const override { return false; }
};

// How the widget's device is reached.
enum class Reach { NoProtocol, NoTransport, Stateless, Connected, Disconnected };

} // namespace

// Needed so that Reach can be used as a QTest data column.
Q_DECLARE_METATYPE(Reach)

class TestWWidget : public QObject
{
    Q_OBJECT

private slots:
    void fractions_data();
    void fractions();
    void idAndLink_data();
    void idAndLink();
    void zOrder_data();
    void zOrder();
    void rectAndTitle();
    void noItemHandlesNothing_data();
    void noItemHandlesNothing();
    void itemOfWrongTypeIsNotUsed();
    void sliderLabel_data();
    void sliderLabel();
    void scale_data();
    void scale();
    void layoutIn_data();
    void layoutIn();
    void relayout_data();
    void relayout();
    void colorProperty_data();
    void colorProperty();
    void isType();
    void toolTip_data();
    void toolTip();
    void protocolOnlineState();
    void inputWhileTheDeviceIsAway_data();
    void inputWhileTheDeviceIsAway();
    void inputFollowsTheConnection();
    void deviceLookupsWithoutTransform();
};

void TestWWidget::fractions_data()
{
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");

    // A fresh widget fills its parent: x and y at 0, width and height at 1.
    QTest::newRow("fresh") << Attributes{} << 0.0 << 0.0 << 1.0 << 1.0;
    // Each xfract or yfract sets the near edge and stretches the extent to the far side, so 0.25
    // gives width 0.75; a later widthfract then overrides it.
    QTest::newRow("xfract moves the near edge")
        << Attributes{{"xfract", "0.25"}} << 0.25 << 0.0 << 0.75 << 1.0;
    QTest::newRow("widthfract after xfract is taken as read")
        << Attributes{{"xfract", "0.25"}, {"widthfract", "0.5"}} << 0.25 << 0.0 << 0.5 << 1.0;
    // Repeating xfract 0.25 still gives width 0.75, not 0.5.
    QTest::newRow("same xfract twice")
        << Attributes{{"xfract", "0.25"}, {"xfract", "0.25"}} << 0.25 << 0.0 << 0.75 << 1.0;
    // A second yfract replaces the first, so 0.75 leaves height 0.25.
    QTest::newRow("yfract and heightfract")
        << Attributes{{"yfract", "0.5"}, {"yfract", "0.75"}} << 0.0 << 0.75 << 1.0 << 0.25;
    // Unparsable text becomes 0, which here makes the height 0.
    QTest::newRow("not a number is zero")
        << Attributes{{"heightfract", "half"}} << 0.0 << 0.0 << 1.0 << 0.0;
    // readAttribute refuses this name, which is why the loop below accepts a false result for it
    // alone.
    QTest::newRow("names are case-sensitive")
        << Attributes{{"XFract", "0.5"}} << 0.0 << 0.0 << 1.0 << 1.0;
}

void TestWWidget::fractions()
{
    QFETCH(Attributes, attributes);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, width);
    QFETCH(double, height);

    WidgetOnItem w;
    for (const auto &attribute : attributes)
        QVERIFY(w.pWidget->readAttribute(attribute.first, attribute.second)
                || attribute.first == QLatin1String("XFract"));
    QCOMPARE(w.pWidget->xFraction(), x);
    QCOMPARE(w.pWidget->yFraction(), y);
    QCOMPARE(w.pWidget->widthFraction(), width);
    QCOMPARE(w.pWidget->heightFraction(), height);
}

void TestWWidget::idAndLink_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<quint32>("expected");

    // id and link are read as unsigned 32-bit decimals; the largest value 4294967295 fits, while
    // 4294967296, negative and non-numeric text give 0.
    QTest::newRow("id") << "id" << "12" << 12u;
    QTest::newRow("id not a number") << "id" << "twelve" << 0u;
    QTest::newRow("id negative") << "id" << "-1" << 0u;
    QTest::newRow("id beyond 32 bits") << "id" << "4294967296" << 0u;
    QTest::newRow("id largest") << "id" << "4294967295" << 4294967295u;
    QTest::newRow("link in the panel") << "link" << "32769" << 32769u;
    QTest::newRow("link in the control") << "link" << "0" << 0u;
    // Hex text is not parsed, so 0x8001 gives 0 and not 32769.
    QTest::newRow("link hex text") << "link" << "0x8001" << 0u;
}

void TestWWidget::idAndLink()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(quint32, expected);

    WidgetOnItem w;
    // A stale value must be overwritten, also by a bad text.
    w.pWidget->readAttribute(name, QStringLiteral("7"));
    // readAttribute returns true for a name it knows even when the value does not parse.
    QVERIFY(w.pWidget->readAttribute(name, value));
    const quint32 actual = name == QLatin1String("id") ? w.pWidget->widgetId() : w.pWidget->linkId();
    QCOMPARE(actual, expected);
}

void TestWWidget::zOrder_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qreal>("expected");

    QTest::newRow("negative") << "-3" << qreal(-3);
    QTest::newRow("positive") << "4" << qreal(4);
    QTest::newRow("not a number") << "top" << qreal(0);
    // z takes integers only, so 1.5 is treated like text and gives 0.
    QTest::newRow("fraction is not an integer") << "1.5" << qreal(0);
}

void TestWWidget::zOrder()
{
    QFETCH(QString, value);
    QFETCH(qreal, expected);

    WidgetOnItem w;
    // z starts at 9, so a row that yields 0 proves the old z was replaced.
    w.pRoot->setZ(9);
    QVERIFY(w.pWidget->readAttribute(QStringLiteral("z"), value));
    QCOMPARE(w.pRoot->z(), expected);
}

void TestWWidget::rectAndTitle()
{
    WidgetOnItem w;
    const Attributes attributes{{"x", "10.5"}, {"y", "20"}, {"width", "30"}, {"height", "bad"},
                                {"title", "Main *LABEL*"}};
    for (const auto &attribute : attributes)
        QVERIFY(w.pWidget->readAttribute(attribute.first, attribute.second));
    // The bad height becomes 0, and the widget's geometry matches its item's.
    QCOMPARE(w.pWidget->geometry(), QRectF(10.5, 20, 30, 0));
    QCOMPARE(w.pWidget->itemGeometry(), QRectF(10.5, 20, 30, 0));
    // The title is stored verbatim, asterisks included.
    QCOMPARE(w.pWidget->itemText(), QStringLiteral("Main *LABEL*"));
    // Names are case-sensitive and unknown names are refused.
    QVERIFY(!w.pWidget->readAttribute(QStringLiteral("Title"), QStringLiteral("x")));
    QVERIFY(!w.pWidget->readAttribute(QStringLiteral("colour"), QStringLiteral("red")));

    w.pWidget->setItemGeometry(QRectF(1, 2, 3, 4));
    QCOMPARE(w.pWidget->geometry(), QRectF(1, 2, 3, 4));
    // moveBy adds the offset and keeps the size: (1, 2) moved by (-1, 8) gives (0, 10).
    w.pWidget->moveBy(QPointF(-1, 8));
    QCOMPARE(w.pWidget->geometry(), QRectF(0, 10, 3, 4));
}

void TestWWidget::noItemHandlesNothing_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"x", "z", "id", "link", "xfract", "widthfract", "title"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWWidget::noItemHandlesNothing()
{
    QFETCH(QString, name);

    WWidget widget;
    // With no item, every attribute is refused and the defaults stay at id 0, x fraction 0 and
    // width fraction 1.
    QVERIFY(!widget.readAttribute(name, QStringLiteral("1")));
    QCOMPARE(widget.widgetId(), 0u);
    QCOMPARE(widget.linkId(), 0u);
    QCOMPARE(widget.xFraction(), 0.0);
    QCOMPARE(widget.widthFraction(), 1.0);
    QCOMPARE(widget.geometry(), QRectF(0, 0, 0, 0));
    QCOMPARE(widget.itemGeometry(), QRectF(0, 0, 0, 0));
    QVERIFY(!widget.itemProperty("text").isValid());
    QVERIFY(widget.itemText().isEmpty());
    // Nothing to move, scale or place; none of these may touch a null item.
    widget.moveBy(QPointF(1, 1));
    widget.scale(2.0f, true);
    widget.layoutIn(QRectF(0, 0, 100, 100));
    widget.setItemVisible(false);
    widget.setColorProperty("fieldColor", QStringLiteral("red"));
    QVERIFY(widget.itemColorName("fieldColor").isEmpty());
}

void TestWWidget::itemOfWrongTypeIsNotUsed()
{
    // A QML root that is not an item: the widget must not treat it as one.
    QObject notAnItem;
    WWidget widget;
    widget.setWidget(&notAnItem);
    // The non-item root is not exposed as an item.
    QVERIFY(!widget.item());
    QVERIFY(!widget.readAttribute(QStringLiteral("x"), QStringLiteral("5")));
    QCOMPARE(widget.geometry(), QRectF(0, 0, 0, 0));
    widget.moveBy(QPointF(3, 3));
    // moveBy must not create an x dynamic property on the plain QObject.
    QVERIFY(!notAnItem.property("x").isValid());
}

void TestWWidget::sliderLabel_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("expected");

    // Only a widget of type name label, in a control whose kind is exactly Slider, sets the root's
    // sliderLabel property.
    QTest::newRow("label in slider") << "label" << "Slider" << true;
    QTest::newRow("label in button") << "label" << "Button" << false;
    QTest::newRow("frame in slider") << "frame" << "Slider" << false;
    QTest::newRow("kind is case-sensitive") << "label" << "slider" << false;
}

void TestWWidget::sliderLabel()
{
    QFETCH(QString, typeName);
    QFETCH(QString, kind);
    QFETCH(bool, expected);

    CControl control;
    control.setKind(kind);
    WidgetOnItem w;
    w.pWidget->setControl(&control);
    w.pWidget->setTypeName(typeName);
    // Any attribute reaching the fraction reader marks it, even one it does not take.
    w.pWidget->readAttribute(QStringLiteral("title"), QStringLiteral("Gain"));
    QCOMPARE(w.pRoot->property("sliderLabel").toBool(), expected);
    w.pWidget->setControl(nullptr);
}

void TestWWidget::scale_data()
{
    QTest::addColumn<float>("factor");
    QTest::addColumn<bool>("multiply");
    QTest::addColumn<bool>("withControl");
    QTest::addColumn<QRectF>("expected");

    // The item starts at 100, 10, 50, 20. The flag decides whether x and width are divided or
    // multiplied, while y and height are multiplied in both cases. Factor 2 therefore gives 50,
    // 20, 25, 40 when dividing and 200, 20, 100, 40 when multiplying.
    QTest::newRow("divide x") << 2.0f << false << true << QRectF(50, 20, 25, 40);
    QTest::newRow("multiply x") << 2.0f << true << true << QRectF(200, 20, 100, 40);
    // A zero factor leaves the geometry unchanged rather than dividing by zero.
    QTest::newRow("zero factor divides") << 0.0f << false << true << QRectF(100, 10, 50, 20);
    QTest::newRow("zero factor multiplies") << 0.0f << true << true << QRectF(100, 10, 50, 20);
    // Without a control the widget does not scale at all.
    QTest::newRow("no control") << 2.0f << true << false << QRectF(100, 10, 50, 20);
}

void TestWWidget::scale()
{
    QFETCH(float, factor);
    QFETCH(bool, multiply);
    QFETCH(bool, withControl);
    QFETCH(QRectF, expected);

    CControl control;
    WidgetOnItem w;
    if (withControl)
        w.pWidget->setControl(&control);
    w.pWidget->setItemGeometry(QRectF(100, 10, 50, 20));
    w.pWidget->scale(factor, multiply);
    const QRectF actual = w.pWidget->geometry();
    // Checked before the comparison, so a division by zero shows up as a failure here and not as
    // an infinite coordinate.
    QVERIFY(std::isfinite(actual.x()) && std::isfinite(actual.width()));
    QCOMPARE(actual, expected);
    w.pWidget->setControl(nullptr);
}

void TestWWidget::layoutIn_data()
{
    QTest::addColumn<QRectF>("parentRect");
    QTest::addColumn<QRectF>("expected");

    // Fractions x 0.25, width 0.5, y 0.1, height 0.9; the item starts at 1, 2, 3, 4.
    QTest::newRow("plain") << QRectF(10, 20, 200, 100) << QRectF(60, 30, 100, 90);
    // A parent with no size leaves the item where it was.
    QTest::newRow("zero size leaves the item") << QRectF(10, 20, 0, 0) << QRectF(1, 2, 3, 4);
    // Each axis is laid out only if the parent has extent along it. Zero width keeps x 1 and width
    // 3, while y becomes 20 + 0.1 × 100 = 30 and the height becomes 90.
    QTest::newRow("zero width keeps x") << QRectF(10, 20, 0, 100) << QRectF(1, 30, 3, 90);
    QTest::newRow("zero height keeps y") << QRectF(10, 20, 200, 0) << QRectF(60, 2, 100, 4);
}

void TestWWidget::layoutIn()
{
    QFETCH(QRectF, parentRect);
    QFETCH(QRectF, expected);

    WidgetOnItem w;
    // No heightfract is read, so yfract 0.1 leaves height 0.9; for the plain row, x is 10 + 0.25 ×
    // 200 = 60 and the width is 100.
    w.pWidget->readAttribute(QStringLiteral("xfract"), QStringLiteral("0.25"));
    w.pWidget->readAttribute(QStringLiteral("widthfract"), QStringLiteral("0.5"));
    w.pWidget->readAttribute(QStringLiteral("yfract"), QStringLiteral("0.1"));
    w.pWidget->setItemGeometry(QRectF(1, 2, 3, 4));
    w.pWidget->layoutIn(parentRect);
    const QRectF actual = w.pWidget->geometry();
    // Compared with a tolerance because products such as 0.1 × 100 are not exact in floating
    // point.
    QVERIFY(qAbs(actual.x() - expected.x()) < 1e-4);
    QVERIFY(qAbs(actual.y() - expected.y()) < 1e-4);
    QVERIFY(qAbs(actual.width() - expected.width()) < 1e-4);
    QVERIFY(qAbs(actual.height() - expected.height()) < 1e-4);
}

void TestWWidget::relayout_data()
{
    QTest::addColumn<QRectF>("oldRect");
    QTest::addColumn<QRectF>("newRect");
    QTest::addColumn<QRectF>("expected");

    // Fractions x 0.5, width 0.5, y 0, height 1; the item starts at 1, 2, 3, 4.
    QTest::newRow("nothing changed") << QRectF(0, 0, 100, 50) << QRectF(0, 0, 100, 50) << QRectF(1, 2, 3, 4);
    // Only the changed axis is laid out again: the new width 200 gives x 0 + 0.5 × 200 = 100 and
    // width 100, while y 2 and height 4 stay.
    QTest::newRow("width changed") << QRectF(0, 0, 100, 50) << QRectF(0, 0, 200, 50) << QRectF(100, 2, 100, 4);
    QTest::newRow("y changed") << QRectF(0, 0, 100, 50) << QRectF(0, 5, 100, 50) << QRectF(1, 5, 3, 50);
    // x and height changed, so both axes are laid out: x is 10 + 0.5 × 100 = 60 and the width is
    // 50, while y is 0 and the height is 60.
    QTest::newRow("both changed") << QRectF(0, 0, 100, 50) << QRectF(10, 0, 100, 60) << QRectF(60, 0, 50, 60);
    QTest::newRow("zero size parent") << QRectF(0, 0, 100, 50) << QRectF(0, 0, 0, 0) << QRectF(1, 2, 3, 4);
}

void TestWWidget::relayout()
{
    QFETCH(QRectF, oldRect);
    QFETCH(QRectF, newRect);
    QFETCH(QRectF, expected);

    WidgetOnItem w;
    w.pWidget->readAttribute(QStringLiteral("xfract"), QStringLiteral("0.5"));
    w.pWidget->setItemGeometry(QRectF(1, 2, 3, 4));
    w.pWidget->relayout(oldRect, newRect);
    QCOMPARE(w.pWidget->geometry(), expected);
}

void TestWWidget::colorProperty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QString>("colorName");

    QTest::newRow("name") << "red" << QColor(Qt::red) << "#ff0000";
    QTest::newRow("hex") << "#00ff00" << QColor(0, 255, 0) << "#00ff00";
    // With alpha, the name comes back as #aarrggbb, and capitals come back in lower case.
    QTest::newRow("hex with alpha") << "#800000ff" << QColor(0, 0, 255, 128) << "#800000ff";
    QTest::newRow("hex in capitals") << "#FF8000" << QColor(255, 128, 0) << "#ff8000";
    // Unparsable or empty text is still stored as an invalid QColor, and it reads back as an empty
    // name.
    QTest::newRow("unparsable") << "reddish" << QColor() << "";
    QTest::newRow("empty") << "" << QColor() << "";
}

void TestWWidget::colorProperty()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);

    WidgetOnItem w;
    w.pWidget->setColorProperty("fieldColor", text);
    const QVariant value = w.pRoot->property("fieldColor");
    // The property must hold a QColor, not the text.
    QCOMPARE(value.metaType(), QMetaType::fromType<QColor>());
    QCOMPARE(value.value<QColor>(), expected);
    // Read back as the panel file writes a colour.
    QTEST(w.pWidget->itemColorName("fieldColor"), "colorName");
    QVERIFY(w.pWidget->itemColorName("noSuchColor").isEmpty());
}

void TestWWidget::isType()
{
    WWidget widget;
    widget.setTypeName(QStringLiteral("label"));
    QVERIFY(widget.isType(QStringLiteral("label")));
    // isType compares exactly: no case folding and no trimming.
    QVERIFY(!widget.isType(QStringLiteral("LABEL")));
    QVERIFY(!widget.isType(QStringLiteral("label ")));
}

void TestWWidget::toolTip_data()
{
    QTest::addColumn<QString>("parentLabel");
    QTest::addColumn<QString>("nodeLabel");
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain node") << "" << "Gain" << "Level 1" << "Gain";
    // The tooltip joins the parent label, " : ", the node label, ":" and the band. In these rows,
    // the number in the control name picks the band: 1 gives Low, 2 Mid and 3 High.
    QTest::newRow("with parent") << "EQ Block" << "ToneEQ 1" << "Level 2 Gain" << "EQ Block : ToneEQ 1:Mid";
    QTest::newRow("low band") << "" << "Tone_EQ" << "Bypass 1" << "Tone_EQ:Low";
    QTest::newRow("high band") << "" << "ToneEQ" << "Level 3" << "ToneEQ:High";
    // With no number in the control name, no band is added.
    QTest::newRow("no band") << "" << "ToneEQ" << "Gain" << "ToneEQ";
    // Node labels are matched case-sensitively, so toneeq is not treated as a tone EQ.
    QTest::newRow("not a tone EQ") << "" << "toneeq" << "Level 1" << "toneeq";
}

void TestWWidget::toolTip()
{
    QFETCH(QString, parentLabel);
    QFETCH(QString, nodeLabel);
    QFETCH(QString, controlName);
    QFETCH(QString, expected);

    HComposite parent;
    parent.setLabel(parentLabel);
    auto *pNode = new HNode;
    pNode->setLabel(nodeLabel);
    std::unique_ptr<HNode> pLoose;
    // The node is owned by the parent once it is added, and by pLoose otherwise.
    if (parentLabel.isEmpty())
        pLoose.reset(pNode);
    else
        parent.addChild(pNode);

    CControl control;
    control.setName(controlName);
    WidgetOnItem w;
    // Before a control and node are set, the tooltip is empty.
    QVERIFY(w.pWidget->toneEqToolTip().isEmpty());
    w.pWidget->setControl(&control);
    w.pWidget->setNode(pNode);
    QCOMPARE(w.pWidget->toneEqToolTip(), expected);
    QVERIFY(w.pWidget->getToolTip(false).isEmpty());
    w.pWidget->setControl(nullptr);
}

void TestWWidget::protocolOnlineState()
{
    PProtocol first;
    PProtocol second;
    OnlineCountingWidget widget;
    widget.setProtocol(&first);
    // Only the current protocol reaches the widget: the first true and the second false are
    // recorded, but the first protocol's false after the switch and the second's true after the
    // reset are not.
    emit first.onlineStateChanged(true);
    widget.setProtocol(&second);
    emit first.onlineStateChanged(false);
    emit second.onlineStateChanged(false);
    widget.setProtocol(nullptr);
    emit second.onlineStateChanged(true);
    QCOMPARE(widget.states, QList<bool>({true, false}));
}

void TestWWidget::inputWhileTheDeviceIsAway_data()
{
    QTest::addColumn<Reach>("reach");
    QTest::addColumn<bool>("takesInput");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("opacity");
    // Only a device that is disconnected on a transport with a connection state disables the item
    // and dims it to 0.3, and then only if the widget takes input.
    QTest::newRow("no protocol") << Reach::NoProtocol << true << true << 1.0;
    // Bound before connections are turned on: its chassis has no transport
    // yet, and the widget has nothing to wait for.
    QTest::newRow("no transport") << Reach::NoTransport << true << true << 1.0;
    QTest::newRow("transport without connection") << Reach::Stateless << true << true << 1.0;
    QTest::newRow("connected") << Reach::Connected << true << true << 1.0;
    QTest::newRow("away") << Reach::Disconnected << true << false << 0.3;
    QTest::newRow("away, takes no input") << Reach::Disconnected << false << true << 1.0;
}

// Bound to its device as it stands: a widget that sends to it takes no
// input while it is away, and dims.
void TestWWidget::inputWhileTheDeviceIsAway()
{
    QFETCH(Reach, reach);
    QFETCH(bool, takesInput);
    QFETCH(bool, enabled);
    QFETCH(double, opacity);

    PProtocol protocol;
    StubInterface transport;
    StatelessInterface stateless;
    if (reach == Reach::Stateless)
        protocol.setInterface(&stateless);
    else if (reach != Reach::NoTransport)
        protocol.setInterface(&transport);
    // This flag matters only when the widget is bound to this transport, that is in the Connected
    // and Disconnected rows.
    transport.setConnected(reach == Reach::Connected);

    QQuickItem root;
    InputWidget widget;
    widget.setWidget(&root);
    widget.takesInput = takesInput;
    if (reach != Reach::NoProtocol)
        widget.setProtocol(&protocol);
    QCOMPARE(root.isEnabled(), enabled);
    QCOMPARE(root.opacity(), opacity);
    // isInputBlocked reports the same state as the item's enabled flag.
    QCOMPARE(widget.isInputBlocked(), !enabled);
}

// The input follows the transport's connection, also a transport made
// after the widget was bound (connections are turned on after the load),
// and the item's own opacity comes back with the device.
void TestWWidget::inputFollowsTheConnection()
{
    PProtocol protocol;
    QQuickItem root;
    // The item's own opacity of 0.8 must come back after the dimming, not 1.
    root.setOpacity(0.8);
    InputWidget widget;
    widget.setWidget(&root);
    widget.setProtocol(&protocol);
    QVERIFY(root.isEnabled());

    // Connections turned on: the transport is made, the chassis announces
    // itself on line before the connection is made.
    StubInterface transport;
    protocol.setInterface(&transport);
    // The online signal makes the widget look at the transport the protocol has gained since it
    // was bound.
    emit protocol.onlineStateChanged(true);
    QVERIFY(!root.isEnabled());
    QCOMPARE(root.opacity(), 0.3);

    transport.setConnected(true);
    QVERIFY(root.isEnabled());
    QCOMPARE(root.opacity(), 0.8);
    transport.setConnected(false);
    QVERIFY(!root.isEnabled());
    transport.setConnected(true);
    QVERIFY(root.isEnabled());

    // Another protocol: its transport is followed, the first one no more.
    PProtocol other;
    StubInterface otherTransport;
    other.setInterface(&otherTransport);
    widget.setProtocol(&other);
    // The new protocol's transport is not connected, so the item is disabled at once, and changes
    // on the old transport no longer reach it.
    QVERIFY(!root.isEnabled());
    transport.setConnected(false);
    transport.setConnected(true);
    QVERIFY(!root.isEnabled());
    otherTransport.setConnected(true);
    QVERIFY(root.isEnabled());
}

void TestWWidget::deviceLookupsWithoutTransform()
{
    WWidget widget;
    // With no transform, each of these lookups must log its warning and return null, -1 or false.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Attempting to get Transform Node"));
    QVERIFY(!widget.transformNode());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot get I/O index"));
    QCOMPARE(widget.ioIndex(), -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot check if is input widget"));
    QVERIFY(!widget.isInputWidget());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Trying to get Meter IO Type"));
    QVERIFY(!widget.isOutputNode(nullptr));
    // The chassis lookups return nothing without any warning.
    QVERIFY(!widget.chassis());
    QVERIFY(widget.chassisTitle().isEmpty());
    QVERIFY(!widget.isArxChassis());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot get ARX Rest Repository"));
    QVERIFY(!widget.arxRestRepository());
}

VR_TEST_MAIN(TestWWidget)
#include "tst_wwidget.moc"
