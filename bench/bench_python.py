"""The Python package against the camera library, on one unpaced simulated camera in one run.

Prints NAME VALUE UNIT lines:
  python_frame_seconds       cam.frame() (160 x 120), median of the runs
  library_frame_seconds      the library's own frame of the same size, timed on its thread
  python_frame_ratio         the median of each frame over the library's frame taken just after
                             it (goal <= 1.05)
  python_packets_per_s       tracking packets a second through a stream iterator, fast
                             streams (goal >= 1000)
  library_packets_per_s      the same stream through the library alone, for comparison
Run as: PYTHONPATH=build/python /usr/bin/python3 bench/bench_python.py [RUNS]
"""

import statistics
import sys
import time

import tarsic4
from tarsic4 import _core

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 100

with tarsic4.Simulator(still=True, paced=False) as sim, tarsic4.Camera(sim.port) as cam:
    cam.frame()  # the first one pays for warming up
    python_times, library_times = [], []
    # Taken in turns, so that whatever else the machine does weighs on both alike.
    for _ in range(runs):
        start = time.perf_counter()
        cam.frame()
        python_times.append(time.perf_counter() - start)
        library_times.append(_core.library_frame_seconds(2, 2, 1))
    python_frame = statistics.median(python_times)
    library_frame = statistics.median(library_times)
    print(f"python_frame_seconds {python_frame:.6f} s")
    print(f"library_frame_seconds {library_frame:.6f} s")
    # Each frame against the library's frame taken right after it, the median of those.
    ratio = statistics.median(p / l for p, l in zip(python_times, library_times))
    print(f"python_frame_ratio {ratio:.3f} ratio")

with tarsic4.Simulator(still=True, paced=False, fast_streams=True) as sim, tarsic4.Camera(sim.port) as cam:
    bounds = (150, 255, 0, 90, 0, 90)
    count = 3000
    start = time.perf_counter()
    taken = sum(1 for _ in cam.track_color(bounds, count=count))
    seconds = time.perf_counter() - start
    print(f"python_packets_per_s {taken / seconds:.0f} packets/s")
    seconds = _core.library_stream_seconds(list(bounds), count)
    print(f"library_packets_per_s {count / seconds:.0f} packets/s")
