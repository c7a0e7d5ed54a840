# Shared by the desktop tests: a private desktop stack of real servers (Xorg with the dummy video
# driver, openbox, PulseAudio or PipeWire; or a Wayland compositor: weston, mutter or KWin with
# Xwayland, sway without), each started here and ended by its PID, and the game started on it
# as a player starts it: no SDL variable set.
# Usage: source desktop_lib.sh GAME_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/../game/e2e_lib.sh" "$1"
# The test tools built beside the tests (randr_watch, close_request).
randr_watch=${2:-}/randr_watch
stall_watch=${2:-}/stall_watch
close_request=${2:-}/close_request
DESKTOP_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server_pids=()
# The game's full-screen picture lies in the screen's top-left 1024 x 768, whatever the
# desktop's size.
shot_crop=1024x768+0+0

# PID: ends one server and forgets it. SIGTERM, then SIGKILL when it is still there 10 s later:
# a server that hangs on its way out must not hold the test up to its time limit.
stop_server() {
  local i
  for i in "${!server_pids[@]}"; do
    [ "${server_pids[i]}" = "$1" ] || continue
    kill "$1" 2>/dev/null
    wait_for 10 ended "$1" || kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    unset 'server_pids[i]'
  done
}

ended() { ! kill -0 "$1" 2>/dev/null; }

# At exit, after the game: every server, the last started first, and the X display's files
# that a killed server leaves behind.
stop_servers() {
  local i pids=("${server_pids[@]}")
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop_server "${pids[i]}"; done
  [ -n "${desktop_display:-}" ] && rm -f "/tmp/.X${desktop_display}-lock" "/tmp/.X11-unix/X${desktop_display}"
}
at_exit stop_servers

add_server() { # PID
  server_pids+=("$1")
}

# Skips (77) when a tool of the stack is missing, or fails when REQUIRE_DISPLAY=1 says the
# machine must have it (the test command's set-up installs every one).
need_tools() {
  local t missing=()
  for t in "$@"; do command -v "$t" >/dev/null || missing+=("$t"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "${REQUIRE_DISPLAY:-0}" = 1 ]; then
    echo "FAIL: missing ${missing[*]}"
    exit 1
  fi
  echo "skipped: missing ${missing[*]}"
  exit 77
}

# Polls COMMAND... every 0.1 s, or every poll_ms milliseconds when set (poll_ms=50 wait_for
# ...), up to $1 seconds' worth of polls; true once it succeeds. With while_running set to a PID
# (while_running=PID wait_for ...), false at once when that process has ended.
wait_for() {
  local ms=${poll_ms:-100} i=0
  local limit=$(($1 * 1000 / ms)) pause
  pause=$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))
  shift
  while [ $i -lt $limit ]; do
    [ -n "${while_running:-}" ] && ! kill -0 "$while_running" 2>/dev/null && return 1
    "$@" >/dev/null 2>&1 && return 0
    sleep "$pause"
    i=$((i + 1))
  done
  return 1
}

# Polls COMMAND... ($3...) every 0.05 s for up to $2 seconds until what it prints is $1, to the
# letter; sets waited to the seconds that took.
wait_output() { # EXPECTED SECONDS COMMAND...
  local start=$EPOCHREALTIME
  poll_ms=50 wait_for "$2" prints "$1" "${@:3}" || return 1
  waited=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
}

prints() { [ "$("${@:2}")" = "$1" ]; } # EXPECTED COMMAND...

free_display() {
  local n=${1:-40}
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  echo "$n"
}

# A cookie of the test's own for the X server it is about to start on $desktop_display, in
# XAUTHORITY for every client of the test.
x_cookie() {
  need_tools xauth
  export XAUTHORITY="$work/xauthority"
  bash "$DESKTOP_DIR/../../scripts/x_cookie.sh" "$XAUTHORITY" ":$desktop_display"
}

# Xorg with the dummy video driver: a 1920 x 1080 desktop that offers other modes, 1024 x 768 at
# 60 and 85 Hz among them, or those of config file $1 here. Sets DISPLAY.
start_xorg() {
  need_tools Xorg xrandr xdpyinfo
  desktop_display=$(free_display 40)
  x_cookie
  Xorg ":$desktop_display" -config "$DESKTOP_DIR/${1:-xorg-dummy.conf}" -noreset -nolisten tcp \
    -auth "$XAUTHORITY" -logfile "$work/xorg.log" >"$work/xorg.out" 2>&1 &
  add_server $!
  export DISPLAY=":$desktop_display"
  if ! wait_for 60 xdpyinfo; then
    echo "FAIL: Xorg did not start on $DISPLAY:"
    tail -n 20 "$work/xorg.out"
    exit 1
  fi
}

