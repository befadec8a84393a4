#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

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

} // namespace Contrast
