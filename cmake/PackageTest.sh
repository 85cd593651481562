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

# --fail-on error,warning: informational tags are shown and judged in the overrides.
echo "lintian:"
lintian --fail-on error,warning --display-info --show-overrides "$work"/*.deb || problem "lintian reports errors or warnings (above)"
echo "(end of lintian)"
[ $status -eq 0 ] && echo "packages: $(cd "$work" && ls *.deb | tr '\n' ' ')"
exit $status
