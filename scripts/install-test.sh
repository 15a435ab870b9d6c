#!/usr/bin/env bash
# The library as other programs use it, from the build folder given (default: build):
#  - installs into a temporary prefix and checks what is there: the shared library and what it
#    exports, every installed header compiled on its own, no internal header;
#  - builds the examples from outside the tree with find_package(Orbel) and with pkg-config, and
#    runs them headless; builds and runs every program of the guide (scripts/guide-test.sh);
#  - where the Qt widget was built: its library, header, CMake component and Designer plugin, and
#    its example built with find_package(Orbel COMPONENTS Qt) and with pkg-config orbel-qt;
#  - where the GTK widget was built: its library, header and CMake component, and its example built
#    with find_package(Orbel COMPONENTS Gtk) and with pkg-config orbel-gtk;
#  - uses the source tree as a subproject (add_subdirectory) and checks that it adds no tests,
#    benchmarks or fuzzers;
#  - makes the Debian packages from a Release build (preset "package"), runs lintian on them,
#    checks their contents, unpacks them into an empty root and builds and runs the examples and
#    the programs from there; as root in CI (CI set) it installs them with apt-get, uses them
#    from /usr and removes them again.
# ORBEL_SKIP_PACKAGES=1 leaves the packages out.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }
step() { echo "-- $* (at ${SECONDS}s)"; }
# The programs write their font cache under XDG_CACHE_HOME and may look for a session bus: the
# test's own folders, never the user's, and no bus of the user's desktop.
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS ORBEL_SCALE ORBEL_ACCESSIBILITY ORBEL_ACCESSIBILITY_MODULE
mkdir -p "$HOME" "$work/runtime" && chmod 700 "$work/runtime"
multiarch=$(gcc -print-multiarch)

step "install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name orbel.pc -path '*/pkgconfig/*')")/..
for f in bin/orbel-demo bin/orbel-snapshot bin/orbel-view include/orbel/Orbel/Orbel.h \
         include/orbel/platform/ui/Forms.h share/applications/orbel-demo.desktop \
         share/icons/hicolor/32x32/apps/orbel-demo.png share/man/man1/orbel-view.1.gz \
         share/doc/liborbel-dev/guide.md share/doc/liborbel-dev/examples/settings_dialog.cpp \
         share/doc/orbel/copyright share/doc/orbel/changelog.gz; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -e "$libdir/cmake/Orbel/OrbelConfig.cmake" ] || fail "the CMake package is not installed"
[ -e "$libdir/cmake/Orbel/OrbelConfigVersion.cmake" ] || fail "the CMake package has no version file"
! find "$prefix/include" -path '*x11*' | grep -q . || fail "the X11 backend's headers are installed"
! find "$prefix/include" -path '*wayland*' | grep -q . || fail "the Wayland backend's headers are installed"
for internal in WindowSystem.h AccessibilityHost.h BridgeApi.h HeadlessBackend.h HostBackend.h TextEngine.h FontMatchCache.h ProgramObjects.h Files.h KeySymbols.h Modules.h BackendModule.h; do
  ! find "$prefix/include" -name "$internal" | grep -q . || fail "the internal header $internal is installed"
done
! find "$prefix" -name '*.a' | grep -q . || fail "static libraries are installed"
# The PNG header's width and height, big-endian at bytes 16 to 23.
[ "$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/32x32/apps/orbel-demo.png" | tr -s ' ')" = " 0 0 0 32 0 0 0 32" ] \
  || fail "the icon is not a 32 x 32 PNG"
"$prefix/bin/orbel-view" --help | grep -q 'usage: orbel-view' || fail "orbel-view --help"
"$prefix/bin/orbel-snapshot" --help | grep -q 'usage: orbel-snapshot' || fail "orbel-snapshot --help"
"$prefix/bin/orbel-demo" --help | grep -q 'usage: orbel-demo' || fail "orbel-demo --help"

