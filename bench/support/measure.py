"""What the topics in bench/ are written with. Each topic has a function figures(), which yields Figures."""

import contextlib
import json
import subprocess
import tempfile
import time
from dataclasses import dataclass

from machine import BUILD, Machine


@dataclass
class Figure:
    """With a peer, the bounds are for the ratio of the value to the peer's; without one, for the value itself."""

    name: str
    value: float
    unit: str
    at_most: float = None
    at_least: float = None
    peer: str = None
    peer_value: float = None

    @property
    def judged(self):
        return self.value / self.peer_value if self.peer else self.value

    @property
    def missed(self):
        return (self.at_most is not None and self.judged > self.at_most
                or self.at_least is not None and self.judged < self.at_least)


@contextlib.contextmanager
def started(**options):
    """A Machine in a folder of its own."""
    with tempfile.TemporaryDirectory() as folder, Machine(folder, **options) as machine:
        yield machine
        machine.check()


@contextlib.contextmanager
def booted(**options):
    with started(**options) as machine:
        yield machine.wait_for_desktop()


def millis_until(line, **options):
    with started(**options) as machine:
        machine.wait_for_log(line, interval=0.002)
        return 1000 * (time.monotonic() - machine.started)


def host_benchmarks(name):
    """Runs bench/host/<name>.cpp, and answers each benchmark's best processor time in microseconds."""
    subprocess.run(["cmake", "--build", BUILD / "image", "--target", f"bench_{name}"], check=True,
                   stdout=subprocess.DEVNULL)
    output = subprocess.check_output([BUILD / "image" / "bin" / f"bench_{name}", "--benchmark_format=json",
                                      "--benchmark_min_time=0.05", "--benchmark_repetitions=5",
                                      "--benchmark_enable_random_interleaving=true"])
    best = {}
    for run in json.loads(output)["benchmarks"]:
        if run["run_type"] == "iteration":
            micros = run["cpu_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[run["time_unit"]]
            best[run["run_name"]] = min(micros, best.get(run["run_name"], micros))
    return best
