#!/usr/bin/env python3
"""Scenarios of the klavorant addon in a real fcitx5, each checking what an
application's text field receives.

    dbus-run-session -- /usr/bin/python3 scenarios.py BUILD_DIR [NAME]

Every scenario gets a fresh fcitx5 and configuration directory on the
private bus of this run. A failing scenario prints what the field received
and the framework's log, and keeps its directory.
"""

from __future__ import annotations

import re
import statistics
import sys
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from fcitx5_session import (CAP_KEY_EVENT_ORDER_FIX, CAP_PASSWORD, CAP_SENSITIVE,  # noqa: E402
                            CAP_SURROUNDING_TEXT, CTRL, ALT, EVDEV, EVDEV_OF_SYM, KEY_ALT_L, KEY_CONTROL_L, Failure,
                            Field, Framework)


def expect(what: str, got, want) -> None:
    if got != want:
        raise Failure(f"{what}: got {got!r}, want {want!r}")


def wrong_layout(capability: int, erases_by: str):
    def scenario(fw: Framework) -> None:
        field = Field(fw, capability)
        field.type("ghbdtn ")
        expect("text", field.text, "привет ")
        expect("input method", field.im, "keyboard-ru")
        if erases_by == "delete":
            expect("erase", field.received[0], "delete -6 6")
            expect("BackSpaces", field.received.count("BackSpace"), 0)
        else:
            expect("BackSpaces", field.received[:6], ["BackSpace"] * 6)
        if capability & CAP_KEY_EVENT_ORDER_FIX:
            expect("the Space after the fix", field.received[-2:], ["commit 'привет'", "key 0x20"])
        # Typing goes on in the layout the fix switched to.
        field.type("vbh ")
        expect("text", field.text, "привет мир ")
    return scenario


def english_under_russian(fw: Framework) -> None:
    field = Field(fw)
    field.switch_to("keyboard-ru")
    field.type("hello ")
    expect("text", field.text, "hello ")
    expect("input method", field.im, "keyboard-us")


def typo(fw: Framework) -> None:
    field = Field(fw, CAP_SURROUNDING_TEXT | CAP_KEY_EVENT_ORDER_FIX)
    field.type("helllo ")
    expect("text", field.text, "hello ")
    expect("input method", field.im, "keyboard-us")


def dictionary_word_kept(fw: Framework) -> None:
    # A rare form the frequency list lacks, one letter from a common word
    # (отдохнем): the Russian spelling set holds it, so it stays.
    field = Field(fw)
    field.switch_to("keyboard-ru")
    field.type("jnhz[ytv ")
    expect("text", field.text, "отряхнем ")
    expect("input method", field.im, "keyboard-ru")


def secret_field(capability: int):
    def scenario(fw: Framework) -> None:
        field = Field(fw, capability)
        field.type("ghbdtn ")
        field.double_shift()
        expect("text", field.text, "ghbdtn ")
        expect("received", field.received, [])
        expect("input method", field.im, "keyboard-us")
    return scenario


def undo_learns(fw: Framework) -> None:
    field = Field(fw, CAP_KEY_EVENT_ORDER_FIX)
    field.type("ghbdtn ")
    expect("text after the fix", field.text, "привет ")
    field.double_shift()
    expect("text after the undo", field.text, "ghbdtn ")
    expect("input method after the undo", field.im, "keyboard-us")
    expect("exceptions file", (fw.klavorant_dir / "isklyucheniya.txt").read_bytes(), b"ghbdtn\r\n")
    field.type("ghbdtn ")
    expect("a learned word stays", field.text, "ghbdtn ghbdtn ")


def caps_lock_accident(fw: Framework) -> None:
    # The framework offers an addon no way to turn Caps Lock off: the letter
    # case is mended, word by word.
    field = Field(fw, CAP_KEY_EVENT_ORDER_FIX)
    field.type_caps_lock_on("hELLO gHBDTN ")
    expect("text", field.text, "Hello Привет ")
    expect("input method", field.im, "keyboard-ru")
    field.double_shift()
    expect("text after the undo", field.text, "Hello gHBDTN ")
    expect("input method after the undo", field.im, "keyboard-us")