# Xvfb, the one-mode server the other end-to-end tests use, on a private display. Sets DISPLAY.
start_xvfb() {
  need_tools Xvfb xdpyinfo
  desktop_display=$(free_display 40)
  x_cookie
  Xvfb ":$desktop_display" -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$XAUTHORITY" \
    >"$work/xvfb.out" 2>&1 &
  add_server $!
  export DISPLAY=":$desktop_display"
  if ! wait_for 60 xdpyinfo; then
    echo "FAIL: Xvfb did not start on $DISPLAY:"
    tail -n 20 "$work/xvfb.out"
    exit 1
  fi
}

# openbox, ready once it has announced itself on the root window; with config file $1 here
# instead of its own when given.
start_wm() {
  need_tools openbox xprop
  local config=()
  [ -n "${1:-}" ] && config=(--config-file "$DESKTOP_DIR/$1")
  openbox --sm-disable "${config[@]}" >"$work/openbox.log" 2>&1 &
  add_server $!
  if ! wait_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
    echo "FAIL: openbox did not start:"
    cat "$work/openbox.log"
    exit 1
  fi
}

# The session's private runtime folder (mode 0700), where sound servers, D-Bus and Wayland
# compositors put their sockets, and its HOME.
session_dirs() {
  export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# A D-Bus session bus in the runtime folder, as a desktop session has one; the one there when a
# server of the session has started it already.
session_bus() {
  need_tools dbus-daemon
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  [ -S "$XDG_RUNTIME_DIR/bus" ] && return 0
  dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/dbus.log" 2>&1 &
  add_server $!
  wait_for 30 test -S "$XDG_RUNTIME_DIR/bus" || {
    echo "FAIL: dbus-daemon did not start:"
    tail -n 20 "$work/dbus.log"
    exit 1
  }
}

# PulseAudio of its own with a null sink "letterfight" as the default; the game finds it through
# XDG_RUNTIME_DIR as a desktop session's programs do. Its PID is $pulse_pid.
#
# The sink is read steadily at a sound card's pace, as a speaker would. A null sink that nobody
# reads renders up to 2 s ahead while it idles, and a stream that joins it then gets no request
# for that long: the game takes such a silence for a lost server and reopens its device, again
# and again, and a recording started meanwhile catches the gaps of a fixture, not of the game.
start_pulse() {
  need_tools pulseaudio pactl parec
  session_dirs
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=letterfight" \
    --load=module-always-sink >"$work/pulse.log" 2>&1 &
  pulse_pid=$!
  add_server $pulse_pid
  if ! wait_for 30 pactl info; then
    echo "FAIL: PulseAudio did not start:"
    cat "$work/pulse.log"
    exit 1
  fi
  pactl set-default-sink letterfight
  parec -d letterfight.monitor --latency-msec=10 >/dev/null 2>&1 &
  add_server $!
  sound_server=pulse
  record_through=pulse
}

# PipeWire with WirePlumber as a GNOME or KDE session has them, on a D-Bus session bus of its
# own, and a null sink "letterfight" as the default; with pipewire-pulse beside them, or with
# "alone" as $1 without it, so that only PipeWire's own protocol reaches the sink.
start_pipewire() {
  need_tools pipewire wireplumber pw-cli wpctl pw-record dbus-daemon
  [ "${1:-}" = alone ] || need_tools pipewire-pulse pactl parec
  session_dirs
  session_bus
  pipewire >"$work/pipewire.log" 2>&1 &
  add_server $!
  wait_for 30 test -S "$XDG_RUNTIME_DIR/pipewire-0" || {
    echo "FAIL: PipeWire did not start:"
    cat "$work/pipewire.log"
    exit 1
  }
  wireplumber >"$work/wireplumber.log" 2>&1 &
  add_server $!
  # object.linger: the sink stays when pw-cli, which made it, has gone.
  pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=letterfight
    media.class=Audio/Sink object.linger=true audio.position=[ FL FR ] }' >/dev/null
  local sink=""
  wait_for 30 sh -c 'wpctl status | grep -q "letterfight"' &&
    sink=$(wpctl status | sed -n 's/^[^0-9]*\([0-9]*\)\. letterfight .*/\1/p' | head -n 1)
  [ -n "$sink" ] && wpctl set-default "$sink" || {
    echo "FAIL: WirePlumber did not take the null sink:"
    cat "$work/wireplumber.log"
    exit 1
  }
  sound_server=pipewire
  # What PipeWire plays is recorded through its own protocol: a recorder through pipewire-pulse
  # adds gaps of its own now and then (seen under pacat at 90 ms with nothing else running).
  record_through=pipewire
  [ "${1:-}" = alone ] && return
  # pipewire-pulse now and then ends at once without a word; a second start has always held.
  local pulse_pid try
  for try in 1 2; do
    pipewire-pulse >>"$work/pipewire-pulse.log" 2>&1 &
    pulse_pid=$!
    add_server $pulse_pid
    wait_for 30 sh -c "pactl info || ! kill -0 $pulse_pid" && kill -0 $pulse_pid 2>/dev/null && break
  done
  wait_for 30 pactl info || {
    echo "FAIL: pipewire-pulse did not start ($(kill -0 $pulse_pid 2>/dev/null && echo running ||
      echo gone)); pactl says: $(pactl info 2>&1 | head -n 3)"
    cat "$work/pipewire-pulse.log"
    exit 1
  }
  sound_server=pulse
}

