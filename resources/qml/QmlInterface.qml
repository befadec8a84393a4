import QtQuick
import mqmlinterface

// The look and feel shared by every QML file of the program, published as
// "intrf". Skins and the model overwrite these values at run time; the
// defaults are the "Light" skin with the "Blue" accent.
MQmlInterface {
    // Switches
    property bool rightClickEnable: true
    property bool editModeEnable: false

    // Sizes in pixels and counters
    property int contentWidth: 1920
    property int contentHeight: 1200
    property int maxControlHeight: 340
    property int toolBarTextSize: 42
    property int toolBarImageSize: 60
    property int textLinkTextSize: 12
    property int statusBarTextSize: 42
    property int statusBarArrowHeight: 60
    property int pageCount: 1
    property int pageIndex: 0
    property int textSize: 12

    // Scales, ratios and fractional sizes
    property real pixelScale: 1.0
    property real menuTextSize: 12
    property real dialogTextSize: 12
    property real toolBarSpacingRatio: 0.01
    property real toolBarHeightRatio: 0.085
    property real titleHeightRatio: 0.0625
    property real statusBarHeightRatio: 0.08
    property real logoHeightRatio: 0.12
    property real logoImageSize: 12
    property real controlRadius: 5
    property real viewScale: 1.0

    // Colours
    property color textColor: "#231F20"
    property color menuColor: "#FFFFFF"
    property color menuTextColor: "#231F20"
    property color nullRegionColor: "#50231F20"
    property color menuLineColor: "#A8AAAD"
    property color editColor: "#A0A0A0"
    property color accentColor: "#1D98D5"
    property color canvasColor: "#FFFFFF"
    property color statusBarColor: "#F3F3F3"
    property color statusBarShadow: "#19231F20"
    property color statusBarTextColor: "#000000"
    property color toolBarColor: "#F6F6F6"
    property color toolBarShadow: "#19231F20"
    property color toolBarTextColor: "#000000"
    property color borderColor: "#A8AAAD"
    property color fieldColor: "#C0231F20"
    property color pageInActive: "#A8AAAD"
    property color linkInActive: "#808285"
    property color logoBackColor: "#131A20"
    property color grooveColor1: "#A8AAAD"
    // The dashboard's colour for a device out of reach ("Restart Required",
    // "Device Unreachable"): the device list names a pale grey for both,
    // which only a dark skin shows; each skin gives its own.
    property color unreachableStateColor: "#6B6B6B"

    // Texts
    property string headerTitle: ""
    property string sceneTitle: ""
    property string errMessage: ""

    // Images, relative to the QML under qml/objects/
    property string rightArrow: "../../images/skins/Light/arrow_right.png"
    property string leftArrow: "../../images/skins/Light/arrow_left.png"
    property string setupButton: "../../images/skins/Light/menu.png"
    property string connectInd: "../../images/skins/Light/indicator_red.png"
    property string muteOff: "../../images/skins/Light/mute_off.png"
    property string downArrow: "../../images/skins/Accent/Blue/arrow_down.png"
    property string muteOn: "../../images/skins/Accent/Blue/mute_on.png"
    property string halvernLogo: "../../images/skins/Light/logo_halvern.png"
    property string vrmLogo: "../../images/skins/Light/logo_vrm.png"
    property string deviceStatusDashboardIcon: "../../images/HealthDashboardIcon.png"
    property string collections: "../../images/Collections.png"
    property string flash: "../../images/flash.png"
    property string hold: "../../images/hold.png"
    property string phone: "../../images/phone.png"
    property string backspace: "../../images/ic_backspace.png"
    property string dialerMuteOff: "../../images/mute_off.png"
    property string dialerMuteOn: "../../images/mute_on.png"

    // The rows of the desktop QML and the error message item
    property string topRow: "qrc:/qml/objects/QmlToolBarObject.qml"
    property string bottomRow: "qrc:/qml/objects/QmlStatusBarObject.qml"
    property string errMsgPath: "qrc:/qml/objects/QmlErrMsg.qml"

    // A state colour of the dashboard as this skin draws it.
    function stateColor(colour) {
        return Qt.colorEqual(colour, "#eaeaea") ? unreachableStateColor : colour
    }

    // Contrast as the accessibility guidelines count it: the relative
    // luminances of two colours, (lighter + 0.05) / (darker + 0.05). A text
    // wants 4.5:1 against what it lies on, a shape or a line that shows a
    // state 3:1. Every accent meets both skins' colours through the two
    // functions below, so that no accent leaves a text or a state unseen.
    function luminance(colour) {
        function linear(v) {
            return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        }
        return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b)
    }

    function contrast(a, b) {
        const la = luminance(a)
        const lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The colour of a text on a fill (the accent, or a shade of it): the
    // dark text or white, whichever reads better; black where neither
    // reaches 4.5:1, as on a mid tone such as the pink accent.
    function inkOn(fill) {
        const light = Qt.rgba(1, 1, 1, 1)
        const dark = Qt.rgba(0x23 / 255, 0x1F / 255, 0x20 / 255, 1)
        const onLight = contrast(light, fill)
        const onDark = contrast(dark, fill)
        if (onLight >= 4.5 && onLight >= onDark)
            return light
        if (onDark >= 4.5)
            return dark
        const black = Qt.rgba(0, 0, 0, 1)
        return contrast(black, fill) > onLight ? black : light
    }

    // The accent as drawn on a background: the accent itself where it
    // stands out by the ratio given (3 for a shape, 4.5 for a text), else
    // a shade of it (below).
    function accentOn(background, minimum) {
        return shadeFrom(accentColor, background, minimum)
    }

    // The accent as drawn on a background beside marks of another colour
    // that show the other state (the dots of the other pages, the links
    // not picked): a grey accent (the white or the black one) differs from
    // grey marks by its lightness alone, so it also keeps 2:1 from them.
    function accentAmong(background, minimum, others) {
        const mark = accentOn(background, minimum)
        return mark.hslSaturation < 0.25 ? shadeFrom(mark, others, 2) : mark
    }

    // The colour shaded just as far as it takes to stand out from the
    // background by the ratio given: darker beside a lighter background and
    // lighter beside a darker one (or the other way where that end cannot
    // reach the ratio, as black on the dark canvas). The shades are whole
    // 8-bit colours, so that what is drawn holds the ratio.
    function shadeFrom(colour, background, minimum) {
        if (contrast(colour, background) >= minimum)
            return colour
        const black = Qt.rgba(0, 0, 0, 1)
        const white = Qt.rgba(1, 1, 1, 1)
        const away = luminance(colour) <= luminance(background) ? black : white
        const across = luminance(colour) <= luminance(background) ? white : black
        const end = contrast(away, background) >= minimum
                    || contrast(away, background) >= contrast(across, background) ? away : across
        function shade(share) {
            function channel(from, to) {
                return Math.round((from + (to - from) * share) * 255) / 255
            }
            return Qt.rgba(channel(colour.r, end.r), channel(colour.g, end.g), channel(colour.b, end.b), 1)
        }
        if (contrast(end, background) < minimum)
            return end
        let low = 0
        let high = 1
        for (let step = 0; step < 12; ++step) {
            const middle = (low + high) / 2
            if (contrast(shade(middle), background) >= minimum)
                high = middle
            else
                low = middle
        }
        return shade(high)
    }
}
