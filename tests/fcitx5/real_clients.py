#!/usr/bin/env python3
"""The addon in real applications: toolkits' own text fields and terminals,
typed into with real key events, each client in a fresh fcitx5.

    dbus-run-session -- /usr/bin/python3 real_clients.py BUILD_DIR x11 [CLIENT[:CASE]...]
    real_clients.py BUILD_DIR wayland [CLIENT[:CASE]...]   (as root: runs itself as an
                                                           unprivileged user, see wayland_session.py)

On X11 a private Xvfb carries the keys (XTEST, the evdev key codes of a US
keyboard) and fcitx5's xcb and xim frontends; GTK and Qt talk to fcitx5
through its modules, or over XIM. Every case starts the client afresh and
reads the field's text from the file the client writes at each change: the
case passes when the text is what the table says and stays so.
"""

from __future__ import annotations

import os
import shutil
import statistics
import subprocess
import sys
import time
import traceback
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from fcitx5_session import EVDEV, SHIFTED, Failure, Framework  # noqa: E402

KEY_DELAY = 0.030  # a quick typist
SETTLE = 0.3  # a text must stay as it is this long to count
TIMEOUT = 5.0
SHIFT_L, CAPS_LOCK = 42, 58


# One step of a case: keys typed on a US keyboard ("⇧" is a tap of the left
# Shift, "⇪" one of Caps Lock), then the texts the field may show. A client for which the addon
# makes no fix shows the keys as typed (the layout never switches, so the
# Latin keys stay Latin).
@dataclass
class Step:
    keys: str
    want: tuple[str, ...]
    as_typed: str = ""


@dataclass
class Case:
    steps: list[Step]
    timed: bool = False  # the first Space's fix is timed
    kinds: str = "text"  # the field kind the case is typed into
    # A case at the edge of what the machine keeps up with gets a second
    # try; the first failure is printed all the same.
    tries: int = 1


BURST_KEYS = ("ghbdtn rfr ltkf hello world vbh ujhjl the house lheu djlf water "
              "ghbdtn good plan ntcn again ckjdj city gjrf ")
BURST_TEXT = ("привет как дела hello world мир город the house друг вода water "
              "привет good plan тест again слово city пока ")

CASES: dict[str, Case] = {
    "fix": Case([Step("ghbdtn ", ("привет ",), "ghbdtn "),
                 Step("vbh ", ("привет мир ",), "ghbdtn vbh ")], timed=True),
    "typo": Case([Step("helllo ", ("hello ",), "helllo ")]),
    "enter": Case([Step("ghbdtn\n", ("привет\n",), "ghbdtn\n")]),
    "burst": Case([Step(BURST_KEYS, (BURST_TEXT,), BURST_KEYS)], tries=2),
    "password": Case([Step("ghbdtn helllo ", ("ghbdtn helllo ",), "ghbdtn helllo ")], kinds="password"),
    # A field that hides its text without saying why: left alone, or fixed
    # whole; never half.
    "invisible": Case([Step("ghbdtn ghbdtn ", ("ghbdtn ghbdtn ", "привет привет "), "ghbdtn ghbdtn ")],
                      kinds="invisible"),
    # Caps Lock left on by accident (⇪ is its key): the letter case is mended;
    # the framework offers no way to turn Caps Lock off, so the case turns it
    # off itself.
    "caps": Case([Step("⇪Hello Ghbdtn ⇪", ("Hello Привет ",), "hELLO gHBDTN ")]),
    # An undo learns its word for the rest of the client's fcitx5: these two
    # come last, each with a word of its own.
    "tab": Case([Step("ntcn\t", ("тест\t",), "ntcn\t"),
                 Step("⇧⇧", ("ntcn\t",), "ntcn\t")]),
    "undo": Case([Step("ghbdtn ", ("привет ",), "ghbdtn "),
                  Step("⇧⇧", ("ghbdtn ",), "ghbdtn "),
                  Step("ghbdtn ", ("ghbdtn ghbdtn ",), "ghbdtn ghbdtn ")]),
}


