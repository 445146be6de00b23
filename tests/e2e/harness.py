"""Machinery for running the real Klavorant.exe under Wine on a virtual display.

A test run prepares one Wine prefix (wineboot takes seconds) and every
scenario works on its own clone of it, with its own Xvfb display, its own
program directory and its own target editor, so scenarios never see each
other's files, registry or windows. Every wait is on a condition with a
deadline; cleanup ends only the processes of the scenario's own prefix.

Standard library only.
"""

from __future__ import annotations

import os
import select
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

PROGRAM_TITLE = "Klavorant 2 — Brennwick"
TARGET_TITLE = "Klavorant E2E Target"
LAYOUT_KEYS = {
    "00000409": "US",  # without it a Russian or Ukrainian locale lists no English layout
    "00000419": "Russian",
    "00000422": "Ukrainian",
}
# Big files of a prefix that Wine only ever reads: clones hard-link them.
SHARED_SUFFIXES = (".dll", ".exe", ".sys", ".drv", ".nls", ".ocx", ".cpl", ".acm", ".ax", ".tlb", ".ds", ".msstyles",
                   ".ttf", ".ttc", ".fon", ".mui")


class Failure(Exception):
    pass


def wait_until(condition, timeout: float, what: str, interval: float = 0.05):
    """Polls condition until it gives a true value; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def stays(condition, duration: float, what: str, interval: float = 0.05):
    """Fails as soon as condition stops holding within duration seconds."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not condition():
            raise Failure(f"{what} did not hold")
        time.sleep(interval)


def windows_path(path: Path) -> str:
    # Z: is the Unix root in every prefix.
    return "Z:" + str(path).replace("/", "\\")


# ---------------------------------------------------------------- display


class Display:
    """An Xvfb server on a display number it picks itself."""

    def __init__(self, width: int = 1280, height: int = 800):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        data = b""
        deadline = time.monotonic() + 15
        try:
            while not data.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    raise Failure("Xvfb did not report a display")
                ready, _, _ = select.select([read_fd], [], [], left)
                if ready:
                    chunk = os.read(read_fd, 64)
                    if not chunk:
                        raise Failure("Xvfb closed the display pipe")
                    data += chunk
        except Exception:
            self.stop()
            raise
        finally:
            os.close(read_fd)
        self.name = ":" + data.decode().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


# ---------------------------------------------------------------- Wine prefixes


def wine_env(prefix: Path, display: str | None, locale: str = "en_US.UTF-8") -> dict:
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "WINE"))}
    env.update({
        "WINEPREFIX": str(prefix),
        "WINEDEBUG": "-all",
        # No Mono or Gecko installer, no desktop menu entries.
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
        "LANG": locale,
        "LC_ALL": locale,
    })
    if display:
        env["DISPLAY"] = display
    else:
        env.pop("DISPLAY", None)
    return env


def run(cmd, env, timeout: float, check: bool = True, **kw) -> subprocess.CompletedProcess:
    try:
        done = subprocess.run(cmd, env=env, timeout=timeout, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    except subprocess.TimeoutExpired as e:
        raise Failure(f"{cmd[0]} took longer than {timeout:g} s") from e
    if check and done.returncode != 0:
        raise Failure(f"{' '.join(map(str, cmd))} exited with {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done


def end_prefix(prefix: Path):
    """Ends every process of this prefix, and only of this one."""
    env = wine_env(prefix, None)
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)


def create_base_prefix(prefix: Path):
    """A fresh prefix where Russian and Ukrainian layouts count as installed."""
    if prefix.exists():
        shutil.rmtree(prefix)
    prefix.parent.mkdir(parents=True, exist_ok=True)
    env = wine_env(prefix, None)
    try:
        run(["wineboot", "-i"], env, timeout=240)
        for key, text in LAYOUT_KEYS.items():
            run(["wine", "reg", "add", rf"HKLM\System\CurrentControlSet\Control\Keyboard Layouts\{key}", "/v",
                 "Layout Text", "/t", "REG_SZ", "/d", text, "/f"], env, timeout=60)
        # Without a window manager nobody sends WM_TAKE_FOCUS: let X focus
        # changes (xdotool windowfocus) make the window the foreground one.
        run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "UseTakeFocus", "/t", "REG_SZ", "/d", "N",
             "/f"], env, timeout=60)
    finally:
        # Waiting for the server to go writes the registry to disk.
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    (prefix / ".klavorant-e2e-ready").write_text("ok\n")


