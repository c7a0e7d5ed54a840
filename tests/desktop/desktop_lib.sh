# Shared by the desktop tests: a private desktop stack of real servers (Xorg with the dummy video
# driver, openbox, PulseAudio or PipeWire, or weston with Xwayland), each started here and ended
# by its PID, and the game started on it as a player starts it: no SDL variable set.
# Usage: source desktop_lib.sh GAME_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/../game/e2e_lib.sh" "$1"
# The test tools built beside the tests (randr_watch, close_request).
randr_watch=${2:-}/randr_watch
stall_watch=${2:-}/stall_watch
close_request=${2:-}/close_request
DESKTOP_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server_pids=()

stop_server() { # PID: ends one server and forgets it
  local i
  for i in "${!server_pids[@]}"; do
    [ "${server_pids[i]}" = "$1" ] || continue
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    unset 'server_pids[i]'
  done
}

desktop_cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill -9 "$game_pid" 2>/dev/null; fi
  local i pids=("${server_pids[@]}")
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop_server "${pids[i]}"; done
  [ -n "${desktop_display:-}" ] && rm -f "/tmp/.X${desktop_display}-lock" "/tmp/.X11-unix/X${desktop_display}"
  cleanup
}
trap desktop_cleanup EXIT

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

# Polls COMMAND... every 0.1 s for up to $1 seconds; true once it succeeds.
wait_for() {
  local limit=$(($1 * 10)) i=0
  shift
  while [ $i -lt $limit ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

free_display() {
  local n=${1:-40}
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  echo "$n"
}

# Xorg with the dummy video driver: a 1920 x 1080 desktop that offers other modes, 1024 x 768 at
# 60 and 85 Hz among them, or those of config file $1 here. Sets DISPLAY.
start_xorg() {
  need_tools Xorg xrandr xdpyinfo
  desktop_display=$(free_display 40)
  Xorg ":$desktop_display" -config "$DESKTOP_DIR/${1:-xorg-dummy.conf}" -noreset -nolisten tcp \
    -logfile "$work/xorg.log" >"$work/xorg.out" 2>&1 &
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
  Xvfb ":$desktop_display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.out" 2>&1 &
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

# PulseAudio of its own with a null sink "letterfight" as the default; the game finds it through
# XDG_RUNTIME_DIR as a desktop session's programs do.
start_pulse() {
  need_tools pulseaudio pactl parec
  export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=letterfight" \
    --load=module-always-sink >"$work/pulse.log" 2>&1 &
  add_server $!
  if ! wait_for 30 pactl info; then
    echo "FAIL: PulseAudio did not start:"
    cat "$work/pulse.log"
    exit 1
  fi
  pactl set-default-sink letterfight
  sound_server=pulse
  record_through=pulse
}

# PipeWire with WirePlumber as a GNOME or KDE session has them, on a D-Bus session bus of its
# own, and a null sink "letterfight" as the default; with pipewire-pulse beside them, or with
# "alone" as $1 without it, so that only PipeWire's own protocol reaches the sink.
start_pipewire() {
  need_tools pipewire wireplumber pw-cli wpctl pw-record dbus-daemon
  [ "${1:-}" = alone ] || need_tools pipewire-pulse pactl parec
  export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/dbus.log" 2>&1 &
  add_server $!
  wait_for 30 test -S "$XDG_RUNTIME_DIR/bus" || { echo "FAIL: dbus-daemon did not start"; exit 1; }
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

# The game from another directory with nothing SDL-specific in its environment.
start_desktop_game() {
  (cd "$work/elsewhere" && exec env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER -u SDL_DISKAUDIOFILE \
    "$@" "$game" >"$work/out" 2>"$work/err") &
  game_pid=$!
}

# The starred mode of the connected output, as "NAME RATE" ("1024x768_85 85.00").
current_mode() {
  xrandr 2>/dev/null | awk '/ connected/ { on = 1; next } /^[^ ]/ { on = 0 }
    on && /\*/ { for (i = 2; i <= NF; i++) if ($i ~ /\*/) { r = $i; gsub(/[*+]/, "", r); print $1, r; exit } }'
}

# Waits up to $2 seconds until the mode's name is $1; sets mode_wait to the seconds it took.
wait_mode() {
  local start=$EPOCHREALTIME limit=$(($2 * 20)) i=0
  while [ $i -lt $limit ]; do
    read -r mode_name mode_rate <<<"$(current_mode)"
    if [ "$mode_name" = "$1" ]; then
      mode_wait=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
      return 0
    fi
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}

# The screen's top-left 1024 x 768, where the full-screen game lies whatever the desktop's size.
shot() {
  xwd -root -silent >"$work/$1.xwd"
  /usr/bin/convert "xwd:$work/$1.xwd" -crop 1024x768+0+0 +repage -depth 8 "rgb:$work/$1.rgb"
}
save_shot() { /usr/bin/convert "xwd:$work/$1.xwd" -crop 1024x768+0+0 +repage "$2"; }

# From now on, captures of a screen that is not the game's 1024 x 768: capture_screen FILE (set
# by the desktop's start function or the test) writes the screen as FORMAT (xwd or png), the
# game's picture is found between its bars (picture=(x y width height)) and scaled to the
# 1024 x 768 the checks read. A screen that shows nothing yet reads as black.
fit_shots() { # FORMAT
  capture_format=$1
  shot() {
    local file="$work/$1.$capture_format" size
    picture=(0 0 0 0)
    rm -f "$file"
    if capture_screen "$file" 2>/dev/null &&
      size=$(/usr/bin/convert "$capture_format:$file" -format '%w %h' info: 2>/dev/null); then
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
  save_shot() { /usr/bin/convert "$capture_format:$work/$1.$capture_format" "$2"; }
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
  local letter
  hit=""
  points=$1
  for letter in a b c d e f g h i j k l m n o p q r s t u v w x y z; do
    key "$letter"
    shot "$2"
    local was=$points
    points=$(score_value "$2")
    if [ "$points" -gt "$was" ]; then
      hit=$letter
      return 0
    fi
  done
  return 1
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
    for f in xorg.out openbox.log pulse.log weston.out weston.log; do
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
