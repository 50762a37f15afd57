#!/bin/bash
# Fuzzes each parser of outside text with clang's libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer, one job per target.
#   tools/fuzz.sh [seconds per target, default 600] [target ...]
# Targets are the tests/fuzz/fuzz_<target>.cpp files (all by default). The
# fuzzers build in build-fuzzers/. Inputs that reach new code are kept in
# build-fuzzers/corpus/<target>/ (seeded from tests/fuzz/corpus/<target>/); an
# input that fails lands in build-fuzzers/findings/<target>/: mend the fault,
# then add the input to tests/fuzz/regressions/<target>/ so ./test.sh keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build=build-fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$f" .cpp)
    [ "$name" = fuzz_support ] || targets+=("${name#fuzz_}")
  done
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZEDOZADA_FUZZ=ON -DZEDOZADA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  echo "== $t: $seconds s"
  inputs=("$build/corpus/$t")
  for d in "tests/fuzz/corpus/$t" "tests/fuzz/regressions/$t"; do
    [ -d "$d" ] && inputs+=("$d")
  done
  if "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/findings/$t/" -print_final_stats=1 "${inputs[@]}" \
       > "$build/findings/$t.log" 2>&1; then
    grep -E "^stat::number_of_executed_units|^Done" "$build/findings/$t.log" || true
  else
    echo "FAILED: see $build/findings/$t.log and $build/findings/$t/"
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]}"
  exit 1
fi
echo "No finding."
