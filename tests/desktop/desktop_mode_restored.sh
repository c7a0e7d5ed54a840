#!/usr/bin/env bash
# However the game ends, the desktop has its own mode (1920 x 1080) back within 2 s, switched
# back exactly once: BEENDEN, Escape in the menu, the close request, SIGTERM (all through the
# exit actions), and a crash, an abort, SIGKILL, and SIGKILL to the game's whole process group
# (from `timeout -s KILL` and from `kill -- -PGID`), where the mode guardian restores it. The
# guardian runs in a session of its own holding nothing of the game's, so a reader of the game's
# standard error sees its end as soon as the game has gone. A second game started while one
# runs says so on one line and ends with status 1, and the first game and the desktop's mode are
# not disturbed.
# Usage: desktop_mode_restored.sh GAME TOOLS_DIR
source "$(dirname "$0")/desktop_lib.sh" "$1" "$2"
copy_game
start_xorg
start_wm
start_pulse
start_mode_watch

# The game's standard error through a pipe whose reader notes the end of it in $work/err.end.
start_game_read() { # START_ARGS...
  rm -f "$work/err.pipe" "$work/err.end"
  mkfifo "$work/err.pipe"
  (cat "$work/err.pipe" >"$work/err" && touch "$work/err.end") &
  game_err="$work/err.pipe" start_desktop_game "$@"
}

# way         status  started through
ends=(
  "beenden      0     env"
  "escape       0     env"
  "close        0     env"
  "sigterm      255   env"
  "sigsegv      255   env"
  "sigabrt      255   env"
  "sigkill      137   env"
  "timeout_kill 137   timeout"
  "group_kill   137   setsid"
)
for entry in "${ends[@]}"; do
  read -r way expected through <<<"$entry"
  seen=$(wc -l <"$work/modes")
  case $through in
    env) start_game_read ;;
    # timeout puts itself and the game in a process group of their own, and kills the group.
    timeout) start_game_read timeout -s KILL 15 ;;
    # The game as the leader of a process group (and session) of its own.
    setsid) start_game_read setsid ;;
  esac
  limit=30
  [ "$through" = timeout ] && limit=12
  if ! wait_menu $limit || ! wait_mode 1024x768_85 2; then
    fail "$way: no menu in 1024x768_85 (mode $(current_mode))"
    wait_exit 1
    continue
  fi
  pid=$game_pid
  [ "$through" = timeout ] && pid=$(pgrep -P "$game_pid" -x letterfight)
  guardian=$(pgrep -P "$pid" -x "mode guardian")
  if [ -z "$guardian" ]; then
    fail "$way: no guardian process beside the game"
  else
    # Out of reach of the game's process group and session, and holding nothing of the game's:
    # its socket, the display's lock and its own X connection besides /dev/null.
    [ "$(ps -o sid= -p "$guardian" | tr -d ' ')" = "$guardian" ] ||
      fail "$way: the guardian does not lead a session of its own"
    held=$(for f in /proc/"$guardian"/fd/*; do readlink "$f"; done |
      grep -v -E '^(/dev/null|socket:\[[0-9]+\]|.*/letterfight-display-.*\.lock)$' | tr '\n' ' ')
    [ -z "$held" ] || fail "$way: the guardian holds $held"
  fi
  case $way in
    beenden) choose_beenden ;;
    escape) key Escape ;;
    close) "$close_request" "$pid" || fail "close: the request could not be sent" ;;
    sigterm) kill -TERM "$pid" ;;
    sigsegv) kill -SEGV "$pid" ;;
    sigabrt) kill -ABRT "$pid" ;;
    sigkill) kill -KILL "$pid" ;;
    timeout_kill) ;; # timeout's own SIGKILL ends it 15 s after the start
    group_kill) kill -KILL -- "-$pid" ;;
  esac
  wait_exit 20
  [ "$game_status" -eq "$expected" ] || fail "$way: status $game_status, expected $expected"
  if wait_mode 1920x1080 2; then
    echo "$way: status $game_status, desktop mode back after $mode_wait s"
  else
    fail "$way: the desktop is in $(current_mode) 2 s after the end"
  fi
  wait_for 2 test -e "$work/err.end" || fail "$way: the game's standard error is still open 2 s after its end"
  # The guardian has gone too, and nothing switches the mode afterwards.
  [ -z "$guardian" ] || wait_for 5 sh -c "! kill -0 $guardian 2>/dev/null" ||
    fail "$way: the guardian outlived the game"
  sleep 0.5
  switches=$(tail -n +$((seen + 1)) "$work/modes" | grep -v off | tr '\n' ' ')
  [ "$switches" = "1024x768 1920x1080 " ] || fail "$way: the screen took the modes: $switches"
done

# A second game while one runs.
seen=$(wc -l <"$work/modes")
start_desktop_game
if wait_menu 30 && wait_mode 1024x768_85 5; then
  first=$game_pid
  started=$EPOCHREALTIME
  (cd "$work/elsewhere" && exec env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER timeout 20 "$game" \
    >"$work/second.out" 2>"$work/second.err")
  second_status=$?
  took=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  echo "second game: status $second_status after $took s, said: $(cat "$work/second.err")"
  [ "$second_status" -eq 1 ] || fail "second game: status $second_status, expected 1"
  [ "$(wc -l <"$work/second.err")" -eq 1 ] && grep -qx "letterfight: already running on display $DISPLAY" "$work/second.err" ||
    fail "second game: expected one line saying the game runs on $DISPLAY, got: $(cat "$work/second.err")"
  sleep 0.5
  running || fail "second game: the first game has gone"
  read -r mode_name mode_rate <<<"$(current_mode)"
  [ "$mode_name" = 1024x768_85 ] || fail "second game: the first game's mode is now $mode_name"
  key Escape
  wait_exit 15
  [ "$game_status" -eq 0 ] || fail "second game: the first game ended with status $game_status"
  wait_mode 1920x1080 2 || fail "second game: the desktop is in $(current_mode) 2 s after the first game's end"
  sleep 0.5
  switches=$(tail -n +$((seen + 1)) "$work/modes" | grep -v off | tr '\n' ' ')
  [ "$switches" = "1024x768 1920x1080 " ] || fail "second game: the screen took the modes: $switches"
else
  fail "second game: the first game showed no menu in 1024x768_85 (mode $(current_mode))"
  wait_exit 1
fi
desktop_finish