# Records what the sound server plays (the null sink's monitor) into $work/sound.raw, with
# $work/sound.time holding the wall-clock time of its first sample: through the PulseAudio
# protocol, or through PipeWire's own when no PulseAudio server runs.
start_recording() {
  rm -f "$work/sound.raw" "$work/sound.time"
  local recorder_command=(parec -d letterfight.monitor --raw --format=s16le --rate=44100
    --channels=2 --latency-msec=10)
  [ "${record_through:-pulse}" = pipewire ] &&
    recorder_command=(pw-record --target letterfight -P '{ stream.capture.sink=true }'
      --latency 50ms --rate 44100 --channels 2 --format s16 -)
  # (parec complains of the broken pipe when the recording ends: nothing to see.)
  "${recorder_command[@]}" 2>/dev/null |
    /usr/bin/python3 "$DESKTOP_DIR/desktop_read.py" record "$work/sound.raw" "$work/sound.time" &
  add_server $!
  recorder=$!
  wait_for 10 test -s "$work/sound.time" || { echo "FAIL: ${recorder_command[0]} recorded nothing"; exit 1; }
}

# Whether the game's stream is connected at the sound server.
game_at_server() {
  if [ "${sound_server:-pulse}" = pipewire ]; then
    # A playback node of a client that is the game's.
    pw-dump 2>/dev/null | /usr/bin/python3 -c '
import json, sys
objects = json.load(sys.stdin)
props = lambda o: (o.get("info") or {}).get("props") or {}
game = {o["id"] for o in objects if o["type"].endswith(":Client")
        and str(props(o).get("application.process.id")) == sys.argv[1]}
sys.exit(not any(o["type"].endswith(":Node") and props(o).get("client.id") in game
                 and props(o).get("media.class") == "Stream/Output/Audio" for o in objects))
' "$game_pid"
  else
    pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$game_pid\""
  fi
}

# Records $1 seconds of what the sound server plays into $work/$2.raw (its start in $2.time),
# after a second that is left out of $2.window: a recorder joining makes a server change its
# timing, which may cost the sound already playing a moment.
record_for() {
  start_recording
  sleep 1
  local from=$EPOCHREALTIME
  sleep "$1"
  echo "$from $EPOCHREALTIME" >"$work/$2.window"
  stop_server "$recorder"
  mv "$work/sound.raw" "$work/$2.raw"
  mv "$work/sound.time" "$work/$2.time"
}