def clone_prefix(base: Path, dest: Path):
    """Copies a prefix; files Wine only reads are hard links, so a clone takes a moment."""
    if not (base / ".klavorant-e2e-ready").exists():
        raise Failure(f"no prepared Wine prefix at {base}")
    for root, dirs, files in os.walk(base):
        rel = Path(root).relative_to(base)
        target = dest / rel
        target.mkdir(parents=True, exist_ok=True)
        for name in list(dirs):
            src = Path(root) / name
            if src.is_symlink():
                os.symlink(os.readlink(src), target / name)
                dirs.remove(name)
        for name in files:
            src = Path(root) / name
            if src.is_symlink():
                os.symlink(os.readlink(src), target / name)
            elif name.lower().endswith(SHARED_SUFFIXES):
                os.link(src, target / name)
            else:
                shutil.copy2(src, target / name)


# ---------------------------------------------------------------- windows


@dataclass
class Control:
    id: int
    cls: str
    text: str
    screen: tuple
    client: tuple

    @property
    def centre(self):
        l, t, r, b = self.screen
        return (l + r) // 2, (t + b) // 2


@dataclass
class TopWindow:
    hwnd: str
    cls: str
    title: str
    rect: tuple
    children: list = field(default_factory=list)

    def child(self, ctrl_id: int) -> Control:
        for c in self.children:
            if c.id == ctrl_id:
                return c
        raise Failure(f"window {self.title!r} has no control {ctrl_id}")


def unescape(text: str) -> str:
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "r": "\r", "n": "\n", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def rect(text: str) -> tuple:
    return tuple(int(v) for v in text.split(","))


def parse_probe(text: str) -> list[TopWindow]:
    tops: dict[str, TopWindow] = {}
    order = []
    for line in text.splitlines():
        parts = line.split("\t")
        if parts[0] == "top" and len(parts) == 5:
            w = TopWindow(parts[1], unescape(parts[2]), unescape(parts[3]), rect(parts[4]))
            tops[w.hwnd] = w
            order.append(w)
        elif parts[0] == "child" and len(parts) == 7 and parts[1] in tops:
            tops[parts[1]].children.append(
                Control(int(parts[2]), unescape(parts[3]), unescape(parts[4]), rect(parts[5]), rect(parts[6])))
    return order


# ---------------------------------------------------------------- a scenario's world