def double_shift_fixes_word(fw: Framework) -> None:
    field = Field(fw, CAP_SURROUNDING_TEXT)
    field.switch_to("keyboard-ru")
    field.type("hello")
    field.double_shift()
    expect("text", field.text, "hello")
    expect("input method", field.im, "keyboard-us")


def selection_converted(fw: Framework) -> None:
    field = Field(fw, CAP_SURROUNDING_TEXT | CAP_KEY_EVENT_ORDER_FIX)
    field.text = "ok ghbdtn vbh"  # pasted
    field.select_back(10)
    field.ic.Reset()  # as a toolkit does when the mouse selects
    field.double_shift()
    expect("received", field.received, ["delete -10 10", "commit 'привет мир'"])
    expect("text", field.text, "ok привет мир")
    expect("input method", field.im, "keyboard-ru")


def toggle_auto(fw: Framework) -> None:
    field = Field(fw)
    ini = fw.klavorant_dir / "klavorant.ini"
    field.key(KEY_CONTROL_L, EVDEV_OF_SYM[KEY_CONTROL_L])
    field.key(KEY_ALT_L, EVDEV_OF_SYM[KEY_ALT_L], CTRL)
    expect("Ctrl+Alt+A handled", field.tap(ord("a"), EVDEV["a"], CTRL | ALT), True)
    field.key(KEY_ALT_L, EVDEV_OF_SYM[KEY_ALT_L], CTRL | ALT, release=True)
    field.key(KEY_CONTROL_L, EVDEV_OF_SYM[KEY_CONTROL_L], CTRL, release=True)
    expect("settings file", ini.read_bytes(), b"lang=ru\r\nauto=0\r\nspell=1\r\nui=\r\nfullscreen=1\r\n")
    field.type("ghbdtn ")
    expect("no switch while off", field.text, "ghbdtn ")
    field.tap(ord("a"), EVDEV["a"], CTRL | ALT)
    expect("settings file", ini.read_bytes(), b"lang=ru\r\nauto=1\r\nspell=1\r\nui=\r\nfullscreen=1\r\n")


def unwritable_files(fw: Framework) -> None:
    # A file in the place of the folder: nothing can be saved, typing goes on.
    fw.klavorant_dir.write_text("")
    field = Field(fw)
    field.type("ghbdtn ")
    field.double_shift()
    expect("text after the undo", field.text, "ghbdtn ")
    field.type("ghbdtn ")
    expect("learned for the session", field.text, "ghbdtn ghbdtn ")
    if "cannot" not in fw.log():
        raise Failure("no warning in the log")


def program_rules(fw: Framework) -> None:
    terminal = Field(fw, CAP_KEY_EVENT_ORDER_FIX, program="kitty")
    terminal.type("helllo ghbdtn ")
    expect("nospell: layouts fixed, typos left", terminal.text, "helllo привет ")
    expect("input method", terminal.im, "keyboard-ru")
    terminal.close()

    vault = Field(fw, CAP_SURROUNDING_TEXT, program="KeePassXC")
    vault.type("ghbdtn helllo")
    vault.double_shift()
    expect("off: text", vault.text, "ghbdtn helllo")
    expect("Ctrl+Alt+A handled", vault.tap(ord("a"), EVDEV["a"], CTRL | ALT), False)
    expect("off: received", vault.received, [])
    expect("input method", vault.im, "keyboard-us")
    expect("settings file written", (fw.klavorant_dir / "klavorant.ini").exists(), False)
    vault.close()

    editor = Field(fw, CAP_KEY_EVENT_ORDER_FIX, program="gedit")
    editor.type("helllo ")
    expect("no rule", editor.text, "hello ")


def write_rules(fw: Framework) -> None:
    fw.klavorant_dir.mkdir()
    # Written by hand: any case, any line end.
    (fw.klavorant_dir / "programmy.txt").write_bytes(b"# rules\r\nnospell Kitty\noff keepassxc\r\nall gedit")


program_rules.before_start = write_rules  # type: ignore[attr-defined]


