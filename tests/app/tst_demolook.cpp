#include "VrTest.h"

#include "Contrast.h"
#include "InterfaceQml.h"
#include "ModelFixture.h"
#include "QuickItemSearch.h"

#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "controls/WPanelLink.h"
#include "project/SkinLoader.h"
#include "project/UArchive.h"
#include "widgets/WButton.h"

#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Shows every panel of the loaded project in turn, as a click on a link to
// it does, and hands each of its controls to the visitor while it is shown.
void visitPanels(MModel *pModel, const std::function<void(const QString &, CControl *)> &visit)
{
    CComposite *pScenes = pModel->scenes();
    for (int s = 0; s < pScenes->childCount(); ++s) {
        CControl *pScene = pScenes->childAt(s);
        for (int p = 0; p < pScene->childCount(); ++p) {
            CControl *pPanel = pScene->childAt(p);
            const QString where = pScene->name() + QLatin1Char('/') + pPanel->name();
            if (!pModel->followLink(QStringLiteral("..\\%1\\%2").arg(pScene->name(), pPanel->name()))) {
                QTest::qFail(qPrintable(QStringLiteral("no link to ") + where), __FILE__, __LINE__);
                return;
            }
            for (int c = 0; c < pPanel->childCount(); ++c)
                visit(where + QLatin1Char('/') + pPanel->childAt(c)->name(), pPanel->childAt(c));
        }
    }
}

// The first text item among the item's visual children.
QQuickItem *textOf(QQuickItem *pItem)
{
    if (!pItem)
        return nullptr;
    const QList<QQuickItem *> children = pItem->childItems();
    for (QQuickItem *pChild : children) {
        if (pChild->inherits("QQuickText"))
            return pChild;
    }
    return nullptr;
}

// The picture as the view draws it over a canvas of the colour.
QImage onCanvas(const QImage &picture, const QColor &canvas)
{
    QImage drawn(picture.size(), QImage::Format_RGB32);
    drawn.fill(canvas);
    QPainter painter(&drawn);
    painter.drawImage(0, 0, picture);
    return drawn;
}

// The share of the picture's outline that shows on the canvas: an outline
// pixel (a covered pixel beside an uncovered one) shows when a pixel within
// two of it, as drawn, reaches 3:1 against the canvas.
double outlineShown(const QImage &picture, const QColor &canvas)
{
    const QImage drawn = onCanvas(picture, canvas);
    const auto covered = [&picture](int x, int y) {
        return picture.rect().contains(x, y) && qAlpha(picture.pixel(x, y)) >= 128;
    };
    int outline = 0;
    int shown = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!covered(x, y)
                || (covered(x - 1, y) && covered(x + 1, y) && covered(x, y - 1) && covered(x, y + 1)))
                continue;
            ++outline;
            const QRect near(x - 2, y - 2, 5, 5);
            if (Contrast::ratio(Contrast::strongest(drawn, near, canvas), canvas) >= 3.0)
                ++shown;
        }
    }
    return outline > 0 ? double(shown) / outline : 0.0;
}

} // namespace

// The demo project as the operator first meets it, loaded from the built-in
// archive: every button shows what it is, every link's text lies in its
// box, and its pictures read on either skin's canvas.
class TestDemoLook : public QObject
{
    Q_OBJECT

private slots:
    void buttonsShowTheirCaptions();
    void linkTextsFitTheirBoxes();
    void musicPlayerReadsOnEitherCanvas_data();
    void musicPlayerReadsOnEitherCanvas();
};

