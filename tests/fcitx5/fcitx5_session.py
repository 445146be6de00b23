"""A real fcitx5 on a private D-Bus session, and a client that acts as an
application's text field.

The session installs the addon from a build directory into a prefix of its
own, writes a profile with keyboard-us, keyboard-ru and keyboard-ua in one
group, and starts `fcitx5 --disable=all --enable=dbus,dbusfrontend,keyboard,
klavorant` with no display. The field keeps one connection to the bus (the
framework answers only the connection that created the context) and applies
what it receives in the order it arrives, as a toolkit does: a commit is
inserted at the cursor, a forwarded key typed, a delete request carried out,
and a key the framework did not handle typed by the field itself.

Run inside `dbus-run-session`; see scenarios.py and demo.py.
"""

from __future__ import annotations

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)

SERVICE = "org.fcitx.Fcitx5"
IC_INTERFACE = "org.fcitx.Fcitx.InputContext1"
SYSTEM_ADDON_DIR = "/usr/lib/x86_64-linux-gnu/fcitx5"

# Capability flags of the framework.
CAP_PASSWORD = 1 << 3
CAP_SURROUNDING_TEXT = 1 << 6
CAP_SENSITIVE = 1 << 36
CAP_KEY_EVENT_ORDER_FIX = 1 << 37

# Modifier states.
SHIFT, CAPS_LOCK, CTRL, ALT = 1 << 0, 1 << 1, 1 << 2, 1 << 3

# X key symbols and the evdev codes of a US keyboard (X key code = evdev + 8).
KEY_BACKSPACE, KEY_TAB, KEY_RETURN = 0xFF08, 0xFF09, 0xFF0D
KEY_SHIFT_L, KEY_CONTROL_L, KEY_ALT_L = 0xFFE1, 0xFFE3, 0xFFE9
_ROWS = {16: "qwertyuiop[]", 30: "asdfghjkl;'`", 44: "zxcvbnm,./"}
EVDEV = {ch: start + i for start, row in _ROWS.items() for i, ch in enumerate(row)}
EVDEV.update({"\\": 43, " ": 57, "\t": 15, "\n": 28})
EVDEV_OF_SYM = {KEY_BACKSPACE: 14, KEY_SHIFT_L: 42, KEY_CONTROL_L: 29, KEY_ALT_L: 56}
SYM_OF_CHAR = {" ": 0x20, "\t": KEY_TAB, "\n": KEY_RETURN}
CHAR_OF_SYM = {0x20: " ", KEY_TAB: "\t", KEY_RETURN: "\n"}
SHIFTED = {'"': "'", ":": ";", "<": ",", ">": ".", "?": "/", "{": "[", "}": "]", "~": "`", "|": "\\"}

PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=keyboard-us

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=keyboard-ru
Layout=

[Groups/0/Items/2]
Name=keyboard-ua
Layout=

