#!/usr/bin/env bash
# Builds the fuzz targets with clang++, replays every seed corpus and fuzzes each target for
# a bounded time; fails on the first crash, leak, hang or broken property.
#   fuzz/run.sh [BUILD_DIR]   (default build/fuzz)
# FUZZ_SECONDS per target (default 12), FUZZ_JOBS targets at once (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-12}
jobs=${FUZZ_JOBS:-2}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZANTO_FUZZ=ON -DZANTO_TESTS=OFF -DZANTO_BENCH=OFF \
  -DZANTO_WERROR=ON >/dev/null
cmake --build "$build" --target fuzz_all -j"$jobs" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sources the tools really read join the seeds of their parsers.
declare -A extra=(
  [art_palette]="assets/art/*.pal assets/proto-art/*.pal"
  [art_sheet]="assets/art/*.sheet assets/proto-art/*.sheet"
  [art_font]="assets/font/*.font"
  [art_scene]="assets/art/*.scene"
  [level_source]="assets/levels/*.txt"
  [proto_source]="assets/proto/*.txt"
)

run_one() {
  local name=$1 bin="$build/bin/fuzz/fuzz_$1" dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/crashes"
  cp fuzz/corpus/"$name"/* "$dir/corpus/"
  # shellcheck disable=SC2086
  [ -n "${extra[$name]:-}" ] && cp ${extra[$name]} "$dir/corpus/"
  local options=(-max_len=65536 -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1
                 -artifact_prefix="$dir/crashes/")
  if ! "$bin" "${options[@]}" -runs=0 "$dir/corpus" >"$dir/log" 2>&1 ||
     ! "$bin" "${options[@]}" -max_total_time="$seconds" "$dir/corpus" >>"$dir/log" 2>&1; then
    echo "fuzz_$name FAILED:"; tail -n 40 "$dir/log"
    for f in "$dir"/crashes/*; do [ -e "$f" ] && echo "reproducer: $(base64 -w0 "$f")"; done
    touch "$work/$name.failed"
    return 1
  fi
  touch "$work/$name.passed"
  echo "fuzz_$name: $(grep -o 'Done [0-9]* runs' "$dir/log" | tail -n1)"
}
export -f run_one
export build seconds work
export extra_decl; extra_decl=$(declare -p extra)

targets=(game_level editor_level editor_keys proto_level tilesheet font keyscript art_palette art_sheet
         art_font art_scene level_source proto_source)
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'eval "$extra_decl"; run_one "$1"' _ {} || true
passed=$(find "$work" -maxdepth 1 -name '*.passed' | wc -l)
failed=$((${#targets[@]} - passed))
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
