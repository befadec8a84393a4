/*
 * Loads the shipped interface QML with a bare QObject registered as its root type, lays a skin and
 * then an accent over it, and exposes it to QML as "intrf". publish runs create and then
 * applySkin; accentOn calls the QML file's own accentOn function.
 */
#include "InterfaceQml.h"

#include "project/SkinLoader.h"

#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

std::unique_ptr<QObject> InterfaceQml::create(QQmlEngine &engine, QString *pErrors)
{
    // A plain object as the root: the file declares every property itself.
    static const bool s_registered =
        qmlRegisterType<QObject>("mqmlinterface", 1, 0, "MQmlInterface") >= 0;
    Q_UNUSED(s_registered);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/QmlInterface.qml")));
    std::unique_ptr<QObject> pInterface(component.create());
    // The error text is filled in only on failure; the null pointer is returned either way.
    if (!pInterface && pErrors)
        *pErrors = component.errorString();
    return pInterface;
}

void InterfaceQml::applySkin(QObject *pInterface, const QString &skin, const QString &accent)
{
    SkinLoader loader;
    loader.setTarget(pInterface);
    // loadSkin takes a non-const reference, hence the copy; the accent loads second so that it
    // lies over the skin.
    QString name = skin;
    loader.loadSkin(name);
    name = accent;
    loader.loadSkin(name);
}

std::unique_ptr<QObject> InterfaceQml::publish(QQmlEngine &engine, const QString &skin, const QString &accent,
                                               QString *pErrors)
{
    std::unique_ptr<QObject> pInterface = create(engine, pErrors);
    if (!pInterface)
        return pInterface;
    applySkin(pInterface.get(), skin, accent);
    // The context property points into the returned object, so the caller must keep that object
    // alive for as long as QML on this engine uses "intrf".
    engine.rootContext()->setContextProperty(QStringLiteral("intrf"), pInterface.get());
    return pInterface;
}

QColor InterfaceQml::accentOn(QObject *pInterface, const QColor &background, double minimum)
{
    QVariant shown;
    if (!pInterface
        || !QMetaObject::invokeMethod(pInterface, "accentOn", Q_RETURN_ARG(QVariant, shown),
                                      Q_ARG(QVariant, QVariant::fromValue(background)),
                                      Q_ARG(QVariant, minimum))) {
        // An invalid colour also results when the call itself fails, e.g. when the function is
        // absent or its signature does not match.
        return QColor();
    }
    return shown.value<QColor>();
}