step "the shared library: its SONAME and what it exports"
lib=$(find "$libdir" -maxdepth 1 -name 'liborbel.so.*.*.*' | head -n1)
[ -n "$lib" ] || fail "liborbel.so is not installed"
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ -L "$libdir/$soname" ] && [ -L "$libdir/liborbel.so" ] || fail "the links $soname and liborbel.so are missing"
exports=$(nm -D --defined-only -C "$lib")
grep -q 'orbel::TOrbel::SetChecked' <<<"$exports" || fail "the library does not export TOrbel"
grep -q 'typeinfo for orbel::EReadError' <<<"$exports" || fail "the library does not export EReadError's type"
for internal in 'plat::text::' HeadlessBackend HostBackend X11Backend XConnection 'plat::wl::' WaylandBackend xdg_wm_base_interface \
    FontMatchCache 'plat::a11y::Host'; do
  ! grep -q "$internal" <<<"$exports" || fail "the library exports internals ($internal)"
done
# The Wayland backend is a module loaded only on Wayland: the library itself maps none of its libraries.
if [ -e "$libdir/orbel/orbel-wayland.so" ]; then
  ! readelf -d "$lib" | grep -Eq 'NEEDED.*(wayland|xkbcommon|decor)' || fail "the library links the Wayland backend's libraries"
  [ "$(nm -D --defined-only "$libdir/orbel/orbel-wayland.so" | awk '{ print $3 }')" = orbel_create_wayland_backend ] \
    || fail "the Wayland module exports more than its entry point"
fi
# The text libraries are the text module's: the library maps them only when that module is loaded.
[ -e "$libdir/orbel/orbel-text.so" ] || fail "the text module is not installed"
! readelf -d "$lib" | grep -Eq 'NEEDED.*(fontconfig|freetype|harfbuzz|fribidi)' || fail "the library links the text libraries"
[ "$(nm -D --defined-only "$libdir/orbel/orbel-text.so" | awk '{ print $3 }')" = orbel_create_text_shaper ] \
  || fail "the text module exports more than its entry point"
echo "   $soname exports $(wc -l <<<"$exports") symbols"

step "every installed header compiles on its own"
# (A host widget's header with its toolkit's include folders.)
# A public header's declarations are exported only inside ORBEL_API_BEGIN ... ORBEL_API_END.
for h in $(grep -rl '^namespace orbel {$' "$prefix/include/orbel"); do
  grep -q '^ORBEL_API_BEGIN' "$h" || fail "${h#"$prefix/include/orbel/"} does not mark its declarations for export"
