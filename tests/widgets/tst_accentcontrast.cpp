#include "VrTest.h"

#include "ButtonRig.h"
#include "Contrast.h"
#include "DropListRig.h"
#include "FaderRig.h"
#include "InterfaceQml.h"
#include "QuickItemSearch.h"
#include "SkinNames.h"
#include "widgets/WButton.h"
#include "widgets/WCmdButton.h"
#include "widgets/WLevelButtons.h"
#include "widgets/WTextLink.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QUrl>

#include <memory>

namespace {

const QStringList kMusicGain = {QStringLiteral("title=Gain"), QStringLiteral("label=Music Gain")};
const Leaves kGainRange = {{"index1", "1"}, {"minimum", "-60"}, {"maximum", "12"}, {"step", "0.5"},
                           {"units", "dB"}, {"format", "nn.n"}, {"transform", "strV"}};

QColor colourOf(const QObject *pObject, const char *property = "color")
{
    return pObject ? pObject->property(property).value<QColor>() : QColor();
}

// A rectangle's edge colour ("border.color").
QColor borderOf(const QObject *pRectangle)
{
    const auto *pBorder = pRectangle ? pRectangle->property("border").value<QObject *>() : nullptr;
    return colourOf(pBorder);
}

QColor childColour(QQuickItem *pItem, const QString &name)
{
    return colourOf(findQuickItem(pItem, name));
}

// The first child item of the class ("QQuickText").
QQuickItem *childOfClass(const QQuickItem *pItem, const char *className)
{
    const QList<QQuickItem *> children = pItem ? pItem->childItems() : QList<QQuickItem *>();
    for (QQuickItem *pChild : children) {
        if (pChild->inherits(className))
            return pChild;
    }
    return nullptr;
}

// A bipolar fader's level: the part of its track that is neither the
// groove above the knob nor the one below it.
QColor bipolarLevelColour(QQuickItem *pFader)
{
    QQuickItem *pLower = findQuickItem(pFader, QStringLiteral("lowerGroove"));
    const QList<QQuickItem *> parts = pLower ? pLower->parentItem()->childItems() : QList<QQuickItem *>();
    for (const QQuickItem *pPart : parts) {
        if (pPart->objectName().isEmpty() && pPart->isVisible())
            return colourOf(pPart);
    }
    return QColor();
}

// The interface in the skin and accent of the test's row for the rig's
// QML, and the rig's window in the canvas colour the panels lie on.
template<typename Rig>
std::unique_ptr<QObject> skinned(Rig &rig, QColor *pCanvas)
{
    QFETCH_GLOBAL(QString, skin);
    QFETCH_GLOBAL(QString, accent);
    QString errors;
    std::unique_ptr<QObject> pInterface = InterfaceQml::publish(rig.engine, skin, accent, &errors);
    if (!pInterface) {
        qWarning().noquote() << errors;
        return pInterface;
    }
    *pCanvas = colourOf(pInterface.get(), "canvasColor");
    rig.window.setColor(*pCanvas);
    return pInterface;
}

} // namespace

// Every accent in both skins leaves each text and state of the panel
// controls readable: a caption on an accent fill reads at 4.5:1, a state
// shown in the accent (a lit button, a selected link, a filled track, the
// marked entry of a list) stands out at 3:1 from what it lies on. Read from
// the colours the shipped QML items end up with.
class TestAccentContrast : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs in every accent of both skins.
    void initTestCase_data() { SkinNames::addSkinAndAccentRows(); }
    void litButtonReads();
    void commandButtonFlashReads();
    void selectedLinkReads();
    void levelSignsRead();
    void faderLevelShows();
    void dropListMarksRead();
};

// A logic button with a caption, pressed: lit in the accent on the canvas,
// its caption on the accent.
void TestAccentContrast::litButtonReads()
{
    ButtonRig rig;
    QColor canvas;
    const std::unique_ptr<QObject> pInterface = skinned(rig, &canvas);
    QVERIFY(pInterface);
    const Leaves list = {{"index1", "1"}, {"struct", "2"}, {"set", "F,O,T"}, {"transform", "bin8"}};
    const Leaves leaves = {{"action", "alternating"}, {"buttonType", "logicChannel"}, {"channel", "1"},
                           {"ontext", "Logic 1"}, {"offtext", "Logic 1"}};
    auto *pButton = ButtonRig::bind<WButton>(
        rig.addButton(rig.addBlock({"title=Logic", "label=Logic Out", "index=4"}), list, leaves));
    QVERIFY(pButton && pButton->item());
    QVERIFY(rig.showWindow());
    QQuickItem *pItem = pButton->item();
    const QColor unlit = colourOf(pItem);

    rig.click(ButtonRig::centreOf(pItem));
    QVERIFY(pItem->property("checked").toBool());
    const QColor fill = colourOf(pItem);
    const QString faint = Contrast::shortfalls({
        {QStringLiteral("caption of the lit button"), childColour(pItem, QStringLiteral("label")), fill, 4.5},
        {QStringLiteral("lit button"), fill, canvas, 3.0},
        {QStringLiteral("edge of the lit button"), borderOf(pItem), canvas, 3.0},
    });
    QVERIFY2(faint.isEmpty(), qPrintable(faint));
    QVERIFY(fill != unlit);
}

