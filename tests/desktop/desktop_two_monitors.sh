#!/usr/bin/env bash
# Two monitors side by side, the primary one on the right: the game shows on the primary one and
# switches only its mode (to 1024 x 768), the other keeps its own, the pointer starts in the
# middle of the game's picture, and after Escape and after SIGKILL, and while another window has
# the focus, both monitors are back in their modes and places within 2 s.
# Usage: desktop_two_monitors.sh GAME TOOLS_DIR
source "$(dirname "$0")/desktop_lib.sh" "$1" "$2"
copy_game
start_xorg
start_wm
# The dummy driver's second output joins on the left; the first stays the primary one.
xrandr --addmode DUMMY1 1920x1080 &&
  xrandr --output DUMMY1 --mode 1920x1080 --left-of DUMMY0 --output DUMMY0 --primary ||
  { echo "FAIL: the second monitor could not be set up"; exit 1; }

# Every connected output as NAME WxH+X+Y, the primary one marked with a *.
layout() {
  xrandr | awk '/ connected/ { g = ""; p = ""
    for (i = 3; i <= NF; i++) { if ($i == "primary") p = "*"; if ($i ~ /^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$/) g = $i }
    printf "%s%s %s ", $1, p, g }'
}
desktop='DUMMY0* 1920x1080+1920+0 DUMMY1 1920x1080+0+0 '
[ "$(layout)" = "$desktop" ] || { echo "FAIL: the desktop is $(layout), not $desktop"; exit 1; }

# The primary monitor's top-left 1024 x 768, where the game is.
shot_crop=1024x768+1920+0

# Waits up to $2 seconds for layout $1; sets layout_wait to the seconds it took.
wait_layout() { wait_output "$1" "$2" layout && layout_wait=$waited; }

playing='DUMMY0* 1024x768+1920+0 DUMMY1 1920x1080+0+0 '
for entry in "escape 0" "sigkill 137"; do
  read -r way expected <<<"$entry"
  start_desktop_game
  if ! wait_menu 30; then
    fail "$way: no menu on the primary monitor (layout $(layout))"
    wait_exit 1
    continue
  fi
  wait_layout "$playing" 2 || fail "$way: while the game runs the layout is $(layout), not $playing"
  window=$(game_window)
  geometry=$(xwininfo -id "${window:-0}" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { print w "x" h "+" x "+" y }')
  where=$(xdotool getmouselocation 2>/dev/null)
  echo "$way: layout $(layout)- the game's window $geometry, pointer $where"
  [ "$geometry" = 1024x768+1920+0 ] || fail "$way: the game's window is $geometry, not the primary monitor's 1024x768+1920+0"
  [[ "$where" == "x:2432 y:384 "* ]] || fail "$way: the pointer is not in the middle of the game's picture: $where"
  if [ "$way" = escape ]; then
    # Another window takes the focus and gives it back: both monitors in their places while the
    # game is minimised, the primary switched again on its return.
    show_other_window two_monitors_other
    wait_layout "$desktop" 2 && echo "focus away: both monitors back after $layout_wait s" ||
      fail "focus away: 2 s after the focus left the layout is $(layout), not $desktop"
    # The game minimises itself after giving the monitors back; it comes back from there.
    wait_for 2 sh -c "xprop -id $window WM_STATE | grep -q Iconic" ||
      fail "focus away: the game's window is not minimised 2 s after the focus left"
    xdotool windowactivate "$window"
    wait_layout "$playing" 2 && echo "focus back: the primary switched again after $layout_wait s" ||
      fail "focus back: 2 s after the game was activated the layout is $(layout), not $playing"
    running || fail "focus: the game has gone"
    # The keys that follow go to the game once it has the focus again and draws its menu.
    wait_for 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]" && wait_menu 5 ||
      fail "focus back: the game is not the active window with its menu"
  fi
  case $way in
    escape) key Escape ;;
    sigkill) kill -KILL "$game_pid" ;;
  esac
  wait_exit 15
  [ "$game_status" -eq "$expected" ] || fail "$way: status $game_status, expected $expected"
  if wait_layout "$desktop" 2; then
    echo "$way: status $game_status, both monitors back after $layout_wait s"
  else
    fail "$way: 2 s after the end the layout is $(layout), not $desktop"
  fi
done
desktop_finish
