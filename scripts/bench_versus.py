#!/usr/bin/env python3
"""Runs two builds of one benchmark program in turn, round after round, and
prints each benchmark's median CPU time in both (and the new one's
highest) with the ratio old/new: its median
over the rounds and its spread (lowest to highest). Taking turns puts both
under the same load on a shared machine.

    scripts/bench_versus.py OLD_BINARY NEW_BINARY [--rounds 5] [--filter REGEX]
"""
import argparse
import json
import statistics
import subprocess
import sys


def run(binary, flt):
    out = subprocess.run(
        [binary, "--benchmark_format=json", "--benchmark_filter=" + flt],
        check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        times[b["name"]] = b["cpu_time"] * scale
    return times


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--filter", default=".")
    a = ap.parse_args()
    old, new = {}, {}
    for r in range(a.rounds):
        for binary, into in ((a.old, old), (a.new, new)):
            for name, ms in run(binary, a.filter).items():
                into.setdefault(name, []).append(ms)
        print(f"round {r + 1} of {a.rounds}", file=sys.stderr)
    print(f"{'benchmark':44} {'old ms':>9} {'new ms':>9} {'new max':>9} {'old/new':>8}  spread")
    for name in old:
        if name not in new:
            continue
        ratios = [o / n for o, n in zip(old[name], new[name]) if n > 0]
        print(f"{name:44} {statistics.median(old[name]):9.2f} {statistics.median(new[name]):9.2f} "
              f"{max(new[name]):9.2f} "
              f"{statistics.median(ratios):8.2f}  {min(ratios):.2f} to {max(ratios):.2f}")


if __name__ == "__main__":
    main()
