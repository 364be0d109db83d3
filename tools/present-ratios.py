#!/usr/bin/env python3
"""present-ratios.py: BM_Present over BM_PresentFill of the same scale, fastest of many runs.

    tools/present-ratios.py [BUILD_DIR] [RUNS]

On a machine shared with others (a virtual machine whose cores' other halves run other
guests) one run of the benchmarks can be twice as slow as the next, and the present, which
computes, suffers more than the fill, which only writes. So the benchmarks run RUNS times
(default 10) as separate processes, three repetitions each, and each benchmark's fastest
time is taken. Not part of the tests: it measures time.
"""
import collections
import json
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build"))
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
bench = os.path.join(build, "bin", "zanto-bench")
if not os.access(bench, os.X_OK):
    sys.exit("present-ratios.py: no %s" % bench)

times = collections.defaultdict(list)
for _ in range(runs):
    out = subprocess.run([bench, "--benchmark_filter=Present", "--benchmark_repetitions=3",
                          "--benchmark_min_time=0.05", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True,
                         cwd=os.path.join(build, "data")).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            times[b["run_name"]].append(b["real_time"])

fastest = {name: min(t) for name, t in times.items()}
for name, t in fastest.items():
    if name.startswith("BM_PresentFill"):
        continue
    scale = name.split("scale:")[1].split("/")[0]
    fill = fastest["BM_PresentFill/scale:" + scale]
    print("%-30s %8.1f us  %5.2f x its fill (%.1f us)" % (name, t / 1000, t / fill, fill / 1000))
