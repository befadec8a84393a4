#include "VrTest.h"

#include "Contrast.h"
#include "InterfaceQml.h"

#include "project/SkinLoader.h"
#include "project/UArchive.h"

#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QUrl>

#include <memory>

namespace {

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
// archive: its pictures read on either skin's canvas.
class TestDemoLook : public QObject
{
    Q_OBJECT

private slots:
    void musicPlayerReadsOnEitherCanvas_data();
    void musicPlayerReadsOnEitherCanvas();
};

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