# The runs of silence in recording $1 (in its window, or between the wall-clock times $2 and
# $3): "gaps COUNT ms TOTAL longest LONGEST seconds SPAN unexplained N", N being the gaps beside
# no stall of the machine once start_stall_watch runs.
gaps_of() {
  local stalls=none window=("${@:2}")
  [ -e "$work/stalls" ] && stalls="$work/stalls"
  [ ${#window[@]} -eq 0 ] && [ -e "$work/$1.window" ] && read -r -a window <"$work/$1.window"
  /usr/bin/python3 "$DESKTOP_DIR/desktop_read.py" gaps "$work/$1.raw" "$work/$1.time" "$stalls" \
    "${window[@]}"
}

# Notes in $work/stalls each time the machine holds a processor for 10 ms or more, even from a
# real-time thread.
start_stall_watch() {
  "$stall_watch" >"$work/stalls" 2>&1 &
  add_server $!
  wait_for 10 grep -q ready "$work/stalls" || { echo "FAIL: the stall watch did not start"; exit 1; }
}

# The game copied without the round's music, on Xorg with openbox and a sound server (PulseAudio,
# or with $1 "pipewire" PipeWire with pipewire-pulse, "pipewire-alone" PipeWire without it), the
# sound server's output being recorded: the hit sound, short and quiet beside the music, then
# stands alone in the recording, and the way a sound takes to the speaker is the same without it.
# With $2 "pulse" the recording goes through the PulseAudio protocol whatever the server.
start_recorded_desktop() {
  need_tools sox
  copy_game
  rm "$work/game/backgroundmusic_game.ogg"
  start_xorg
  start_wm
  start_sound_server "${1:-pulse}"
  [ -n "${2:-}" ] && record_through=$2
  start_recording
}

# The game's sound NAME (an Ogg Vorbis file beside it) as raw 44100 Hz 16-bit stereo in
# $work/OUT.raw, through sox's effects given after them.
decode_sound() { sox -V1 "$work/game/$1.ogg" -t raw -r 44100 -e signed -b 16 -c 2 "$work/$2.raw" "${@:3}"; }

# "FIRST LENGTH": the seconds into recording $work/$1.raw of its first sound and of its end;
# nothing while it holds no sound.
first_sound() { /usr/bin/python3 "$DESKTOP_DIR/desktop_read.py" onset "$work/$1.raw"; }

start_sound_server() { # pulse | pipewire | pipewire-alone
  case "$1" in
    pulse) start_pulse ;;
    pipewire) start_pipewire ;;
    pipewire-alone) start_pipewire alone ;;
    *) echo "FAIL: no sound server '$1'"; exit 1 ;;
  esac
}

# The RandR watch: every mode the screen's CRTC takes, one line each, in $work/modes.
start_mode_watch() {
  "$randr_watch" >"$work/modes" 2>&1 &
  add_server $!
  wait_for 10 grep -q ready "$work/modes" || { echo "FAIL: the mode watch did not start"; exit 1; }
}

# The game from another directory with nothing SDL-specific in its environment; arguments go
# before it in the command (variables for its environment, a command such as setsid that runs
# it). Its standard error goes to $game_err when set, else to $work/err.
start_desktop_game() {
  (cd "$work/elsewhere" && exec env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER -u SDL_DISKAUDIOFILE \
    "$@" "$game" >"$work/out" 2>"${game_err:-$work/err}") &
  game_pid=$!
}

# The starred mode of the connected output, as "NAME RATE" ("1024x768_85 85.00").
current_mode() {
  xrandr 2>/dev/null | awk '/ connected/ { on = 1; next } /^[^ ]/ { on = 0 }
    on && /\*/ { for (i = 2; i <= NF; i++) if ($i ~ /\*/) { r = $i; gsub(/[*+]/, "", r); print $1, r; exit } }'
}

# Waits up to $2 seconds until the mode's name is $1; sets mode_wait to the seconds it took.
wait_mode() { wait_output "$1" "$2" current_mode_name && mode_wait=$waited; }

current_mode_name() { current_mode | cut -d' ' -f1; }

# From now on, captures of a screen that is not the game's 1024 x 768: capture_screen FILE (set
# by the desktop's start function or the test) writes the screen as FORMAT (xwd or png), the
# game's picture is found between its bars (picture=(x y width height)) and scaled to the
# 1024 x 768 the checks read. A screen that shows nothing yet reads as black.
fit_shots() { # FORMAT
  capture_format=$1
  shot_crop=""
  shot_picture=fit_picture
}

fit_picture() { # NAME
  local file="$work/$1.$capture_format" size
  picture=(0 0 0 0)
  if size=$(/usr/bin/convert "$capture_format:$file" -format '%w %h' info: 2>/dev/null); then
    screen_size=($size)
    /usr/bin/convert "$capture_format:$file" -depth 8 "rgb:$work/$1.screen"
    read -r -a picture <<<"$(/usr/bin/python3 "$DESKTOP_DIR/desktop_read.py" picture "$work/$1.screen" $size)"
  fi
  if [ "${picture[2]:-0}" -gt 0 ]; then
    /usr/bin/convert "$capture_format:$file" -crop "${picture[2]}x${picture[3]}+${picture[0]}+${picture[1]}" \
      +repage -resize '1024x768!' -depth 8 "rgb:$work/$1.rgb"
  else
    head -c $((1024 * 768 * 3)) /dev/zero >"$work/$1.rgb"
  fi
}

