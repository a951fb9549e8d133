#!/usr/bin/env bash
# One entry point for a fresh Debian machine:
#   ./tamo.sh play [tamo options]   install what is missing, build, start the game (its main menu)
#   ./tamo.sh test                  install what is missing, build with sanitizers, run every test,
#                                   then fuzz the network message decoders for a minute
#   ./tamo.sh bench                 build the benchmarks in release mode and run them
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config clang-16 libclang-rt-16-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libfmt-dev libboost-stacktrace-dev libcli11-dev
  libbox2d-dev librecast-dev libenet-dev libtbb-dev
  libsdl2-dev libepoxy-dev libglm-dev libstb-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri xdotool x11-apps
  libopenal-dev libsndfile1-dev libcurl4-openssl-dev libssl-dev
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "tamo.sh: these Debian packages are missing: ${missing[*]}" >&2
    echo "tamo.sh: run this script as root (or: sudo apt-get install ${missing[*]})" >&2
    exit 1
  fi
  echo "tamo.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

# Rebuilds after small changes are cheap when every compile goes through ccache. Paths are
# taken relative to the checkout, so a fresh clone in another folder hits the same cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
launcher() { command -v ccache >/dev/null 2>&1 && echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache" || true; }

configure() { # configure <dir> <cmake options...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja $(launcher) "$@" >/dev/null
}

build() { # build <dir> <cmake options...>
  local dir=$1; shift
  configure "$dir" "$@"
  cmake --build "$dir" -j "$(jobs)"
}

# A short libFuzzer run over the network message decoders, from the seeds in
# fuzz/corpus/message. The corpus grows in a copy under build/, so the repository stays as it
# is; a crash, a sanitizer report or a leak fails the run and leaves its input in build/fuzz.
fuzz_messages() {
  local dir=build/fuzz corpus=build/fuzz/corpus/message
  # Clang 16 is the first to take all of our C++20 (aggregates built with parentheses,
  # lambdas capturing structured bindings); Debian's default clang 14 is not enough.
  configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
    -DTAMO_BUILD_FUZZ=ON -DTAMO_SANITIZE=ON -DTAMO_BUILD_TESTS=OFF
  cmake --build "$dir" -j "$(jobs)" --target message_fuzz
  mkdir -p "$corpus"
  cp fuzz/corpus/message/* "$corpus"/
  # Readable stacks in a report need a symbolizer; clang-16's runtime looks only for its own.
  local symbolizer
  symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
  [ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$symbolizer}"
  echo "tamo.sh: fuzzing the message decoders for 60 s"
  "$dir"/fuzz/message_fuzz -max_total_time=60 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir"/ "$corpus"
}

case "${1:-}" in
  play)
    shift
    install_missing
    build build/release -DCMAKE_BUILD_TYPE=Release -DTAMO_BUILD_TESTS=OFF
    exec build/release/app/tamo "$@"
    ;;
  test)
    install_missing
    build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTAMO_SANITIZE=ON -DTAMO_WERROR=ON
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
    ctest --test-dir build/sanitize --output-on-failure -j "$(jobs)"
    fuzz_messages
    ;;
  bench)
    install_missing
    build build/bench -DCMAKE_BUILD_TYPE=Release -DTAMO_BUILD_TESTS=OFF -DTAMO_BUILD_BENCH=ON
    for b in build/bench/bench/bench_*; do "$b"; done
    ;;
  *)
    echo "usage: ./tamo.sh play [options] | test | bench" >&2
    exit 2
    ;;
esac
