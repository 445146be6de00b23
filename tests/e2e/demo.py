#!/usr/bin/env python3
"""Shows Klavorant.exe at work; used by ./run.

    demo.py BUILD_DIR

With a reachable X display it starts the program there under Wine (default
prefix) and returns when the program ends. Without one it starts a virtual
display and a fresh prefix, runs the program beside the test editor, types a
few wrong-layout and misspelt words with real key events and prints what the
editor shows before and after, and where the screenshot is.
"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import Failure, Session, create_base_prefix  # noqa: E402

# What is typed, and what the editor should show after each word.
WORDS = [
    ("ghbdtn ", "English keys, Russian meant"),
    ("vbh ", "English keys, Russian meant"),
    ("helllo ", "English typo"),
    ("the ", "right already"),
    ("cat ", "right already"),
]


def display_reachable() -> bool:
    if not os.environ.get("DISPLAY"):
        return False
    try:
        done = subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=5)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return done.returncode == 0


def on_display(exe: Path) -> int:
    print(f"Starting {exe} on display {os.environ['DISPLAY']} (close its window or press Ctrl+Alt+Q to end it)")
    # The user's own prefix; a first start creates it without the Mono and Gecko installers.
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    return subprocess.run(["wine", str(exe)], cwd=exe.parent, env=env).returncode


def headless(exe: Path, target: Path, probe: Path) -> int:
    work = Path(tempfile.mkdtemp(prefix="klv-demo-"))
    base = work / "prefix"
    print("No X display: using a virtual one (Xvfb) and a fresh Wine prefix (takes a few seconds)")
    create_base_prefix(base)
    s = Session("demo", exe, target, probe, base)
    try:
        s.start_program()
        print(f"Klavorant.exe shows its window {s.startup_seconds:.1f} s after launch")
        s.start_target()
        print(f"editor before: {s.text()!r}")
        typed = ""
        for word, why in WORDS:
            before = s.text()
            s.type(word)
            typed += word
            # The fix is made right after the boundary; give it a moment to land.
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline and len(s.text()) < len(before) + len(word):
                time.sleep(0.05)
            time.sleep(0.3)
            print(f"  typed {word!r:10} ({why}): editor shows {s.text()!r}")
        print(f"keys typed:   {typed!r}")
        print(f"editor after: {s.text()!r}")
        print(f"screenshot:   {s.screenshot('demo')}")
        return 0
    except Failure as e:
        print(f"demo failed: {e}")
        print(s.report())
        return 1
    finally:
        s.close(keep=True)
        shutil.rmtree(base, ignore_errors=True)


def main() -> int:
    build = Path(sys.argv[1]).resolve()
    exe = build / "src/shell/Klavorant.exe"
    if display_reachable():
        return on_display(exe)
    return headless(exe, build / "tests/e2e/target_app.exe", build / "tests/e2e/window_probe.exe")


if __name__ == "__main__":
    sys.exit(main())
