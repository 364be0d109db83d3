#!/usr/bin/env bash
# The Debian package built from a copy of the tree as a user builds it, unpacked into a root
# of its own and played from there: the whole game to its ending from a directory without
# data, a level edited in a folder of one's own, and the validators of Debian and the
# desktop on what it installs.
#     package_test.sh SOURCE_DIR JOBS
set -euo pipefail
source_dir=$1
jobs=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The tree as committed or being changed, without any build of it.
mkdir "$work/src"
tar -C "$source_dir" --exclude=./build --exclude='./build-*' --exclude=./.git --exclude='./obj-*' \
    --exclude=./debian/.debhelper --exclude=./debian/tmp --exclude=./debian/zanto \
    --exclude=./debian/zanto-tools -cf - . | tar -C "$work/src" -xf -
start=$SECONDS
(cd "$work/src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b) \
    >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "dpkg-buildpackage failed"; }
echo "the package built in $((SECONDS - start)) s"
# nocheck builds only what is installed: no test or benchmark is compiled.
if grep -E 'Building CXX object (tests|bench|fuzz)/' "$work/build.log"; then
    fail "the package build compiled the tests or benchmarks above"
fi
deb=("$work"/zanto_*_*.deb)
tools_deb=("$work"/zanto-tools_*_*.deb)
[ -f "${deb[0]}" ] && [ -f "${tools_deb[0]}" ] || fail "no zanto and zanto-tools packages"

# Dependencies come from the libraries the programs link.
for package in "${deb[0]}" "${tools_deb[0]}"; do
    depends=$(dpkg-deb -f "$package" Depends)
    for library in libc6 libsdl2-2.0-0 libpng16-16 libstdc++6 libx11-6 libxext6; do
        [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
            fail "$package: Depends lacks $library: $depends"
    done
done

# lintian on both packages: no error, no warning.
lintian_out=$(lintian --fail-on error,warning "$work"/zanto_*_*.changes 2>&1) ||
    fail "lintian: $lintian_out"
if grep -E '^[EW]: ' <<<"$lintian_out"; then fail "lintian reported the lines above"; fi

root=$work/root
for package in "${deb[0]}" "${tools_deb[0]}"; do dpkg-deb -x "$package" "$root"; done
for file in usr/games/zanto usr/games/leveledit usr/games/protogame usr/games/keyscan \
    usr/games/zanto-levels usr/bin/levelbuild usr/bin/levelcheck usr/bin/levelpreview \
    usr/share/games/zanto/zanto.dat usr/share/games/zanto/level09.dat \
    usr/share/icons/hicolor/48x48/apps/zanto.png usr/share/man/man6/zanto.6.gz \
    usr/share/man/man1/levelcheck.1.gz usr/share/man/man5/zanto-keys.5.gz; do
    [ -e "$root/$file" ] || fail "the package has no /$file"
done
if find "$root" -name '*test*' -o -name '*bench*' -o -name '*fuzz*' | grep .; then
    fail "the package holds the files above of the tests"
fi

# The whole game from a directory without data files, by the command of the menu entry
# (under the unpacked root), with the replay and the trace named relative to that directory.
desktop=$root/usr/share/applications/org.zanto.Zanto.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = /usr/games/zanto ] || fail "the menu entry starts '$exec_line'"
mkdir "$work/play"
cp "$source_dir/tests/replays/full-game.keys" "$work/play/"
set +e
(cd "$work/play" && "$root$exec_line" --headless -S --keys full-game.keys --trace trace.txt) \
    >"$work/play.out" 2>"$work/play.err"
status=$?
set -e
[ "$status" -eq 0 ] || fail "the game ended with $status: $(cat "$work/play.err")"
grep -qx 'Zanto v3.50' "$work/play.err" || fail "no banner at the end: $(cat "$work/play.err")"
last=$(tail -n 1 "$work/play/trace.txt")
[[ $last == *" level=9 "* && $last == *" lives=5 fell=0 "* ]] ||
    fail "the trace does not reach the last level in one life: $last"
[ "$(grep -c '' "$work/play/trace.txt")" -gt 20000 ] || fail "the trace is too short"
[ ! -e "$work/play/zanto.dat" ] || fail "the game left data in the player's directory"

# A folder of one's own levels: level 1's start moved one cell right in the editor, and the
# game plays the edited level there (its first trace line starts 20 pixels further right).
(cd "$work" && "$root/usr/games/zanto-levels" mine) >/dev/null || fail "zanto-levels failed"
cmp -s "$work/mine/level00.dat" "$root/usr/share/games/zanto/level00.dat" ||
    fail "zanto-levels did not copy level00.dat"
printf '10 down Right\n12 up Right\n20 down M\n22 up M\n30 down Esc\n' >"$work/edit.keys"
(cd "$work/mine" && "$root/usr/games/leveledit" --headless --keys ../edit.keys level00.dat) \
    >/dev/null 2>"$work/edit.err" || fail "leveledit: $(cat "$work/edit.err")"
[ -f "$work/mine/level00.dat.bak" ] || fail "leveledit kept no backup"
! cmp -s "$work/mine/level00.dat" "$work/mine/level00.dat.bak" || fail "leveledit saved no change"
printf '1 down Esc\n' >"$work/quit.keys"
for dir in play mine; do
    (cd "$work/$dir" && "$root/usr/games/zanto" --headless -S --keys ../quit.keys \
        --trace "start-$dir.txt") >/dev/null 2>&1 || fail "the game did not start in $dir"
done
x() { head -n 1 "$1" | sed -n 's/.* x=\([0-9-]*\) .*/\1/p'; }
installed_x=$(x "$work/play/start-play.txt")
own_x=$(x "$work/mine/start-mine.txt")
[ -n "$installed_x" ] && [ "$own_x" = $((installed_x + 20)) ] ||
    fail "the hero starts at x=$own_x in the own folder, x=$installed_x installed"

# The validators of the desktop entry, the metainfo and the manual pages.
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$root/usr/share/metainfo/org.zanto.Zanto.metainfo.xml" 2>&1) ||
    fail "appstreamcli: $out"
if grep -E '^[EW]: ' <<<"$out"; then fail "appstreamcli reported the lines above"; fi
pages=("$root"/usr/share/man/man*/*)
[ "${#pages[@]}" -eq 11 ] || fail "${#pages[@]} manual pages instead of 11"
for page in "${pages[@]}"; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
echo "the package builds, is lintian-clean, plays and validates ($((SECONDS - start)) s)"
