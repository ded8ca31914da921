#!/usr/bin/env bash
# Builds and runs every benchmark (the bench_* programs of bench/), each comparing
# Rukna's path with its floor in the same run, and prints one table of their RESULT
# lines (bench/README.md). PostgreSQL: the server that RUKNA_TEST_PG_PORT names, else a
# throwaway one on 127.0.0.1 for this run. The marketplace each benchmark works on is
# generated once per scale and kept in RUKNA_BENCH_DATA (default <build>/bench-data).
#
# Usage: scripts/bench.sh [--scale demo|small|large] [--build-dir DIR] [--no-build] [NAME...]
#   --scale      the marketplace (default: RUKNA_BENCH_SCALE, else large)
#   --build-dir  the build folder (default build, the default preset)
#   --no-build   run what is built
#   NAME         run only the programs whose name contains one of these words
set -euo pipefail
cd "$(dirname "$0")/.."

scale=${RUKNA_BENCH_SCALE:-large}
build=build
build_first=1
filters=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale=$2; shift 2 ;;
    --build-dir) build=$2; shift 2 ;;
    --no-build) build_first=0; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) filters+=("$1"); shift ;;
  esac
done

if [ "$build_first" = 1 ]; then
  bash scripts/install-packages.sh
  if [ "$build" = build ]; then
    bash scripts/build.sh
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    targets=(rukna generate_marketplace)
    for source in bench/bench_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
    cmake --build "$build" --target "${targets[@]}"
  fi
fi

if [ -z "${RUKNA_TEST_PG_PORT:-}" ]; then
  if server=$(bash scripts/start-test-postgres.sh 2>/dev/null); then
    eval "$server"
    trap 'bash scripts/stop-test-postgres.sh "$RUKNA_TEST_PG_DIR"' EXIT
  else
    echo "no PostgreSQL server could be started: SQLite only" >&2
  fi
fi

export RUKNA_BENCH_SCALE=$scale
export RUKNA_BENCH_DATA=${RUKNA_BENCH_DATA:-$(realpath -m "$build")/bench-data}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
logs="$build/bench-logs"
mkdir -p "$logs" "$RUKNA_BENCH_DATA"
results="$logs/results.txt"
: >"$results"

wanted() {
  [ ${#filters[@]} -eq 0 ] && return 0
  local word
  for word in "${filters[@]}"; do [[ "$1" == *"$word"* ]] && return 0; done
  return 1
}

for program in "$build"/bench/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  wanted "$name" || continue
  echo "== $name" >&2
  status=0
  "$program" >"$logs/$name.log" 2>&1 || status=$?
  if grep -q '^RESULT ' "$logs/$name.log"; then
    grep '^RESULT ' "$logs/$name.log" >>"$results"
  fi
  if [ "$status" != 0 ]; then
    echo "RESULT $name:failed(exit-$status) - - - -" >>"$results"
  elif ! grep -q '^RESULT ' "$logs/$name.log"; then
    echo "RESULT $name:no-result-line - - - -" >>"$results"
  fi
done

{
  echo "Benchmarks of $(date +%F), scale $scale, $(nproc) cores, $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo
  awk '
    function ms(v) { return v == "-" ? v : (v + 0 < 10 ? sprintf("%.2f", v) : sprintf("%.0f", v)) }
    BEGIN {
      print "| scenario | backend | floor (ms) | Rukna (ms) | ratio | peak memory (MB) |"
      print "|---|---|---:|---:|---:|---:|"
    }
    $1 == "RESULT" {
      ratio = ($4 + 0 > 0 && $5 != "-") ? sprintf("%.2f", $5 / $4) : "-"
      printf "| %s | %s | %s | %s | %s | %s |\n", $2, $3, ms($4), ms($5), ratio, $6
    }' "$results"
} | tee "$logs/results.md"
echo "(logs in $logs)" >&2