@dataclass
class Client:
    command: list[str]
    env: dict[str, str] = field(default_factory=dict)
    cases: tuple[str, ...] = tuple(CASES)
    # Cases the addon makes no fix in (no way to make it whole): the text
    # stays as typed. All of them for a client no fix can reach.
    as_typed: tuple[str, ...] = ()
    # Cases where the text is either fixed whole or left as typed.
    either: tuple[str, ...] = ()


APP = [sys.executable, str(HERE / "text_field_app.py")]
TERMINAL_FIELD = [sys.executable, str(HERE / "terminal_field.py")]
FIELD_CASES = ("fix", "typo", "enter", "burst", "caps", "password", "tab", "undo")
TERMINAL_CASES = ("fix", "typo", "enter", "burst", "caps", "tab", "undo")

X11_CLIENTS: dict[str, Client] = {
    "gtk3": Client(APP + ["gtk3"], {"GTK_IM_MODULE": "fcitx"}, FIELD_CASES[:-2] + ("invisible", "tab", "undo")),
    # Enter and Tab cannot come back to it after a fix: GTK 4 drops forwarded keys.
    "gtk4": Client(APP + ["gtk4"], {"GTK_IM_MODULE": "fcitx"}, FIELD_CASES[:-2] + ("invisible", "tab", "undo"),
                   as_typed=("enter", "tab")),
    "qt5": Client(APP + ["qt5"], {"QT_IM_MODULE": "fcitx"}, FIELD_CASES),
    "qt6": Client(APP + ["qt6"], {"QT_IM_MODULE": "fcitx"}, FIELD_CASES),
    # GTK 3 applies XIM's forwarded keys behind its commits: no fix there.
    "gtk3-xim": Client(APP + ["gtk3"], {"GTK_IM_MODULE": "xim", "XMODIFIERS": "@im=fcitx"},
                       ("fix", "enter", "password", "invisible", "undo"), as_typed=tuple(CASES)),
    "xterm-xim": Client(["xterm", "-xrm", "XTerm*inputMethod: fcitx", "-e"] + TERMINAL_FIELD,
                        {"XMODIFIERS": "@im=fcitx"}, TERMINAL_CASES),
}


class XTestKeyboard:
    """Key events of a US keyboard on an X display, as a keyboard makes them."""

    def __init__(self, display_name: str) -> None:
        from Xlib import display as xdisplay
        self.display = xdisplay.Display(display_name)
        from Xlib.ext import xtest  # noqa: F401 - checks the extension is there
        if not self.display.has_extension("XTEST"):
            raise Failure("the X server has no XTEST")

    def key(self, evdev: int, down: bool) -> None:
        from Xlib import X
        from Xlib.ext import xtest
        xtest.fake_input(self.display, X.KeyPress if down else X.KeyRelease, evdev + 8)
        self.display.sync()

    def focus(self, window_id: int) -> None:
        from Xlib import X
        window = self.display.create_resource_object("window", window_id)
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()

    def close(self) -> None:
        self.display.close()


def tap(keyboard, evdev: int, shifted: bool = False) -> None:
    if shifted:
        keyboard.key(SHIFT_L, True)
    keyboard.key(evdev, True)
    keyboard.key(evdev, False)
    if shifted:
        keyboard.key(SHIFT_L, False)


def type_keys(keyboard, keys: str, on_space=None) -> None:
    for i, ch in enumerate(keys):
        if i:
            time.sleep(KEY_DELAY)
        if ch == "⇧":
            tap(keyboard, SHIFT_L)
        elif ch == "⇪":
            tap(keyboard, CAPS_LOCK)
        else:
            base = SHIFTED.get(ch, ch.lower())
            if ch == " " and on_space:
                on_space()
            tap(keyboard, EVDEV[base], ch != base)


def read_text(path: Path) -> str:
    try:
        return path.read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError):
        return ""


def wait_file(path: Path, what: str, process: subprocess.Popen, timeout: float = 20.0) -> str:
    deadline = time.monotonic() + timeout
    while not path.exists():
        if process.poll() is not None:
            raise Failure(f"the client ended before {what}")
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.01)
    return read_text(path)