class Session:
    """One scenario: its own display, prefix clone, program directory and editor."""

    def __init__(self, name: str, exe: Path, target: Path, probe: Path, base_prefix: Path, locale="en_US.UTF-8",
                 screen: tuple = (1280, 800), out_dir: Path | None = None):
        self.name = name
        self.locale = locale
        self.root = Path(tempfile.mkdtemp(prefix=f"klv-e2e-{name}-"))
        self.prefix = self.root / "prefix"
        self.program_dir = self.root / "Klavorant"
        self.program_dir.mkdir()
        self.exe = self.program_dir / "Klavorant.exe"
        shutil.copy2(exe, self.exe)
        self.target_exe, self.probe_exe = target.resolve(), probe.resolve()
        self.log = self.root / "target.log"
        self.shots = 0
        self.procs: list[subprocess.Popen] = []
        self.program: subprocess.Popen | None = None
        self.target: subprocess.Popen | None = None
        self.target_wid: str | None = None
        self.display: Display | None = None
        self.clipboard_owner: subprocess.Popen | None = None
        self.immutable: list[Path] = []
        # Pictures a scenario keeps for people to look at, whatever its outcome.
        self.out_dir = out_dir or self.root / "kept"
        clone_prefix(base_prefix, self.prefix)
        self.display = Display(*screen)

    # -- environment and processes

    def env(self, locale: str | None = None) -> dict:
        return wine_env(self.prefix, self.display.name, locale or self.locale)

    def xenv(self) -> dict:
        env = dict(os.environ)
        env["DISPLAY"] = self.display.name
        return env

    def spawn(self, cmd, cwd=None, locale=None, stderr=subprocess.DEVNULL) -> subprocess.Popen:
        p = subprocess.Popen(cmd, cwd=cwd, env=self.env(locale), stdout=subprocess.DEVNULL, stderr=stderr)
        self.procs.append(p)
        return p

    def xdotool(self, *args, check=True, timeout=20) -> str:
        done = run(["xdotool", *args], self.xenv(), timeout=timeout, check=check)
        return done.stdout.decode(errors="replace").strip()

    def find_windows(self, title_regex: str) -> list[str]:
        done = run(["xdotool", "search", "--onlyvisible", "--name", title_regex], self.xenv(), timeout=10,
                   check=False)
        return done.stdout.decode().split()

    # -- the program

    def write_program_file(self, name: str, content: bytes):
        (self.program_dir / name).write_bytes(content)

    def program_file(self, name: str) -> bytes | None:
        p = self.program_dir / name
        return p.read_bytes() if p.is_file() else None

    def start_program(self, locale: str | None = None, wait: bool = True) -> subprocess.Popen:
        """Starts Klavorant.exe from its own directory and waits for its window."""
        before = set(self.find_windows("Brennwick"))
        started = time.monotonic()
        p = self.spawn(["wine", str(self.exe)], cwd=self.program_dir, locale=locale)
        if wait:
            wait_until(lambda: set(self.find_windows("Brennwick")) - before or p.poll() is not None, 30,
                       "the program's window")
            if p.poll() is not None:
                raise Failure(f"Klavorant.exe ended at start with code {p.returncode}")
            self.startup_seconds = time.monotonic() - started
            self.program = p
        return p

    def wait_exit(self, p: subprocess.Popen, timeout: float = 15) -> int:
        try:
            # The wine launcher returns the program's exit code.
            return p.wait(timeout)
        except subprocess.TimeoutExpired as e:
            raise Failure(f"process {p.args} still running after {timeout:g} s") from e

    # -- the target editor

    def start_target(self, initial: str = "", form: bool = False) -> None:
        """Starts the editor; with form, a form of two single-line fields instead.

        The text of a form is the first field's text, LF, the second field's text.
        """
        if self.log.exists():
            self.log.unlink()
        cmd = ["wine", str(self.target_exe), windows_path(self.log)]
        if form:
            cmd.append("--form")
            initial = "\n"
        elif initial:
            cmd.append(initial)
        self.target = self.spawn(cmd, cwd=self.root)
        wait_until(lambda: self.log.exists() and self.find_windows(f"^{TARGET_TITLE}$"), 30, "the target editor")
        self.target_wid = self.find_windows(f"^{TARGET_TITLE}$")[0]
        wait_until(lambda: self.target_log()[1] == initial, 10, "the editor's initial text")
        self.focus_target()

    def focus_target(self):
        """Brings the editor to the front as a user does: a click into it, below its text."""
        self.xdotool("windowfocus", "--sync", self.target_wid)
        # No --sync: xdotool would wait for a motion that never comes when the
        # pointer is already there.
        self.xdotool("mousemove", "--window", self.target_wid, "240", "260", "click", "1")
        wait_until(lambda: self.xdotool("getwindowfocus") == self.target_wid, 5, "focus on the editor")
        time.sleep(0.2)

    def target_log(self) -> tuple[list[str], str]:
        """The layout requests the editor received and its text."""
        try:
            data = self.log.read_bytes().decode("utf-8")
        except (FileNotFoundError, UnicodeDecodeError):
            return [], "\0unreadable"
        head, _, text = data.partition("\n")
        if not head.startswith("requests:"):
            return [], "\0unreadable"
        return head[len("requests:"):].split(), text

    def text(self) -> str:
        return self.target_log()[1]

    def clicks(self) -> int:
        """How many left-button presses the editor's edit control has received."""
        try:
            return int(self.log.with_name(self.log.name + ".clicks").read_text())
        except (FileNotFoundError, ValueError):
            return 0

    def requested_languages(self) -> list[int]:
        """Primary language of each layout request, in arrival order.

        The edit control's default handling hands a request on to its parent,
        so "edit:X main:X" is one request.
        """
        languages, previous = [], None
        for entry in self.target_log()[0]:
            who, _, hkl = entry.partition(":")
            if not (who == "main" and previous == ("edit", hkl)):
                languages.append(int(hkl, 16) & 0x3FF)
            previous = (who, hkl)
        return languages

    def wait_text(self, expected: str, timeout: float = 10):
        try:
            wait_until(lambda: self.text() == expected, timeout, f"the editor to show {expected!r}")
        except Failure as e:
            raise Failure(f"{e}; it shows {self.text()!r}") from None

    def text_stays(self, expected: str, duration: float = 1.0):
        self.wait_text(expected)
        try:
            stays(lambda: self.text() == expected, duration, f"the editor keeping {expected!r}")
        except Failure as e:
            raise Failure(f"{e}; it shows {self.text()!r}") from None

    # -- input

    def type(self, text: str, delay_ms: int = 40):
        self.xdotool("type", "--delay", str(delay_ms), text)

    def key(self, *keys: str, delay_ms: int = 60):
        self.xdotool("key", "--delay", str(delay_ms), *keys)

    def double_shift(self):
        # Two lone Shift taps well inside the double-press window.
        self.xdotool("key", "--delay", "80", "shift", "shift")

    def click(self, x: int, y: int):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    # -- clipboard

    def set_clipboard(self, text: str):
        self.clear_clipboard_owner()
        self.clipboard_owner = subprocess.Popen(["xclip", "-quiet", "-i", "-selection", "clipboard"],
                                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL, env=self.xenv())
        self.clipboard_owner.stdin.write(text.encode())
        self.clipboard_owner.stdin.close()
        wait_until(lambda: self.clipboard() == text, 5, "xclip to own the clipboard")

    def clipboard(self) -> str | None:
        try:
            done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.xenv(), timeout=5,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return None
        return done.stdout.decode(errors="replace") if done.returncode == 0 else None

    def clear_clipboard_owner(self):
        if self.clipboard_owner and self.clipboard_owner.poll() is None:
            self.clipboard_owner.terminate()
            self.clipboard_owner.wait(5)
        self.clipboard_owner = None

    # -- windows seen from inside Wine

    def probe_text(self, *actions: str) -> str:
        """What window_probe.exe reports, after its actions (see window_probe.cpp), if any."""
        out = self.root / f"probe-{time.monotonic_ns()}.txt"
        # What Wine says of a probe that fails is the only trace of why.
        err = out.with_suffix(".err")
        with err.open("wb") as err_file:
            p = self.spawn(["wine", str(self.probe_exe), windows_path(out), *actions], cwd=self.root,
                           stderr=err_file)
            code = self.wait_exit(p, 30)
        if code != 0 or not out.exists():
            said = err.read_bytes().decode(errors="replace").strip()[-2000:]
            raise Failure(f"window_probe.exe {' '.join(actions)} failed with code {code}"
                          + (f"; Wine said:\n{said}" if said else ""))
        err.unlink()
        text = out.read_text(encoding="utf-8")
        out.unlink()
        return text

    def probe(self, *actions: str) -> list[TopWindow]:
        """The windows on the desktop, after the probe's actions, if any."""
        return parse_probe(self.probe_text(*actions))

    def clipboard_owner_class(self) -> str:
        """The window class of the clipboard's owner as Wine sees it; empty for none."""
        for line in self.probe_text().splitlines():
            parts = line.split("\t")
            if parts[0] == "clipboard" and len(parts) == 3:
                return unescape(parts[2])
        raise Failure("window_probe.exe reported no clipboard owner line")

    def window(self, cls: str, title: str | None = None, timeout: float = 10) -> TopWindow:
        def find():
            for w in self.probe():
                if w.cls == cls and (title is None or w.title == title):
                    return w
            return None

        return wait_until(find, timeout, f"a window of class {cls!r}", interval=0.2)

    def screenshot(self, label: str = "shot") -> Path:
        self.shots += 1
        path = self.root / f"{self.shots:02d}-{label}.png"
        run(["import", "-window", "root", str(path)], self.xenv(), timeout=30)
        return path

    def keep_picture(self, shot: Path, area: tuple, name: str) -> Path:
        """Copies the area (left, top, right, bottom) of a screenshot to the output directory."""
        self.out_dir.mkdir(parents=True, exist_ok=True)
        l, t, r, b = area
        path = self.out_dir / name
        run(["convert", str(shot), "-crop", f"{r - l}x{b - t}+{l}+{t}", "+repage", str(path)], self.xenv(), timeout=30)
        return path

    def colours(self, shot: Path, area: tuple) -> list[int]:
        """The pixels of an area (left, top, right, bottom), row by row, as 0xRRGGBB."""
        l, t, r, b = area
        done = subprocess.run(["convert", str(shot), "-crop", f"{r - l}x{b - t}+{l}+{t}", "+repage", "-depth", "8",
                               "rgb:-"], env=self.xenv(), timeout=30, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            raise Failure(f"convert could not read {shot}: {done.stderr.decode(errors='replace')}")
        data = done.stdout
        return [(data[i] << 16) | (data[i + 1] << 8) | data[i + 2] for i in range(0, len(data) - 2, 3)]

    def pixel(self, shot: Path, x: int, y: int) -> int:
        """The colour at (x, y) as 0xRRGGBB."""
        done = run(["convert", f"{shot}[1x1+{x}+{y}]", "-depth", "8", "txt:-"], self.xenv(), timeout=30)
        for line in done.stdout.decode().splitlines():
            if line.startswith("0,0:"):
                return int(line.split("#")[1][:6], 16)
        raise Failure(f"no pixel at {x},{y} in {shot}")

    # -- memory

    def memory_kib(self, p: subprocess.Popen) -> dict:
        """Resident memory of a Wine process, from Linux's view of it, in KiB.

        The wine launcher becomes the Windows process itself, so the Popen's
        pid is the program's. RssAnon is what the process holds privately;
        RssFile is mapped from files (the image among them) and shared.
        """
        try:
            lines = Path(f"/proc/{p.pid}/status").read_text().splitlines()
        except OSError as e:
            raise Failure(f"cannot read the status of process {p.pid}: {e}") from None
        figures = {}
        for line in lines:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                figures[key] = int(value.split()[0])
        if "VmRSS" not in figures:
            raise Failure(f"no VmRSS for process {p.pid}")
        return figures

    # -- making a directory unwritable, even for root

    def make_unwritable(self, path: Path) -> str:
        if os.geteuid() != 0:
            path.chmod(0o555)
            return "read-only mode"
        done = subprocess.run(["chattr", "+i", str(path)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode == 0:
            self.immutable.append(path)
            return "immutable attribute"
        # Without the right to set the attribute, directories in place of the
        # two files make every write to them fail.
        for name in ("klavorant.ini", "isklyucheniya.txt"):
            (path / name).mkdir(exist_ok=True)
        return "directories in place of the files"

    # -- reporting and cleanup

    def report(self) -> str:
        lines = [f"--- scenario {self.name}: files in {self.root}"]
        try:
            requests, text = self.target_log()
            lines.append(f"target log: requests {requests}, text {text!r}")
        except Exception as e:  # noqa: BLE001 - a report must not fail
            lines.append(f"target log unreadable: {e}")
        for p in sorted(self.program_dir.iterdir()):
            if p.name == "Klavorant.exe":
                continue
            if p.is_file():
                lines.append(f"program file {p.name}: {p.read_bytes()[:400]!r}")
            else:
                lines.append(f"program entry {p.name}/ (directory)")
        try:
            lines.append(f"screenshot: {self.screenshot('failure')}")
        except Exception as e:  # noqa: BLE001
            lines.append(f"no screenshot: {e}")
        return "\n".join(lines)

    def close(self, keep: bool = False):
        self.clear_clipboard_owner()
        try:
            end_prefix(self.prefix)
        except subprocess.TimeoutExpired:
            pass
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait()
        if self.display:
            self.display.stop()
        for path in self.immutable:
            subprocess.run(["chattr", "-i", str(path)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not keep:
            # Screenshots and logs of a failed run stay for the report; the
            # prefix clone goes in any case.
            shutil.rmtree(self.prefix, ignore_errors=True)
            shutil.rmtree(self.root, ignore_errors=True)
        else:
            shutil.rmtree(self.prefix, ignore_errors=True)
