#!/usr/bin/env bash
# shellcheck disable=SC1003,SC2016,SC2317  # paths end in "\"; bash -c takes arguments; journey_N by name
# Uses the window program as a user does, under a window manager (openbox) on a virtual display
# (Xvfb), with real keys and mouse clicks from xdotool, and checks what each journey leaves on
# disk and which window is active. Each journey starts the program afresh on its own drives:
#   1  a folder that vanished from outside never lets a deletion hit a file the panel never showed
#   2  Shift or Ctrl held into a menu and released there does not stay down: Delete asks about
#      the trash, F5 copies
#   3  after Esc on a menu the keys go to the panels, not to the menu
#   4a a copy into a folder that cannot be written: the error box has the focus and Enter closes it
#   4b the overwrite question has the focus and is answered; the window works afterwards
#   4c the same for a permanent deletion in a folder that cannot be written
#   5  a damaged image while packing: the Abort / Retry / Ignore box is above the progress window
#   6  Tab and Delete in the settings dialog stay in the dialog
#   7a Ctrl-F5, a click on "32 bits", Enter: the images are packed at 32 bits
#   7b F5 between two MMP files, "Replace images if exists" ticked, Enter: the images are copied
#   15 numpad + and - with masks mark and unmark the matching rows, F5 copies those; numpad *
#      inverts the marks
# Usage: scripts/window-journey.sh [JOURNEY...]   (all of them by default; e.g. "1 4a 15")
# TEXOREL_BUILD_DIR names the build folder that holds texorel and texorel-cli (default build);
# JOURNEY_SHOTS a folder for a picture of the screen at each failed check (none by default).
# The program runs as the user nobody when the script runs as root, so that a folder without write
# permission cannot be written. Prints a PASS or FAIL line per check; exits 1 when a check failed,
# 77 when Xvfb, openbox, xdotool or the image tools are missing.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build=$(realpath -m "${TEXOREL_BUILD_DIR:-build}")
texorel=$build/src/app/texorel
cli=$build/src/cli/texorel-cli

for tool in Xvfb openbox xdotool xprop convert compare import python3 setpriv; do
    if ! command -v "$tool" >/dev/null; then
        echo "window-journey: SKIPPED: $tool is not installed (scripts/test.sh installs it)" >&2
        exit 77
    fi
done
for program in "$texorel" "$cli"; do
    [ -x "$program" ] || { echo "window-journey: $program is not built" >&2; exit 1; }
done