[GroupOrder]
0=Default
"""

TIMEOUT = 10.0


class Failure(Exception):
    pass


def wait_until(condition, timeout: float = TIMEOUT, what: str = "") -> None:
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        context.iteration(False) or time.sleep(0.002)


class Framework:
    """fcitx5 with the addon installed from build_dir, in a directory of its own."""

    def __init__(self, build_dir: Path, keep: bool = False, frontends: tuple[str, ...] = (),
                 display: dict[str, str] | None = None) -> None:
        """build_dir: a build directory, or a prefix the addon is installed in;
        frontends: the framework's frontends for real applications (xcb, xim,
        wayland, waylandim); display: DISPLAY or WAYLAND_DISPLAY for them."""
        self.root = Path(tempfile.mkdtemp(prefix="klavorant-fcitx5-"))
        self.keep = keep
        self.frontends = frontends
        self.display = display or {}
        self.prefix = self.root / "prefix"
        self.config_home = self.root / "config"
        self.log_path = self.root / "fcitx5.log"
        if (build_dir / "lib" / "fcitx5").is_dir():
            self.prefix = build_dir  # installed already
        else:
            subprocess.run(["cmake", "--install", str(build_dir), "--component", "fcitx5", "--prefix",
                            str(self.prefix)], check=True, stdout=subprocess.DEVNULL)
        (self.config_home / "fcitx5").mkdir(parents=True)
        (self.config_home / "fcitx5" / "profile").write_text(PROFILE)
        self.process: subprocess.Popen | None = None
        self.bus = dbus.SessionBus()

    @property
    def klavorant_dir(self) -> Path:
        return self.config_home / "klavorant"

    def start(self) -> None:
        env = dict(os.environ)
        env.update({
            "XDG_CONFIG_HOME": str(self.config_home),
            "HOME": str(self.root),
            "XDG_DATA_DIRS": f"{self.prefix / 'share'}:/usr/share",
            "FCITX_ADDON_DIRS": f"{self.prefix / 'lib' / 'fcitx5'}:{SYSTEM_ADDON_DIR}",
        })
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        env.update(self.display)
        enabled = ",".join(("dbus", "dbusfrontend", "keyboard", *self.frontends, "klavorant"))
        log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            ["fcitx5", "--disable=all", f"--enable={enabled}", "--verbose=klavorant=5"],
            env=env, stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + TIMEOUT
        while not self.bus.name_has_owner(SERVICE):
            if self.process.poll() is not None:
                raise Failure(f"fcitx5 ended at start-up:\n{self.log()}")
            if time.monotonic() > deadline:
                raise Failure(f"fcitx5 did not take {SERVICE}:\n{self.log()}")
            time.sleep(0.05)
        self.controller = dbus.Interface(self.bus.get_object(SERVICE, "/controller"), "org.fcitx.Fcitx.Controller1")
        self.input_method = dbus.Interface(self.bus.get_object(SERVICE, "/org/freedesktop/portal/inputmethod"),
                                           "org.fcitx.Fcitx.InputMethod1")

    def addon_loaded(self) -> bool:
        return any(str(addon[0]) == "klavorant" and bool(addon[5]) for addon in self.controller.GetAddons())

    def log(self) -> str:
        try:
            return self.log_path.read_text(errors="replace")
        except OSError:
            return ""

    def boundary_micros(self) -> list[int]:
        return [int(line.split(" acted on in ")[1].split()[0]) for line in self.log().splitlines()
                if " acted on in " in line]

    def stop(self) -> None:
        if self.process and self.process.poll() is None:
            try:
                self.controller.Exit()
            except dbus.DBusException:
                pass
            try:
                self.process.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if not self.keep:
            self.discard()

    def discard(self) -> None:
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self) -> "Framework":
        self.start()
        return self

    def __exit__(self, *exc) -> None:
        self.stop()


class Field:
    """A text field of an application: its text ends at the cursor."""

    def __init__(self, framework: Framework, capability: int = 0, program: str = "editor") -> None:
        self.framework = framework
        self.capability = capability
        self.text = ""
        self.anchor: int | None = None  # a selection from here to the end; None for none
        self.im = ""
        self.received: list[str] = []
        path, _uuid = framework.input_method.CreateInputContext([("program", program)])
        self.ic = dbus.Interface(framework.bus.get_object(SERVICE, path), IC_INTERFACE)
        for name in ("CommitString", "ForwardKey", "DeleteSurroundingText", "CurrentIM"):
            self.ic.connect_to_signal(name, getattr(self, "_on_" + name))
        self.ic.SetCapability(dbus.UInt64(capability))
        self.ic.FocusIn()
        self._report()
        self.settle()

    # What the framework sends, applied as it arrives.
    def _on_CommitString(self, text) -> None:
        self.received.append(f"commit {str(text)!r}")
        self._replace_selection()
        self.text += str(text)

    def _on_ForwardKey(self, sym, state, release) -> None:
        if release:
            return
        self.received.append("BackSpace" if sym == KEY_BACKSPACE else f"key {int(sym):#x}")
        self._type_sym(int(sym))

    def _on_DeleteSurroundingText(self, offset, size) -> None:
        self.received.append(f"delete {int(offset)} {int(size)}")
        end = len(self.text) + int(offset)
        if end < 0 or int(offset) + int(size) > 0:
            raise Failure(f"delete outside the text: {int(offset)} {int(size)} of {self.text!r}")
        self.text = self.text[:end] + self.text[end + int(size):]
        self.anchor = None

    def _on_CurrentIM(self, name, unique_name, language) -> None:
        self.im = str(unique_name)

    def _replace_selection(self) -> None:
        if self.anchor is not None:
            self.text = self.text[:self.anchor]
            self.anchor = None

    def _type_sym(self, sym: int) -> None:
        if sym == KEY_BACKSPACE and self.anchor is not None:
            self._replace_selection()
        elif sym == KEY_BACKSPACE:
            self.text = self.text[:-1]
        elif sym in CHAR_OF_SYM:
            self._replace_selection()
            self.text += CHAR_OF_SYM[sym]
        elif 0x20 < sym < 0x7F:
            self._replace_selection()
            self.text += chr(sym)

    def _report(self) -> None:
        if self.capability & CAP_SURROUNDING_TEXT:
            n = len(self.text)
            anchor = n if self.anchor is None else self.anchor
            self.ic.SetSurroundingText(self.text, dbus.UInt32(n), dbus.UInt32(anchor))

    def settle(self) -> None:
        # The framework answers in order on one connection: once a later call
        # is answered, everything the earlier one sent has arrived.
        done = []
        self.framework.controller.CurrentInputMethod(reply_handler=lambda *_: done.append(1),
                                                     error_handler=lambda e: done.append(e))
        wait_until(lambda: done, what="the framework's answer")

    def key(self, sym: int, code: int, state: int = 0, release: bool = False) -> bool:
        """One key event; a press the framework leaves is typed by the field."""
        self._report()
        answer: list = []
        self.ic.ProcessKeyEvent(dbus.UInt32(sym), dbus.UInt32(code + 8), dbus.UInt32(state), release,
                                dbus.UInt32(int(time.monotonic() * 1000) & 0xFFFFFFFF),
                                reply_handler=lambda handled: answer.append(bool(handled)),
                                error_handler=lambda e: answer.append(e))
        wait_until(lambda: answer, what="the answer to a key")
        if not isinstance(answer[0], bool):
            raise Failure(f"ProcessKeyEvent failed: {answer[0]}")
        if not answer[0] and not release:
            self._type_sym(sym)
        self.settle()
        return answer[0]

    def tap(self, sym: int, code: int, state: int = 0) -> bool:
        handled = self.key(sym, code, state)
        self.key(sym, code, state | (SHIFT if sym == KEY_SHIFT_L else 0), release=True)
        return handled

    def type(self, text: str) -> None:
        """Types text on the physical keys of a US keyboard."""
        for ch in text:
            base = SHIFTED.get(ch, ch.lower())
            shifted = ch != base
            if shifted:
                self.key(KEY_SHIFT_L, EVDEV_OF_SYM[KEY_SHIFT_L])
            sym = SYM_OF_CHAR.get(ch, ord(ch))
            self.tap(sym, EVDEV[base], SHIFT if shifted else 0)
            if shifted:
                self.key(KEY_SHIFT_L, EVDEV_OF_SYM[KEY_SHIFT_L], SHIFT, release=True)

    def type_caps_lock_on(self, text: str) -> None:
        """Types letters and spaces with Caps Lock on, text as it appears:
        Shift gives a small letter."""
        for ch in text:
            shifted = ch.islower()
            if shifted:
                self.key(KEY_SHIFT_L, EVDEV_OF_SYM[KEY_SHIFT_L], CAPS_LOCK)
            state = CAPS_LOCK | (SHIFT if shifted else 0)
            self.tap(SYM_OF_CHAR.get(ch, ord(ch)), EVDEV[ch.lower()], state)
            if shifted:
                self.key(KEY_SHIFT_L, EVDEV_OF_SYM[KEY_SHIFT_L], state, release=True)

    def select_back(self, n: int) -> None:
        """Selects the last n characters, the cursor at the end."""
        self.anchor = len(self.text) - n

    def double_shift(self) -> None:
        for _ in range(2):
            self.tap(KEY_SHIFT_L, EVDEV_OF_SYM[KEY_SHIFT_L])

    def switch_to(self, im: str) -> None:
        self.framework.controller.SetCurrentIM(im)
        wait_until(lambda: self.im == im, what=f"the field's input method to become {im}")

    def close(self) -> None:
        self.ic.DestroyIC()
