#!/usr/bin/env bash
# The Windows build: cross-compiles pavlen.exe and unpavlen.exe with
# mingw-w64 and runs the end-to-end cases of the Linux test binary against
# them under wine, in a wine prefix of this run's own, without a display.
set -euo pipefail
cd "$(dirname "$0")/../.."

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || missing+=(wine)
[ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null
fi

cmake -S . -B build-windows -G Ninja -DPAVLEN_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build-windows

# The end-to-end cases come from the Linux build (LINUX_BUILD, build by
# default); the main CI step has made it, a run of this stage alone makes it.
linux_build="${LINUX_BUILD:-build}"
tests="$linux_build/tests/program_tests"
if [ ! -x "$tests" ]; then
  cmake -S . -B "$linux_build" >/dev/null && cmake --build "$linux_build" --target program_tests
fi

export WINEPREFIX
WINEPREFIX="$(mktemp -d /tmp/pavlen-wine-XXXXXX)"
export WINEDEBUG=-all
# No browser or .NET runtime in the prefix: nothing here needs them, and
# without a display their installers would only cost time.
export WINEDLLOVERRIDES="mscoree,mshtml="
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
}
trap finish EXIT

# One server for the whole stage, started before the prefix is made: wine's
# background services then start with its creation, on a log file, and
# never hold open the pipes through which a case reads a program's output.
wineserver -p
# Creating the prefix takes some seconds and talks a lot: shown only when
# it fails.
log="$WINEPREFIX.log"
if ! wineboot --init >"$log" 2>&1 </dev/null; then
  cat "$log" >&2
  exit 1
fi

PROGRAM_RUNNER=wine \
  PAVLEN="$PWD/build-windows/cutter/pavlen.exe" \
  UNPAVLEN="$PWD/build-windows/restorer/unpavlen.exe" \
  "$tests"