# The picture of the last capture fills the screen's height or its width at the game's 4:3
# (within 2 %, so a circle stays a circle), in the middle, with black bars beside it.
check_picture() { # LABEL
  local sw=${screen_size[0]:-0} sh=${screen_size[1]:-0}
  echo "$1: picture ${picture[2]}x${picture[3]} at ${picture[0]},${picture[1]} on the screen's ${sw}x$sh"
  awk -v x="${picture[0]}" -v y="${picture[1]}" -v w="${picture[2]}" -v h="${picture[3]}" \
    -v sw="$sw" -v sh="$sh" 'function abs(v) { return v < 0 ? -v : v }
    BEGIN { r = h > 0 ? w / h * 3 / 4 : 0
      exit !(r > 0.98 && r < 1.02 && (abs(h - sh) <= 2 || abs(w - sw) <= 2) &&
             abs(x - (sw - w - x)) <= 2 && abs(y - (sh - h - y)) <= 2) }' ||
    fail "$1: the picture is ${picture[2]}x${picture[3]} at ${picture[0]},${picture[1]} on ${sw}x$sh, not the largest 4:3 area in the middle"
}

# The seconds the round's clock shows in capture $1 (-1 when none is drawn).
clock_state() { /usr/bin/python3 "$DESKTOP_DIR/desktop_read.py" clock "$work/$1.rgb" "$work/game/arial.ttf"; }

# The round's score in capture $1 (-1 when none is drawn).
score_value() { /usr/bin/python3 "$DESKTOP_DIR/desktop_read.py" score "$work/$1.rgb" "$work/game/arial.ttf"; }

# Types a to z, one at a time, starting from score $1, until a key makes the score rise (a
# typed letter that is not on the screen costs points, one that is scores); sets hit to the
# letter that scored (empty when none did) and points to the score then. Capture $2 holds the
# screen after the last key.
type_until_hit() {
  points=$1
  type_until "$2" score_rose
}

score_rose() { # CAPTURE: whether its score is above points, which then becomes that score
  local was=$points
  points=$(score_value "$1")
  [ "$points" -gt "$was" ]
}

# From the menu: Enter, then, once the first letters are in, letters typed until one scores.
# Ends the test when no round starts; says so and is false when nothing scored. A round starts
# at 0, below which a miss cannot take it, so here any change of the score line is a hit; that
# needs no digits read, which a capture scaled from another screen size may blur.
play_to_first_hit() {
  key Return
  if ! wait_round 15; then
    fail "Enter did not start the round"
    desktop_finish
  fi
  sleep 2 # the first letters come in
  type_until_scored "${score[1]}" typed
  [ -n "$hit" ] && echo "scored with '$hit'" && return 0
  fail "no typed letter scored"
  return 1
}

# One whole game on a desktop whose screen is not 4:3 (fit_shots set): the menu shows its
# picture at 4:3 in the middle, Down moves the selection, the game plays through the sound
# server, a typed letter scores in a round, Escape goes back to the menu and Escape again ends
# the game with status 0 and nothing on standard error.
play_whole_game() { # LABEL
  start_desktop_game
  if ! wait_menu 30; then
    fail "$1: no menu within 30 s"
    desktop_finish
  fi
  check_first_menu
  check_picture "$1"
  check_game_window "$1"
  key Down
  shot down
  read -r -a moved <<<"$(menu_state down)"
  [ "${moved[4]}" -eq 3 ] && [ "${moved[5]}" -eq 1 ] ||
    fail "$1: Down did not move the selection to the second entry: ${moved[*]}"
  key Up
  wait_for 10 game_at_server || fail "$1: the game does not play through the sound server"
  play_to_first_hit
  key Escape
  wait_menu 10 || fail "$1: Escape did not return to the menu"
  key Escape
  wait_exit 10
  [ "$game_status" -eq 0 ] || fail "$1: Escape in the menu ended the game with status $game_status"
  [ -s "$work/err" ] && fail "$1: the game wrote to standard error: $(head -c 300 "$work/err")"
}

