#!/usr/bin/env bash
# The sound server going away in a round and coming back: without it the game goes on silently
# (the round runs and keys score), and once a server is there again the game's output is back
# within 2 s, without a restart: the round's music goes on (the voice that was playing, not a
# new one), and a hit is heard. Escape then leads back to the menu and out with status 0.
# Usage: desktop_sound_gone.sh GAME TOOLS_DIR
source "$(dirname "$0")/desktop_lib.sh" "$1" "$2"
need_tools sox
copy_game
start_xorg
start_wm
start_pulse
pulse=$pulse_pid

start_desktop_game
if ! wait_menu 30; then
  fail "no menu within 30 s"
  desktop_finish
fi
wait_for 10 game_at_server || fail "the game plays nothing into the sound server"
key Return
if ! wait_round 15; then
  fail "Enter did not start the round"
  desktop_finish
fi
sleep 1
kill -KILL "$pulse"
stop_server "$pulse"
sleep 2
running || fail "the game ended when the sound server went away"
# The round still moves and takes keys; each scored key plays a sound into the void.
type_until_hit 0 typed
[ -n "$hit" ] && echo "scored with '$hit' after the sound server went" ||
  fail "no letter typed after the sound server went scored"

# The server again: the game's stream is back within 2 s of it being ready, and what the server
# plays from then on is the round's music and a hit.
start_pulse
back_at=$EPOCHREALTIME
wait_for 10 game_at_server || fail "the game did not come back to the sound server"
awk -v a="$back_at" -v b="$EPOCHREALTIME" \
  'BEGIN { printf "the game back at the server %.2f s after it\n", b - a; exit !(b - a <= 2) }' ||
  fail "the game came back later than 2 s after the sound server"
start_recording
# Until the recording holds a second of sound.
a_second_heard() { first_sound sound | awk 'NF == 2 && $2 - $1 >= 1 { ok = 1 } END { exit !ok }'; }
wait_for 10 a_second_heard || fail "no sound from the game after the sound server came back"
read -r came_back _ <<<"$(first_sound sound)"
points=$(score_value typed)
typing_at=$EPOCHREALTIME
type_until_hit "$points" typed_again
[ -n "$hit" ] || fail "no letter typed after the sound server came back scored"
sleep 1
stop_server "$recorder"
decode_sound backgroundmusic_game backgroundmusic_game
decode_sound tubo5 tubo5 trim 0 0.3
# Half a second of what came back is a stretch of the round's music (the voice that played
# before, gone on), and the hit sound is there after the typing began, beneath the music.
sox -V1 -t raw -r 44100 -e signed -b 16 -c 2 "$work/sound.raw" -t raw "$work/back.raw" \
  trim "$(awk -v s="${came_back:-0}" 'BEGIN { print s + 0.3 }')" 0.5
echo 0 >"$work/zero.time"
likeness() { tr ' ' '\n' <<<"$1" | cut -d: -f2 | sort -rn | head -n 1; }
read -r _ music_hits < <(/usr/bin/python3 "$DESKTOP_DIR/desktop_read.py" find \
  "$work/backgroundmusic_game.raw" "$work/zero.time" "$work/back.raw")
awk -v s="$(likeness "$music_hits")" 'BEGIN { printf "what came back is the round music %.2f alike\n", s; exit !(s >= 0.8) }' ||
  fail "what came back is not the round's music"
read -r _ tubo5_hits < <(/usr/bin/python3 "$DESKTOP_DIR/desktop_read.py" find "$work/sound.raw" \
  "$work/sound.time" "$work/tubo5.raw")
hits_after=$(tr ' ' '\n' <<<"$tubo5_hits" | awk -F: -v t="$typing_at" '$1 >= t' | head -n 1)
echo "the hit sound after the typing began: ${hits_after:-none}"
[ -n "$hits_after" ] || fail "no hit sound after the sound server came back"

key Escape
wait_menu 10 || fail "Escape did not return to the menu"
key Escape
wait_exit 10
[ "$game_status" -eq 0 ] || fail "Escape in the menu ended the game with status $game_status"
echo "standard error: $(head -c 300 "$work/err")"
desktop_finish
