#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each of them
# over its seed corpus in fuzz/corpus/<target>/:
#   fuzz/run.sh --runs 2000             a fixed number of inputs per target (the tests)
#   fuzz/run.sh --seconds 600 [target…]  a long run; what it learns is kept in
#                                       build-fuzz/corpus/<target>/
# The seed corpus is only read. A failing input is written to
# build-fuzz/crashes/ and ends the script with 1 once every target has run;
# replay one with  build-fuzz/fuzz/<target> <file>  (with
# ASAN_OPTIONS=fast_unwind_on_malloc=0 for whole allocation and free stacks).
# Exits with 77 when clang (package clang) or libFuzzer (libclang-rt-14-dev)
# is missing, so that a caller can tell "not run" from "failed".
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

runs=
seconds=
targets=()
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    -*) echo "usage: fuzz/run.sh --runs N | --seconds S [target…]" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [[ -z $runs && -z $seconds ]] || [[ -n $runs && -n $seconds ]]; then
  echo "usage: fuzz/run.sh --runs N | --seconds S [target…]" >&2
  exit 2
fi

log() { echo "fuzz: $*" >&2; }

compiler=$(command -v clang++ || true)
if [[ -z $compiler ]]; then
  log "clang++ is not installed (package clang): the fuzz targets are not built."
  exit 77
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
    | "$compiler" -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  log "clang++ cannot link libFuzzer (package libclang-rt-14-dev): the fuzz targets are not built."
  exit 77
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DKELMORA_FUZZ=ON \
  -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build-fuzz

if ((${#targets[@]} == 0)); then
  mapfile -t targets < build-fuzz/fuzz-targets.txt
fi

# AddressSanitizer keeps the stack of every allocation and free in a table
# it never empties, walked by frame pointers. Debian's Qt has none, so past
# the first frame into Qt the walk reads whatever the stack holds there,
# nearly every input makes new "stacks", and a long run grows by about
# 250 MB a minute until libFuzzer stops it as out of memory while the live
# heap stays at 25 MB. One frame, the caller of malloc, is always true, and
# keeps the table to the program's call sites; a replay has the whole stacks
# (see above). The counted runs are too short to need it. A caller's own
# ASAN_OPTIONS come after ours and win.
if [[ -n $seconds ]]; then
  export ASAN_OPTIONS="malloc_context_size=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi

mkdir -p build-fuzz/crashes
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelmora-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=()
for target in "${targets[@]}"; do
  program=build-fuzz/fuzz/$target
  if [[ ! -x $program ]]; then
    log "there is no target $target"
    exit 2
  fi
  # New inputs go into the first folder: a scratch one for counted runs, the
  # kept corpus for long ones; the seeds are read only.
  if [[ -n $runs ]]; then
    work=$scratch/$target
    limit=(-runs="$runs")
  else
    work=build-fuzz/corpus/$target
    limit=(-max_total_time="$seconds")
  fi
  mkdir -p "$work"
  log "$target"
  if ! "$program" "$work" "fuzz/corpus/$target" "${limit[@]}" -max_len=4096 -timeout=10 \
      -artifact_prefix="build-fuzz/crashes/$target-" -print_final_stats=0 >"$scratch/$target.log" 2>&1; then
    failed+=("$target")
    grep -E -A12 'fuzz check failed|ERROR:|runtime error' "$scratch/$target.log" | head -40 >&2 || true
  fi
done

if ((${#failed[@]})); then
  log "failed: ${failed[*]} (inputs in build-fuzz/crashes/)"
  exit 1
fi
log "every target ran without a failure."
