#!/bin/sh
# measure-window.sh: zanto for 700 retraces in a real window under Xvfb, its wall time
# (goal: 700 / 70.086 Hz = 9.99 s, within 1 %), CPU time from getrusage (goal: under 5 %
# of one core) and its task switches, then the benchmarks beside the 64000-byte memcpy.
#
#   tools/measure-window.sh [BUILD_DIR] [SCALE]
#
# BUILD_DIR defaults to build/ beside this script's folder; SCALE to the largest that fits
# the 1920 x 1080 screen of the X server (4). Not part of the tests: it measures time.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
scale=${2:-}
for tool in xvfb-run python3; do
    command -v "$tool" > /dev/null || { echo "measure-window.sh: $tool is needed" >&2; exit 2; }
done
[ -x "$build/bin/zanto" ] || { echo "measure-window.sh: no $build/bin/zanto" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/data/zanto.dat "$build"/data/zanto.fnt "$build"/data/level0?.dat "$work"
# Through the intro of level 1, then walking and jumping to and fro.
cat > "$work/play.keys" <<'KEYS'
300 down Right
+40 down Alt
+10 up Alt
+60 up Right
+1 down Left
+40 down Alt
+10 up Alt
+60 up Left
+1 down Right
+80 up Right
KEYS

cat > "$work/measure.py" <<'PY'
import resource, subprocess, sys, time
# What this interpreter's children used before (a version manager's shim runs some before
# it starts Python) is not the program's.
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.monotonic()
code = subprocess.call(sys.argv[1:])
wall = time.monotonic() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
user, system = after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime
cpu = user + system
goal = 700 / 70.086
print("exit code %d (124: the frame limit)" % code)
print("wall time %.3f s for 700 retraces (goal %.3f s, off by %+.2f %%)"
      % (wall, goal, 100 * (wall - goal) / goal))
print("CPU time %.3f s (user %.3f s, system %.3f s): %.2f %% of one core (goal under 5 %%)"
      % (cpu, user, system, 100 * cpu / wall))
# Unlike the times, the sleeps and waits do not vary with the machine's load.
print("task switches: %d waits, %d taken away"
      % (after.ru_nvcsw - before.ru_nvcsw, after.ru_nivcsw - before.ru_nivcsw))
PY

options="-S --keys play.keys --frames 700"
[ -n "$scale" ] && options="$options --scale $scale"
echo "== zanto $options, in a window on Xvfb 1920x1080x24 (XDG_CONFIG_HOME empty)"
mkdir "$work/config"
(cd "$work" && XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1920x1080x24" \
    python3 measure.py "$build/bin/zanto" $options)

if [ -x "$build/bin/zanto-bench" ]; then
    echo "== benchmarks (x_memcpy: time per iteration over a 64000-byte memcpy)"
    (cd "$build/data" && "$build/bin/zanto-bench" \
        --benchmark_filter='Memcpy64000|GameFrame|Present|FadeStep$|HeadlessPlay')
fi
