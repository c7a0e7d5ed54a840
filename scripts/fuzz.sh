#!/usr/bin/env bash
# Runs one libFuzzer target by hand: installs clang and its fuzzing runtime when missing, builds
# the fuzz preset (clang, ASan, UBSan) when needed, then fuzzes for the given seconds, starting
# from the checked-in seeds.
#   bash scripts/fuzz.sh pixmap|sample|font|input [seconds] [extra libFuzzer options...]
# The growing corpus stays in build-fuzz/corpus/<target>; findings land in
# build-fuzz/findings/<target>/.
set -euo pipefail

target=${1:?"usage: $0 pixmap|sample|font|input [seconds] [libFuzzer options...]"}
seconds=${2:-600}
shift $(($# >= 2 ? 2 : 1))
case "$target" in
  pixmap | sample | font | input) ;;
  *) echo "unknown target: $target (pixmap, sample, font or input)" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh fuzz
build=$root/build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset fuzz
fi
cmake --build --preset fuzz -j2 --target "fuzz_$target"

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"

# The two leaks outside our code are suppressed as in the sanitizer test suites; nothing else.
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
# A quarantine of freed blocks smaller than ASan's 256 MB leaves the RSS limit below room for
# what an input really holds; 64 MB still keeps a freed block unused for many inputs.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:quarantine_size_mb=64}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# Nothing here needs a display or a sound device.
export SDL_AUDIODRIVER=dummy
unset DISPLAY

# A memory bomb is a finding like a crash: one allocation of 64 MB or more (no input of a few
# kilobytes needs that much at once; the largest the game's own files make is the menu music's
# 5.6 MB of samples), or the process past 512 MB in all, which is the target's own 40 MB,
# the quarantine, what ASan's allocator keeps of freed memory and its shadow of it, and room for
# many allocations that each stay under the first limit. Options given after these override
# them.
exec "$build/fuzz/fuzz_$target" "$corpus" "$root/fuzz/corpus/$target" \
  -max_total_time="$seconds" -malloc_limit_mb=64 -rss_limit_mb=512 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@"
