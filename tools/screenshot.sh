#!/usr/bin/env bash
# Starts the program under Xvfb, waits until its window is drawn and saves a
# PNG screenshot of the virtual screen: tools/screenshot.sh [OUTPUT.png]
# VR_SKIN=Dark shows the demo project in another skin, VR_ACCENT=White in
# another accent: a copy of the demo with that skin and accent is packed as
# the received project of a separate working folder (build/run-SKIN,
# build/run-ACCENT or build/run-SKIN-ACCENT), so the usual working folder is
# left alone.
# VR_CLICK="X,Y ..." clicks the virtual screen at those points (xdotool),
# one after the other, before the screenshot, e.g. to open a pop-up list.
# Fails, after saving the screenshot, when the program shows a dialog box
# (an error or warning box) by then.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshot.png}")
VR_WITH_SCREENSHOT=1 "$root/tools/install-deps.sh"
"$root/tools/build.sh"
# VR_EXE and VR_ARGS start another program on the demo (tools/arxdemo).
# Taken from the current folder: the program is started in its working folder.
exe=$(realpath -m "${VR_EXE:-${BUILD_DIR:-$root/build}/varolinremote}")
# VR_ARGS is split as a shell splits a command line, so that quotes keep an
# argument with blanks whole: VR_ARGS='--panel "Zones/Music Zone"'. xargs
# does the splitting; nothing of the text is run.
args=()
if [ -n "${VR_ARGS:-}" ]; then
    split=$(mktemp)
    if ! xargs -r printf '%s\0' <<<"$VR_ARGS" >"$split"; then
        rm -f "$split"
        echo "screenshot: cannot split VR_ARGS (an unmatched quote?): $VR_ARGS" >&2
        exit 2
    fi
    mapfile -d '' args <"$split"
    rm -f "$split"
fi
workdir=${VR_WORKDIR:-$root/build/run}
if [ -n "${VR_SKIN:-}${VR_ACCENT:-}" ]; then
    look=${VR_SKIN:-}${VR_SKIN:+${VR_ACCENT:+-}}${VR_ACCENT:-}
    workdir=${VR_WORKDIR:-$root/build/run-$look}
    demo=$(mktemp -d)
    cp -r "$root/resources/demo/." "$demo/"
    if [ -n "${VR_SKIN:-}" ]; then
        sed -i "s|<skin>[^<]*</skin>|<skin>$VR_SKIN</skin>|" "$demo/Demo.cpf"
    fi
    if [ -n "${VR_ACCENT:-}" ]; then
        sed -i "s|<accent>[^<]*</accent>|<accent>$VR_ACCENT</accent>|" "$demo/Demo.cpf"
    fi
    mkdir -p "$workdir"
    "${BUILD_DIR:-$root/build}/tools/cpzpack/cpzpack" "$workdir/download.cpn" "$demo" \
        --utf16be /Demo.cpf /project/Demo.vpj /image/Demo.png /image/MusicPlayer.png \
        /image/HandheldMic.png /image/VarolinRemoteDemoProjectLogoBannerWide.png \
        /Sources.txt
    rm -rf "$demo"
fi
mkdir -p "$workdir" "$(dirname "$out")"
cd "$workdir"
export VR_EXE=$exe VR_OUT=$out VR_CLICK=${VR_CLICK:-}
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$VR_EXE" "$@" & pid=$!
    for _ in $(seq 1 100); do
        xwininfo -root -tree 2>/dev/null | grep -q "Varolin Remote" && break
        sleep 0.1
    done
    sleep 2   # let the QML finish drawing
    for point in $VR_CLICK; do
        xdotool mousemove "${point%,*}" "${point#*,}" click 1
        sleep 1
    done
    # A program that is not there, or has ended, leaves only a black screen.
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "screenshot: $VR_EXE is not running, no screenshot taken" >&2
        exit 1
    fi
    import -window root "$VR_OUT"
    # A dialog box on the screen (the program shows its errors and warnings
    # in one) means the program did not show what was asked of it.
    boxes=()
    for id in $(xwininfo -root -children | awk "/^ +0x/ { print \$1 }"); do
        xwininfo -id "$id" | grep -q "Map State: IsViewable" || continue
        xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || continue
        boxes+=("$(xprop -id "$id" _NET_WM_NAME | sed -n "s/^_NET_WM_NAME([A-Z0-9_]*) = //p")")
    done
    kill "$pid"; wait "$pid" 2>/dev/null || true
    if [ "${#boxes[@]}" -gt 0 ]; then
        echo "screenshot: the program shows a dialog box: ${boxes[*]} (see $VR_OUT)" >&2
        exit 1
    fi
' screenshot "${args[@]}"
echo "Screenshot saved to $out"
