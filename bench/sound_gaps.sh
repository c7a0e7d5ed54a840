#!/usr/bin/env bash
# Gaps in the game's sound at the sound server: runs of 5 ms or more of digital silence in what
# the server plays (its null sink's monitor), per minute of the menu's music, through PulseAudio
# and through PipeWire with pipewire-pulse, on a quiet machine and with four busy processes
# beside the game; next to pacat playing the same music with 12 ms and with 90 ms of latency in
# the same run, which show what the machine itself allows. Beside each, the gaps that no stall
# of the machine explains (a processor held for 20 ms or more even from a real-time thread).
# Usage: bash bench/sound_gaps.sh [GAME] [TOOLS_DIR] [SECONDS]
#        (defaults: build/bin/letterfight, build/tests, 30 s a measurement)
root=$(cd "$(dirname "$0")/.." && pwd)
game_binary=${1:-$root/build/bin/letterfight}
tools=${2:-$root/build/tests}
seconds=${3:-30}

busy_pids=()
busy() { # COUNT: that many processes that only spin
  local i
  for ((i = 0; i < $1; i++)); do
    (while :; do :; done) &
    busy_pids+=($!)
  done
}
calm() {
  [ ${#busy_pids[@]} -gt 0 ] && kill "${busy_pids[@]}" 2>/dev/null
  busy_pids=()
}

# One server's stack in a shell of its own, so that each starts and ends its servers; prints a
# row for each player and load: gaps and unexplained gaps per minute, the longest, the seconds.
measure() {
  (
    source "$root/tests/desktop/desktop_lib.sh" "$game_binary" "$tools"
    at_exit calm
    need_tools sox pacat
    start_recorded_desktop "$1"
    start_stall_watch
    start_desktop_game
    wait_menu 30 || { echo "$1: no menu" >&2; exit 1; }
    wait_for 10 game_at_server || { echo "$1: the game plays nothing" >&2; exit 1; }
    record_for "$seconds" game_quiet
    busy 4
    record_for "$seconds" game_busy
    calm
    key Escape
    wait_exit 10
    # The same music, looped to the measurement's length, through pacat.
    decode_sound backgroundmusic_menu music repeat 3 trim 0 "$seconds"
    for latency in 12 90; do
      for load in quiet busy; do
        [ $load = busy ] && busy 4
        start_recording
        pacat --latency-msec="$latency" --raw --format=s16le --rate=44100 --channels=2 \
          <"$work/music.raw"
        stop_server "$recorder"
        mv "$work/sound.raw" "$work/pacat_${latency}_$load.raw"
        mv "$work/sound.time" "$work/pacat_${latency}_$load.time"
        calm
      done
    done
    for what in game pacat_12 pacat_90; do
      for load in quiet busy; do
        read -r _ count _ _ _ longest _ span _ unexplained <<<"$(gaps_of "${what}_$load")"
        awk -v s="$1" -v w="$what" -v l="$load" -v c="$count" -v t="$span" -v g="$longest" \
          -v u="$unexplained" 'BEGIN { m = t > 0 ? 60 / t : 0
            printf "%-15s %-9s %-6s %12.1f %12.1f %11s %7.1f\n", s, w, l, c * m, u * m, g, t }'
      done
    done
  )
}

printf "%-15s %-9s %-6s %12s %12s %11s %7s\n" server player load "gaps/minute" "unexplained" \
  "longest ms" seconds
measure pulse
measure pipewire
