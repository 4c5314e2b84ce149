# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the Python package against the command line, in one run, taking turns.

    build-python/bin/python bench/python_run.py [DATA_DIR] [REPETITIONS]

- zark.stats(DATA_DIR, jobs=1) against `zark-stats --jobs 1 DATA_DIR` (goal: within 1.2 x);
- zark.read of every file of DATA_DIR against pandas.read_csv of the same days from
  zark-export's table (goal: faster).
DATA_DIR defaults to bench/data/s200 (bench/stats_run.sh makes it); BUILD names the build
directory (default: build).
"""

import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import pandas as pd

import zark

root = pathlib.Path(__file__).resolve().parents[1]
build = pathlib.Path(os.environ.get("BUILD", root / "build"))
data = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "bench" / "data" / "s200")
repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
files = sorted(str(path) for path in data.iterdir())

with tempfile.TemporaryDirectory() as scratch:
    table = os.path.join(scratch, "days.csv")
    subprocess.run([str(build / "cli" / "zark-export"), "-o", table, str(data)], check=True)

    def command_line():
        subprocess.run(
            [str(build / "cli" / "zark-stats"), "--jobs", "1", "-o", os.devnull, str(data)],
            check=True,
        )

    runs = {
        "zark-stats --jobs 1": command_line,
        "zark.stats(jobs=1)": lambda: zark.stats(str(data), jobs=1),
        "zark.read, every file": lambda: [zark.read(path) for path in files],
        "pandas.read_csv of the export": lambda: pd.read_csv(
            table, parse_dates=["date"], dtype={"station_id": str}
        ),
    }
    times = {name: [] for name in runs}
    for _ in range(repetitions):
        for name, run in runs.items():
            start = time.perf_counter()
            run()
            times[name].append(time.perf_counter() - start)

median = {name: statistics.median(values) for name, values in times.items()}
for name, value in median.items():
    print(f"  {name:32s} median {value * 1000:8.1f} ms")
print(f"zark.stats / zark-stats: {median['zark.stats(jobs=1)'] / median['zark-stats --jobs 1']:.2f} x")
print(
    "zark.read / pandas.read_csv: "
    f"{median['zark.read, every file'] / median['pandas.read_csv of the export']:.2f} x"
)
