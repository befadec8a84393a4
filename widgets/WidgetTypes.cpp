/*
 * Registers each widget type name with the QML file that draws it, and each native widget class
 * under a name, through the widget factory. A static flag makes every call after the first return
 * at once, so the work runs once per process. Only the slider and text link types pass the third
 * argument true.
 */
#include "WidgetTypes.h"

#include "WButton.h"
#include "WCmdButton.h"
#include "WDialer.h"
#include "WDropList.h"
#include "WLevelButtons.h"
#include "WMeter.h"
#include "WMeterImage.h"
#include "WSlider.h"
#include "WTextLink.h"
#include "controls/WWidgetFactory.h"

void WidgetTypes::registerTypes()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    // Set before any registration is made, so a repeated call returns without registering a type
    // twice.
    s_registered = true;

    // Each type name maps to the QML component in the resource system that the factory uses for
    // it.
    WWidgetFactory::registerType(QStringLiteral("button"), QStringLiteral("qrc:/qmlcontrol/QmlButton.qml"));
    WWidgetFactory::registerType(QStringLiteral("cmdbutton"), QStringLiteral("qrc:/qmlcontrol/QmlCmdButton.qml"));
    WWidgetFactory::registerType(QStringLiteral("dialer"), QStringLiteral("qrc:/qmlcontrol/QmlDialer.qml"));
    WWidgetFactory::registerType(QStringLiteral("droplist"), QStringLiteral("qrc:/qmlcontrol/QmlDroplist.qml"));
    // A fader and a text link show their transform's value when bound, so
    // those of a hidden panel are made when it is first shown.
    WWidgetFactory::registerType(QStringLiteral("slider"), QStringLiteral("qrc:/qmlcontrol/QmlFader.qml"), true);
    WWidgetFactory::registerType(QStringLiteral("textlink"), QStringLiteral("qrc:/qmlcontrol/QmlTextLink.qml"),
                                 true);
    WWidgetFactory::registerType(QStringLiteral("levelbutton"),
                                 QStringLiteral("qrc:/qmlcontrol/QmlLevelButtons.qml"));
    WWidgetFactory::registerType(QStringLiteral("meter"), QStringLiteral("qrc:/qmlcontrol/QmlMeter.qml"));
    WWidgetFactory::registerType(QStringLiteral("meterimage"), QStringLiteral("qrc:/qmlcontrol/QmlMeterImage.qml"));

    // Each class goes in under its own class name as a string.
    WWidgetFactory::registerClass<WButton>("WButton");
    WWidgetFactory::registerClass<WCmdButton>("WCmdButton");
    WWidgetFactory::registerClass<WDialer>("WDialer");
    WWidgetFactory::registerClass<WDropList>("WDropList");
    WWidgetFactory::registerClass<WSlider>("WSlider");
    WWidgetFactory::registerClass<WTextLink>("WTextLink");
    WWidgetFactory::registerClass<WLevelButtons>("WLevelButtons");
    WWidgetFactory::registerClass<WMeter>("WMeter");
    WWidgetFactory::registerClass<WMeterImage>("WMeterImage");
}
