# Shared by the end-to-end scripts: each runs itself again inside a private Xvfb, with a window
# manager, a work folder and the speech log.
#
# A run whose X server went away is run once more in a fresh one: that is the machine failing,
# not the program. A program that fails while the display stays alive fails the test at once.

run_under_xvfb() {
    local script=$1
    shift
    local errors status
    errors="$(mktemp)"
    # The inner run leaves this file when it finds its display gone (xvfb-run's own exit status
    # cannot tell: it fails whenever its server is no longer there to be stopped).
    export TOBIRA_E2E_DISPLAY_GONE
    TOBIRA_E2E_DISPLAY_GONE="$(mktemp -u)"
    for attempt in 1 2; do
        status=0
        rm -f "$TOBIRA_E2E_DISPLAY_GONE"
        TOBIRA_E2E_INNER=1 xvfb-run -a -e "$errors" -s "-screen 0 1280x1024x24" "$script" "$@" || status=$?
        [[ -e $TOBIRA_E2E_DISPLAY_GONE && $attempt -eq 1 ]] || break
        echo "The X server went away (its messages follow); running once more in a fresh one." >&2
        cat "$errors" >&2
        : > "$errors"
    done
    [[ -e $TOBIRA_E2E_DISPLAY_GONE ]] && status=1
    rm -f "$errors" "$TOBIRA_E2E_DISPLAY_GONE"
    exit "$status"
}

# In a failing run: when the display itself is gone, say so. watch_display makes every failing
# command check it, not only the script's own fail().
watch_display() {
    set -E
    trap exit_if_display_gone ERR
}

exit_if_display_gone() {
    xdotool getdisplaygeometry > /dev/null 2>&1 && return 0
    echo "FAIL: the X server is gone" >&2
    touch "$TOBIRA_E2E_DISPLAY_GONE"
    exit 1
}

# Runs a command whose wall clock starts at the given time and runs on from there. libfaketime is
# preloaded directly, in its thread-safe build, with the monotonic clock the timers use left
# real: the faketime wrapper preloads the single-threaded build into this multi-threaded
# program and keys a shared clock to its process id ("sem_open: File exists" when an earlier
# run left one behind). Call it in the background (&): the subshell becomes the program, so
# that $! is the program's own process id.
at_fake_time() {
    local start=$1
    shift
    local library
    library="$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 | head -n 1)"
    LD_PRELOAD="$library" FAKETIME="@$start" FAKETIME_DONT_FAKE_MONOTONIC=1 exec "$@"
}

# The inner run's start: the program's path, a work folder removed at the end, the speech log
# and a window manager. Sets program, work, log and wm.
begin_session() {
    program="$(realpath "$1")"
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    log="$work/speech.log"
    openbox --sm-disable > /dev/null 2>&1 &
    wm=$!
    sleep 1
}

# Ends the run as failed, with the speech log so far; the program ($app) and the window manager
# are stopped.
fail() {
    echo "FAIL: $*" >&2
    echo "--- speech log ---" >&2
    cat "$log" >&2 || true
    kill "${app:-}" "$wm" 2> /dev/null || true
    exit_if_display_gone
    exit 1
}

# Presses keys as the user does. Keys go to the window that has the X input focus, and a window
# the program has just shown may speak before the window manager gives it that focus: the keys
# wait (up to 20 seconds on a loaded machine) until a window of the program ($app) is the active one.
press() {
    press_in "" "$@"
}

# The same, waiting until the active window's title holds the text: the window shown after
# another of the program's windows closed.
press_in() {
    local title=$1
    shift
    for _ in $(seq 1 200); do
        if [[ "$(xdotool getactivewindow getwindowpid 2> /dev/null)" == "$app" ]] &&
            xdotool getactivewindow getwindowname 2> /dev/null | grep -qF -- "$title"; then
            break
        fi
        sleep 0.1
    done
    xdotool key "$@"
}