# The game's X window covers the X screen from its origin, as a full-screen window does: the
# compositor shows it as it is, without scaling it; the pointer stands in the middle of the
# screen, which is the middle of the picture. A desktop without X has its own.
check_game_window() { # LABEL
  local window screen geometry where
  window=$(game_window)
  screen=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
  geometry=$(xwininfo -id "${window:-0}" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { print w "x" h "+" x "+" y }')
  echo "$1: the game's window is $geometry on the X screen's $screen"
  [ "$geometry" = "$screen+0+0" ] || fail "$1: the game's window is $geometry, not the whole $screen"
  where=$(xdotool getmouselocation 2>/dev/null)
  [[ "$where" == "x:$((${screen%x*} / 2)) y:$((${screen#*x} / 2)) "* ]] ||
    fail "$1: the pointer is not in the middle of the screen: $where"
  # Docks and task switchers group the window with its launcher by its class: the entry's id.
  xprop -id "${window:-0}" WM_CLASS 2>/dev/null | grep -qx \
    'WM_CLASS(STRING) = "org.letterfight.LetterFight", "org.letterfight.LetterFight"' ||
    fail "$1: the game's window class is not the desktop entry's id: $(xprop -id "${window:-0}" WM_CLASS 2>&1)"
}

# Shows another program's window (xlogo, class name $1) and makes it the active one; sets other.
show_other_window() {
  xlogo -name "$1" -geometry 300x200+100+100 2>/dev/null &
  add_server $!
  wait_for 10 sh -c "xdotool search --onlyvisible --classname $1 | grep -q ." ||
    fail "the other window did not show"
  other=$(xdotool search --onlyvisible --classname "$1" | head -n 1)
  xdotool windowactivate "$other"
  wait_for 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $other ]" ||
    fail "the other window did not become the active one"
}

game_window() { xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1; }

desktop_finish() {
  if [ $failed -ne 0 ]; then
    local f
    for f in xorg.out openbox.log pulse.log weston.out weston.log mutter.log kwin.log sway.log; do
      [ -s "$work/$f" ] && { echo "--- $f:"; tail -n 15 "$work/$f"; }
    done
  fi
  # KEEP=DIR keeps a failed run's captures, recordings and logs for a look.
  [ $failed -ne 0 ] && [ -n "${KEEP:-}" ] && cp -r "$work" "$KEEP"
  finish
}

# weston's headless compositor with Xwayland on a 1920 x 1080 output. weston picks the X display
# itself (the first free one) and starts Xwayland on the first X client; both are ready once
# xdpyinfo answers there. Sets DISPLAY, weston_pid and xwayland_pid. Xwayland is weston's child
# and ends with it; it inherits weston's blocked SIGTERM and SIGINT, so only signals such as
# SIGKILL or SIGSEGV end it on its own. weston starts a new Xwayland after one has gone, but
# weston 10 may then abort in its window manager (a cairo assertion), so a test that takes
# Xwayland away starts a new weston for what comes after.
start_weston_xwayland() {
  need_tools weston Xwayland xdpyinfo
  local run="$work/wayland"
  mkdir -p "$run"
  chmod 700 "$run"
  # Xorg and Xvfb make the socket folder themselves; weston only binds inside it.
  [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
  # weston adds to its log; this start's lines are the ones after the lines there are now.
  touch "$work/weston.log"
  local from=$(($(wc -l <"$work/weston.log") + 1))
  # Drawn by pixman, so that its screenshooter (which --debug offers) has the screen to give.
  XDG_RUNTIME_DIR="$run" weston --backend=headless-backend.so --use-pixman --debug --xwayland \
    --socket=letterfight --width=1920 --height=1080 --log="$work/weston.log" >>"$work/weston.out" 2>&1 &
  weston_pid=$!
  add_server $weston_pid
  if ! wait_for 30 sh -c "tail -n +$from '$work/weston.log' | grep -q 'xserver listening on display'"; then
    echo "FAIL: weston did not offer an X display:"
    tail -n 20 "$work/weston.log" "$work/weston.out"
    exit 1
  fi
  desktop_display=$(tail -n +$from "$work/weston.log" |
    sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' | head -n 1)
  export DISPLAY=":$desktop_display"
  if ! wait_for 30 xdpyinfo; then
    echo "FAIL: Xwayland did not answer on $DISPLAY:"
    tail -n 20 "$work/weston.log" "$work/weston.out"
    exit 1
  fi
  xwayland_pid=$(tail -n +$from "$work/weston.log" |
    sed -n 's/.*Spawned Xwayland server, pid \([0-9]*\).*/\1/p' | head -n 1)
  [ -n "$xwayland_pid" ] || { echo "FAIL: weston did not say which Xwayland it started"; exit 1; }
}

# What weston shows on its output, as PNG file $1.
weston_screen() {
  local dir="$work/shooter"
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && XDG_RUNTIME_DIR="$work/wayland" WAYLAND_DISPLAY=letterfight weston-screenshooter) &&
    mv "$dir"/*.png "$1"
}

# The Xwayland that server $1 started (its child), once there is one within $2 seconds: sets
# xwayland_pid, desktop_display (its display number) and xwayland_auth (its -auth file, empty
# when it has none), from its command line.
find_xwayland() {
  local i=0 limit=$(($2 * 10)) pid args=() a
  xwayland_pid=""
  while [ $i -lt $limit ]; do
    for pid in $(cat "/proc/$1/task/"*/children 2>/dev/null); do
      [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xwayland ] && xwayland_pid=$pid && break 2
    done
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
    i=$((i + 1))
  done
  [ -n "$xwayland_pid" ] || return 1
  mapfile -d '' -t args <"/proc/$xwayland_pid/cmdline"
  desktop_display="" xwayland_auth=""
  for i in "${!args[@]}"; do
    a=${args[i]}
    [[ $a =~ ^:([0-9]+)$ ]] && desktop_display=${BASH_REMATCH[1]}
    [ "$a" = -auth ] && xwayland_auth=${args[i + 1]}
  done
  [ -n "$desktop_display" ]
}