// A button shows a caption or a picture, checked and not; the zones' mute
// buttons say what they do.
void TestDemoLook::buttonsShowTheirCaptions()
{
    ModelFixture f;
    f.model->loadProject(MModel::projectFilePath());

    QStringList blank;
    QStringList zoneMutes;
    int buttons = 0;
    visitPanels(f.model.get(), [&](const QString &where, CControl *pControl) {
        const QList<WWidget *> widgets = pControl->widgets();
        for (WWidget *pWidget : widgets) {
            auto *pButton = qobject_cast<WButton *>(pWidget);
            if (!pButton || !pButton->item())
                continue;
            ++buttons;
            QQuickItem *pItem = pButton->item();
            QQuickItem *pLabel = findQuickItem(pItem, QStringLiteral("label"));
            QQuickItem *pPicture = findQuickItem(pItem, QStringLiteral("picture"));
            const bool wasChecked = pItem->property("checked").toBool();
            for (const bool checked : {false, true}) {
                pItem->setProperty("checked", checked);
                const bool caption = pLabel && pLabel->isVisible()
                    && !pLabel->property("text").toString().trimmed().isEmpty();
                const bool picture = pPicture && pPicture->isVisible()
                    && !pPicture->property("source").toUrl().isEmpty();
                if (!caption && !picture)
                    blank.append(where + (checked ? QStringLiteral(" (checked)") : QString()));
                if (where.startsWith(QLatin1String("Zones/")) && pControl->name().endsWith(QLatin1String(" Mute")))
                    zoneMutes.append(pLabel ? pLabel->property("text").toString() : QString());
            }
            pItem->setProperty("checked", wasChecked);
        }
    });
    // The buttons scene's seven and the zones' two, at least.
    QVERIFY2(buttons >= 9, qPrintable(QString::number(buttons)));
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("blank: ") + blank.join(QLatin1String(", "))));
    QCOMPARE(zoneMutes, (QStringList{"Mute", "Mute", "Mute", "Mute"}));
}

// The text of every panel link lies inside the link's box.
void TestDemoLook::linkTextsFitTheirBoxes()
{
    ModelFixture f;
    f.model->loadProject(MModel::projectFilePath());

    QStringList over;
    int links = 0;
    visitPanels(f.model.get(), [&](const QString &where, CControl *pControl) {
        const QList<WWidget *> widgets = pControl->widgets();
        for (WWidget *pWidget : widgets) {
            if (!qobject_cast<WPanelLink *>(pWidget) || !pWidget->item())
                continue;
            QQuickItem *pLink = pWidget->item();
            QQuickItem *pText = textOf(pLink);
            QVERIFY(pText);
            if (!pText->isVisible())
                continue;
            ++links;
            // Inside the border, which is a pixel wide.
            const qreal width = pText->property("contentWidth").toReal();
            const qreal height = pText->property("contentHeight").toReal();
            if (width > pLink->width() - 2 || height > pLink->height() - 2) {
                over.append(QStringLiteral("%1 (\"%2\", %3 x %4 in %5 x %6)")
                                .arg(where, pText->property("text").toString())
                                .arg(width, 0, 'f', 0).arg(height, 0, 'f', 0)
                                .arg(pLink->width(), 0, 'f', 0).arg(pLink->height(), 0, 'f', 0));
            }
        }
    });
    QVERIFY(links >= 10);
    QVERIFY2(over.isEmpty(), qPrintable(over.join(QLatin1String("; "))));
}

void TestDemoLook::musicPlayerReadsOnEitherCanvas_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("Light") << QStringLiteral("Light");
    QTest::newRow("Dark") << QStringLiteral("Dark");
}

// The music player's outline shows on the canvas of both skins.
void TestDemoLook::musicPlayerReadsOnEitherCanvas()
{
    QFETCH(QString, skin);

    QQmlEngine engine;
    QString errors;
    std::unique_ptr<QObject> pInterface = InterfaceQml::create(engine, &errors);
    QVERIFY2(pInterface, qPrintable(errors));
    SkinLoader loader;
    loader.setTarget(pInterface.get());
    QString name = skin;
    QVERIFY(loader.loadSkin(name));
    const QColor canvas = pInterface->property("canvasColor").value<QColor>();

    QVERIFY(UArchive::instance().open(QStringLiteral(":/data/Varolin/Demo.cpz")));
    QString path = QStringLiteral("D:/Demo/image/MusicPlayer.png");
    QVERIFY(UArchive::instance().resolveFileUrl(path));
    const QImage picture(QUrl(path).toLocalFile());
    QVERIFY2(!picture.isNull(), qPrintable(path));

    const double shown = outlineShown(picture.convertToFormat(QImage::Format_ARGB32), canvas);
    QVERIFY2(shown >= 0.9, qPrintable(QStringLiteral("%1 %% of its outline shows on %2")
                                          .arg(shown * 100, 0, 'f', 0).arg(canvas.name())));
}

VR_TEST_MAIN(TestDemoLook)
#include "tst_demolook.moc"
