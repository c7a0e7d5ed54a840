#!/usr/bin/env bash
# A whole game on a Wayland desktop players run, headless on a 1920 x 1080 output:
#   gnome  GNOME's mutter with Xwayland, and PipeWire with pipewire-pulse and WirePlumber for
#          sound, as GNOME has them
#   kde    KDE's kwin_wayland with Xwayland, and PulseAudio
#   sway   sway without Xwayland: the game on SDL's own Wayland backend (DISPLAY unset), keys from
#          wtype's virtual keyboard, the screen captured with grim; PulseAudio
# The game's window covers the output and its picture lies at 4:3 in the middle between black
# bars; it plays through the sound server, takes keys, scores a hit and ends with status 0 on
# Escape twice.
# Usage: desktop_wayland.sh GAME TOOLS_DIR gnome|kde|sway
source "$(dirname "$0")/desktop_lib.sh" "$1" "$2"
desktop=$3
copy_game
case $desktop in
  gnome | kde)
    need_tools xdotool xwininfo xwd xprop
    if [ "$desktop" = gnome ]; then
      start_sound_server pipewire
      start_mutter 1920x1080
    else
      start_pulse
      start_kwin 1920x1080
    fi
    # A rootless Xwayland has no picture of its root window: the capture is the game's window.
    capture_screen() {
      local window
      window=$(game_window)
      [ -n "$window" ] && xwd -id "$window" -silent >"$1"
    }
    fit_shots xwd
    ;;
  sway)
    start_pulse
    start_sway 1920x1080
    capture_screen() { grim "$1"; }
    fit_shots png
    key() {
      wl_key "$@"
      sleep 0.25
    }
    # sway's own view of the window: a Wayland window, full screen over the whole output, with
    # the desktop entry's id as its app id.
    check_game_window() {
      local shell size mode app_id
      read -r shell size mode app_id <<<"$(sway_window "$game_pid")"
      echo "$1: sway shows the game's window as $shell $size, full screen mode $mode, app id $app_id"
      [ "$shell $size $mode" = "xdg_shell 1920x1080 1" ] ||
        fail "$1: the game's window is not a Wayland window full screen on the whole output"
      [ "$app_id" = org.letterfight.LetterFight ] || fail "$1: the game's app id is $app_id"
    }
    ;;
  *)
    echo "FAIL: no desktop '$desktop'"
    exit 1
    ;;
esac

play_whole_game "$desktop's 16:9 output"
if [ "$desktop" != sway ]; then
  kill -0 "$xwayland_pid" 2>/dev/null || fail "the compositor's Xwayland did not outlive the game"
fi
desktop_finish