# Polls COMMAND... every 0.1 s for up to $2 seconds while server $1 runs; true once it succeeds,
# false at once when the server has ended.
wait_server() { while_running=$1 wait_for "${@:2}"; }

# Fails with the tail of log files $2... and message $1.
compositor_fail() {
  echo "FAIL: $1:"
  shift
  local f
  for f in "$@"; do
    echo "--- $f"
    grep -v 'IPC Client' "$f" | tail -n 20 # sway logs each swaymsg poll
  done
  exit 1
}

# Fails unless the X screen is $1 (WxH) large; $2...: logs to show.
check_x_size() {
  local got
  got=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
  [ "$got" = "$1" ] || compositor_fail "the X screen is ${got:-unknown}, not $1" "${@:2}"
}

# GNOME's mutter 43, headless with one virtual monitor of size $1 and Xwayland, on a session bus
# of its own. mutter picks the X display (the first free one, and the next for its "managed
# services"), says so on its standard error, writes an Xauthority file into XDG_RUNTIME_DIR and
# starts Xwayland at once (not on demand when not started by gnome-session). Sets DISPLAY,
# XAUTHORITY, WAYLAND_DISPLAY, mutter_pid, xwayland_pid. SIGTERM to mutter ends Xwayland too
# and removes the X sockets and lock files.
start_mutter() {
  local size=${1:-1920x1080}
  need_tools mutter Xwayland dbus-daemon xdpyinfo
  session_dirs
  session_bus
  [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
  mutter --wayland --headless --virtual-monitor "$size" --wayland-display=letterfight-mutter \
    --sm-disable >"$work/mutter.log" 2>&1 &
  mutter_pid=$!
  add_server $mutter_pid
  wait_server $mutter_pid 30 grep -q 'Using public X11 display' "$work/mutter.log" ||
    compositor_fail "mutter did not offer an X display" "$work/mutter.log"
  local said
  said=$(sed -n 's/.*Using public X11 display :\([0-9]*\).*/\1/p' "$work/mutter.log" | head -n 1)
  find_xwayland $mutter_pid 30 || compositor_fail "mutter started no Xwayland" "$work/mutter.log"
  [ "$said" = "$desktop_display" ] ||
    compositor_fail "mutter said display :$said, its Xwayland has :$desktop_display" "$work/mutter.log"
  [ -n "$xwayland_auth" ] || compositor_fail "mutter's Xwayland has no -auth file" "$work/mutter.log"
  export DISPLAY=":$desktop_display" XAUTHORITY="$xwayland_auth" WAYLAND_DISPLAY=letterfight-mutter
  wait_server $mutter_pid 30 xdpyinfo || compositor_fail "mutter's Xwayland did not answer on $DISPLAY" "$work/mutter.log"
  check_x_size "$size" "$work/mutter.log"
}

# KDE's kwin_wayland 5.27 on its virtual backend, size $1, with Xwayland. The installed binary
# carries the file capability cap_sys_resource, outside this machine's bounding set, so exec
# fails ("Operation not permitted"): a copy without it runs. kwin picks the X display itself and
# says nothing about it; its Xwayland (its child, started at once) has it on its command line,
# and no -auth: only local clients of the same user (SI:localuser) may connect, no Xauthority.
# --no-lockscreen: no screen locker to come up after the idle time. Sets DISPLAY,
# WAYLAND_DISPLAY, kwin_pid, xwayland_pid; unsets XAUTHORITY.
start_kwin() {
  local size=${1:-1920x1080}
  need_tools kwin_wayland Xwayland dbus-daemon xdpyinfo
  session_dirs
  session_bus
  [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
  local kwin
  kwin=$(command -v kwin_wayland)
  if ! "$kwin" --version >/dev/null 2>&1; then
    cp "$kwin" "$work/kwin_wayland" # cp copies no file capability
    kwin="$work/kwin_wayland"
  fi
  "$kwin" --virtual --xwayland --width "${size%x*}" --height "${size#*x}" --socket letterfight-kwin \
    --no-lockscreen >"$work/kwin.log" 2>&1 &
  kwin_pid=$!
  add_server $kwin_pid
  find_xwayland $kwin_pid 30 || compositor_fail "kwin_wayland started no Xwayland" "$work/kwin.log"
  unset XAUTHORITY
  [ -n "$xwayland_auth" ] && export XAUTHORITY="$xwayland_auth"
  export DISPLAY=":$desktop_display" WAYLAND_DISPLAY=letterfight-kwin
  wait_server $kwin_pid 30 xdpyinfo || compositor_fail "kwin's Xwayland did not answer on $DISPLAY" "$work/kwin.log"
  check_x_size "$size" "$work/kwin.log"
}

# sway 1.7 headless without Xwayland, one output HEADLESS-1 of size $1, software rendering.
# sway refuses to run as root: started by root, it runs as nobody (no user made), in a runtime
# folder of nobody's under $work (which becomes traversable for it). sway names its socket
# itself (wayland-1 in an empty folder) and says so with -V. Sets WAYLAND_DISPLAY to the
# socket's absolute path (the game, grim and wtype then need no XDG_RUNTIME_DIR of sway's),
# SWAYSOCK, sway_pid; unsets DISPLAY. XDG_RUNTIME_DIR stays the sound server's.
start_sway() {
  local size=${1:-1920x1080}
  need_tools sway swaymsg setpriv grim wtype
  sway_run="$work/sway-run"
  mkdir -p "$sway_run"
  printf '%s\n' 'xwayland disable' "output HEADLESS-1 mode $size position 0 0" \
    'default_border none' >"$sway_run/config"
  local uid as_user=()
  uid=$(id -u)
  if [ "$uid" -eq 0 ]; then
    uid=65534
    as_user=(setpriv --reuid=$uid --regid=$uid --clear-groups --)
    chmod o+x "$work"
    chown -R $uid:$uid "$sway_run"
  fi
  chmod 700 "$sway_run"
  "${as_user[@]}" env -i PATH=/usr/bin:/bin \
    HOME="$sway_run" XDG_RUNTIME_DIR="$sway_run" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -V -c "$sway_run/config" >"$work/sway.log" 2>&1 &
  sway_pid=$! # setpriv and env exec: this is sway's PID
  add_server $sway_pid
  wait_server $sway_pid 30 grep -q 'Running compositor on wayland display' "$work/sway.log" ||
    compositor_fail "sway did not start" "$work/sway.log"
  local name
  name=$(sed -n "s/.*Running compositor on wayland display '\([^']*\)'.*/\1/p" "$work/sway.log")
  export WAYLAND_DISPLAY="$sway_run/$name" SWAYSOCK="$sway_run/sway-ipc.$uid.$sway_pid.sock"
  unset DISPLAY
  wait_server $sway_pid 30 sh -c "swaymsg -t get_outputs | grep -q '\"width\": ${size%x*},'" ||
    compositor_fail "sway's output did not take $size" "$work/sway.log"
}

# Keys KEY... (xkb key names: Down, Escape, a) to the focused Wayland window through wtype's
# virtual keyboard, one invocation: its keyboard is there 150 ms before the first key (else the
# client may not have bound it yet and the key is lost) and 150 ms between keys (100 ms lost
# the game's second and third menu moves).
wl_key() {
  local args=(-s 150) k
  for k in "$@"; do args+=(-k "$k" -s 150); done
  wtype "${args[@]}"
}

# sway's view of the window of process $1: "SHELL WIDTHxHEIGHT fullscreen_mode APP_ID" (SHELL
# xdg_shell for a Wayland client), nothing while it has none.
sway_window() {
  swaymsg -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
def walk(n):
    if n.get("pid") == int(sys.argv[1]):
        r = n["rect"]
        print(n.get("shell"), "%dx%d" % (r["width"], r["height"]), n.get("fullscreen_mode"),
              n.get("app_id"))
        sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))
sys.exit(1)' "$1"
}
