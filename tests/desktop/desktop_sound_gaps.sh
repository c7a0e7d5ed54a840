#!/usr/bin/env bash
# Sound without gaps through a real sound server: 20 s of the menu's music and 20 s of a round,
# recorded at the null sink's monitor, hold no run of 5 ms or more of digital silence once the
# music has begun (neither piece has one of its own). Such a run is sound the server needed and
# did not get in time, which a player hears as a crackle.
# Usage: desktop_sound_gaps.sh GAME TOOLS_DIR SERVER   (pulse, or pipewire with pipewire-pulse)
source "$(dirname "$0")/desktop_lib.sh" "$1" "$2"
server=${3:-pulse}
copy_game
start_xorg
start_wm
start_sound_server "$server"

start_desktop_game
if ! wait_menu 30; then
  fail "no menu within 30 s"
  desktop_finish
fi
wait_for 10 game_at_server || fail "the game plays nothing into the sound server"
record_for 20 menu
key Return
if ! wait_round 15; then
  fail "Enter did not start the round"
  desktop_finish
fi
record_for 20 round
key Escape
wait_menu 10 || fail "Escape did not return to the menu"
key Escape
wait_exit 10
[ "$game_status" -eq 0 ] || fail "Escape in the menu ended the game with status $game_status"

for part in menu round; do
  read -r _ count _ total _ longest _ seconds <<<"$(gaps_of "$part")"
  echo "$part through $server: $count gaps of 5 ms or more ($total ms, the longest $longest ms)" \
    "in $seconds s of sound"
  # A recording that holds no music would have no gaps either.
  awk -v s="$seconds" 'BEGIN { exit !(s >= 15) }' || fail "$part: only $seconds s of sound recorded"
  [ "$count" -eq 0 ] || fail "$part: $count runs of silence in the music"
done
desktop_finish