done
(cd "$prefix/include/orbel" && find . -name '*.h' -not -path './hosts/qt/*' | sed 's|^\./||') \
  | xargs -P "$(nproc)" -I{} sh -c 'toolkit=""
      case "$1" in hosts/gtk/*) toolkit=$(pkg-config --cflags gtk4 | sed "s/-I/-isystem /g") ;; esac
      printf "#include \"%s\"\n" "$1" \
      | g++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$2" $toolkit -x c++ - \
      || { echo "install test: $1 does not compile on its own" >&2; exit 255; }' _ {} "$prefix/include/orbel"

shapes_text() {  # file of a run's error output: the run found the text module beside the library
  ! grep -q "module cannot be loaded" "$1" || fail "a program found no text module: $(cat "$1")"
}

run_examples() {  # folder with settings-dialog and form-from-file
  ORBEL_HEADLESS=1 "$1/settings-dialog" 2>"$work/err"
  shapes_text "$work/err"
  ORBEL_HEADLESS=1 "$1/form-from-file" "$src/examples/settings.dfm" | grep -q 'read SettingsForm' \
    || fail "$1/form-from-file did not read its form"
  if ORBEL_HEADLESS=1 "$1/form-from-file" "$src/examples/CMakeLists.txt" 2>"$work/err"; then
    fail "$1/form-from-file took a file that is no form"
  fi
  grep -q 'CMakeLists.txt: Line 1' "$work/err" || fail "the error does not name the file and line: $(cat "$work/err")"
}

step "the examples from outside the tree, with find_package(Orbel)"
cmake -S examples -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
run_examples "$work/cmake"
readelf -d "$work/cmake/settings-dialog" | grep -q "NEEDED.*\[$soname\]" || fail "the example does not link $soname"

step "the examples from outside the tree, with pkg-config"
mkdir "$work/pc"
for example in settings_dialog form_from_file; do
  g++ -std=c++20 "examples/$example.cpp" $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs orbel) \
    -o "$work/pc/${example//_/-}"
done
LD_LIBRARY_PATH="$libdir" run_examples "$work/pc"

# The Qt example builds from the installed package both ways (it runs in the tree's tests).
build_qt_example() {  # prefix, folder
  local qt_libdir; qt_libdir=$(dirname "$(find "$1" -name orbel-qt.pc -path '*/pkgconfig/*')")/..
  cmake -S examples/qt -B "$2/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$1" >/dev/null
  cmake --build "$2/cmake" >/dev/null || fail "the Qt example does not build with find_package(Orbel COMPONENTS Qt)"
  g++ -std=c++20 -fPIC examples/qt/orbel_qt_demo.cpp \
    $(PKG_CONFIG_PATH="$qt_libdir/pkgconfig" pkg-config --cflags --libs orbel-qt) -o "$2/orbel-qt-demo" \
    || fail "the Qt example does not build with pkg-config orbel-qt"
}
if find "$prefix" -name orbel-qt.pc | grep -q .; then
  step "the Qt widget: library, header, Designer plugin, and its example from outside the tree"
  for f in include/orbel/hosts/qt/OrbelWidget.h share/doc/liborbel-qt-dev/examples/orbel_qt_demo.cpp; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
  done
  [ -e "$libdir/cmake/Orbel/OrbelQtTargets.cmake" ] || fail "the CMake component Qt is not installed"
  find "$libdir" -path '*/qt6/plugins/designer/*.so' | grep -q . || fail "the Designer plugin is not installed"
  qtlib=$(find "$libdir" -maxdepth 1 -name 'liborbel-qt.so.*.*.*' | head -n1)
  grep -q 'orbel::OrbelWidget::setChecked' <<<"$(nm -D --defined-only -C "$qtlib")" || fail "liborbel-qt does not export OrbelWidget"
  printf '#include "hosts/qt/OrbelWidget.h"\n' | g++ -std=c++20 -fPIC -fsyntax-only -Wall -Wextra -Werror \
    $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags orbel-qt) -x c++ - \
    || fail "hosts/qt/OrbelWidget.h does not compile on its own"
  ! grep -q 'qthost::' <<<"$(nm -D --defined-only -C "$qtlib")" || fail "liborbel-qt exports its internals"
  build_qt_example "$prefix" "$work/qt"
fi
# The GTK example builds from the installed package both ways (it runs in the tree's tests).
build_gtk_example() {  # prefix, folder
  local gtk_libdir; gtk_libdir=$(dirname "$(find "$1" -name orbel-gtk.pc -path '*/pkgconfig/*')")/..
  cmake -S examples/gtk -B "$2/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$1" >/dev/null
  cmake --build "$2/cmake" >/dev/null || fail "the GTK example does not build with find_package(Orbel COMPONENTS Gtk)"
  readelf -d "$2/cmake/orbel-gtk-demo" | grep -q 'NEEDED.*\[liborbel-gtk\.so\.' || fail "the GTK example does not link liborbel-gtk"
  g++ -std=c++20 examples/gtk/orbel_gtk_demo.cpp \
    $(PKG_CONFIG_PATH="$gtk_libdir/pkgconfig" pkg-config --cflags --libs orbel-gtk) -o "$2/orbel-gtk-demo" \
    || fail "the GTK example does not build with pkg-config orbel-gtk"
}
if find "$prefix" -name orbel-gtk.pc | grep -q .; then
  step "the GTK widget: library, header, and its example from outside the tree"
  for f in include/orbel/hosts/gtk/OrbelGtk.h share/doc/liborbel-gtk-dev/examples/orbel_gtk_demo.cpp; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
  done
  [ -e "$libdir/cmake/Orbel/OrbelGtkTargets.cmake" ] || fail "the CMake component Gtk is not installed"
  gtklib=$(find "$libdir" -maxdepth 1 -name 'liborbel-gtk.so.*.*.*' | head -n1)
  [ -n "$gtklib" ] || fail "liborbel-gtk.so is not installed"
  grep -q ' T orbel_gtk_check_new$' <<<"$(nm -D --defined-only "$gtklib")" || fail "liborbel-gtk does not export orbel_gtk_check_new"
  ! grep -q 'gtkhost::' <<<"$(nm -D --defined-only -C "$gtklib")" || fail "liborbel-gtk exports its internals"
  build_gtk_example "$prefix" "$work/gtk"
fi

step "the guide's programs"
bash scripts/guide-test.sh "$prefix"

step "as a subproject"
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
ORBEL_HEADLESS=1 "$work/sub/build/app" 2>"$work/err"
shapes_text "$work/err"

if [ "${ORBEL_SKIP_PACKAGES:-}" = 1 ]; then
  echo "install test passed in ${SECONDS}s (packages left out)"
  exit 0
fi

step "the Debian packages, from a Release build"
cmake --preset package -G Ninja >/dev/null
cmake --build --preset package -j "$(nproc)" >/dev/null
rm -f build-package/*.deb
(cd build-package && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
runtime_pkg=liborbel${version%.*}
debs=()
for p in "$runtime_pkg" liborbel-dev orbel; do
  deb=build-package/${p}_${version}_$(dpkg --print-architecture).deb
  [ -e "$deb" ] || fail "cpack made no $deb: $(ls build-package/*.deb)"
  debs+=("$deb")
done
qt_debs=()
for p in "liborbel-qt${version%.*}" liborbel-qt-dev; do
  deb=build-package/${p}_${version}_$(dpkg --print-architecture).deb
  [ -e "$deb" ] && qt_debs+=("$deb")
done
gtk_debs=()
for p in "liborbel-gtk${version%.*}" liborbel-gtk-dev; do
  deb=build-package/${p}_${version}_$(dpkg --print-architecture).deb
  [ -e "$deb" ] && gtk_debs+=("$deb")
done
lintian --fail-on error,warning "${debs[@]}" "${qt_debs[@]}" "${gtk_debs[@]}" \
  || fail "lintian reports errors or warnings"

contents() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|^\./|/|'; }
expect() {  # package, then patterns each of which a file of it must match
  local list; list=$(contents "$1"); shift
  for pattern in "$@"; do grep -Eq "$pattern" <<<"$list" || fail "$(basename "$deb") lacks $pattern"; done
}
refuse() {  # package, then a pattern no file of it may match
  local list; list=$(contents "$1")
  ! grep -Eq "$2" <<<"$list" || fail "$(basename "$1") holds $(grep -E "$2" <<<"$list" | head -n1)"
}
deb=${debs[0]}
expect "$deb" "^/usr/lib/$multiarch/liborbel\.so\.[0-9.]+$" "^/usr/lib/$multiarch/orbel/orbel-atspi\.so$" \
  "^/usr/lib/$multiarch/orbel/orbel-wayland\.so$" "^/usr/lib/$multiarch/orbel/orbel-text\.so$" \
  "/usr/share/doc/$runtime_pkg/copyright$" "/usr/share/doc/$runtime_pkg/changelog\.gz$"
refuse "$deb" '/usr/include|/liborbel\.so$|/usr/bin|\.a$'
deb=${debs[1]}
expect "$deb" "^/usr/include/orbel/Orbel/Orbel\.h$" "/cmake/Orbel/OrbelConfig\.cmake$" "/cmake/Orbel/OrbelTargets\.cmake$" \
  "/pkgconfig/orbel\.pc$" "^/usr/lib/$multiarch/liborbel\.so$" "/usr/share/doc/liborbel-dev/guide\.md$" \
  "/usr/share/doc/liborbel-dev/examples/settings_dialog\.cpp$" "/usr/share/doc/liborbel-dev/reference/index\.html$"
refuse "$deb" '/usr/bin|liborbel\.so\.|WindowSystem\.h|/x11/'
deb=${debs[2]}
expect "$deb" "^/usr/bin/orbel-demo$" "^/usr/bin/orbel-view$" "^/usr/bin/orbel-snapshot$" \
  "/usr/share/applications/orbel-demo\.desktop$" "/usr/share/icons/hicolor/32x32/apps/orbel-demo\.png$" \
  "/usr/share/man/man1/orbel-demo\.1\.gz$"
refuse "$deb" '/usr/include|/usr/lib/'
[ "$(dpkg-deb -f "${debs[1]}" Depends)" = "$runtime_pkg (= $version)" ] || fail "liborbel-dev's Depends: $(dpkg-deb -f "${debs[1]}" Depends)"
grep -q "$runtime_pkg" <<<"$(dpkg-deb -f "${debs[2]}" Depends)" || fail "orbel does not depend on $runtime_pkg"
for p in libx11-6 libwayland-client0 libxkbcommon0 libfontconfig1 libharfbuzz0b libpng16-16; do
  grep -q "$p" <<<"$(dpkg-deb -f "${debs[0]}" Depends)" || fail "$runtime_pkg's Depends lacks $p"
done
if [ "${#qt_debs[@]}" = 2 ]; then
  expect "${qt_debs[0]}" "^/usr/lib/$multiarch/liborbel-qt\.so\.[0-9.]+$" "/usr/share/doc/liborbel-qt${version%.*}/copyright$"
  refuse "${qt_debs[0]}" '/usr/include|/liborbel-qt\.so$|/usr/bin|\.a$|/plugins/'
  expect "${qt_debs[1]}" "^/usr/include/orbel/hosts/qt/OrbelWidget\.h$" "/cmake/Orbel/OrbelQtTargets\.cmake$" \
    "/pkgconfig/orbel-qt\.pc$" "^/usr/lib/$multiarch/liborbel-qt\.so$" "/qt6/plugins/designer/[^/]+\.so$" \
    "/usr/share/doc/liborbel-qt-dev/examples/orbel_qt_demo\.cpp$"
  refuse "${qt_debs[1]}" '/usr/bin|liborbel-qt\.so\.|liborbel\.so'
fi
if [ "${#gtk_debs[@]}" = 2 ]; then
  expect "${gtk_debs[0]}" "^/usr/lib/$multiarch/liborbel-gtk\.so\.[0-9.]+$" "/usr/share/doc/liborbel-gtk${version%.*}/copyright$"
  refuse "${gtk_debs[0]}" '/usr/include|/liborbel-gtk\.so$|/usr/bin|\.a$'
  expect "${gtk_debs[1]}" "^/usr/include/orbel/hosts/gtk/OrbelGtk\.h$" "/cmake/Orbel/OrbelGtkTargets\.cmake$" \
    "/pkgconfig/orbel-gtk\.pc$" "^/usr/lib/$multiarch/liborbel-gtk\.so$" \
    "/usr/share/doc/liborbel-gtk-dev/examples/orbel_gtk_demo\.cpp$"
  refuse "${gtk_debs[1]}" '/usr/bin|liborbel-gtk\.so\.|liborbel\.so'
  grep -q "libgtk-4-1" <<<"$(dpkg-deb -f "${gtk_debs[0]}" Depends)" || fail "liborbel-gtk's Depends lacks libgtk-4-1"
fi
size=$(($(stat -c %s "${debs[@]}" | paste -sd+)))
echo "   $(for d in "${debs[@]}"; do basename "$d"; done | paste -sd' '): $((size / 1024)) KiB in all"

step "the packages unpacked into an empty root"
root=$work/root
for deb in "${debs[@]}" "${qt_debs[@]}" "${gtk_debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
[ "${#qt_debs[@]}" = 0 ] || build_qt_example "$root/usr" "$work/root-qt"
[ "${#gtk_debs[@]}" = 0 ] || build_gtk_example "$root/usr" "$work/root-gtk"
cmake -S examples -B "$work/root-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
cmake --build "$work/root-cmake" >/dev/null
run_examples "$work/root-cmake"
ORBEL_HEADLESS=1 "$root/usr/bin/orbel-demo" || fail "the packaged orbel-demo failed headless"
ORBEL_HEADLESS=1 "$root/usr/bin/orbel-view" "$src/examples/settings.dfm" || fail "the packaged orbel-view failed headless"
"$root/usr/bin/orbel-snapshot" --out "$work/demo.png" 2>"$work/err" && [ -s "$work/demo.png" ] \
  || fail "the packaged orbel-snapshot wrote no picture"
shapes_text "$work/err"

if [ "$(id -u)" = 0 ] && [ -n "${CI:-}" ] && ! dpkg-query -W "$runtime_pkg" >/dev/null 2>&1; then
  step "the packages installed with apt-get, used from /usr, removed"
  names=("$runtime_pkg" liborbel-dev orbel)
  apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@" >/dev/null; }
  apt_get install "${debs[@]/#/$PWD/}"
  trap 'apt_get purge "${names[@]}" || true; rm -rf "$work"' EXIT
  cmake -S examples -B "$work/sys-cmake" -G Ninja >/dev/null
  cmake --build "$work/sys-cmake" >/dev/null
  run_examples "$work/sys-cmake"
  ORBEL_HEADLESS=1 orbel-demo || fail "the installed orbel-demo failed headless"
  apt_get purge "${names[@]}"
  ! dpkg-query -W "$runtime_pkg" 2>/dev/null | grep -q . || fail "$runtime_pkg was not removed"
  trap 'rm -rf "$work"' EXIT
fi
echo "install test passed in ${SECONDS}s"
