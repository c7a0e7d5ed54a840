#!/usr/bin/env bash
# The game on a Wayland desktop without Xwayland: sway headless on a 1920 x 1080 output, the game
# through SDL's own Wayland backend (DISPLAY unset), keys from a virtual keyboard, PulseAudio for
# sound. sway shows the game's window full screen over the whole output, its picture lies at 4:3
# in the middle between black bars, it takes keys, scores a hit and ends with status 0 on Escape
# twice.
# Usage: desktop_sway.sh GAME TOOLS_DIR
source "$(dirname "$0")/desktop_lib.sh" "$1" "$2"
need_tools grim wtype
copy_game
start_pulse
start_sway 1920x1080

capture_screen() { grim "$1"; }
fit_shots png
key() {
  wl_key "$@"
  sleep 0.25
}

# sway's own view of the window: a Wayland window, full screen over the whole output, with the
# desktop entry's id as its app id.
check_game_window() {
  local shell size mode app_id
  read -r shell size mode app_id <<<"$(sway_window "$game_pid")"
  echo "$1: sway shows the game's window as $shell $size, full screen mode $mode, app id $app_id"
  [ "$shell $size $mode" = "xdg_shell 1920x1080 1" ] ||
    fail "$1: the game's window is not a Wayland window full screen on the whole output"
  [ "$app_id" = org.letterfight.LetterFight ] || fail "$1: the game's app id is $app_id"
}

play_whole_game "sway's 16:9 output"
desktop_finish