def wait_text(path: Path, want: tuple[str, ...]) -> tuple[str, float | None]:
    """The text once it is one of want and has stayed so for SETTLE seconds
    (or the last text after the timeout), and when it first became it."""
    deadline = time.monotonic() + TIMEOUT
    seen_at: float | None = None
    text = read_text(path)
    while time.monotonic() < deadline:
        text = read_text(path)
        if text in want:
            if seen_at is None:
                seen_at = time.monotonic()
            elif time.monotonic() - seen_at >= SETTLE:
                return text, seen_at
        else:
            seen_at = None
        time.sleep(0.001)
    return text, None


@dataclass
class Run:
    root: Path
    display_env: dict[str, str]
    keyboard: object
    framework: Framework | None = None
    timings_ms: dict[str, list[float]] = field(default_factory=dict)


def run_case(run: Run, client_name: str, client: Client, case_name: str) -> None:
    case = CASES[case_name]
    out = run.root / f"{client_name}-{case_name}.txt"
    env = dict(os.environ)
    env.update(run.display_env)
    env.update(client.env)
    env.setdefault("LANG", "C.UTF-8")
    env["NO_AT_BRIDGE"] = "1"  # no accessibility bus on the private session
    if client.command[:len(APP)] == APP:
        command = APP + [client.command[len(APP)], case.kinds, str(out)]
    else:
        command = client.command + [str(out)]
    # A second try starts from nothing of the first.
    for stale in (out, *(out.with_name(out.name + suffix) for suffix in (".ready", ".window", ".history"))):
        stale.unlink(missing_ok=True)
    log = open(run.root / f"{client_name}-{case_name}.log", "wb")
    process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        window = out.with_name(out.name + ".window")
        if "DISPLAY" in run.display_env:
            run.keyboard.focus(int(wait_file(window, "its window", process)))
        wait_file(out.with_name(out.name + ".ready"), "its field to take the keys", process)
        time.sleep(0.2)  # the frontend's context follows the focus
        # Every case starts in English. On Wayland one input context serves
        # the seat, so the last case's layout would carry over.
        run.framework.controller.SetCurrentIM("keyboard-us")
        typed = ""
        for step in case.steps:
            space_at: list[float] = []
            on_space = (lambda: space_at.append(time.monotonic())) if case.timed and not typed else None
            type_keys(run.keyboard, step.keys, on_space)
            typed = step.as_typed
            fixes = case_name not in client.as_typed
            want = step.want if fixes else (step.as_typed,)
            if case_name in client.either:
                want = step.want + (step.as_typed,)
            text, seen_at = wait_text(out, want)
            if seen_at is None:
                raise Failure(f"after {step.keys!r}: the field shows {text!r}, want {' or '.join(map(repr, want))}")
            if space_at and fixes:
                run.timings_ms.setdefault(client_name, []).append((seen_at - space_at[0]) * 1000)
    finally:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        log.close()


def start_xvfb(root: Path) -> tuple[subprocess.Popen, str]:
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as r:
        while not number.endswith(b"\n"):
            chunk = r.read(1)
            if not chunk:
                raise Failure("Xvfb did not start")
            number += chunk
    return xvfb, ":" + number.decode().strip()


def selected(clients: dict[str, Client], names: list[str]) -> list[tuple[str, list[str]]]:
    if not names:
        return [(name, list(client.cases)) for name, client in clients.items()]
    chosen: dict[str, list[str]] = {}
    for name in names:
        client, _, case = name.partition(":")
        chosen.setdefault(client, []).extend([case] if case else clients[client].cases)
    return list(chosen.items())


