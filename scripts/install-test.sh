#!/usr/bin/env bash
# The library as other programs use it, from the build folder given (default: build):
#  - installs into a temporary prefix and checks what is there;
#  - builds the examples from outside the tree with find_package(Orbel) and with pkg-config, and
#    runs them headless;
#  - uses the source tree as a subproject (add_subdirectory) and checks that it adds no tests,
#    benchmarks or fuzzers;
#  - makes the Debian package and checks its contents and Depends.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

echo "-- install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name orbel.pc -path '*/pkgconfig/*')")/..
for f in bin/orbel-demo bin/orbel-snapshot bin/orbel-view include/orbel/Orbel/Orbel.h \
         include/orbel/platform/ui/Forms.h share/applications/orbel-demo.desktop \
         share/icons/hicolor/32x32/apps/orbel-demo.png; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -e "$libdir/cmake/Orbel/OrbelConfig.cmake" ] || fail "the CMake package is not installed"
[ -e "$libdir/cmake/Orbel/OrbelConfigVersion.cmake" ] || fail "the CMake package has no version file"
! find "$prefix/include" -path '*x11*' | grep -q . || fail "the X11 backend's headers are installed"
# The PNG header's width and height, big-endian at bytes 16 to 23.
[ "$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/32x32/apps/orbel-demo.png" | tr -s ' ')" = " 0 0 0 32 0 0 0 32" ] \
  || fail "the icon is not a 32 x 32 PNG"
"$prefix/bin/orbel-view" --help | grep -q 'usage: orbel-view' || fail "orbel-view --help"
"$prefix/bin/orbel-snapshot" --help | grep -q 'usage: orbel-snapshot' || fail "orbel-snapshot --help"
"$prefix/bin/orbel-demo" --help | grep -q 'usage: orbel-demo' || fail "orbel-demo --help"

run_examples() {  # folder with settings-dialog and form-from-file
  ORBEL_HEADLESS=1 "$1/settings-dialog"
  ORBEL_HEADLESS=1 "$1/form-from-file" "$src/examples/settings.dfm" | grep -q 'read SettingsForm' \
    || fail "$1/form-from-file did not read its form"
  if ORBEL_HEADLESS=1 "$1/form-from-file" "$src/examples/CMakeLists.txt" 2>"$work/err"; then
    fail "$1/form-from-file took a file that is no form"
  fi
  grep -q 'CMakeLists.txt: Line 1' "$work/err" || fail "the error does not name the file and line: $(cat "$work/err")"
}

echo "-- the examples from outside the tree, with find_package(Orbel)"
cmake -S examples -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
run_examples "$work/cmake"

echo "-- the examples from outside the tree, with pkg-config"
mkdir "$work/pc"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
for example in settings_dialog form_from_file; do
  g++ -std=c++20 "examples/$example.cpp" $(pkg-config --cflags --libs orbel) -o "$work/pc/${example//_/-}"
done
run_examples "$work/pc"
unset PKG_CONFIG_PATH

echo "-- as a subproject"
mkdir "$work/sub"
cat >"$work/sub/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.22)
project(UsesOrbel CXX)
add_subdirectory("$src" orbel)
add_executable(app "$src/examples/settings_dialog.cpp")
target_link_libraries(app PRIVATE Orbel::Orbel)
EOF
cmake -S "$work/sub" -B "$work/sub/build" -G Ninja >/dev/null
targets=$(cmake --build "$work/sub/build" --target help)
! grep -Eq '_tests|orbel_bench|fuzz_' <<<"$targets" || fail "a subproject build has tests, benchmarks or fuzzers"
! grep -q 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' "$work/sub/build/CMakeCache.txt" || fail "the subproject set the build type"
cmake --build "$work/sub/build" --target app >/dev/null
ORBEL_HEADLESS=1 "$work/sub/build/app"

echo "-- the Debian package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/orbel_*.deb | head -n1)
contents=$(dpkg -c "$deb")
for f in usr/include/orbel/Orbel/Orbel.h cmake/Orbel/OrbelConfig.cmake pkgconfig/orbel.pc \
         usr/bin/orbel-demo usr/bin/orbel-snapshot usr/bin/orbel-view; do
  grep -q "$f" <<<"$contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for p in libx11-6 libfontconfig1 libharfbuzz0b libpng16-16 libharfbuzz-dev; do
  grep -q "$p" <<<"$depends" || fail "the package's Depends lacks $p: $depends"
done
echo "install test passed"