// A command button's press lights it in the accent for a moment; its
// caption reads on the light.
void TestAccentContrast::commandButtonFlashReads()
{
    ButtonRig rig;
    QColor canvas;
    const std::unique_ptr<QObject> pInterface = skinned(rig, &canvas);
    QVERIFY(pInterface);
    auto *pButton = ButtonRig::bind<WCmdButton>(rig.addControl(QStringLiteral("CmdButton"),
                                                               QStringLiteral("cmdbutton"), nullptr, QString(),
                                                               {}, {{"text", "Send Command"}}));
    QVERIFY(pButton && pButton->item());
    QVERIFY(rig.showWindow());
    QQuickItem *pItem = pButton->item();

    // The light lasts 200 ms; the press is handled before any timer runs.
    rig.press(ButtonRig::centreOf(pItem));
    QVERIFY(pItem->property("flash").toBool());
    const QColor fill = colourOf(pItem);
    const QString faint = Contrast::shortfalls({
        {QStringLiteral("caption on the light"), childColour(pItem, QStringLiteral("label")), fill, 4.5},
        {QStringLiteral("light"), fill, canvas, 3.0},
    });
    rig.release(ButtonRig::centreOf(pItem));
    QVERIFY2(faint.isEmpty(), qPrintable(faint));
}

// A selected text link shows its text and edge in the accent on the
// canvas, apart from the links not selected; the flash of a click fills it
// with the accent, its text on it.
void TestAccentContrast::selectedLinkReads()
{
    ButtonRig rig;
    QColor canvas;
    const std::unique_ptr<QObject> pInterface = skinned(rig, &canvas);
    QVERIFY(pInterface);
    auto *pLink = ButtonRig::bind<WTextLink>(rig.addControl(QStringLiteral("Button"), QStringLiteral("textlink"),
                                                            nullptr, QString(), {}, {}));
    QVERIFY(pLink && pLink->item());
    QQuickItem *pItem = pLink->item();
    pItem->setProperty("text", QStringLiteral("Hall"));
    pItem->setProperty("hasText", true);
    pItem->setProperty("index", 2);
    pItem->setProperty("current", 2);
    QVERIFY(pItem->property("selected").toBool());
    QQuickItem *pLabel = childOfClass(pItem, "QQuickText");
    QVERIFY(pLabel);

    QList<Contrast::Pairing> pairings = {
        {QStringLiteral("text of the selected link"), colourOf(pLabel), canvas, 4.5},
        {QStringLiteral("edge of the selected link"), borderOf(pItem), canvas, 3.0},
    };
    // Beside the links not selected, a grey one stands out by its
    // lightness alone; a coloured one by its colour.
    const QColor selected = colourOf(pLabel);
    pItem->setProperty("current", 1);
    if (selected.hslSaturationF() < 0.25)
        pairings.append({QStringLiteral("selected grey link beside one not"), selected, colourOf(pLabel), 2.0});
    pItem->setProperty("current", 2);
    pItem->setProperty("flash", true);
    pairings += {
        {QStringLiteral("text on the flash"), colourOf(pLabel), colourOf(pItem), 4.5},
        {QStringLiteral("flash"), colourOf(pItem), canvas, 3.0},
    };
    const QString faint = Contrast::shortfalls(pairings);
    QVERIFY2(faint.isEmpty(), qPrintable(faint));
}

// Level buttons whose knob colour is the canvas colour draw their outlines
// and signs in the accent on the canvas; a step fills the outline, its sign
// on the fill.
void TestAccentContrast::levelSignsRead()
{
    ButtonRig rig;
    QColor canvas;
    const std::unique_ptr<QObject> pInterface = skinned(rig, &canvas);
    QVERIFY(pInterface);
    auto *pLevels = ButtonRig::bind<WLevelButtons>(
        rig.addControl(QStringLiteral("LevelButtons"), QStringLiteral("levelbutton"), rig.addBlock(kMusicGain),
                       QStringLiteral("range"), kGainRange, {{"height", "150"}, {"knobcolor", canvas.name()}}));
    QVERIFY(pLevels && pLevels->item());
    QVERIFY(rig.showWindow());
    QQuickItem *pItem = pLevels->item();
    QQuickItem *pUp = pItem->findChild<QQuickItem *>(QStringLiteral("upButton"));
    QVERIFY(pUp);
    QQuickItem *pPlus = nullptr;
    const QList<QQuickItem *> texts = pUp->findChildren<QQuickItem *>();
    for (QQuickItem *pChild : texts) {
        if (pChild->inherits("QQuickText") && pChild->property("text").toString() == QLatin1String("+"))
            pPlus = pChild;
    }
    QVERIFY(pPlus);
    const QColor outline = colourOf(pItem, "signColor");

    QList<Contrast::Pairing> pairings = {
        {QStringLiteral("outline"), outline, canvas, 3.0},
        {QStringLiteral("sign"), colourOf(pPlus), canvas, 4.5},
    };
    // The flash lasts 100 ms; the press is handled before any timer runs.
    rig.press(ButtonRig::centreOf(pUp));
    QVERIFY(pUp->property("flash").toBool());
    pairings.append({QStringLiteral("sign on the filled outline"), colourOf(pPlus), outline, 4.5});
    rig.release(ButtonRig::centreOf(pUp));
    const QString faint = Contrast::shortfalls(pairings);
    QVERIFY2(faint.isEmpty(), qPrintable(faint));
}

