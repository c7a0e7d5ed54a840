#!/usr/bin/env bash
# The game on GNOME's compositor as a GNOME session has it: mutter headless on a 1920 x 1080
# virtual monitor with Xwayland, PipeWire with pipewire-pulse and WirePlumber for sound. The
# game's window covers the X screen, its picture lies at 4:3 in the middle between black bars,
# it plays through PipeWire, takes keys, scores a hit and ends with status 0 on Escape twice.
# Usage: desktop_gnome.sh GAME TOOLS_DIR
source "$(dirname "$0")/desktop_lib.sh" "$1" "$2"
need_tools xdotool xwininfo xwd
copy_game
start_sound_server pipewire
start_mutter 1920x1080

# A rootless Xwayland has no picture of its root window: the capture is the game's window.
capture_screen() {
  local window
  window=$(game_window)
  [ -n "$window" ] && xwd -id "$window" -silent >"$1"
}
fit_shots xwd

play_whole_game "mutter's 16:9 monitor"
kill -0 "$xwayland_pid" 2>/dev/null || fail "mutter's Xwayland did not outlive the game"
desktop_finish
