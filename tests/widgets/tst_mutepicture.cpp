#include "VrTest.h"

#include "ButtonRig.h"
#include "Contrast.h"
#include "InterfaceQml.h"
#include "QuickItemSearch.h"
#include "SkinNames.h"
#include "comms/TTransform.h"
#include "widgets/WButton.h"

#include <QUrl>

#include <memory>

// A muted mute button shows its muted picture, and the picture stands out
// from what the button is filled with once checked, in every accent of
// both skins: the accent, for a button with a caption; the canvas behind
// it, for a button with the picture alone. Measured on the drawn pixels.
class TestMutePicture : public QObject
{
    Q_OBJECT

private slots:
    void mutedPictureStandsOut_data();
    void mutedPictureStandsOut();
};

void TestMutePicture::mutedPictureStandsOut_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<bool>("withCaption");
    for (const char *skin : SkinNames::Skins) {
        for (const char *accent : SkinNames::Accents) {
            for (const bool withCaption : {false, true}) {
                QTest::addRow("%s %s, %s", skin, accent, withCaption ? "with caption" : "picture alone")
                    << QString::fromLatin1(skin) << QString::fromLatin1(accent) << withCaption;
            }
        }
    }
}

void TestMutePicture::mutedPictureStandsOut()
{
    QFETCH(QString, skin);
    QFETCH(QString, accent);
    QFETCH(bool, withCaption);

    ButtonRig rig;
    rig.host.skinName = skin;
    rig.host.accentName = accent;
    // The interface QML in the skin and its accent, as the canvas applies them.
    QString errors;
    std::unique_ptr<QObject> pInterface = InterfaceQml::publish(rig.engine, skin, accent, &errors);
    QVERIFY2(pInterface, qPrintable(errors));
    // The window stands for the canvas the panel lies on.
    const QColor canvas = pInterface->property("canvasColor").value<QColor>();
    rig.window.setColor(canvas);

    Leaves leaves = {{"action", "alternating"}, {"buttonType", "mute"}, {"onimage", "mute_on"},
                     {"offimage", "mute_off"}, {"imagesize", "0.8"}, {"hasBorder", "1"}};
    if (withCaption)
        leaves += Leaves{{"ontext", "Mute"}, {"offtext", "Mute"}};
    const Leaves list = {{"index1", "2"}, {"set", "F,O,T"}, {"format", "s"}, {"transform", "bin8"}};
    auto *pButton = ButtonRig::bind<WButton>(
        rig.addButton(rig.addBlock({QStringLiteral("title=Gain"), QStringLiteral("label=Music Gain")}), list,
                      leaves));
    QVERIFY(pButton && pButton->transform());
    QVERIFY(rig.showWindow());

    // The device reports the mute on.
    pButton->transform()->setReplyText(QStringLiteral("1"));
    QQuickItem *pItem = pButton->item();
    QVERIFY(pItem->property("checked").toBool());
    QQuickItem *pPicture = findQuickItem(pItem, QStringLiteral("picture"));
    QVERIFY(pPicture);
    QVERIFY2(pPicture->property("source").toUrl().toString().endsWith(
                 QStringLiteral("/Accent/%1/mute_on.png").arg(accent)),
             qPrintable(pPicture->property("source").toUrl().toString()));
    QTRY_COMPARE_WITH_TIMEOUT(pPicture->property("status").toInt(), 1 /* Image.Ready */, 5000);

    const QImage frame = rig.window.grabWindow();
    QVERIFY(!frame.isNull());
    // The fill: inside the border, above the picture.
    const QColor fill = frame.pixelColor(pItem->mapToScene(QPointF(pItem->width() / 2, 3)).toPoint());
    QCOMPARE(fill, withCaption ? InterfaceQml::accentOn(pInterface.get(), canvas, 3.0) : canvas);

    // The picture as drawn: its shapes must stand out from the fill. The
    // speaker and its cross cover about a tenth of the picture's square.
    const qreal paintedWidth = pPicture->property("paintedWidth").toReal();
    const qreal paintedHeight = pPicture->property("paintedHeight").toReal();
    const QPointF topLeft = pPicture->mapToScene(QPointF((pPicture->width() - paintedWidth) / 2,
                                                         (pPicture->height() - paintedHeight) / 2));
    const QRect painted = QRectF(topLeft, QSizeF(paintedWidth, paintedHeight)).toAlignedRect();
    QVERIFY(painted.width() >= 24);
    const double share = Contrast::shareAtLeast(frame, painted, fill, 3.0);
    if (qEnvironmentVariableIsSet("VR_SHOW_CONTRAST"))
        qInfo("%s on %s: %.1f %% of the picture at 3:1", qPrintable(accent), qPrintable(fill.name()), share * 100);
    QVERIFY2(share >= 0.05, qPrintable(QStringLiteral("%1 %% of the muted picture stands out from %2")
                                           .arg(share * 100, 0, 'f', 1).arg(fill.name())));
}

VR_TEST_MAIN(TestMutePicture)
#include "tst_mutepicture.moc"
