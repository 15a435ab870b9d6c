#!/usr/bin/env bash
# The guide's programs, built against an installed package: scripts/guide-test.sh PREFIX
#  - every ```cpp block of doc/guide.md is a whole program: each is built with find_package(Orbel)
#    from PREFIX (warnings are errors) and run headless, where it must end with status 0;
#  - run with no display (and not headless) each must end with status 1 and a message on
#    standard error, not with a signal;
#  - the ```dfm block is saved as settings.dfm in the folder the programs run in.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "guide test: $*" >&2; exit 1; }
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS ORBEL_SCALE ORBEL_ACCESSIBILITY ORBEL_ACCESSIBILITY_MODULE
mkdir -p "$HOME" "$work/runtime" && chmod 700 "$work/runtime"

# A C++ block under another name would be skipped without a word.
if grep -nE '^ +```(cpp|c\+\+)|^```(c\+\+|cxx|cc|C\+\+|\{\.cpp\})' doc/guide.md; then
  fail "doc/guide.md: write a C++ block as \`\`\`cpp at the start of the line"
fi
# One file per block, named after the guide's line where the block starts.
awk -v dir="$work" '
  /^```cpp$/ { name = sprintf("%s/guide_%d.cpp", dir, NR + 1); printf "" > name; inside = 1; next }
  /^```dfm$/ { name = dir "/settings.dfm"; printf "" > name; inside = 1; next }
  /^```/ && inside { close(name); inside = 0; next }
  inside { print > name }
' doc/guide.md
programs=()
for f in "$work"/guide_*.cpp; do
  [ -e "$f" ] || fail "doc/guide.md has no C++ block"
  name=$(basename "$f" .cpp)
  grep -q '^int main(' "$f" || fail "doc/guide.md:${name#guide_}: the block is not a whole program (no main)"
  programs+=("$name")
done
[ -s "$work/settings.dfm" ] || fail "doc/guide.md has no dfm block"
{
  echo 'cmake_minimum_required(VERSION 3.22)'
  echo 'project(GuidePrograms CXX)'
  echo 'find_package(Orbel CONFIG REQUIRED)'
  for name in "${programs[@]}"; do
    echo "add_executable($name $name.cpp)"
    echo "target_link_libraries($name PRIVATE Orbel::Orbel)"
    echo "target_compile_options($name PRIVATE -Wall -Wextra -Werror)"
  done
} >"$work/CMakeLists.txt"
cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "a program of the guide does not build"; }

cd "$work"
for name in "${programs[@]}"; do
  where="doc/guide.md:${name#guide_}"
  ORBEL_HEADLESS=1 timeout 60 "build/$name" >"$name.out" 2>"$name.err" \
    || fail "$where ended with status $? headless: $(cat "$name.err")"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u ORBEL_HEADLESS -u ORBEL_BACKEND timeout 60 "build/$name" \
    >/dev/null 2>"$name.err" || status=$?
  [ "$status" -eq 1 ] && [ -s "$name.err" ] \
    || fail "$where without a display: status $status (want 1 and a message): $(cat "$name.err")"
done
echo "guide test: ${#programs[@]} programs built and run"
