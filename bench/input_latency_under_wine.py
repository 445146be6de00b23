#!/usr/bin/env python3
"""How long a key and a click take to reach the e2e editor under Wine, plainly
and while Klavorant.exe waits for a copy that never comes.

    bench/input_latency_under_wine.py BUILD_DIR [--exe OTHER_KLAVORANT.EXE] [--rounds N] [--base PREFIX_DIR]

A double Shift with nothing selected makes the program send Ctrl+C and poll
the clipboard for half a second; the key (a digit, which ends no word and
starts none) or the click is made right after it. Each figure is the time from
starting xdotool to the editor's log showing the key or the click, so the
plain figures include what xdotool, X and the log file add; compare the two
columns, not the absolute values. Needs Wine, Xvfb and xdotool (as ./test).
"""

from __future__ import annotations

import argparse
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from harness import Session, create_base_prefix, wait_until  # noqa: E402


def timed(s: Session, act, arrived) -> float:
    started = time.monotonic()
    act()
    wait_until(arrived, 10, "the event in the editor", interval=0.002)
    return (time.monotonic() - started) * 1000


def key_ms(s: Session) -> float:
    before = s.text()
    return timed(s, lambda: s.xdotool("key", "1"), lambda: s.text() != before)


def click_ms(s: Session) -> float:
    before = s.clicks()
    return timed(s, lambda: s.xdotool("click", "1"), lambda: s.clicks() > before)


def summary(values: list[float]) -> str:
    return f"median {statistics.median(values):4.0f} ms  (min {min(values):4.0f}, max {max(values):4.0f})"


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--exe", help="another Klavorant.exe to measure (default: the build's)")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--base", help="a prefix made by tests/e2e/scenarios.py prepare DIR (its DIR/prefix)")
    args = parser.parse_args()
    build = Path(args.build).resolve()
    exe = Path(args.exe).resolve() if args.exe else build / "src/shell/Klavorant.exe"

    work = Path(tempfile.mkdtemp(prefix="klv-latency-"))
    base = Path(args.base).resolve() if args.base else work / "prefix"
    if not args.base:
        create_base_prefix(base)
    s = Session("latency", exe, build / "tests/e2e/target_app.exe", build / "tests/e2e/window_probe.exe", base)
    figures = {name: [] for name in ("key, plain", "key, copy pending", "click, plain", "click, copy pending")}
    try:
        s.start_program()
        s.start_target()
        for _ in range(args.rounds):
            figures["key, plain"].append(key_ms(s))
            time.sleep(0.3)
            figures["click, plain"].append(click_ms(s))
            time.sleep(0.3)
            s.double_shift()
            figures["key, copy pending"].append(key_ms(s))
            time.sleep(1.0)  # the poll has given up
            s.double_shift()
            figures["click, copy pending"].append(click_ms(s))
            time.sleep(1.0)
        print(f"{exe} under Wine, {args.rounds} rounds:")
        for name, values in figures.items():
            print(f"  {name:20} {summary(values)}")
        return 0
    finally:
        s.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
