#!/usr/bin/env bash
# Sound without gaps through a real sound server: 20 s of the menu's music and 20 s of a round,
# recorded at the null sink's monitor, hold no run of 5 ms or more of digital silence once the
# music has begun (neither piece has one of its own). Such a run is sound the server needed and
# did not get in time, which a player hears as a crackle. A gap beside a moment when the machine
# held a processor for 20 ms or more, even from a real-time thread, is the machine's and is only
# reported: a kernel that preempts nothing, or a host that pauses its virtual machine, stops the
# sound server as much as the game. Such a machine also stops the server unseen now and then:
# a part with a gap no stall explains gets a second 20 s, and fails when that has one too.
# Usage: desktop_sound_gaps.sh GAME TOOLS_DIR SERVER   (pulse, or pipewire with pipewire-pulse)
source "$(dirname "$0")/desktop_lib.sh" "$1" "$2"
server=${3:-pulse}
copy_game
start_xorg
start_wm
start_sound_server "$server"
start_stall_watch
# One recording throughout: a recorder joining makes the server change its timing.
start_recording

start_desktop_game
if ! wait_menu 30; then
  fail "no menu within 30 s"
  desktop_finish
fi
wait_for 10 game_at_server || fail "the game plays nothing into the sound server"
# Listens to 20 s of part $1, and once more when those hold a gap the machine does not explain.
listen() {
  local try from count total longest seconds unexplained
  for try in 1 2; do
    from=$EPOCHREALTIME
    sleep 20
    read -r _ count _ total _ longest _ seconds _ unexplained \
      <<<"$(gaps_of sound "$from" "$EPOCHREALTIME")"
    echo "$1 through $server: $count gaps of 5 ms or more ($total ms, the longest $longest ms)" \
      "in $seconds s of sound, $((count - unexplained)) of them beside a stall of the machine"
    # A recording that holds no music would have no gaps either.
    awk -v s="$seconds" 'BEGIN { exit !(s >= 15) }' || fail "$1: only $seconds s of sound recorded"
    [ "$unexplained" -eq 0 ] && return
  done
  fail "$1: runs of silence in the music twice"
}
listen menu
key Return
if ! wait_round 15; then
  fail "Enter did not start the round"
  desktop_finish
fi
listen round
stop_server "$recorder"
key Escape
wait_menu 10 || fail "Escape did not return to the menu"
key Escape
wait_exit 10
[ "$game_status" -eq 0 ] || fail "Escape in the menu ended the game with status $game_status"

echo "the machine's stalls of 10 ms or more: $(grep -c '^[0-9]' "$work/stalls")"
desktop_finish
