#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz and runs each of them, seeded with
# the game's real files, for a time or a number of inputs; reports per target the inputs run and
# what was found (fuzz/README.md).
#
#   scripts/fuzz.sh [SECONDS | --runs N] [--jobs J] [TARGET...]
#
# SECONDS per target (default 10), or N inputs each; J targets at a time (default: the cores).
# The inputs that reach new code are kept in build-fuzz/corpus/TARGET for the next run; a crash, a
# hang (-timeout), or an input that takes more than 2 GB leaves its input in
# build-fuzz/artifacts/TARGET/ and makes the script fail. MUNDORA_FUZZ_BUILD_DIR names another
# build directory than build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${MUNDORA_FUZZ_BUILD_DIR:-build-fuzz}"

limit=(-max_total_time=10)
what="10 s"
jobs="$(nproc)"
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) limit=(-runs="$2"); what="$2 runs"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    [0-9]*) limit=(-max_total_time="$1"); what="$1 s"; shift ;;
    *) targets+=("$1"); shift ;;
  esac
done

# name, largest input, dictionary: a little above the largest real file, where one is small,
# else enough for every structure of the format.
settings=(
  "records 16384 json"
  "store 16384 json"
  "levels 20000 json"
  "translations 16384 json"
  "geography 32768 json"
  "atlas 32768 xml"
  "font 32768 font"
  "particles 8192 xml"
  "pngtext 16384 png"
  "skeleton 32768 skeleton"
  "mapart 8192 none"
  "script 4096 script"
)
if [ ${#targets[@]} -eq 0 ]; then
  for s in "${settings[@]}"; do targets+=("${s%% *}"); done
fi

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh)"; exit 2; }
cmake -S . -B "$build" -DMUNDORA_FUZZ=ON -DMUNDORA_WERROR=ON -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# The generated files come from a build of the game, the newest of those present.
gen=""
for b in build-test build-release build; do
  if [ -d "$b/embedded" ] && { [ -z "$gen" ] || [ "$b/embedded" -nt "$gen/embedded" ]; }; then gen="$b"; fi
done
[ -n "$gen" ] || echo "fuzz.sh: no build of the game: the generated files are not among the seeds"

seed_files() {
  case "$1" in
    records|store) ls fuzz/corpus/records/* assets/achievements/*.json ;;
    levels) ls assets/levels/levels.json ${gen:+$gen/data/game/levels/levels.json} ;;
    translations) ls assets/i18n/*.json assets/i18n/geo/*.json ;;
    geography) [ -n "$gen" ] && find "$gen/embedded/geography" -name '*.json' ;;
    atlas) [ -n "$gen" ] && find "$gen/textures" -name '*.xml' ;;
    font) [ -n "$gen" ] && find "$gen/fonts" -name '*.fnt' ;;
    particles) [ -n "$gen" ] && find "$gen/embedded/particles" -name '*.pex' ;;
    pngtext|skeleton) [ -n "$gen" ] && find "$gen/embedded/skeletons" -name '*.png' ;;
    mapart) [ -n "$gen" ] && ls "$gen/embedded/geography/map_countries.bin" ;;
    script) find tests -name "*.script" ;;
  esac
  true
}

run_target() {
  local name="$1" len="$2" dict="$3"
  local seeds="$build/seeds/$name" corpus="$build/corpus/$name" artifacts="$build/artifacts/$name"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$artifacts"
  local i=0
  while read -r f; do
    [ -n "$f" ] && [ -f "$f" ] && cp "$f" "$seeds/real-$((i++))-$(basename "$f")"
  done < <(seed_files "$name")
  # The packed skeletons' own text, out of its chunk, for the reader of the text itself.
  if [ "$name" = skeleton ] && command -v python3 >/dev/null; then
    python3 fuzz/skeleton_text.py "$seeds"/real-*.png --out "$seeds" || true
  fi
  local committed=()
  [ -d "fuzz/corpus/$name" ] && committed=("fuzz/corpus/$name")
  local dictarg=()
  [ "$dict" != none ] && dictarg=(-dict="fuzz/dict/$dict.dict")
  local log="$build/logs/$name.log"
  mkdir -p "$build/logs"
  local start=$SECONDS rc=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz-$name" "${limit[@]}" -max_len="$len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dictarg[@]}" -artifact_prefix="$artifacts/" \
    "$corpus" "$seeds" "${committed[@]}" >"$log" 2>&1 || rc=$?
  local execs
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  local found
  found="$(find "$artifacts" -type f -newer "$seeds" | wc -l)"
  local verdict="ok"
  if [ "$rc" -ne 0 ] || [ "$found" -gt 0 ]; then verdict="FOUND $found (exit $rc, see $log)"; fi
  printf '%-13s %12s inputs %6s s  %s\n' "$name" "${execs:-?}" "$((SECONDS - start))" "$verdict" \
    >"$build/logs/$name.result"
  [ "$verdict" = ok ]
}

echo "fuzzing ${#targets[@]} targets, $what each, $jobs at a time"
failed=0
running=0
for name in "${targets[@]}"; do
  setting=""
  for s in "${settings[@]}"; do [ "${s%% *}" = "$name" ] && setting="$s"; done
  [ -n "$setting" ] || { echo "fuzz.sh: no target $name"; exit 2; }
  read -r _ len dict <<<"$setting"
  run_target "$name" "$len" "$dict" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
for name in "${targets[@]}"; do cat "$build/logs/$name.result"; done
if [ "$failed" -ne 0 ]; then
  echo "fuzz.sh: findings above; each input is in $build/artifacts/ (run the target on it to see)"
  exit 1
fi