all_journeys=(1 2 3 4a 4b 4c 5 6 7a 7b 15)
journeys=("$@")
[ ${#journeys[@]} -gt 0 ] || journeys=("${all_journeys[@]}")
for journey in "${journeys[@]}"; do
    [[ " ${all_journeys[*]} " == *" $journey "* ]] || { echo "unknown journey $journey" >&2; exit 2; }
done

program_pid=
main=
journey=
# shellcheck source=scripts/lib/xvfb-session.sh
source scripts/lib/xvfb-session.sh
session_work
chmod 755 "$work"  # the program's user reaches its drives through it

# The program's user: nobody when the script is root (root writes everywhere), else the script's.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv "--reuid=$(id -u nobody)" "--regid=$(id -g nobody)" --clear-groups --)
    # A build under a folder that user cannot enter (such as /root) runs from a copy.
    if ! "${as_user[@]}" test -x "$texorel"; then
        mkdir -p "$work/bin"
        cp "$texorel" "$work/bin/"
        texorel=$work/bin/texorel
    fi
fi

# The report goes to descriptor 3, the script's standard output, also from inside $(...).
exec 3>&1
started=$SECONDS
say() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }
# With JOURNEY_SHOTS set, a failed check leaves a picture of the screen in that folder.
picture() {
    [ -n "${JOURNEY_SHOTS:-}" ] && [ -n "$journey" ] || return 0
    mkdir -p "$JOURNEY_SHOTS"
    timeout 20 import -window root "$JOURNEY_SHOTS/$journey-$(date +%H%M%S-%N).png" 2>/dev/null ||
        true
}
fail() {  # MESSAGE: the journey (or the whole run, outside one) ends failed
    echo "FAIL ${journey:+$journey: }$*" >&3
    picture
    if [ -n "$journey" ]; then
        touch "$work/failed.$journey"
        if [ -s "$dir/texorel.log" ]; then
            tail -n 20 "$dir/texorel.log" | sed 's/^/  texorel: /' >&3
        fi
    fi
    exit 1
}
verify() {  # WHAT COMMAND...: one check, printed; a failed one is noted, its status returned
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then
        echo "PASS $journey: $what" >&3
    else
        echo "FAIL $journey: $what" >&3
        picture
        touch "$work/failed.$journey"
        return 1
    fi
}
check() {  # WHAT COMMAND...: one check; the journey goes on after a failed one
    verify "$@" || true
}
need() {  # WHAT COMMAND...: a check the rest of the journey depends on
    verify "$@" || fail "(the journey stops here)"
}

# --- One journey's drives and settings.

dir=
drives() {  # the journey's drives C: and D: and its program folder, empty
    dir=$work/$journey
    mkdir -p "$dir/c" "$dir/d" "$dir/home" "$dir/runtime" "$dir/elsewhere"
}
settings() {  # LEFT-PATH RIGHT-PATH: packing at 24 bits
    session_settings "$dir/home/texorel.INI" "$1" "$2" 24
}
# Files made by the script belong to the program's user, as the user's own files do.
own() {  # PATH...
    if [ ${#as_user[@]} -gt 0 ]; then chown -R nobody:"$(id -gn nobody)" "$@"; fi
}

start_program() {
    own "$dir"
    chmod 700 "$dir/runtime"
    (
        cd "$dir"
        exec "${as_user[@]}" env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
            HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" \
            TEXOREL_DRIVES="C=$dir/c;D=$dir/d" TEXOREL_HOME="$dir/home" "$texorel"
    ) >"$dir/texorel.log" 2>&1 &
    program_pid=$!
    session_track "$program_pid"
    wait_until 20 "the main window" window_of_size 872 600
    main=$(window_of_size 872 600)
    timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
    wait_until 5 "the main window to be active" is_active "$main"
    sleep 1.2  # the panels list their folders
}
stop_program() {
    [ -n "$program_pid" ] || return 0
    session_end "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}
running() { kill -0 "$program_pid" 2>/dev/null; }
# Closes the main window as the window manager's close box does; the program writes its
# settings and ends.
close_program() {
    close_window "$main" || return 1
    for _ in $(seq 200); do
        running || break
        sleep 0.05
    done
    ! running || return 1
    wait "$program_pid" 2>/dev/null || true
    session_untrack "$program_pid"
    program_pid=
}

# --- The program's windows.

active() { timeout 5 xdotool getactivewindow 2>/dev/null; }
is_active() { [ "$(active)" = "$1" ]; }
# The visible windows of the program (menus included) but the main window and those named.
others() {  # [WINDOW...]
    local id known=" $main $* "
    for id in $(timeout 5 xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        [[ "$known" == *" $id "* ]] || echo "$id"
    done
}
other_shown() { [ -n "$(others "$@")" ]; }
no_other() { [ -z "$(others "$@")" ]; }
# Waits for a window of the program that is none of those named, prints its id.
new_window() {  # SECONDS WHAT [WINDOW...]
    local limit=$1 what=$2
    shift 2
    wait_until "$limit" "$what" other_shown "$@"
    others "$@" | head -n 1
}
# Whether the window is the highest of the program's visible windows in the window manager's
# stacking order (what covers what on the screen).
topmost() {  # WINDOW
    local mine id top=
    mine=" $(timeout 5 xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | tr '\n' ' ') "
    for id in $(timeout 5 xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g'); do
        id=$((id))
        [[ "$mine" == *" $id "* ]] && top=$id
    done
    [ -n "$top" ] && [ "$top" = "$1" ]
}
click() {  # X Y: a left click at that point of the main window
    timeout 5 xdotool mousemove --window "$main" "$1" "$2" click 1
    sleep 0.3
}
click_in() {  # WINDOW X Y
    timeout 5 xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.2
}
# The menu bar's titles and the left panel's "/" button, in the main window.
menu_file=(20 9)
menu_commands=(80 9)
menu_configuration=(168 9)
left_root_button=(410 32)
dialog_otli=(567 206)
dialog_transfer=(578 121)
progress_window=(554 121)

# A question whose default button is Cancel (deleting, moving) is answered OK: Tab takes the
# focus from Cancel to OK, Space presses it.
answer_ok() {
    press Tab space
}
# A question of the program that comes: its id once it is the active window.
question() {  # SECONDS WHAT [WINDOW...]
    local id
    id=$(new_window "$@") || return 1
    wait_until 5 "$2 to be active" is_active "$id"
    echo "$id"
}
# Closes the boxes the program still shows (a report after an operation), with Enter.
dismiss_boxes() {
    local id
    for _ in 1 2 3; do
        id=$(others | head -n 1)
        [ -n "$id" ] || return 0
        timeout 5 xdotool windowactivate --sync "$id" 2>/dev/null || true
        press Return
        sleep 0.3
    done
}
listing() {  # DIRECTORY: its names, sorted, on one line
    (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ')
}

# --- The journeys.

journey_1() {
    drives
    mkdir -p "$dir/c/Pics/Sub/Deep" "$dir/c/Aa" "$dir/c/Ab" "$dir/c/Ac" "$dir/d/Right"
    echo deep >"$dir/c/Pics/Sub/Deep/d.txt"
    echo right >"$dir/d/Right/r.txt"
    settings 'C:\Pics\Sub\Deep\' 'D:\Right\'
    start_program
    # From outside: Deep goes elsewhere, a namesake of its file appears at the root.
    mv "$dir/c/Pics/Sub/Deep" "$dir/elsewhere/Deep"
    echo root >"$dir/c/d.txt"
    own "$dir/c/d.txt"
    sleep 1
    press Down shift+Delete
    if within 3 other_shown; then
        wait_until 5 "the question to be active" is_active "$(others | head -n 1)"
        answer_ok
        sleep 1
        dismiss_boxes
    fi
    check "C:\\d.txt, never shown in the panel, still exists" test -f "$dir/c/d.txt"
    check "the moved d.txt still exists" test -f "$dir/elsewhere/Deep/d.txt"
    check "the program still runs" running
}

# A modifier held while the Commands menu is opened with the mouse, released in the menu, Esc.
held_into_menu() {  # shift or ctrl
    timeout 5 xdotool keydown "$1"
    click "${menu_commands[@]}"
    new_window 5 "the Commands menu" >/dev/null
    timeout 5 xdotool keyup "$1"
    sleep 0.3
    press Escape
    wait_until 5 "the menu to close" no_other
}

journey_2() {
    drives
    mkdir -p "$dir/c/Work" "$dir/d/Out"
    echo one >"$dir/c/Work/t1.txt"
    echo two >"$dir/c/Work/t2.txt"
    settings 'C:\Work\' 'D:\Out\'
    start_program
    press Down  # the cursor on t1.txt
    held_into_menu shift
    press Delete
    question 5 "the question after Delete" >/dev/null
    answer_ok
    wait_until 10 "the question to close" no_other
    wait_until 10 "t1.txt to leave the folder" test ! -e "$dir/c/Work/t1.txt"
    check "Delete moved t1.txt to the trash (the trash question came, not the permanent one)" \
        test -f "$dir/home/.local/share/Trash/files/t1.txt"
    # The same with Ctrl, then F5: the copy question comes (not the translation dialog of
    # Ctrl-F5) and copies t2.txt.
    press End
    held_into_menu ctrl
    press F5
    question 5 "the question after F5" >/dev/null || fail "F5 did nothing after the menu"
    need "F5 asked to copy, not to translate as Ctrl-F5 does" gone "${dialog_otli[@]}"
    press Return
    wait_until 10 "t2.txt in D:\\Out" test -f "$dir/d/Out/t2.txt"
    check "F5 copied t2.txt" cmp -s "$dir/c/Work/t2.txt" "$dir/d/Out/t2.txt"
}

journey_3() {
    drives
    mkdir -p "$dir/c/A1" "$dir/c/A2" "$dir/c/A3" "$dir/c/A4" "$dir/d/Right"
    settings 'C:\A1\' 'D:\Right\'
    start_program
    click "${menu_file[@]}"
    new_window 5 "the File menu" >/dev/null
    press Escape
    sleep 0.3
    click "${left_root_button[@]}"  # the left panel to C:\: A1 A2 A3 A4
    press Home Down Down Down Return
    sleep 1.5
    need "the program still runs (the menu did not take Down and Enter)" running
    check "no menu is open" no_other
    # Enter went to the panel: it opened A4, as its path at exit shows.
    need "the program closes" close_program
    check "the left panel went into C:\\A4\\" \
        grep -qxF 'PathP1=C:\A4\' "$dir/home/texorel.INI"
}

# After a failed or asked operation the window takes keys again: F7 makes a folder in the current
# panel's folder.
window_works() {  # FOLDER: where the folder is to come
    press F7
    question 5 "the name dialog after F7" >/dev/null || return 1
    timeout 5 xdotool type --delay 30 NewFolder
    press Return
    within 5 test -d "$1/NewFolder"
}

# KEY on the file at the cursor, its question answered with the keys ANSWER; the box that comes
# then must have the focus and be on top, still once a progress window would have come too.
box_after() {  # WHAT KEY ANSWER...
    local what=$1 key=$2 ask box
    shift 2
    press Down "$key"
    ask=$(question 5 "the question after $key") || return 1
    press "$@"
    box=$(new_window 10 "$what" "$ask") || return 1
    sleep 1.5
    check "$what is the active window" is_active "$box"
    check "$what is above every window of the program" topmost "$box"
}

journey_4a() {
    drives
    mkdir -p "$dir/c/Src" "$dir/d/Locked"
    echo one >"$dir/c/Src/f1.txt"
    settings 'C:\Src\' 'D:\Locked\'
    own "$dir"
    chmod 555 "$dir/d/Locked"
    start_program
    box_after "the error box" F5 Return
    press Return
    check "Enter closes the error box" within 5 no_other
    check "nothing was written into D:\\Locked" test -z "$(listing "$dir/d/Locked")"
    check "the window takes keys again (F7 makes a folder)" window_works "$dir/c/Src"
}

journey_4b() {
    drives
    mkdir -p "$dir/c/Src" "$dir/d/Out"
    echo new >"$dir/c/Src/f1.txt"
    echo old >"$dir/d/Out/f1.txt"
    settings 'C:\Src\' 'D:\Out\'
    start_program
    box_after "the overwrite question" F5 Return
    press y  # Yes
    check "Yes closes the overwrite question" within 5 no_other
    check "f1.txt was overwritten" grep -qx new "$dir/d/Out/f1.txt"
    check "the window takes keys again (F7 makes a folder)" window_works "$dir/c/Src"
}

journey_4c() {
    drives
    mkdir -p "$dir/c/Locked" "$dir/d/Out"
    echo one >"$dir/c/Locked/f1.txt"
    settings 'C:\Locked\' 'D:\Out\'
    own "$dir"
    chmod 555 "$dir/c/Locked"
    start_program
    box_after "the error box" shift+Delete Tab space  # OK to the permanent deletion
    press Escape
    check "Esc closes the error box" within 5 no_other
    check "f1.txt is still there" test -f "$dir/c/Locked/f1.txt"
    press Tab
    check "the window takes keys again (F7 makes a folder in D:\\Out)" window_works "$dir/d/Out"
}

# The windows of the program but the main window, those named and the progress window.
boxes() {  # [WINDOW...]
    local id
    for id in $(others "$@"); do
        eval "$(timeout 5 xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        [ "$WIDTH $HEIGHT" = "${progress_window[*]}" ] || echo "$id"
    done
}
box_shown() { [ -n "$(boxes "$@")" ]; }
no_box() { [ -z "$(boxes "$@")" ]; }

# Ctrl-A marks every file, Ctrl-F5 asks how to pack them: prints the translation dialog's id.
pack_all() {
    press ctrl+a ctrl+F5
    wait_until 10 "the translation dialog" window_of_size "${dialog_otli[@]}"
    window_of_size "${dialog_otli[@]}"
}

journey_5() {
    drives
    mkdir -p "$dir/c/Pack"
    convert -size 2000x2000 gradient:'#1d3f7a'-'#e3b04b' "$dir/c/Pack/Atlas.bmp"
    convert -size 2000x2000 radial-gradient:'#f4f0d0'-'#2d6a3a' "$dir/c/Pack/Canvas.bmp"
    head -c 4000 "$dir/c/Pack/Atlas.bmp" >"$dir/c/Pack/Broken.bmp"  # its pixels cut off
    "$cli" create "$dir/d/Out.MMP" >/dev/null
    settings 'C:\Pack\' 'D:\Out.MMP::'
    start_program
    local dialog box
    dialog=$(pack_all)
    press Return
    # The progress window may show or step aside while the box asks; the box is above it.
    wait_until 60 "the box about Broken.bmp" box_shown "$dialog"
    box=$(boxes "$dialog" | head -n 1)
    sleep 0.5
    check "the box is the active window" is_active "$box"
    check "the box is above every window of the program" topmost "$box"
    press Escape  # Abort
    check "Esc answers the box" within 5 no_box "$dialog"
    wait_until 60 "the end of packing" gone "${progress_window[@]}"
    dismiss_boxes
    check "Broken was not packed" \
        bash -c '! "$1" list "$2" | cut -f1 | grep -qx Broken' _ "$cli" "$dir/d/Out.MMP"
    check "the program still runs" running
}

open_settings() {  # prints the settings dialog's id once it is active
    click "${menu_configuration[@]}"
    new_window 5 "the Configuration menu" >/dev/null
    press Down Down Down Return  # Settings...
    question 5 "the settings dialog"
}
# Whether the window's picture now differs in some pixel from the picture FILE.
picture_changed() {  # WINDOW FILE
    local differing
    timeout 20 import -window "$1" "$dir/now.png" || return 1
    differing=$(compare -metric AE "$2" "$dir/now.png" null: 2>&1) || true
    [ "${differing%% *}" != 0 ]
}

journey_6() {
    drives
    echo c >"$dir/c/keep.txt"
    echo d >"$dir/d/other.txt"
    settings 'C:\' 'D:\'
    start_program
    local dialog
    dialog=$(open_settings)
    sleep 0.3
    timeout 20 import -window "$dialog" "$dir/before-tab.png"
    press Tab
    check "Tab moved the focus within the settings dialog (its picture changed)" \
        within 3 picture_changed "$dialog" "$dir/before-tab.png"
    check "after Tab the settings dialog is still active" is_active "$dialog"
    press Escape
    need "Esc closes the settings dialog" within 5 no_other
    # F7 makes the folder in the current panel's folder: still the left one.
    press F7
    question 5 "the name dialog after F7" >/dev/null
    timeout 5 xdotool type --delay 30 Made
    press Return
    wait_until 5 "the new folder" test -d "$dir/c/Made" -o -d "$dir/d/Made"
    check "Tab in the dialog left the left panel current (F7 made C:\\Made)" test -d "$dir/c/Made"

    # Tab, then Delete, in the dialog.
    dialog=$(open_settings)
    press Tab Delete
    sleep 1.5
    check "Delete opened no question behind the dialog" test -z "$(others "$dialog")"
    check "the settings dialog is still active" is_active "$dialog"
    press Escape
    check "Esc closes the settings dialog" within 5 no_other
    check "C:\\keep.txt and D:\\other.txt are still there" \
        test -f "$dir/c/keep.txt" -a -f "$dir/d/other.txt"
}

journey_7a() {
    drives
    mkdir -p "$dir/c/Src"
    # Images with an alpha channel: only those are kept at 32 bits.
    convert -size 64x64 xc:none -fill '#f2b134' -draw 'circle 32,32 32,4' "$dir/c/Src/Coin.png"
    convert -size 48x32 xc:'#3060c080' "$dir/c/Src/Glass.png"
    "$cli" create "$dir/d/Pack.MMP" >/dev/null
    settings 'C:\Src\' 'D:\Pack.MMP::'
    start_program
    local dialog
    dialog=$(pack_all)
    click_in "$dialog" 68 112  # "32 bits per pixel"
    press Return
    check "Enter closes the translation dialog" within 5 gone "${dialog_otli[@]}"
    wait_until 30 "the end of packing" gone "${progress_window[@]}"
    local want
    want=$(printf 'Coin\t32bit\t64\t64\nGlass\t32bit\t48\t32')
    check "Pack.MMP holds Coin and Glass at 32 bits" \
        bash -c '[ "$("$1" list "$2" | LC_ALL=C sort)" = "$3" ]' _ "$cli" "$dir/d/Pack.MMP" "$want"
}

journey_7b() {
    drives
    local images=$dir/elsewhere
    convert -size 64x64 pattern:bricks "$images/Brick.png"
    convert -size 48x32 plasma:green-darkgreen "$images/Grass.png"
    "$cli" add "$dir/c/A.MMP" "$images/Brick.png" "$images/Grass.png" --bits 24 >/dev/null
    convert -size 16x16 xc:red "$images/Brick.png"  # an older namesake in B.MMP
    "$cli" add "$dir/d/B.MMP" "$images/Brick.png" --bits 8 >/dev/null
    settings 'C:\A.MMP::' 'D:\B.MMP::'
    start_program
    press ctrl+a F5
    wait_until 10 "the copy dialog" window_of_size "${dialog_transfer[@]}"
    local dialog
    dialog=$(window_of_size "${dialog_transfer[@]}")
    click_in "$dialog" 42 96  # "Replace images if exists"
    press Return
    check "Enter closes the copy dialog" within 5 gone "${dialog_transfer[@]}"
    sleep 1
    dismiss_boxes
    local want
    want=$(printf 'Brick\t24bit\t64\t64\nGrass\t24bit\t48\t32')
    check "B.MMP holds Brick (replaced) and Grass as in A.MMP" \
        bash -c '[ "$("$1" list "$2" | LC_ALL=C sort)" = "$3" ]' _ "$cli" "$dir/d/B.MMP" "$want"
}

# Numpad + or - and a mask typed into the dialog that comes.
mark_by_mask() {  # KEY MASK
    press "$1"
    question 5 "the mask dialog after $1" >/dev/null
    press ctrl+a
    timeout 5 xdotool type --delay 30 "$2"
    press Return
    wait_until 5 "the mask dialog to close" no_other
}

journey_15() {
    drives
    mkdir -p "$dir/c/Pics" "$dir/d/Out"
    convert -size 8x8 xc:red "$dir/c/Pics/brick.png"
    convert -size 8x8 xc:blue "$dir/c/Pics/LOUD.PNG"
    convert -size 8x8 xc:green "$dir/c/Pics/grass.jpg"
    echo notes >"$dir/c/Pics/notes.txt"
    echo wall >"$dir/c/Pics/wall.png.txt"
    settings 'C:\Pics\' 'D:\Out\'
    start_program
    # Several masks, the names compared case-blind; then grass.jpg unmarked again.
    mark_by_mask KP_Add '*.png;GRASS*'
    mark_by_mask KP_Subtract 'grass*'
    press F5
    question 5 "the copy question" >/dev/null || fail "F5 found nothing marked"
    press Return
    wait_until 10 "the copied files" test -f "$dir/d/Out/brick.png"
    sleep 0.5
    check "F5 copied exactly the rows the masks left marked" \
        test "$(listing "$dir/d/Out")" = "LOUD.PNG brick.png "
    # The PNG files marked again, the marks inverted: F6 moves the other files.
    mark_by_mask KP_Add '*.png'
    press KP_Multiply F6
    question 5 "the move question" >/dev/null || fail "F6 found nothing marked"
    answer_ok
    wait_until 10 "the moved files" test -f "$dir/d/Out/notes.txt"
    sleep 0.5
    check "numpad * marked exactly the other files (F6 moved them)" \
        test "$(listing "$dir/c/Pics")" = "LOUD.PNG brick.png "
    check "D:\\Out holds all five files" \
        test "$(listing "$dir/d/Out")" = "LOUD.PNG brick.png grass.jpg notes.txt wall.png.txt "
}

# --- The run: the display and window manager, then each journey in a subshell of its own, so
# that one that fails leaves the others their chance. A function, read whole before it runs, so
# that a change to this file while it runs cannot change what the run does or reports.
run() {
    session_start wm
    local user
    user=$(if [ ${#as_user[@]} -gt 0 ]; then echo nobody; else id -un; fi)
    say "virtual display $DISPLAY with openbox; the program runs as $user"
    local failed=() status
    for journey in "${journeys[@]}"; do
        say "journey $journey"
        (
            trap stop_program EXIT
            "journey_${journey}"
            [ ! -e "$work/failed.$journey" ]
        ) &
        status=0
        wait $! || status=$?
        if [ "$status" -ne 0 ] || [ -e "$work/failed.$journey" ]; then
            [ -e "$work/failed.$journey" ] || echo "FAIL $journey: stopped with status $status"
            failed+=("$journey")
        fi
    done
    journey=
    say "done"
    if [ ${#failed[@]} -gt 0 ]; then
        echo "window-journey: FAILED: ${failed[*]}"
        return 1
    fi
    echo "window-journey: all checks passed"
}
run; exit $?
