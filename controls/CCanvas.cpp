#include "CCanvas.h"

#include "controls/CDesktopView.h"
#include "controls/CPanelHost.h"
#include "controls/VModeManager.h"
#include "project/SkinLoader.h"

#include <QDebug>
#include <QFile>
#include <QSizeF>
#include <QStringList>
#include <QUrl>

#include <cmath>

namespace {

const QString kDesktopResource = QStringLiteral(":/qml/QmlDesktop.qml");

float toFloat(const QString &value)
{
    bool ok = false;
    const float number = value.toFloat(&ok);
    return ok ? number : 0.0f;
}

// The design software describes screens from phones to wall displays; a
// value outside these bounds (or not finite) cannot come from it, and fed
// to the pixel size it gives no usable window, or an int conversion whose
// result is undefined.
constexpr float MaxSize = 100.0f; // inches, diagonal
constexpr float MaxAspect = 10.0f;
// The screen's shorter side must come to at least this many pixels, or
// the desktop QML has no room for its rows and menus.
constexpr float MinSidePixels = 100.0f;
constexpr float DefaultSize = 6.0f;
constexpr float DefaultAspect = 16.0f / 9.0f;

// The value when it is finite, positive and within the bound; else the
// default, with a debug line naming the setting.
float soundOrDefault(const char *name, const QString &text, float value, float bound, float fallback)
{
    if (std::isfinite(value) && value > 0.0f && value <= bound)
        return value;
    qDebug().noquote() << QStringLiteral("Canvas %1 \"%2\" is out of range; the default %3 is used.")
                              .arg(QLatin1String(name), text)
                              .arg(double(fallback));
    return fallback;
}

int toInt(const QString &value)
{
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace

CCanvas::CCanvas() = default;

CCanvas::~CCanvas() = default;

void CCanvas::reset()
{
    m_size = DefaultSize;
    m_aspect = DefaultAspect;
    m_orientation = 1;
    m_horizcenter = true;
    m_device.clear();
    m_multiplyScaleFactor = false;
}

void CCanvas::resetAndNotify()
{
    reset();
    if (m_pModel) {
        m_pModel->resetDesktop();
        m_pModel->reloadDesktop();
    }
    computePixelSize();
}

void CCanvas::setAttribute(const QString &name, const QString &value)
{
    if (name == QLatin1String("size")) {
        m_size = soundOrDefault("size", value, toFloat(value), MaxSize, DefaultSize);
    } else if (name == QLatin1String("device")) {
        // A device brings back the default look; skin and accent settings
        // that follow it win.
        m_device = value;
        setSkin(QStringLiteral("Light"));
        m_accent = QStringLiteral("Blue");
    } else if (name == QLatin1String("skin")) {
        setSkin(value);
    } else if (name == QLatin1String("accent")) {
        m_accent = value;
    } else if (name == QLatin1String("aspect")) {
        m_aspect = soundOrDefault("aspect", value, toFloat(value), MaxAspect, DefaultAspect);
    } else if (name == QLatin1String("orientation")) {
        m_orientation = toInt(value);
    } else if (name == QLatin1String("text")) {
        m_text = value;
    } else if (name == QLatin1String("horizcenter")) {
        m_horizcenter = toInt(value) != 0;
    } else if (name == QLatin1String("topRow")) {
        setCanvasProperty("topRow", value);
    } else if (name == QLatin1String("bottomRow")) {
        setCanvasProperty("bottomRow", value);
    } else if (name == QLatin1String("multiplyScaleFactor")) {
        m_multiplyScaleFactor = true;
    }
}

void CCanvas::propertyDone(const QString &name)
{
    // The look takes effect once the orientation, the last setting the
    // design tool writes, has been read.
    if (name != QLatin1String("orientation"))
        return;
    applySkinAndAccent();
    if (m_pModel)
        m_pModel->reloadDesktop();
    computePixelSize();
}

void CCanvas::setCanvasProperty(const char *name, const QVariant &value)
{
    if (QObject *pItem = VModeManager::instance()->canvasItem())
        pItem->setProperty(name, value);
}

bool CCanvas::loadDesktop(CDesktopView *pView)
{
    if (!pView)
        return false;
    m_pView = pView;
    computePixelSize();
    if (!QFile::exists(kDesktopResource)) {
        qDebug().noquote() << "File at " + kDesktopResource + " does not exist.";
        return false;
    }
    pView->showDesktop(QUrl(QStringLiteral("qrc") + kDesktopResource));
    return true;
}

void CCanvas::resetQMLFocus()
{
}

int CCanvas::computePixelSize()
{
    const double dpi = m_pView ? m_pView->logicalDpi() : 0.0;
    QSizeF pixels = screenPixels(m_size, m_aspect, dpi);
    // Each value within its range can still make, with the other, a screen
    // too narrow to show anything.
    if (dpi > 0.0 && qMin(pixels.width(), pixels.height()) < MinSidePixels) {
        qDebug().noquote() << QStringLiteral("Canvas of size %1 and aspect %2 is %3 x %4 pixels, too small "
                                             "to use; the defaults %5 and %6 are used.")
                                  .arg(double(m_size))
                                  .arg(double(m_aspect))
                                  .arg(int(pixels.width()))
                                  .arg(int(pixels.height()))
                                  .arg(double(DefaultSize))
                                  .arg(double(DefaultAspect));
        m_size = DefaultSize;
        m_aspect = DefaultAspect;
        pixels = screenPixels(m_size, m_aspect, dpi);
    }
    m_pixelWidth = int(pixels.width());
    m_pixelHeight = int(pixels.height());
    return m_pixelHeight;
}

QSizeF CCanvas::screenPixels(float size, float aspect, double dpi) const
{
    // Squares and quotient in single precision, root and product in double.
    const float squareRatio = (size * size) / (aspect * aspect + 1.0f);
    const float shortSide = float(std::sqrt(double(squareRatio)) * dpi);
    const float longSide = aspect * shortSide;
    if (m_orientation == 1)
        return QSizeF(shortSide, longSide);
    return QSizeF(longSide, shortSide);
}

void CCanvas::setSkin(const QString &name)
{
    QStringList skins;
    if (!SkinLoader::readTextLines(QStringLiteral(":/skins/SkinList.txt"), &skins))
        return;
    if (skins.contains(name))
        m_skin = name;
    else if (!skins.isEmpty())
        m_skin = skins.first();
}

void CCanvas::applySkinAndAccent()
{
    if (!m_pModel)
        return;
    m_pModel->applySkin(m_skin);
    m_pModel->applySkin(m_accent);
}
