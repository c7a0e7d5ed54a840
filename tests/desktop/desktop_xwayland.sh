#!/usr/bin/env bash
# The game under Xwayland in weston's headless compositor: it opens full screen at the output's
# size (Xwayland only pretends to switch modes) with its picture at 4:3 in the middle between
# black bars and the pointer in the middle, draws its menu, takes keys, plays a round and ends
# with status 0, and Xwayland is still the same process afterwards. When Xwayland goes away under
# the menu or a round, the game ends within 2 s with one line on standard error and a failure
# status. Without Xwayland, on a compositor without a seat, the game says it has no display.
# Usage: desktop_xwayland.sh GAME TOOLS_DIR
source "$(dirname "$0")/desktop_lib.sh" "$1" "$2"
need_tools xdotool xwininfo xprop weston-screenshooter
copy_game
start_weston_xwayland
start_pulse

# What the player sees: weston's output, with the game full screen on it.
capture_screen() { weston_screen "$1"; }
fit_shots png

server_crashes() { grep -c "Segmentation fault at address" "$work/weston.out"; }

# --- A whole game.
first_xwayland=$xwayland_pid
play_whole_game "weston's 16:9 output"
sleep 0.5
kill -0 "$first_xwayland" 2>/dev/null || fail "Xwayland did not outlive the game"
[ "$(server_crashes)" -eq 0 ] || fail "Xwayland crashed: $(grep -A3 'Segmentation' "$work/weston.out")"

# --- Xwayland goes away under the game: killed, or crashing (its own handler for SIGSEGV ends
# it as the server's fault did). SIGTERM does not end it: it comes blocked from weston.
# where  signal
ends=(
  "menu KILL"
  "round KILL"
  "round SEGV"
)
for entry in "${ends[@]}"; do
  read -r where signal <<<"$entry"
  stop_server "$weston_pid"
  start_weston_xwayland
  start_desktop_game
  if ! wait_menu 30; then
    fail "$where/$signal: no menu within 30 s"
    wait_exit 1
    continue
  fi
  if [ "$where" = round ]; then
    key Return
    wait_round 15 || fail "$where/$signal: Enter did not start the round"
    sleep 1
  fi
  running || fail "$where/$signal: the game ended before Xwayland did"
  gone_at=$EPOCHREALTIME
  kill -"$signal" "$xwayland_pid"
  while running && [ "$(awk -v a="$gone_at" -v b="$EPOCHREALTIME" 'BEGIN { print (b - a < 5) }')" = 1 ]; do
    sleep 0.05
  done
  took=$(awk -v a="$gone_at" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  wait_exit 1
  lines=$(wc -l <"$work/err")
  echo "$where/$signal: status $game_status after $took s, standard error: $(cat "$work/err")"
  awk -v t="$took" 'BEGIN { exit !(t <= 2) }' || fail "$where/$signal: the game took $took s to end"
  [ "$game_status" -ne 0 ] && [ "$game_status" -ne 999 ] ||
    fail "$where/$signal: the game ended with status $game_status"
  [ "$lines" -eq 1 ] && grep -qx "letterfight: lost the connection to the X server $DISPLAY" "$work/err" ||
    fail "$where/$signal: expected the one line about the lost X server, got $lines: $(head -c 300 "$work/err")"
done
# --- weston without Xwayland has no seat (no input on its headless backend). SDL's own
# Wayland backend crashes on a compositor without a seat, and there is no X server: the game says
# it has no display and ends with status 1.
stop_server "$weston_pid"
XDG_RUNTIME_DIR="$work/wayland" weston --backend=headless-backend.so --use-pixman \
  --socket=letterfight-alone --width=1920 --height=1080 --log="$work/weston-alone.log" \
  >>"$work/weston.out" 2>&1 &
add_server $!
wait_for 30 test -S "$work/wayland/letterfight-alone" || fail "weston without Xwayland did not start"
start_desktop_game -u DISPLAY WAYLAND_DISPLAY="$work/wayland/letterfight-alone"
wait_exit 10
echo "weston without a seat: status $game_status, standard error: $(cat "$work/err")"
[ "$game_status" -eq 1 ] &&
  grep -qx "letterfight: cannot open the 1024 x 768 screen: no display (is DISPLAY set?)" "$work/err" ||
  fail "weston without a seat: expected status 1 and the line about no display"
desktop_finish