def run_clients(build_dir: Path, clients: dict[str, Client], names: list[str], frontends: tuple[str, ...],
                display_env: dict[str, str], keyboard, root: Path) -> int:
    failed: list[str] = []
    run = Run(root, display_env, keyboard)
    micros: list[int] = []
    for client_name, cases in selected(clients, names):
        client = clients[client_name]
        fw = Framework(build_dir, keep=True, frontends=frontends, display=display_env)
        run.framework = fw
        try:
            with fw:
                if not fw.addon_loaded():
                    raise Failure("the klavorant addon is not loaded")
                for case_name in cases:
                    started = time.monotonic()
                    try:
                        for attempt in range(CASES[case_name].tries):
                            try:
                                run_case(run, client_name, client, case_name)
                                break
                            except Failure as first:
                                if attempt + 1 == CASES[case_name].tries:
                                    raise
                                print(f"again {client_name} × {case_name}: {first}", flush=True)
                        print(f"ok   {client_name} × {case_name} ({time.monotonic() - started:.1f} s)", flush=True)
                    except Exception:  # noqa: BLE001 - every failure is reported with its case
                        failed.append(f"{client_name}:{case_name}")
                        stem = root / f"{client_name}-{case_name}"
                        print(f"FAIL {client_name} × {case_name}\n{traceback.format_exc()}"
                              f"the field's texts:\n{read_text(stem.with_suffix('.txt.history'))[-2000:]}"
                              f"the client's output:\n{read_text(stem.with_suffix('.log'))[-2000:]}", flush=True)
                micros += fw.boundary_micros()
            if not any(f.startswith(client_name + ":") for f in failed):
                fw.discard()
            else:
                print(f"framework log of {client_name}:\n{fw.log()[-6000:]}\nkept: {fw.root}")
        except Exception:  # noqa: BLE001
            failed.append(client_name)
            print(f"FAIL {client_name}\n{traceback.format_exc()}\nframework log:\n{fw.log()[-6000:]}")
    for client_name, values in run.timings_ms.items():
        print(f"{client_name}: Space to the fixed text {statistics.median(values):.1f} ms")
    if micros:
        print(f"keys acted on: {len(micros)}, the addon's time per key acted on: median "
              f"{statistics.median(micros)} us, max {max(micros)} us")
    if failed:
        print("failed: " + " ".join(failed))
    return 1 if failed else 0


# GTK on Wayland takes the word's keys through the framework's virtual
# keyboard and the fix through text-input, and shows a word only once its
# keys have come: a fix waits for that, with the keys typed after it held
# behind it, and where the word does not show in time the text stays as
# typed. A word ended by Tab stays as typed there: GTK reports its text
# before it inserts the Tab, so the undo could not tell whether it is in.
GTK_WAYLAND_CASES = ("fix", "typo", "enter", "burst", "caps", "password", "invisible", "tab", "undo")
WAYLAND_CLIENTS: dict[str, Client] = {
    "gtk3": Client(APP + ["gtk3"], {"GDK_BACKEND": "wayland", "GTK_IM_MODULE": "wayland"}, GTK_WAYLAND_CASES,
                   as_typed=("tab",), either=("enter",)),
    "gtk4": Client(APP + ["gtk4"], {"GDK_BACKEND": "wayland", "GTK_IM_MODULE": "wayland"}, GTK_WAYLAND_CASES,
                   as_typed=("tab",), either=("enter",)),
    # Qt 6.4 has no text-input-v3: its fcitx5 module it is.
    "qt6": Client(APP + ["qt6"], {"QT_QPA_PLATFORM": "wayland", "QT_IM_MODULE": "fcitx"}, FIELD_CASES),
    # foot shows no text: its erase would be keys racing the fix on another
    # channel (it lost that race under load), so it gets no fix.
    "foot": Client(["foot", "--"] + TERMINAL_FIELD, {}, ("fix", "enter", "undo"), as_typed=tuple(CASES)),
}

TEST_USER = "klavorant-test"
SWAY_CONFIG = "xwayland disable\ndefault_border none\n"


