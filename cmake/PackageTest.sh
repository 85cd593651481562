#!/usr/bin/env bash
# Makes the Debian packages with scripts/package into WORK and checks them as Debian would:
# lintian finds no error and no warning (informational tags are shown), every package is
# there with its debug symbols beside it, and the library's development package holds its
# interface and nothing of its insides. Ends 77 (skipped) where lintian or Debian's package
# tools are missing.
# bash PackageTest.sh SOURCE WORK
set -uo pipefail
source=$1
work=$2
for tool in lintian dpkg-buildpackage dh dh_python3 fakeroot; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
status=0
problem() {
    echo "$*"
    status=1
}

rm -rf "$work"
mkdir -p "$work"
if ! PACKAGE_DIR="$work" "$source/scripts/package" >"$work/made"; then
    echo "scripts/package failed"
    exit 1
fi

version=$(dpkg-parsechangelog -l "$source/packaging/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
expected="tarsic4gui tarsic4-tools libtarsic4-1 libtarsic4-dev"
with_symbols="tarsic4gui tarsic4-tools libtarsic4-1"
if grep -q '^Package: python3-tarsic4$' "$source/packaging/debian/control" && [ -e "$work/python3-tarsic4_${version}_${arch}.deb" ]; then
    expected="$expected python3-tarsic4"
    with_symbols="$with_symbols python3-tarsic4"
fi
for name in $expected; do
    [ -e "$work/${name}_${version}_${arch}.deb" ] || problem "no package $name"
done
for name in $with_symbols; do
    [ -e "$work/${name}-dbgsym_${version}_${arch}.deb" ] || problem "no debug symbols for $name"
done

# Descriptions are lines of text, not a list joined with ";".
for deb in "$work"/*.deb; do
    if dpkg-deb -f "$deb" Description | grep -q '^ *;'; then
        problem "$(basename "$deb"): a description line starts with ';'"
    fi
done

dev="$work/libtarsic4-dev_${version}_${arch}.deb"
if [ -e "$dev" ]; then
    files=$(dpkg-deb -c "$dev")
    for header in tarsic4.h globals.h returncode.h tarsic4_records.h tarsic4_pixels.h tarsic4_qimage.h tarsic4_version.h; do
        grep -q "/usr/include/tarsic4/$header\$" <<<"$files" || problem "libtarsic4-dev lacks $header"
    done
    for header in memorystream.h serialstream.h networkstream.h rfc2217.h busylock.h; do
        ! grep -q "/$header\$" <<<"$files" || problem "libtarsic4-dev holds $header, which is not part of the interface"
    done
    ! grep -q '\.a$' <<<"$files" || problem "libtarsic4-dev holds a static library"
    mkdir -p "$work/dev"
    dpkg-deb -x "$dev" "$work/dev"
    if grep -q -- '-fPIC' "$work"/dev/usr/lib/*/pkgconfig/*.pc; then
        problem "the pkg-config files ask for -fPIC"
    fi
fi

# Manual pages and completion go with the program they describe.
holds() {
    local package=$1 path=$2
    [ -e "$work/${package}_${version}_${arch}.deb" ] || return 0
    grep -q -- "$path" <<<"$(dpkg-deb -c "$work/${package}_${version}_${arch}.deb")" || problem "$package lacks $path"
}
holds tarsic4gui ' \./usr/bin/tarsic4gui$'
holds tarsic4gui '/usr/share/man/man1/tarsic4gui\.1\.gz$'
holds tarsic4gui '/usr/share/tarsic4gui/manual/index\.html$'
holds tarsic4-tools ' \./usr/bin/tarsic4$'
holds tarsic4-tools ' \./usr/bin/tarsic4-sim$'
holds tarsic4-tools '/usr/share/man/man1/tarsic4\.1\.gz$'
holds tarsic4-tools '/usr/share/man/man1/tarsic4-sim\.1\.gz$'
holds tarsic4-tools '/usr/share/bash-completion/completions/tarsic4$'

# Unpacked side by side, as installed: the programs start, the Python module imports with the
# packaged library, and the example builds against the -dev package.
root="$work/root"
mkdir -p "$root"
for deb in "$work"/*.deb; do
    case "$deb" in *-dbgsym_*) ;; *) dpkg-deb -x "$deb" "$root" ;; esac
done
libdir="$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
for program in tarsic4gui tarsic4 tarsic4-sim; do
    [ -x "$root/usr/bin/$program" ] || continue
    shown=$(LD_LIBRARY_PATH="$libdir" QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --version 2>&1)
    [ "$shown" = "$program $version" ] || problem "$program --version printed: $shown"
done
if [ -d "$root/usr/lib/python3/dist-packages/tarsic4" ]; then
    shown=$(cd "$work" && LD_LIBRARY_PATH="$libdir" PYTHONPATH="$root/usr/lib/python3/dist-packages" \
        /usr/bin/python3 -c 'import tarsic4; print(tarsic4.__file__, tarsic4.__version__)' 2>&1)
    [ "$shown" = "$root/usr/lib/python3/dist-packages/tarsic4/__init__.py $version" ] \
        || problem "the packaged Python module does not import: $shown"
fi
if [ -d "$libdir/cmake/Tarsic4" ]; then
    if ! { cmake -S "$root/usr/share/doc/libtarsic4-dev/examples" -B "$work/example" \
               -DCMAKE_PREFIX_PATH="$root/usr" && cmake --build "$work/example"; } >"$work/example.log" 2>&1; then
        problem "the example does not build against libtarsic4-dev: $(tail -n 20 "$work/example.log")"
    fi
    # The plain prefix in /usr: no system folder in the flags.
    flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs tarsic4)
    case " $flags " in
        *" -I/usr/include "*|*" -L/usr/lib/"*|*pcfiledir*|*"/../"*) problem "pkg-config's flags name system folders: $flags" ;;
    esac
fi

# Every tag of every kind, informational ones included, is fixed or judged with a reason in
# the overrides; the .changes brings every package with it. (With --show-overrides, lintian
# would count the judged informational tags as failures.)
echo "lintian:"
lintian --fail-on error,warning,info --display-info "$work"/*.changes \
    || problem "lintian reports tags (above) that are neither fixed nor judged in an override"
echo "(end of lintian)"
[ $status -eq 0 ] && echo "packages: $(cd "$work" && ls *.deb | tr '\n' ' ')"
exit $status