def rules_edited_without_restart(fw: Framework) -> None:
    rules = fw.klavorant_dir / "programmy.txt"
    field = Field(fw, CAP_KEY_EVENT_ORDER_FIX, program="gedit")
    field.type("helllo ")
    expect("no rules file", field.text, "hello ")
    expect("a rules file written", rules.exists(), False)
    rules.parent.mkdir(exist_ok=True)
    rules.write_bytes(b"manual gedit\n")
    # A key a second after the last look looks again.
    time.sleep(1.2)
    field.type("ghbdtn ")
    expect("manual: nothing fixed at the Space", field.text, "hello ghbdtn ")
    field.type("ghbdtn")
    field.double_shift()
    expect("manual: the double Shift fixes", field.text, "hello ghbdtn привет")
    field.switch_to("keyboard-us")
    rules.write_bytes(b"manual gedit\noff GEDIT\n")
    # A focus change looks at once.
    field.ic.FocusOut()
    field.ic.FocusIn()
    field.settle()
    before = len(field.received)
    field.type(" helllo ghbdtn")
    field.double_shift()
    expect("off", field.text, "hello ghbdtn привет helllo ghbdtn")
    expect("off: received", field.received[before:], [])


def log_names_no_keys_or_text(fw: Framework) -> None:
    # The framework's log at the addon's most verbose level: what a user who
    # turned it on to find a program's name would hand to anyone.
    field = Field(fw, CAP_SURROUNDING_TEXT | CAP_KEY_EVENT_ORDER_FIX)
    field.type("helllo ghbdtn ")
    field.double_shift()
    expect("text", field.text, "hello ghbdtn ")
    log = fw.log()
    if " acted on in " not in log:
        raise Failure("the log holds no line of the key handling: the level was not the most verbose")
    for text in ("ghbdtn", "привет", "helllo", "hello"):
        if text in log:
            raise Failure(f"the log names the text {text!r}")
    if re.search(r"\bkey\s+(0x)?[0-9a-fA-F]+\b", log):
        raise Failure("the log names a key")


SCENARIOS = {
    "ghbdtn_no_capability": wrong_layout(0, "BackSpace"),
    "ghbdtn_key_event_order_fix": wrong_layout(CAP_KEY_EVENT_ORDER_FIX, "BackSpace"),
    "ghbdtn_surrounding_text": wrong_layout(CAP_SURROUNDING_TEXT, "delete"),
    "ghbdtn_surrounding_text_order_fix": wrong_layout(CAP_SURROUNDING_TEXT | CAP_KEY_EVENT_ORDER_FIX, "delete"),
    "english_under_russian": english_under_russian,
    "typo": typo,
    "dictionary_word_kept": dictionary_word_kept,
    "password_field": secret_field(CAP_PASSWORD),
    "sensitive_field": secret_field(CAP_SENSITIVE),
    "undo_learns": undo_learns,
    "caps_lock_accident": caps_lock_accident,
    "double_shift_fixes_word": double_shift_fixes_word,
    "selection_converted": selection_converted,
    "ctrl_alt_a_saved": toggle_auto,
    "unwritable_files": unwritable_files,
    "program_rules": program_rules,
    "rules_edited_without_restart": rules_edited_without_restart,
    "log_names_no_keys_or_text": log_names_no_keys_or_text,
}


def main() -> int:
    build_dir = Path(sys.argv[1])
    names = sys.argv[2:] or list(SCENARIOS)
    failed = []
    micros: list[int] = []
    for name in names:
        fw = Framework(build_dir, keep=True)
        try:
            prepare = getattr(SCENARIOS[name], "before_start", None)
            if prepare:
                prepare(fw)
            with fw:
                if not fw.addon_loaded():
                    raise Failure("the klavorant addon is not loaded")
                SCENARIOS[name](fw)
                micros += fw.boundary_micros()
            fw.discard()
            print(f"ok   {name}")
        except Exception:  # noqa: BLE001 - every failure is reported with its scenario
            failed.append(name)
            print(f"FAIL {name}\n{traceback.format_exc()}\nframework log:\n{fw.log()}\nkept: {fw.root}")
    if micros:
        print(f"keys acted on: {len(micros)}, time in the callback: median {statistics.median(micros)} us, "
              f"max {max(micros)} us")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
