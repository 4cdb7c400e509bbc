#!/usr/bin/env bash
# Builds the Debian package from a finished build, installs it with dpkg as a user's machine
# would, runs the installed programs and checks the installed files with the desktop's own
# validators, then removes the package and checks that nothing of it is left.
# Usage: scripts/package-test.sh [BUILD-DIR [VERSION]] (default: build, the project's version).
# Exits 77 (skipped) when not run as root, when dpkg or cpack is missing, or when a package
# texorel is installed already (it is not replaced, nor removed).
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-${TEXOREL_BUILD_DIR:-build}}")
version=${2:-$(sed -n 's/^project(Texorel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)}

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in dpkg dpkg-deb cpack; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done
[ -f "$build/CPackConfig.cmake" ] || skip "no configured build in $build"
if dpkg-query -W -f='${Status}' texorel 2>/dev/null | grep -q 'installed'; then
    skip "a package texorel is installed already"
fi

failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "PASS $what"
    else
        echo "FAIL $what"
        failures=$((failures + 1))
    fi
}

work=$(mktemp -d)
installed=0
cleanup() {
    [ $installed -eq 1 ] && dpkg --purge texorel >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# dpkg waits for nobody: another install on the machine holds its lock for a while.
with_dpkg_lock() {
    local try output
    for try in 1 2 3 4 5 6; do
        output=$("$@" 2>&1) && { echo "$output"; return 0; }
        echo "$output"
        grep -qi 'lock' <<<"$output" || return 1
        sleep 10
    done
    return 1
}

echo "== building the package"
(cd "$build" && cpack -G DEB -B "$work/out") > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL cpack -G DEB"; exit 1; }
deb="$work/out/texorel_${version}_$(dpkg --print-architecture).deb"
check "the package is named texorel_VERSION_ARCH.deb" test -f "$deb"
[ -f "$deb" ] || exit 1
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
check "it depends on Qt's image readers" grep -q 'qt6-image-formats-plugins' <<<"$depends"
check "its dependencies are read from the programs" grep -q 'libqt6widgets6' <<<"$depends"

echo "== installing it"
installed=1
if ! with_dpkg_lock dpkg -i "$deb"; then
    echo "FAIL dpkg -i (missing dependencies?)"
    exit 1
fi
dpkg -L texorel | sort > "$work/files"

expected=(
    /usr/bin/texorel /usr/bin/texorel-cli
    /usr/share/applications/texorel.desktop
    /usr/share/icons/hicolor/scalable/apps/texorel.svg
    /usr/share/mime/packages/texorel.xml
    /usr/share/metainfo/org.texorel.Texorel.metainfo.xml
    /usr/share/man/man1/texorel.1.gz /usr/share/man/man1/texorel-cli.1.gz
    /usr/share/bash-completion/completions/texorel-cli
    /usr/share/thumbnailers/texorel.thumbnailer
    /usr/share/texorel/help/Help_Texorel.htm /usr/share/texorel/help/Help_Texorel_eng.htm
)
for file in "${expected[@]}"; do
    check "installed: $file" test -f "$file"
done

check "texorel-cli --version from /usr/bin" \
    test "$(cd / && /usr/bin/texorel-cli --version)" = "texorel-cli $version"
check "the installed texorel-cli makes and lists a container" \
    bash -c '/usr/bin/texorel-cli create "$1/a.mmp" && /usr/bin/texorel-cli list "$1/a.mmp"' _ "$work"
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate" desktop-file-validate /usr/share/applications/texorel.desktop
else
    echo "SKIP desktop-file-validate: package desktop-file-utils is missing"
fi
if command -v appstreamcli >/dev/null; then
    check "appstreamcli validate" \
        appstreamcli validate --no-net /usr/share/metainfo/org.texorel.Texorel.metainfo.xml
else
    echo "SKIP appstreamcli validate: package appstream is missing"
fi
# shared-mime-info's trigger builds the database from the installed definition.
if command -v update-mime-database >/dev/null; then
    check "the MMP file type is in the MIME database" \
        grep -q 'application/x-mmp-texture' /usr/share/mime/globs2
fi
check "the bash completion is registered by its file" \
    bash -c 'source /usr/share/bash-completion/completions/texorel-cli && complete -p texorel-cli'
# The installed thumbnailer entry over the installed texorel-cli, as a file manager runs it.
thumbnailer_status=0
bash tests/thumbnailer_test.sh /usr/bin/texorel-cli /usr/share/thumbnailers/texorel.thumbnailer ||
    thumbnailer_status=$?
case $thumbnailer_status in
    0) echo "PASS the installed thumbnailer" ;;
    77) echo "SKIP the installed thumbnailer: texorel-cli has no preview command" ;;
    *) echo "FAIL the installed thumbnailer"; failures=$((failures + 1)) ;;
esac
if command -v man >/dev/null; then
    check "man finds texorel-cli(1)" man -w texorel-cli
fi

echo "== removing it"
with_dpkg_lock dpkg --purge texorel || echo "FAIL dpkg --purge"
installed=0
check "the package is gone" bash -c '! dpkg-query -W -f="\${Status}" texorel 2>/dev/null | grep -q installed'
left=()
while IFS= read -r path; do
    [ -f "$path" ] || [ -L "$path" ] && left+=("$path")
done < "$work/files"
check "no file of it is left" test ${#left[@]} -eq 0
[ ${#left[@]} -eq 0 ] || printf '  left: %s\n' "${left[@]}"
for dir in /usr/share/texorel; do
    check "no folder of its own is left: $dir" test ! -e "$dir"
done
if command -v update-mime-database >/dev/null; then
    check "the MMP file type left the MIME database" \
        bash -c '! grep -q application/x-mmp-texture /usr/share/mime/globs2'
fi

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all package checks passed"
