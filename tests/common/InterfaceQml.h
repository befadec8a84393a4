#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

class QQmlEngine;

// The interface QML (its skin colours, image paths and sizes) for widget
// tests that need "intrf" without the application: a plain stand-in is
// registered as the interface element, so the shipped file loads as it is.
namespace InterfaceQml {

// The root object of "qrc:/qml/QmlInterface.qml"; null, with the errors in
// pErrors, when it cannot be made.
std::unique_ptr<QObject> create(QQmlEngine &engine, QString *pErrors = nullptr);

// The skin, then its accent over it, as the canvas applies them.
void applySkin(QObject *pInterface, const QString &skin, const QString &accent);

// The interface in the skin and accent, published to the engine's QML as
// "intrf"; null, with the errors in pErrors, when it cannot be made.
std::unique_ptr<QObject> publish(QQmlEngine &engine, const QString &skin, const QString &accent,
                                 QString *pErrors = nullptr);

// The accent as the interface draws it on a background, for a text (4.5)
// or a shape (3); invalid when the interface has no such function.
QColor accentOn(QObject *pInterface, const QColor &background, double minimum);

} // namespace InterfaceQml