def run_as_user(build_dir: Path, names: list[str], root: Path) -> int:
    """sway refuses to run as root: the Wayland run goes on as an unprivileged
    user, with the addon installed where that user can read it."""
    if subprocess.run(["id", "-u", TEST_USER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", TEST_USER],
                       check=True)
    prefix = root / "prefix"
    subprocess.run(["cmake", "--install", str(build_dir), "--component", "fcitx5", "--prefix", str(prefix)],
                   check=True, stdout=subprocess.DEVNULL)
    home = root / "home"
    home.mkdir()
    # The checkout may lie where that user cannot read (a clone in a folder
    # only root may enter): the user runs copies of these scripts, from its home.
    scripts = root / "scripts"
    scripts.mkdir()
    for script in HERE.glob("*.py"):
        shutil.copy2(script, scripts / script.name)
    subprocess.run(["chown", "-R", TEST_USER, str(root)], check=True)
    root.chmod(0o755)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home), "LANG": "C.UTF-8",
           "XDG_RUNTIME_DIR": str(home)}
    command = ["runuser", "-u", TEST_USER, "--", "env", "-i"] + [f"{k}={v}" for k, v in env.items()] + [
        "dbus-run-session", "--", sys.executable, str(scripts / Path(__file__).name), str(prefix), "wayland-user", *names]
    result = subprocess.run(command, cwd=home).returncode
    if result == 0:
        subprocess.run(["rm", "-rf", str(root)])
    else:
        print(f"kept: {root}")
    return result


def start_sway(root: Path) -> tuple[subprocess.Popen, str]:
    runtime = Path(os.environ["XDG_RUNTIME_DIR"])
    runtime.chmod(0o700)
    config = root / "sway.conf"
    config.write_text(SWAY_CONFIG)
    env = dict(os.environ)
    env.update({"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"})
    before = set(runtime.glob("wayland-*"))
    sway = subprocess.Popen(["sway", "-c", str(config)], env=env, stdout=open(root / "sway.log", "wb"),
                            stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 20
    while True:
        sockets = [p for p in set(runtime.glob("wayland-*")) - before if not p.name.endswith(".lock")]
        if sockets:
            return sway, sockets[0].name
        if sway.poll() is not None or time.monotonic() > deadline:
            raise Failure("sway did not start:\n" + read_text(root / "sway.log")[-3000:])
        time.sleep(0.05)


def run_wayland(prefix: Path, names: list[str], root: Path) -> int:
    from virtual_keyboard import VirtualKeyboard
    sway, display = start_sway(root)
    try:
        time.sleep(0.5)  # the output comes up after the socket
        keyboard = VirtualKeyboard(str(Path(os.environ["XDG_RUNTIME_DIR"]) / display))
        try:
            return run_clients(prefix, WAYLAND_CLIENTS, names, ("wayland", "waylandim"),
                               {"WAYLAND_DISPLAY": display}, keyboard, root)
        finally:
            keyboard.close()
    finally:
        sway.terminate()
        sway.wait()


def main() -> int:
    build_dir = Path(sys.argv[1]).resolve()
    platform = sys.argv[2]
    names = sys.argv[3:]
    import tempfile
    root = Path(tempfile.mkdtemp(prefix="klavorant-clients-"))
    if platform == "x11":
        xvfb, display = start_xvfb(root)
        keyboard = XTestKeyboard(display)
        try:
            result = run_clients(build_dir, X11_CLIENTS, names, ("xcb", "xim"), {"DISPLAY": display}, keyboard, root)
            if result == 0:
                shutil.rmtree(root, ignore_errors=True)
            else:
                print(f"kept: {root}")
            return result
        finally:
            keyboard.close()
            xvfb.terminate()
            xvfb.wait()
    if platform == "wayland" and os.geteuid() == 0:
        return run_as_user(build_dir, names, root)
    if platform == "wayland":
        runtime = root / "run"
        runtime.mkdir(mode=0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=str(runtime))
        command = ["dbus-run-session", "--", sys.executable, str(Path(__file__).resolve()), str(build_dir),
                   "wayland-user", *names]
        return subprocess.run(command, env=env).returncode
    if platform == "wayland-user":
        return run_wayland(build_dir, names, root)
    raise SystemExit(f"unknown platform {platform}")


if __name__ == "__main__":
    sys.exit(main())
