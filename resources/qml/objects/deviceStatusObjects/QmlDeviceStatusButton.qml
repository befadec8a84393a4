import QtQuick

// A flat text button of the dashboard, in the skin's accent colour (shaded
// where the accent would not stand out from what the button lies on), its
// caption dark or light as the fill needs.
Rectangle {
    id: button

    property alias text: label.text
    property real fontSize: 12
    // What the button lies on.
    property color surface: intrf.canvasColor
    readonly property color fill: intrf.accentOn(surface, 3)
    signal clicked()

    implicitWidth: label.implicitWidth + fontSize * 1.6
    implicitHeight: fontSize * 2.2
    width: implicitWidth
    height: implicitHeight
    radius: height * 0.18
    color: !enabled ? intrf.pageInActive
                    : area.pressed ? Qt.darker(fill, 1.25) : fill
    opacity: enabled ? 1.0 : 0.6

    Text {
        id: label
        anchors.centerIn: parent
        color: intrf.inkOn(button.color)
        font.family: "Helvetica"
        font.bold: true
        font.pixelSize: button.fontSize * 0.9
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
