#pragma once

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cmath>

// Contrast as the accessibility guidelines count it: relative luminances
// of the two colours, (lighter + 0.05) / (darker + 0.05). Text wants 4.5:1,
// a picture's shapes 3:1.
namespace Contrast {

inline double linear(int channel)
{
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

inline double luminance(const QColor &colour)
{
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green())
        + 0.0722 * linear(colour.blue());
}

inline double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The pixel of the area of the frame that stands out most from the
// background: for a text, a pixel that a stroke covers whole, which is the
// text's own colour whatever the smoothing of its edges.
inline QColor strongest(const QImage &frame, const QRect &area, const QColor &background)
{
    QColor best = background;
    double bestRatio = 1.0;
    const QRect inside = area.intersected(frame.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour = frame.pixelColor(x, y);
            const double r = ratio(colour, background);
            if (r > bestRatio) {
                bestRatio = r;
                best = colour;
            }
        }
    }
    return best;
}

// The share of the area's pixels (0 to 1) that reach the ratio against the
// background.
inline double shareAtLeast(const QImage &frame, const QRect &area, const QColor &background,
                           double minimum)
{
    const QRect inside = area.intersected(frame.rect());
    if (inside.isEmpty())
        return 0.0;
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (ratio(frame.pixelColor(x, y), background) >= minimum)
                ++count;
        }
    }
    return double(count) / (inside.width() * inside.height());
}

// The strongest contrast between two pixels at most reach apart, each
// laid over the background: how well the lines of a picture show against
// what lies next to them, be it the background or a shape of the picture
// itself (a mark drawn on a disc).
inline double strongestEdge(const QImage &picture, const QColor &background, int reach)
{
    QImage over(picture.size(), QImage::Format_ARGB32);
    over.fill(background);
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            const double a = p.alphaF();
            over.setPixelColor(x, y, QColor::fromRgbF(float(p.redF() * a + background.redF() * (1 - a)),
                                                      float(p.greenF() * a + background.greenF() * (1 - a)),
                                                      float(p.blueF() * a + background.blueF() * (1 - a))));
        }
    }
    double best = 1.0;
    for (int y = 0; y < over.height(); ++y) {
        for (int x = 0; x < over.width(); ++x) {
            const QColor here = over.pixelColor(x, y);
            for (int dy = 0; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const QPoint there(x + dx, y + dy);
                    if ((dy > 0 || dx > 0) && over.rect().contains(there))
                        best = qMax(best, ratio(here, over.pixelColor(there)));
                }
            }
        }
    }
    return best;
}

// A colour that must stand out from what it lies on: a text by 4.5:1, a
// shape or a line that shows a state by 3:1.
struct Pairing
{
    QString where;
    QColor colour;
    QColor background;
    double minimum;
};

// The pairings that fall short, each as "where: colour on background is
// r:1", joined by "; " (empty when none does); with VR_SHOW_CONTRAST set,
// every pairing is printed.
inline QString shortfalls(const QList<Pairing> &pairings)
{
    QStringList faint;
    for (const Pairing &pairing : pairings) {
        const double r = ratio(pairing.colour, pairing.background);
        const QString text = QStringLiteral("%1: %2 on %3 is %4:1")
                                 .arg(pairing.where, pairing.colour.name(), pairing.background.name())
                                 .arg(r, 0, 'f', 2);
        if (qEnvironmentVariableIsSet("VR_SHOW_CONTRAST"))
            qInfo().noquote() << text;
        if (!pairing.colour.isValid() || !pairing.background.isValid() || r < pairing.minimum)
            faint.append(text + QStringLiteral(" (wants %1:1)").arg(pairing.minimum));
    }
    return faint.join(QLatin1String("; "));
}

} // namespace Contrast
