# shellcheck shell=bash disable=SC2154
# The pieces shared by the scripts that drive the window program on a virtual display: Xvfb on
# a free display number (with a window manager on request), waiting on the program's windows,
# keys, the close message, pictures, and the end of everything they started.
# Sourced, not run. The sourcing script calls session_work (its temporary folder `work`) before
# session_start, and defines fail MESSAGE (report and exit). wait_until also gives up when the
# process `program_pid` names has ended.

# Builds the window program and the command line in the folder `build` (RelWithDebInfo) and
# sets `texorel` and `cli` to them.
session_build() {
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXOREL_WERROR=ON >&2
    cmake --build "$build" --target texorel texorel-cli >&2
    texorel=$(realpath "$build/src/app/texorel")
    cli=$(realpath "$build/src/cli/texorel-cli")
}

# A settings file FILE for the program: the window of 872 x 600 at the top left of the screen,
# the left panel on LEFT-PATH and current, the right one on RIGHT-PATH, English texts and, when
# BITS is given, packing at that many bits.
session_settings() {  # FILE LEFT-PATH RIGHT-PATH [BITS]
    {
        printf '[MainWindowState]\nTop=0\nLeft=0\nWidth=872\nHeight=600\n'
        printf '[Window1State]\nPathP1=%s\nPathP2=%s\nNactP=0\n' "$2" "$3"
        if [ -n "${4:-}" ]; then printf '[Decodind options]\nTarget coding images=%s\n' "$4"; fi
        printf '[Languages]\nLanguage=1\n'
    } >"$1"
}

# The temporary folder `work`, removed at exit after the processes started here have ended.
session_work() {
    work=$(mktemp -d)
    trap 'session_stop; rm -rf "$work"' EXIT
    trap 'exit 130' INT TERM
}

# Every process started here, one id a line, so that the clean-up ends those and no others.
session_track() {  # PID
    echo "$1" >>"$work/session.pids"
}

session_untrack() {  # PID
    if [ -f "$work/session.pids" ]; then sed -i "/^$1\$/d" "$work/session.pids"; fi
}

# Ends one process noted by session_track: a TERM, after 2 s a KILL.
session_end() {  # PID
    kill "$1" 2>/dev/null || true
    for _ in $(seq 40); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL "$1" 2>/dev/null || true
    session_untrack "$1"
}

# Ends the processes session_track noted, the youngest first (the program before the window
# manager before the display).
session_stop() {
    [ -s "$work/session.pids" ] || return 0
    local pid
    for pid in $(tac "$work/session.pids"); do
        session_end "$pid"
    done
}

# Starts Xvfb on a free display and exports DISPLAY; with "wm", openbox as the window manager
# too (active windows, stacking and focus as on a desktop). Fails when either does not come up.
session_start() {  # [wm]
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    local xvfb=$!
    session_track "$xvfb"
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    local display
    display=$(tr -dc 0-9 <"$work/display")
    [ -n "$display" ] || fail "the virtual display did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
    if [ "${1:-}" = wm ]; then
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
        session_track $!
        # The window manager is up once it names its check window on the root window.
        for _ in $(seq 100); do
            timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
            sleep 0.1
        done
        fail "the window manager did not start: $(cat "$work/openbox.log")"
    fi
}

# All the program's windows carry the title "Texorel v.2.1"; they are told apart by their sizes.
window_of_size() {  # WIDTH HEIGHT: the id of a visible window of that size, or nothing
    local id
    for id in $(timeout 5 xdotool search --onlyvisible --name '^Texorel' 2>/dev/null); do
        eval "$(timeout 5 xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        if [ "${WIDTH:-}" = "$1" ] && [ "${HEIGHT:-}" = "$2" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
gone() { ! window_of_size "$@"; }

# Whether COMMAND succeeds within that time, polled every 50 ms; no once `program_pid` has ended.
within() {  # SECONDS COMMAND...
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        if [ -n "${program_pid:-}" ] && ! kill -0 "$program_pid" 2>/dev/null; then return 1; fi
        sleep 0.05
    done
}
wait_until() {  # SECONDS WHAT COMMAND...: within, or fail
    local limit=$1 what=$2
    shift 2
    within "$limit" "$@" && return 0
    if [ -n "${program_pid:-}" ] && ! kill -0 "$program_pid" 2>/dev/null; then
        fail "the program ended while waiting for $what"
    fi
    fail "timed out after ${limit}s waiting for $what"
}

press() {  # KEY...: one key at a time, with a short pause for the program to act
    local key
    for key in "$@"; do
        timeout 5 xdotool key --clearmodifiers "$key"
        sleep 0.15
    done
}

close_window() {  # WINDOW: sends WM_DELETE_WINDOW through libX11, as a window manager does
    timeout 10 python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
event = ClientMessage(type=33, display=display, window=int(sys.argv[1]), format=32)
event.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
ok = x.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
sys.exit(0 if ok else 1)
PY
}

since() {  # NANOSECONDS: the time since then, as "1.23 s"
    local ms=$((($(date +%s%N) - $1) / 1000000))
    printf '%d.%02d s' $((ms / 1000)) $((ms % 1000 / 10))
}

shoot() {  # FILE [WINDOW...]: the screen, cut to the rectangle from its top left corner that
    # holds the windows (the whole screen without them)
    local file=$1 id right=0 bottom=0 crop=()
    shift
    for id in "$@"; do
        eval "$(timeout 5 xdotool getwindowgeometry --shell "$id")"
        right=$((X + WIDTH > right ? X + WIDTH : right))
        bottom=$((Y + HEIGHT > bottom ? Y + HEIGHT : bottom))
    done
    [ $# -eq 0 ] || crop=(-crop "${right}x${bottom}+0+0" +repage)
    mkdir -p "$(dirname "$file")"
    timeout 20 import -window root "${crop[@]}" "$file" || fail "no picture $file"
}