// A fader's filled track (from the bottom, from the middle on a bipolar
// fader, above the knob on a tone EQ) stands out from the canvas.
void TestAccentContrast::faderLevelShows()
{
    FaderRig rig;
    QColor canvas;
    const std::unique_ptr<QObject> pInterface = skinned(rig, &canvas);
    QVERIFY(pInterface);
    WSlider *pLevel = FaderRig::bind(rig.addFader(QStringLiteral("Level"), rig.addBlock(kMusicGain), kGainRange));
    const Leaves bipolarRange = {{"index1", "1"}, {"minimum", "-10"}, {"maximum", "10"}, {"step", "1"},
                                 {"format", "nn.n"}, {"transform", "strV"}};
    WSlider *pBipolar = FaderRig::bind(
        rig.addFader(QStringLiteral("Balance"), rig.addBlock({"title=Gain", "label=Balance"}), bipolarRange));
    WSlider *pToneEq = FaderRig::bind(
        rig.addFader(QStringLiteral("Tone"), rig.addBlock({"title=Tone EQ", "label=EQ"}), kGainRange));
    QVERIFY(pLevel && pBipolar && pToneEq);
    QVERIFY(pBipolar->itemProperty("bipolar").toBool());
    QVERIFY(pToneEq->isToneEqControl());

    const QString faint = Contrast::shortfalls({
        {QStringLiteral("level"), childColour(pLevel->item(), QStringLiteral("lowerGroove")), canvas, 3.0},
        {QStringLiteral("bipolar level"), bipolarLevelColour(pBipolar->item()), canvas, 3.0},
        {QStringLiteral("tone EQ level"), childColour(pToneEq->item(), QStringLiteral("upperGroove")), canvas, 3.0},
    });
    QVERIFY2(faint.isEmpty(), qPrintable(faint));
}

// A drop list's arrow reads on the list's face, and in its pop-up the
// current entry is marked in the accent, its text on the mark.
void TestAccentContrast::dropListMarksRead()
{
    DropListRig rig;
    QColor canvas;
    const std::unique_ptr<QObject> pInterface = skinned(rig, &canvas);
    QVERIFY(pInterface);
    WDropList *pList = DropListRig::bind(
        rig.addDropList(QStringLiteral("List"), nullptr, Leaves(), {{"msg", "Off,Low,High"}}));
    QVERIFY(pList && pList->item());
    QVERIFY(rig.showWindow());
    const QColor face = colourOf(pList->item());

    // The arrow's picture, as the item names it, over the face.
    QQuickItem *pArrow = findQuickItem(pList->item(), QStringLiteral("arrow"));
    QVERIFY(pArrow);
    const QUrl source = QUrl(QStringLiteral("qrc:/qmlcontrol/QmlDroplist.qml"))
                            .resolved(pArrow->property("source").toUrl());
    QVERIFY2(source.scheme() == QLatin1String("qrc"), qPrintable(source.toString()));
    const QImage arrow(QLatin1Char(':') + source.path());
    QVERIFY2(!arrow.isNull(), qPrintable(source.toString()));
    const double arrowShows = Contrast::strongestEdge(arrow, face, 2);

    // "Low" chosen, then the list opened again: "Low" is the current entry.
    QVERIFY(rig.openPopup(pList));
    QQuickItem *pLow = DropListRig::entry(pList, 1);
    QVERIFY(pLow);
    rig.click(DropListRig::centreOf(pLow));
    QTRY_VERIFY(!pList->popup());
    QVERIFY(rig.openPopup(pList));
    pLow = DropListRig::entry(pList, 1);
    QVERIFY(pLow && pLow->property("current").toBool());
    const QColor box = childColour(qobject_cast<QQuickItem *>(pList->popup()), QStringLiteral("listBox"));
    const QColor mark = childColour(pLow, QStringLiteral("mark"));

    const QString faint = Contrast::shortfalls({
        {QStringLiteral("mark of the current entry"), mark, box, 3.0},
        {QStringLiteral("text of the current entry"), colourOf(pLow), mark, 4.5},
    });
    QVERIFY2(faint.isEmpty(), qPrintable(faint));
    QVERIFY2(arrowShows >= 3.0, qPrintable(QStringLiteral("the arrow's lines on %1 reach %2:1")
                                               .arg(face.name()).arg(arrowShows, 0, 'f', 2)));
}

VR_TEST_MAIN(TestAccentContrast)
#include "tst_accentcontrast.moc"
