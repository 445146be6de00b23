#!/usr/bin/env python3
"""End-to-end scenarios of the real Klavorant.exe under Wine, as a user meets it.

    scenarios.py prepare BASE_DIR          make the Wine prefix the scenarios clone
    scenarios.py cleanup BASE_DIR          remove it
    scenarios.py list                      names of the scenarios
    scenarios.py run NAME --exe KLAVORANT.EXE --target TARGET_APP.EXE --probe WINDOW_PROBE.EXE --base BASE_DIR
                 [--out DIR]

Keys are typed with xdotool on the scenario's own Xvfb display, so they reach
the program's hook as real key events. The X keymap is US whatever the Wine
locale: with a Russian foreground layout the editor shows Latin letters for
the keys typed, and the program reads them as the Russian layout's letters.

A scenario waits for each fix to land before it types on: under Wine the
program's synthesized keys and keys typed meanwhile can interleave.
"""

from __future__ import annotations

import argparse
import random
import shutil
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (PROGRAM_TITLE, TARGET_TITLE, Failure, Session, create_base_prefix, end_prefix, run,  # noqa: E402
                     stays, wait_until, windows_path)

EN, RU, UK = 0x09, 0x19, 0x22
RU_LOCALE, UK_LOCALE, DE_LOCALE = "ru_RU.UTF-8", "uk_UA.UTF-8", "de_DE.UTF-8"

GREEN, GREEN_PRESSED = 0x2E9E4F, 0x247D3E
RED = 0xC9382C
SLATE = 0x2E3A50

EN_HELP = "\r\n".join([
    "Klavorant 2 — a keyboard layout fixer by Brennwick.",
    "",
    "• Just type: if a word was typed in the wrong keyboard layout, it is fixed after the space and the layout "
    "switches by itself.",
    "• Typos in words are corrected after the space as well.",
    "• Double Shift: fix the word you are typing; right after an automatic fix — undo it (the word is remembered "
    "and left alone from then on); if text is selected — fix the selection.",
    "• Ctrl+Alt+A — turn auto switching on or off (or the button below).",
    "• Ctrl+Alt+Q — close the program (or the window cross).",
    "• The «Start with the computer» button — so you don't have to start the program by hand every time.",
    "",
    "You can minimise the window: the program works while the window is open (minimised).",
])
EN_LABELS = {
    101: ("Auto switching: ON (click to turn off)", "Auto switching: OFF (click to turn on)"),
    102: ("Typo correction: ON (click to turn off)", "Typo correction: OFF (click to turn on)"),
    103: ("Start with the computer: ON (click to turn off)", "Start with the computer: OFF (click to turn on)"),
}
# For each interface language: its name, the language button's label and the
# label of the automatic-switching button while on.
UI_LANGUAGES = {
    "ru": ("Язык окна: Русский (нажми, чтобы сменить)", "Автопереключение: ВКЛ (нажми, чтобы выключить)"),
    "en": ("Window language: English (click to change)", "Auto switching: ON (click to turn off)"),
    "lt": ("Lango kalba: Lietuvių (spustelėkite, kad pakeistumėte)",
           "Automatinis perjungimas: ĮJUNGTA (spustelėkite, kad išjungtumėte)"),
    "uk": ("Мова вікна: Українська (натисни, щоб змінити)", "Автоперемикання: УВІМК (натисни, щоб вимкнути)"),
    "pl": ("Język okna: Polski (kliknij, aby zmienić)", "Automatyczne przełączanie: WŁ. (kliknij, aby wyłączyć)"),
    "de": ("Fenstersprache: Deutsch (klicken zum Wechseln)", "Automatisches Umschalten: EIN (klicken zum Ausschalten)"),
}
UI_CYCLE_FROM_RU = ["en", "lt", "uk", "pl", "de", "ru"]
# The second-language button's label for Russian in each interface language.
SECOND_RU_LABELS = {
    "ru": "Второй язык: русский (нажми, чтобы сменить)",
    "en": "Second language: Russian (click to change)",
    "lt": "Antroji kalba: rusų (spustelėkite, kad pakeistumėte)",
    "uk": "Друга мова: російська (натисни, щоб змінити)",
    "pl": "Drugi język: rosyjski (kliknij, aby zmienić)",
    "de": "Zweite Sprache: Russisch (klicken zum Wechseln)",
}
SECOND_LABELS = {"ru": SECOND_RU_LABELS["en"], "uk": "Second language: Ukrainian (click to change)"}
# With Russian and Ukrainian layouts both installed (the prepared prefix has
# them), both take part and the button names the preferred one.
BOTH_RU_LABELS = {
    "ru": "Русский и украинский, сначала русский (нажми, чтобы сменить)",
    "en": "Russian and Ukrainian, Russian first (click to change)",
    "lt": "Rusų ir ukrainiečių, pirmiausia rusų (spustelėkite, kad pakeistumėte)",
    "uk": "Російська й українська, спершу російська (натисни, щоб змінити)",
    "pl": "Rosyjski i ukraiński, najpierw rosyjski (kliknij, aby zmienić)",
    "de": "Russisch und Ukrainisch, zuerst Russisch (klicken zum Wechseln)",
}
BOTH_UK_LABEL = "Russian and Ukrainian, Ukrainian first (click to change)"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"

SCENARIOS = {}


def scenario(name: str, locale: str = "en_US.UTF-8", screen: tuple = (1280, 800)):
    def register(fn):
        SCENARIOS[name] = (fn, locale, screen)
        return fn

    return register


# ---------------------------------------------------------------- checks


def check(condition: bool, what: str):
    if not condition:
        raise Failure(what)


def wait_request(s: Session, language: int, count: int = 1):
    wait_until(lambda: s.requested_languages().count(language) >= count, 5,
               f"request no. {count} for layout language {language:#x} (got {s.requested_languages()})")


def ini(s: Session) -> bytes:
    return s.program_file("klavorant.ini") or b""


def wait_ini_line(s: Session, line: str):
    wait_until(lambda: line.encode() + b"\r\n" in ini(s), 5, f"klavorant.ini to hold {line!r} (it holds {ini(s)!r})")


def main_window(s: Session):
    return s.window("Klavorant2Wnd", PROGRAM_TITLE)


def wait_label(s: Session, ctrl_id: int, text: str):
    def matches():
        return main_window(s).child(ctrl_id).text == text

    try:
        wait_until(matches, 5, f"control {ctrl_id} to read {text!r}", interval=0.2)
    except Failure as e:
        raise Failure(f"{e}; it reads {main_window(s).child(ctrl_id).text!r}") from None


def button_colour(s: Session, ctrl_id: int) -> int:
    button = main_window(s).child(ctrl_id)
    # The label is drawn in the middle: sample the fill left of it.
    return s.pixel(s.screenshot("button"), button.screen[0] + 6, button.centre[1])


def wait_colour(s: Session, ctrl_id: int, colour: int):
    wait_until(lambda: button_colour(s, ctrl_id) == colour, 5, f"button {ctrl_id} to turn {colour:06X}", interval=0.2)


def click_button(s: Session, ctrl_id: int):
    x, y = main_window(s).child(ctrl_id).centre
    s.click(x, y)


def autostart_value(s: Session) -> str | None:
    done = run(["wine", "reg", "query", RUN_KEY, "/v", "Brennwick Klavorant"], s.env(), timeout=60, check=False)
    if done.returncode != 0:
        return None
    for line in done.stdout.decode(errors="replace").splitlines():
        if "Brennwick Klavorant" in line and "REG_SZ" in line:
            return line.split("REG_SZ", 1)[1].strip()
    return None


def quit_with(s: Session, *keys: str):
    s.key(*keys)
    code = s.wait_exit(s.program, 15)
    check(code == 0, f"Klavorant.exe ended with code {code} after {keys}")


# ---------------------------------------------------------------- typing


@scenario("english_keys_for_russian_word")
def english_keys_for_russian_word(s: Session):
    s.start_program()
    s.start_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")
    wait_request(s, RU)
    s.type("cat the ")
    s.text_stays("привет cat the ")
    check(s.requested_languages() == [RU], f"requests {s.requested_languages()}")
    print(f"program window after {s.startup_seconds:.2f} s")


@scenario("memory_after_typing")
def memory_after_typing(s: Session):
    # A measurement for people, not a limit: the figures go to the output
    # directory beside the editor's, the nearest thing to a plain program.
    s.start_program()
    s.start_target()
    s.type("ghbdtn vbh helllo ")
    s.wait_text("привет мир hello ")
    s.double_shift()
    s.wait_text("привет мир helllo ")
    # Let the program settle after the last fix before reading it.
    time.sleep(1)
    program, editor = s.memory_kib(s.program), s.memory_kib(s.target)
    lines = [f"{who}: resident {m['VmRSS']} KiB, private {m['RssAnon']} KiB, from files {m['RssFile']} KiB"
             for who, m in (("Klavorant.exe", program), ("editor", editor))]
    s.out_dir.mkdir(parents=True, exist_ok=True)
    (s.out_dir / "memory-after-typing.txt").write_text("\n".join(lines) + "\n")
    print("\n".join(lines))


@scenario("typo_with_russian_foreground", RU_LOCALE)
def typo_with_russian_foreground(s: Session):
    s.start_program()
    s.start_target()
    s.type("plhfcndeq ")  # the keys of "здраствуй"
    s.text_stays("здравствуй ")
    check(s.requested_languages() == [], f"no layout request expected, got {s.requested_languages()}")


@scenario("typo_with_english_foreground")
def typo_with_english_foreground(s: Session):
    s.start_program()
    s.start_target()
    s.type("helllo ")
    s.text_stays("hello ")
    check(s.requested_languages() == [], f"no layout request expected, got {s.requested_languages()}")


@scenario("russian_keys_for_english_word", RU_LOCALE)
def russian_keys_for_english_word(s: Session):
    s.start_program()
    s.start_target()
    # The keys H E L L O: "руддщ" in the Russian layout. The editor shows the
    # X keymap's letters, so the request proves the word was retyped.
    s.type("hello ")
    wait_request(s, EN)
    s.text_stays("hello ")


@scenario("ukrainian_second_language")
def ukrainian_second_language(s: Session):
    s.write_program_file("klavorant.ini", b"lang=uk\r\n")
    s.start_program()
    s.start_target()
    s.type("ghbdsn ")
    s.wait_text("привіт ")
    wait_request(s, UK)


@scenario("german_foreground_left_alone", DE_LOCALE)
def german_foreground_left_alone(s: Session):
    s.start_program()
    s.start_target()
    s.type("ghbdtn helllo ")
    s.text_stays("ghbdtn helllo ", 1.5)
    check(s.requested_languages() == [], f"no layout request expected, got {s.requested_languages()}")


# ---------------------------------------------------------------- typing at full speed
#
# What a fast typist types ends exactly as the same keys typed slowly leave it:
# keys typed while a fix is in flight wait and follow it, in order. Each entry
# is the keys as typed and the text they leave (checked at 200 ms a key).

RU_PARAGRAPH = ("Ghbdtn vbh - the cat sat on the mat, Vjcrdf cnjkbwf Hjccbb - GHBDTN VBH - Z nt,z k.,k. Hello world. ",
                "Привет мир - the cat sat on the mat, Москва столица России - ПРИВЕТ МИР - Я тебя люблю Hello world. ")
UK_PARAGRAPH = ("Ghbdsn cdsn - Rb]d cnjkbwz Erhf]yb - I like green tea, Vjz vfvf dljvf - Lzre. ",
                "Привіт світ - Київ столиця України - I like green tea, Моя мама вдома - Дякую ")


def type_fast(s: Session, parts: list[tuple[str, str, int]]):
    """Types each part at its pace (ms from one character to the next), one part a line,
    checking the text after each."""
    expected = ""
    for keys, text, pace_ms in parts:
        if expected:
            s.key("Return")
            expected += "\r\n"
            s.wait_text(expected)
        started = time.monotonic()
        # xdotool waits half its delay after the key-down and half after the key-up.
        s.type(keys, 2 * pace_ms)
        typed = time.monotonic() - started
        expected += text
        s.wait_text(expected, 30)
        print(f"{len(keys)} characters, {pace_ms} ms apart: typed in {typed:.2f} s "
              f"({1000 * typed / len(keys):.0f} ms a character), text exact")
    s.text_stays(expected)


@scenario("fast_typing_english_and_russian")
def fast_typing_english_and_russian(s: Session):
    s.start_program()
    s.start_target()
    type_fast(s, [
        ("Ghbdtn GHBDTN Vjcrdf ", "Привет ПРИВЕТ Москва ", 60),
        ("ghbdtn vbh ghbdtn vbh ", "привет мир привет мир ", 15),
        (*RU_PARAGRAPH, 60),
        (*RU_PARAGRAPH, 20),
    ])


@scenario("fast_typing_english_and_ukrainian")
def fast_typing_english_and_ukrainian(s: Session):
    s.write_program_file("klavorant.ini", b"lang=uk\r\n")
    s.start_program()
    s.start_target()
    type_fast(s, [(*UK_PARAGRAPH, 60), (*UK_PARAGRAPH, 20)])


@scenario("fast_typing_russian_foreground", RU_LOCALE)
def fast_typing_russian_foreground(s: Session):
    # Russian words typed right stay as typed (the editor shows the X keymap's
    # Latin letters for them); English words typed on the Russian layout are
    # erased and typed again as English, the same letters on screen.
    paragraph = "Ghbdtn vbh - hello world, Vjcrdf cnjkbwf - the weather is fine today. "
    s.start_program()
    s.start_target()
    type_fast(s, [(paragraph, paragraph, 60), (paragraph, paragraph, 20)])
    check(s.requested_languages().count(EN) >= 8, f"English requests: {s.requested_languages()}")


def password_text(s: Session) -> str | None:
    try:
        return (s.log.parent / (s.log.name + ".password")).read_bytes().decode("utf-8")
    except (FileNotFoundError, UnicodeDecodeError):
        return None


@scenario("password_field_left_alone")
def password_field_left_alone(s: Session):
    s.start_program()
    s.start_target()
    field = s.window("KlavorantE2ETarget", TARGET_TITLE).child(2)
    s.click(*field.centre)
    s.type("ghbdtn ")
    wait_until(lambda: password_text(s) == "ghbdtn ", 10,
               f"the password field to hold 'ghbdtn ' (it holds {password_text(s)!r})")
    stays(lambda: password_text(s) == "ghbdtn ", 1.5, f"the password field keeping 'ghbdtn ' ({password_text(s)!r})")
    check(s.requested_languages() == [], f"no layout request expected, got {s.requested_languages()}")
    # Back in the ordinary field the same keys are fixed.
    s.focus_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")
    check(password_text(s) == "ghbdtn ", f"the password field changed to {password_text(s)!r}")


# ---------------------------------------------------------------- three layouts
# The prepared prefix has English, Russian and Ukrainian layouts: every layout
# is read as itself. The editor shows the X keymap's Latin letters whatever
# the layout, so a word left alone stays in them, and a fix is known by its
# text and its layout request.


@scenario("three_layouts_ukrainian_foreground", UK_LOCALE)
def three_layouts_ukrainian_foreground(s: Session):
    s.write_program_file("klavorant.ini", b"lang=ru\r\nui=en\r\n")
    s.start_program()
    wait_label(s, 105, BOTH_RU_LABELS["en"])
    s.start_target()
    # привіт and ви праві typed right on the Ukrainian layout, Russian the
    # second language: nothing is retyped.
    s.type("ghbdsn db ghfds ")
    s.text_stays("ghbdsn db ghfds ", 1.5)
    check(s.requested_languages() == [], f"no layout request expected, got {s.requested_languages()}")
    # єто: a Russian word typed on the Ukrainian layout.
    s.type("'nj ")
    s.wait_text("ghbdsn db ghfds это ")
    wait_request(s, RU)


@scenario("three_layouts_russian_foreground", RU_LOCALE)
def three_layouts_russian_foreground(s: Session):
    s.write_program_file("klavorant.ini", b"lang=uk\r\nui=en\r\n")
    s.start_program()
    wait_label(s, 105, BOTH_UK_LABEL)
    s.start_target()
    # мы согласны typed right on the Russian layout, Ukrainian the second language.
    s.type("vs cjukfcys ")
    s.text_stays("vs cjukfcys ", 1.5)
    check(s.requested_languages() == [], f"no layout request expected, got {s.requested_languages()}")
    # привыт: Ukrainian typed on the Russian layout goes to the Ukrainian one,
    # and an undo brings back what was typed and the Russian layout.
    s.type("ghbdsn ")
    s.wait_text("vs cjukfcys привіт ")
    wait_request(s, UK)
    s.double_shift()
    s.wait_text("vs cjukfcys привыт ")
    wait_request(s, RU)
    wait_until(lambda: s.program_file("isklyucheniya.txt") == "привыт\r\n".encode(), 5,
               "the learned word in isklyucheniya.txt")


@scenario("three_layouts_english_keys")
def three_layouts_english_keys(s: Session):
    s.start_program()
    wait_label(s, 105, BOTH_RU_LABELS["en"])
    s.start_target()
    # Ukrainian words on English keys go to Ukrainian with Russian preferred.
    s.type("ghbdsn cmjujlys ")
    s.wait_text("привіт сьогодні ")
    wait_request(s, UK, 2)
    # Where both readings are words, the Ukrainian words before decide.
    s.type("cbcntvs ")
    s.wait_text("привіт сьогодні системі ")
    wait_request(s, UK, 3)
    # With Ukrainian preferred, Russian words still go to Russian.
    click_button(s, 105)
    wait_label(s, 105, BOTH_UK_LABEL)
    wait_ini_line(s, "lang=uk")
    s.focus_target()
    s.type("cjukfcys ")
    s.wait_text("привіт сьогодні системі согласны ")
    wait_request(s, RU)


# ---------------------------------------------------------------- double Shift and Pause


@scenario("undo_learns_the_word")
def undo_learns_the_word(s: Session):
    s.start_program()
    s.start_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")
    s.double_shift()
    s.wait_text("ghbdtn ")
    wait_request(s, EN)
    wait_until(lambda: s.program_file("isklyucheniya.txt") == b"ghbdtn\r\n", 5, "the learned word in isklyucheniya.txt")
    s.type("ghbdtn ")
    s.text_stays("ghbdtn ghbdtn ")

    quit_with(s, "ctrl+alt+q")
    s.start_program()
    s.focus_target()
    s.type("ghbdtn ")
    s.text_stays("ghbdtn ghbdtn ghbdtn ")
    check(s.program_file("isklyucheniya.txt") == b"ghbdtn\r\n", "the exceptions file changed after the restart")


@scenario("manual_fix_mid_word")
def manual_fix_mid_word(s: Session):
    s.start_program()
    s.start_target()
    s.type("ghbdtn")
    s.wait_text("ghbdtn")
    s.double_shift()
    s.text_stays("привет")
    wait_request(s, RU)
    s.type(" ghbdtn")
    s.wait_text("привет ghbdtn")
    s.key("Pause")
    s.text_stays("привет привет")
    wait_request(s, RU, 2)


@scenario("selection_converted_clipboard_kept")
def selection_converted_clipboard_kept(s: Session):
    s.set_clipboard("earlier clipboard text")
    s.start_program()
    s.start_target("ghbdtn vbh")
    s.key("shift+Home")
    s.double_shift()
    s.wait_text("привет мир")
    wait_until(lambda: s.clipboard() == "earlier clipboard text", 5,
               f"the earlier clipboard text to be back (clipboard: {s.clipboard()!r})", interval=0.2)
    s.text_stays("привет мир")
    # Windows refuses text put on a clipboard left without an owner.
    owner = s.clipboard_owner_class()
    check(owner == "Klavorant2Wnd", f"the clipboard's owner is {owner!r}, not the program's window")


def clipboard_formats(s: Session) -> list[tuple[str, str, str]]:
    """Every format on the clipboard in its order: number, name, bytes in hexadecimal."""
    return [tuple(line.split("\t")[1:4]) for line in s.probe_text("--clipboard-formats").splitlines()
            if line.startswith("format\t")]


# The formats by which the program marks its own restore as no new copy.
RESTORE_MARKS = {"ExcludeClipboardContentFromMonitorProcessing", "CanIncludeInClipboardHistory",
                 "CanUploadToCloudClipboard"}


def wait_clipboard_restored(s: Session, before: list, what: str):
    def restored():
        now = clipboard_formats(s)
        marks = {name for _, name, _ in now if name in RESTORE_MARKS}
        kept = [f for f in now if f[1] not in RESTORE_MARKS]
        return now if marks == RESTORE_MARKS and kept == before else None

    try:
        wait_until(restored, 10, what, interval=0.3)
    except Failure:
        raise Failure(f"{what}: before {before}, after {clipboard_formats(s)}")


@scenario("selection_converted_whole_clipboard_kept")
def selection_converted_whole_clipboard_kept(s: Session):
    s.start_program()
    s.probe_text("--fill-clipboard")
    before = clipboard_formats(s)
    names = [name for _, name, _ in before]
    numbers = [number for number, _, _ in before]
    check("Klavorant Test Range" in names and "13" in numbers and "15" in numbers,
          f"the clipboard holds text, a private format and a file list: {before}")
    check(not RESTORE_MARKS & set(names), f"no restore marks before the conversion: {before}")

    s.start_target("ghbdtn vbh")
    s.key("shift+Home")
    s.double_shift()
    s.wait_text("привет мир")
    wait_clipboard_restored(s, before, "the whole clipboard back after a conversion")

    # Over the limit nothing is typed, and the clipboard comes back all the same.
    s.target.terminate()
    s.target.wait(10)
    s.probe_text("--fill-clipboard")
    before = clipboard_formats(s)
    long_text = "z" * 4001
    s.start_target(long_text)
    # From the very end (the click that focused the editor put the caret
    # inside the text) to the very start: the edit control wraps the line, so
    # Home would reach only the last row.
    s.key("ctrl+End", "ctrl+shift+Home")
    s.double_shift()
    wait_clipboard_restored(s, before, "the whole clipboard back after a selection over the limit")
    s.text_stays(long_text)


@scenario("undo_after_more_spaces")
def undo_after_more_spaces(s: Session):
    s.start_program()
    s.start_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")
    s.type(" ")
    s.wait_text("привет  ")
    s.double_shift()
    s.text_stays("ghbdtn  ")
    wait_request(s, EN)


@scenario("short_word_goes_with_the_run")
def short_word_goes_with_the_run(s: Session):
    s.start_program()
    s.start_target()
    # The d alone is too short to judge: it waits for the word after it, and
    # both go to Russian in one fix.
    s.type("d vjcrdt ")
    s.wait_text("в москве ")
    wait_request(s, RU)
    s.double_shift()
    s.wait_text("d vjcrdt ")
    wait_request(s, EN)
    check(s.requested_languages() == [RU, EN], f"one fix and its undo, got requests {s.requested_languages()}")
    # The switched word is learned, not the short word that went with it.
    wait_until(lambda: s.program_file("isklyucheniya.txt") == b"vjcrdt\r\n", 5,
               "the switched word in isklyucheniya.txt")
    s.text_stays("d vjcrdt ")


@scenario("enter_commits_the_fix")
def enter_commits_the_fix(s: Session):
    s.start_program()
    s.start_target()
    s.type("abc ghbdtn")
    s.key("Return")
    s.wait_text("abc привет\r\n")
    # Nothing to undo and nothing selected: the double Shift changes nothing.
    s.double_shift()
    s.text_stays("abc привет\r\n", 1.5)


@scenario("tab_moves_the_focus_in_a_form")
def tab_moves_the_focus_in_a_form(s: Session):
    s.start_program()
    s.start_target(form=True)
    s.type("ghbdtn")
    s.key("Tab")
    s.wait_text("привет\n")
    s.type("cat")
    s.text_stays("привет\ncat")


@scenario("converted_selection_keeps_its_lines")
def converted_selection_keeps_its_lines(s: Session):
    s.start_program()
    s.start_target()
    s.key("ctrl+alt+a")
    wait_ini_line(s, "auto=0")
    s.type("ghbdtn")
    s.key("Return")
    s.type("vbh")
    s.wait_text("ghbdtn\r\nvbh")
    s.key("ctrl+shift+Home")
    s.double_shift()
    s.text_stays("привет\r\nмир")


# ---------------------------------------------------------------- hotkeys


@scenario("hotkeys_toggle_automatic_switching")
def hotkeys_toggle_automatic_switching(s: Session):
    s.start_program()
    s.start_target()
    s.key("ctrl+alt+a")
    wait_ini_line(s, "auto=0")
    wait_label(s, 101, EN_LABELS[101][1])
    s.type("ghbdtn ")
    s.text_stays("ghbdtn ")

    s.key("ctrl+alt+a")
    wait_ini_line(s, "auto=1")
    wait_label(s, 101, EN_LABELS[101][0])
    s.type("ghbdtn ")
    s.wait_text("ghbdtn привет ")

    s.key("ctrl+Break")
    wait_ini_line(s, "auto=0")
    s.type("ghbdtn ")
    s.text_stays("ghbdtn привет ghbdtn ")
    s.key("ctrl+Break")
    wait_ini_line(s, "auto=1")
    s.type("ghbdtn ")
    s.wait_text("ghbdtn привет ghbdtn привет ")


@scenario("hotkeys_quit")
def hotkeys_quit(s: Session):
    # Keys reach Wine, and so the hook, only while one of its windows has the focus.
    s.start_program()
    s.start_target()
    quit_with(s, "ctrl+alt+q")
    s.start_program()
    s.focus_target()
    quit_with(s, "shift+ctrl+Break")
    s.type("ghbdtn ")
    s.text_stays("ghbdtn ")
    check(s.program_file("klavorant.ini") is None, "quitting wrote klavorant.ini")


@scenario("second_start_refused", RU_LOCALE)
def second_start_refused(s: Session):
    s.start_program()
    second = s.start_program(wait=False)
    box = s.window("#32770", "Klavorant 2", timeout=20)
    texts = [c.text for c in box.children if c.cls.lower() == "static"]
    check("Klavorant 2 is already running." in texts, f"the box reads {texts}")
    check(second.poll() is None, "the second copy ended before its box was closed")
    s.start_target()
    s.type("hello ")  # the keys of "руддщ": the first copy still fixes it
    wait_request(s, EN)
    box_windows = s.find_windows("^Klavorant 2$")
    check(len(box_windows) == 1, f"expected one box window on X, found {box_windows}")
    s.xdotool("windowfocus", "--sync", box_windows[0])
    time.sleep(0.3)
    s.key("Return")
    code = s.wait_exit(second, 15)
    check(code == 0, f"the second copy ended with code {code}")
    check(s.program.poll() is None, "the first copy ended with the second")
    windows = [w for w in s.probe() if w.cls == "Klavorant2Wnd"]
    check(len(windows) == 1, f"expected one main window, found {len(windows)}")


# ---------------------------------------------------------------- the window


@scenario("window_layout_and_colours")
def window_layout_and_colours(s: Session):
    s.start_program()
    w = main_window(s)
    l, t, r, b = w.rect
    check((r - l, b - t) == (560, 612), f"window size {(r - l, b - t)}")
    expected = [
        (100, "static", EN_HELP, (16, 12, 531, 282)),
        (101, "button", EN_LABELS[101][0], (16, 295, 531, 335)),
        (102, "button", EN_LABELS[102][0], (16, 345, 531, 385)),
        (103, "button", EN_LABELS[103][1], (16, 395, 531, 435)),
        (104, "button", UI_LANGUAGES["en"][0], (16, 445, 531, 485)),
        (105, "button", BOTH_RU_LABELS["en"], (16, 495, 531, 535)),
    ]
    for ctrl_id, cls, text, client in expected:
        c = w.child(ctrl_id)
        check(c.cls.lower() == cls, f"control {ctrl_id} is a {c.cls}")
        check(c.text == text, f"control {ctrl_id} reads {c.text!r}, expected {text!r}")
        check(c.client == client, f"control {ctrl_id} at {c.client}, expected {client}")
    shot = s.screenshot("window")
    for ctrl_id, colour in ((101, GREEN), (102, GREEN), (103, RED), (104, SLATE), (105, SLATE)):
        c = w.child(ctrl_id)
        got = s.pixel(shot, c.screen[0] + 6, c.centre[1])
        check(got == colour, f"button {ctrl_id} is {got:06X}, expected {colour:06X}")

    # Held down, the green button darkens; released, it is a click.
    x, y = w.child(101).centre
    s.xdotool("mousemove", str(x), str(y), "mousedown", "1")
    try:
        wait_colour(s, 101, GREEN_PRESSED)
    finally:
        s.xdotool("mouseup", "1")
    wait_ini_line(s, "auto=0")
    wait_label(s, 101, EN_LABELS[101][1])
    wait_colour(s, 101, RED)


@scenario("window_typo_button")
def window_typo_button(s: Session):
    s.start_program()
    s.start_target()
    click_button(s, 102)
    wait_ini_line(s, "spell=0")
    check(ini(s) == b"lang=ru\r\nauto=1\r\nspell=0\r\nui=en\r\nfullscreen=1\r\n", f"klavorant.ini holds {ini(s)!r}")
    wait_label(s, 102, EN_LABELS[102][1])
    wait_colour(s, 102, RED)
    s.focus_target()
    s.type("helllo ")
    s.text_stays("helllo ")

    click_button(s, 102)
    wait_ini_line(s, "spell=1")
    wait_label(s, 102, EN_LABELS[102][0])
    wait_colour(s, 102, GREEN)
    s.focus_target()
    s.type("helllo ")
    s.wait_text("helllo hello ")


@scenario("window_language_cycle", RU_LOCALE)
def window_language_cycle(s: Session):
    s.start_program()
    w = main_window(s)
    check(w.child(104).text == UI_LANGUAGES["ru"][0], f"detected interface: {w.child(104).text!r}")
    check(w.child(101).text == UI_LANGUAGES["ru"][1], f"auto button: {w.child(101).text!r}")
    # Russian and Ukrainian layouts both installed: the Russian interface picks Russian.
    check(w.child(105).text == BOTH_RU_LABELS["ru"], f"second language: {w.child(105).text!r}")
    ru_help = w.child(100).text
    check(ru_help.startswith("Klavorant 2 — наша «Лунтира» от Brennwick."), f"help: {ru_help[:60]!r}")
    for code in UI_CYCLE_FROM_RU:
        click_button(s, 104)
        wait_ini_line(s, f"ui={code}")
        wait_label(s, 104, UI_LANGUAGES[code][0])
        w = main_window(s)
        check(w.child(101).text == UI_LANGUAGES[code][1], f"{code}: auto button reads {w.child(101).text!r}")
        check(w.child(105).text == BOTH_RU_LABELS[code], f"{code}: second language reads {w.child(105).text!r}")
        check(w.title == PROGRAM_TITLE, f"title changed to {w.title!r}")
        if code == "en":
            check(w.child(100).text == EN_HELP, f"English help: {w.child(100).text[:60]!r}")
    check(main_window(s).child(100).text == ru_help, "the help text did not come back to Russian")


@scenario("modal_box_keeps_the_program_working")
def modal_box_keeps_the_program_working(s: Session):
    # Without the Run key the autostart entry cannot be written: the start
    # button opens its warning box, whose modal loop runs on the program's one
    # thread until the user closes it. The program works on meanwhile.
    run(["wine", "reg", "delete", RUN_KEY, "/f"], s.env(), timeout=60, check=False)
    s.start_program()
    s.start_target()
    click_button(s, 103)
    box = s.window("#32770", "Klavorant 2", timeout=20)
    texts = [c.text for c in box.children if c.cls.lower() == "static"]
    check(any(t.startswith("Could not change the autostart setting.") for t in texts), f"the box reads {texts}")

    s.focus_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")
    wait_request(s, RU)
    s.key("ctrl+alt+a")
    wait_ini_line(s, "auto=0")
    wait_label(s, 101, EN_LABELS[101][1])
    s.type("ghbdtn ")
    s.text_stays("привет ghbdtn ")
    check(any(w.cls == "#32770" for w in s.probe()), "the warning box closed by itself")

    box_windows = s.find_windows("^Klavorant 2$")
    check(len(box_windows) == 1, f"expected one box window on X, found {box_windows}")
    s.xdotool("windowfocus", "--sync", box_windows[0])
    time.sleep(0.3)
    s.key("Return")
    wait_until(lambda: not any(w.cls == "#32770" for w in s.probe()), 10, "the warning box to close", interval=0.2)
    check(s.program.poll() is None, "the program ended with its box")


@scenario("window_autostart_button")
def window_autostart_button(s: Session):
    s.start_program()
    check(autostart_value(s) is None, "a Run value exists before the click")
    click_button(s, 103)
    wait_label(s, 103, EN_LABELS[103][0])
    value = autostart_value(s)
    check(value == f'"{windows_path(s.exe)}"', f"Run value {value!r}")
    wait_colour(s, 103, GREEN)
    click_button(s, 103)
    wait_label(s, 103, EN_LABELS[103][1])
    check(autostart_value(s) is None, "the Run value is still there")
    wait_colour(s, 103, RED)
    check(s.program_file("klavorant.ini") is None, "the autostart button wrote klavorant.ini")


# ---------------------------------------------------------------- high DPI


def scaled(pixels: int, dpi: int) -> int:
    """A length of the 96-DPI design at this DPI, halves rounded away from zero."""
    sign = -1 if pixels < 0 else 1
    return sign * ((abs(pixels) * dpi + 48) // 96)


def design_at(dpi: int) -> dict:
    """Outer window size and each control's client rectangle at this DPI."""
    x, width = scaled(16, dpi), scaled(515, dpi)
    places = {100: (scaled(12, dpi), scaled(270, dpi))}
    for i, ctrl_id in enumerate((101, 102, 103, 104, 105)):
        places[ctrl_id] = (scaled(295 + 50 * i, dpi), scaled(40, dpi))
    return {
        "window": (scaled(560, dpi), scaled(612, dpi)),
        "controls": {i: (x, y, x + width, y + h) for i, (y, h) in places.items()},
    }


def ink_box(s: Session, shot: Path, area: tuple, is_ink, hidden: list) -> tuple[int, int]:
    """Width and height of the smallest box around the pixels of the area that is_ink accepts.

    Pixels inside the hidden rectangles (other windows on top) do not count.
    """
    l, t, r, b = area
    width = r - l
    xs, ys = [], []
    for i, colour in enumerate(s.colours(shot, area)):
        x, y = l + i % width, t + i // width
        if is_ink(colour) and not any(hl <= x < hr and ht <= y < hb for hl, ht, hr, hb in hidden):
            xs.append(x)
            ys.append(y)
    check(bool(xs), f"no text drawn in {area}")
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def white_text(colour: int) -> bool:
    # White labels on the coloured fill: every channel high.
    return min((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF) >= 0xB0


def dark_text(colour: int) -> bool:
    # Black help text on the grey button face.
    return max((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF) < 0x60


def set_dpi(s: Session, dpi: int):
    run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
         "/f"], s.env(), timeout=60)


@scenario("window_scales_with_dpi", screen=(1600, 1200))
def window_scales_with_dpi(s: Session):
    # The same program at 96 and at 144 DPI (150 %), the prefix restarted in
    # between so that every process reads the new setting.
    measured = {}
    for dpi in (96, 144):
        if dpi != 96:
            end_prefix(s.prefix)
            set_dpi(s, dpi)
        s.start_program()
        w = main_window(s)
        want = design_at(dpi)
        l, t, r, b = w.rect
        check((r - l, b - t) == want["window"], f"{dpi} DPI: window size {(r - l, b - t)}, expected {want['window']}")
        for ctrl_id, client in want["controls"].items():
            got = w.child(ctrl_id).client
            check(got == client, f"{dpi} DPI: control {ctrl_id} at {got}, expected {client}")
        shot = s.screenshot(f"dpi-{dpi}")
        kept = s.keep_picture(shot, w.rect, f"window-{dpi}dpi.png")
        print(f"{dpi} DPI: window {r - l} x {b - t}, screenshot {kept}")
        button, last = w.child(101), w.child(105)
        check(s.pixel(shot, button.screen[0] + scaled(6, dpi), button.centre[1]) == GREEN,
              f"{dpi} DPI: the first button is not green")
        check(s.pixel(shot, last.screen[0] + scaled(6, dpi), last.centre[1]) == SLATE,
              f"{dpi} DPI: the second-language button is not slate")
        # Wine shows its own notification area in the top left corner, over
        # the help text's first words.
        hidden = [t.rect for t in s.probe() if t.cls == TRAY_CLASS]
        measured[dpi] = {
            "button label": ink_box(s, shot, button.screen, white_text, hidden),
            "second-language label": ink_box(s, shot, last.screen, white_text, hidden),
            "help text": ink_box(s, shot, w.child(100).screen, dark_text, hidden),
        }
    for what in measured[96]:
        (w96, h96), (w144, h144) = measured[96][what], measured[144][what]
        print(f"{what}: {w96} x {h96} at 96 DPI, {w144} x {h144} at 144 DPI")
        for name, small, large in (("width", w96, w144), ("height", h96, h144)):
            check(1.35 <= large / small <= 1.65, f"{what}: {name} grew {large / small:.2f} times, not about 1.5")


# ---------------------------------------------------------------- notification-area icon

SLATE_ICON, GREY_ICON = 0x2E3A50, 0x808080  # the backgrounds of the colour and the grey icon
TRAY_CLASS, TRAY_ICON_CLASS = "__winex11_standalone_tray", "__winex11_tray_icon"


def tray_icons(windows) -> list:
    """The icons of Wine's own notification area (shown when X has no tray of its own)."""
    return [c for w in windows if w.cls == TRAY_CLASS for c in w.children if c.cls == TRAY_ICON_CLASS]


def tray_icon(s: Session):
    return wait_until(lambda: (tray_icons(s.probe()) or [None])[0], 10, "the icon in the notification area",
                      interval=0.2)


def icon_look(s: Session) -> str:
    pixels = s.colours(s.screenshot("icon"), tray_icon(s).screen)
    colour, grey = pixels.count(SLATE_ICON), pixels.count(GREY_ICON)
    return "colour" if colour > 20 and grey == 0 else "grey" if grey > 20 and colour == 0 else f"{colour}/{grey}"


def wait_icon(s: Session, look: str):
    wait_until(lambda: icon_look(s) == look, 10, f"the icon to be in {look} (it is {icon_look(s)})", interval=0.2)


def tray_menu_click(s: Session, which: str):
    """Opens the icon's menu with a right click and clicks its first or last item."""
    x, y = tray_icon(s).centre
    s.xdotool("mousemove", str(x), str(y), "click", "3")
    menu = wait_until(lambda: next((w for w in s.probe() if w.cls == "#32768"), None), 10, "the icon's menu",
                      interval=0.2)
    l, t, r, b = menu.rect
    # A few pixels inside the frame is inside the first or the last item
    # whatever the font.
    s.xdotool("mousemove", str((l + r) // 2), str(t + 8 if which == "first" else b - 8), "click", "1")


@scenario("tray_icon")
def tray_icon_scenario(s: Session):
    s.start_program()
    wait_icon(s, "colour")
    s.start_target()

    # The hotkey, the button and the menu all turn it grey or back.
    s.key("ctrl+alt+a")
    wait_ini_line(s, "auto=0")
    wait_icon(s, "grey")
    click_button(s, 101)
    wait_ini_line(s, "auto=1")
    wait_icon(s, "colour")
    tray_menu_click(s, "first")  # automatic switching, as its button
    wait_ini_line(s, "auto=0")
    wait_label(s, 101, EN_LABELS[101][1])
    wait_icon(s, "grey")
    s.focus_target()
    s.type("ghbdtn ")
    s.text_stays("ghbdtn ")

    # A left click brings the minimised window back.
    s.probe("--minimise", "Klavorant2Wnd")
    wait_until(lambda: main_window(s).rect[0] < -10000, 10, "the window to be minimised", interval=0.2)
    x, y = tray_icon(s).centre
    s.click(x, y)
    wait_until(lambda: main_window(s).rect[:2] == (0, 0), 10, "the window to be restored", interval=0.2)

    # Explorer gone and back: the icon comes back, still grey.
    check(tray_icons(s.probe("--drop-icons", "Klavorant2Wnd")) == [], "the icon survived being dropped")
    check(tray_icons(s.probe("--taskbar-created")) != [], "the icon did not come back on TaskbarCreated")
    wait_icon(s, "grey")

    tray_menu_click(s, "last")  # close the program
    code = s.wait_exit(s.program, 15)
    check(code == 0, f"Klavorant.exe ended with code {code} after the menu's quit")
    wait_until(lambda: tray_icons(s.probe()) == [], 10, "the icon to go with the program", interval=0.2)


@scenario("session_changes_forget_the_word")
def session_changes_forget_the_word(s: Session):
    # Locking, unlocking and resuming each end the word being typed: keys of
    # it may have gone where the hooks do not see them. Unlocking and resuming
    # put the hooks in again: words typed after them are fixed, and so each
    # key is recorded once (two hooks of a kind would record it twice). A
    # session event the program does not act on leaves the word whole.
    s.start_program()
    s.start_target()
    text = ""
    for event in ("lock", "unlock", "resume", "connect"):
        s.type("ghb")
        s.wait_text(text + "ghb")  # the hook has seen the keys
        s.probe("--session", "Klavorant2Wnd", event)
        s.type("dtn ")
        text += "привет " if event == "connect" else "ghbdtn "
        s.text_stays(text)
    check(s.requested_languages() == [RU], f"requests {s.requested_languages()}")
    s.type("vbh ")
    s.text_stays(text + "мир ")


# ---------------------------------------------------------------- the second language


def menu_rows(s: Session, menu, shot: Path) -> list[tuple[int, int]]:
    """Top and bottom of each text item of an open menu, from a screenshot.

    Rows that differ from the menu's background make bands: a text item's
    letters (or its highlight) make one band each, a separator's etched line
    one too thin to count.
    """
    l, t, r, b = menu.rect
    area = (l + 3, t + 3, r - 3, b - 3)
    width = area[2] - area[0]
    pixels = s.colours(shot, area)
    background = max(set(pixels), key=pixels.count)
    rows = [any(p != background for p in pixels[y * width:(y + 1) * width]) for y in range(area[3] - area[1])]
    bands, start = [], None
    for y, marked in enumerate(rows + [False]):
        if marked and start is None:
            start = y
        elif not marked and start is not None:
            if y - start >= 5:
                bands.append((area[1] + start, area[1] + y))
            start = None
    return bands


def tray_menu_choose(s: Session, from_bottom: int, keep: str | None = None):
    """Opens the icon's menu and clicks the text item that many items above the last (0: the last).

    With keep, a picture of the open menu is kept under that name.
    """
    x, y = tray_icon(s).centre
    s.xdotool("mousemove", str(x), str(y), "click", "3")
    menu = wait_until(lambda: next((w for w in s.probe() if w.cls == "#32768"), None), 10, "the icon's menu",
                      interval=0.2)
    # Away from the menu, so that no item is highlighted on the picture.
    s.xdotool("mousemove", str(menu.rect[2] + 40), str(menu.rect[3] + 40))
    time.sleep(0.3)
    shot = s.screenshot("menu")
    if keep:
        s.keep_picture(shot, menu.rect, keep)
    rows = menu_rows(s, menu, shot)
    check(len(rows) > from_bottom, f"the menu shows {len(rows)} items: {rows}")
    top, bottom = rows[-1 - from_bottom]
    s.xdotool("mousemove", str((menu.rect[0] + menu.rect[2]) // 2), str((top + bottom) // 2), "click", "1")


# The radio items of the menu, counted from its last item: quit at the
# bottom, the learned words and the window above it, then Ukrainian, then
# Russian.
MENU_SECOND_UK, MENU_SECOND_RU = 3, 4


@scenario("second_language_chosen_and_switched")
def second_language_chosen_and_switched(s: Session):
    # A Ukrainian typist's desktop: English and Ukrainian layouts, no Russian,
    # an English interface, and no settings file yet.
    run(["wine", "reg", "delete", r"HKLM\System\CurrentControlSet\Control\Keyboard Layouts\00000419", "/f"], s.env(),
        timeout=60)
    s.start_program()
    wait_label(s, 105, SECOND_LABELS["uk"])
    s.start_target()
    s.type("ghbdsn cmjujlys ")
    s.wait_text("привіт сьогодні ")
    wait_request(s, UK, 2)
    check(s.program_file("klavorant.ini") is None, "the first start wrote klavorant.ini by itself")
    text = "привіт сьогодні "

    def switched(lang: str, word: str):
        nonlocal text
        wait_ini_line(s, f"lang={lang}")
        check(ini(s) == f"lang={lang}\r\nauto=1\r\nspell=1\r\nui=en\r\nfullscreen=1\r\n".encode(), f"klavorant.ini holds {ini(s)!r}")
        wait_label(s, 105, SECOND_LABELS[lang])
        # The same keys read with the new language: Russian reads ы,
        # Ukrainian і.
        s.focus_target()
        s.type("lsv ")
        text += word + " "
        s.wait_text(text)

    for how in ("button", "menu"):
        for lang, word in (("ru", "дым"), ("uk", "дім")):
            if how == "button":
                click_button(s, 105)
            else:
                tray_menu_choose(s, MENU_SECOND_RU if lang == "ru" else MENU_SECOND_UK,
                                 keep="tray-menu-ukrainian.png" if lang == "ru" else None)
            switched(lang, word)
    # Choosing the language in use changes nothing.
    before = ini(s)
    tray_menu_choose(s, MENU_SECOND_UK)
    s.focus_target()
    s.type("lsv ")
    s.wait_text(text + "дім ")
    check(ini(s) == before, f"klavorant.ini changed to {ini(s)!r}")
    shot = s.screenshot("window")
    s.keep_picture(shot, main_window(s).rect, "second-language-ukrainian.png")


# ---------------------------------------------------------------- bad files


@scenario("settings_file_of_garbage")
def settings_file_of_garbage(s: Session):
    s.write_program_file("klavorant.ini", random.Random(2).randbytes(20000))
    s.write_program_file("isklyucheniya.txt", random.Random(3).randbytes(5000))
    s.start_program()
    s.start_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")
    s.type("helllo ")
    s.wait_text("привет hello ")


@scenario("settings_file_with_long_line")
def settings_file_with_long_line(s: Session):
    # Reading stops at the first line over 65,535 bytes: spell=0 before it
    # counts, auto=0 after it does not.
    s.write_program_file("klavorant.ini", b"spell=0\r\n" + b"x" * 70000 + b"\r\nauto=0\r\n")
    s.start_program()
    s.start_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")
    s.type("helllo ")
    s.text_stays("привет helllo ")


@scenario("unwritable_directory")
def unwritable_directory(s: Session):
    how = s.make_unwritable(s.program_dir)
    print(f"program directory made unwritable by {how}")
    s.start_program()
    s.start_target()
    click_button(s, 102)
    wait_label(s, 102, EN_LABELS[102][1])
    s.focus_target()
    s.type("helllo ")
    s.text_stays("helllo ")
    s.type("ghbdtn ")
    s.wait_text("helllo привет ")
    s.double_shift()
    s.wait_text("helllo ghbdtn ")
    s.type("ghbdtn ")
    s.text_stays("helllo ghbdtn ghbdtn ")
    for name in ("klavorant.ini", "isklyucheniya.txt"):
        check(s.program_file(name) is None, f"{name} was written")


# ---------------------------------------------------------------- rules per program


def rules_file(s: Session) -> bytes:
    return s.program_file("programmy.txt") or b""


def start_other(s: Session, cmd: list, title_regex: str, what: str) -> str:
    """Starts another program of the prefix, clear of the editor and the program's window, and clicks into it."""
    before = set(s.find_windows(title_regex))
    s.spawn(cmd, cwd=s.root)
    wid = wait_until(lambda: (sorted(set(s.find_windows(title_regex)) - before) or [None])[0], 30, what)
    s.xdotool("windowmove", "--sync", wid, "620", "380", check=False)
    s.xdotool("windowraise", wid)
    s.xdotool("windowfocus", "--sync", wid)
    s.xdotool("mousemove", "--window", wid, "120", "90", "click", "1")
    wait_until(lambda: s.xdotool("getwindowfocus") == wid, 5, f"focus on {what}")
    time.sleep(0.3)
    return wid


def start_notepad(s: Session) -> str:
    return start_other(s, ["wine", "notepad"], "Notepad$", "Notepad")


def notepad_text(s: Session) -> str | None:
    for w in s.probe("--asked-text"):
        if w.cls == "Notepad":
            return next((c.text for c in w.children if c.cls.lower() == "edit"), None)
    return None


def wait_notepad(s: Session, expected: str, duration: float = 1.0):
    wait_until(lambda: notepad_text(s) == expected, 10,
               f"Notepad to show {expected!r} (it shows {notepad_text(s)!r})", interval=0.2)
    stays(lambda: notepad_text(s) == expected, duration, f"Notepad keeping {expected!r} ({notepad_text(s)!r})",
          interval=0.2)


def notepad_in_mode(s: Session, mode: str):
    """With MODE notepad.exe in the rules, the project's editor, which has no rule, still gets every fix."""
    s.write_program_file("programmy.txt", f"# mine\r\n{mode} notepad.exe\r\n".encode())
    s.start_program()
    s.start_target()
    s.type("ghbdtn helllo ")
    s.wait_text("привет hello ")
    start_notepad(s)
    s.type("ghbdtn ")
    time.sleep(0.3)  # each fix lands before the next word is typed
    s.type("helllo ")
    check(rules_file(s) == f"# mine\r\n{mode} notepad.exe\r\n".encode(), f"the rules file changed: {rules_file(s)!r}")


@scenario("rules_manual_in_notepad")
def rules_manual_in_notepad(s: Session):
    notepad_in_mode(s, "manual")
    wait_notepad(s, "ghbdtn helllo ")
    s.type("ghbdtn")
    s.double_shift()
    wait_notepad(s, "ghbdtn helllo привет")


@scenario("rules_nospell_in_notepad")
def rules_nospell_in_notepad(s: Session):
    notepad_in_mode(s, "nospell")
    wait_notepad(s, "привет helllo ")


@scenario("rules_off_in_notepad")
def rules_off_in_notepad(s: Session):
    notepad_in_mode(s, "off")
    wait_notepad(s, "ghbdtn helllo ")
    s.type("ghbdtn")
    s.double_shift()
    wait_notepad(s, "ghbdtn helllo ghbdtn", duration=1.5)


def console_file(s: Session, name: str) -> bytes | None:
    p = s.prefix / "drive_c" / name
    return p.read_bytes() if p.is_file() else None


@scenario("console_keeps_code_and_never_erases")
def console_keeps_code_and_never_erases(s: Session):
    s.start_program()
    wait_until(lambda: b"nospell <console>\r\n" in rules_file(s), 10, "the default rules to be written")
    start_other(s, ["wine", "wineconsole", "cmd"], r"cmd\.exe$", "the console")
    s.type("echo lineno esac docstring> C:\\o.txt")
    s.key("Return")
    wait_until(lambda: console_file(s, "o.txt") is not None, 10, "cmd to write o.txt")
    time.sleep(0.3)
    check(console_file(s, "o.txt") == b"lineno esac docstring\r\n", f"o.txt holds {console_file(s, 'o.txt')!r}")
    # A wrong-layout word: fixed where the console takes the fix, and erased never.
    s.type("echo ghbdtn vbh ")
    time.sleep(1.0)
    s.type("> C:\\p.txt")
    s.key("Return")
    wait_until(lambda: console_file(s, "p.txt") is not None, 10, "cmd to write p.txt")
    time.sleep(0.3)
    written = console_file(s, "p.txt")
    # cmd writes its OEM code page: 866 for the Russian words.
    fixed = "привет мир \r\n".encode("cp866")
    check(written in (b"ghbdtn vbh \r\n", fixed), f"p.txt holds {written!r}")
    print(f"the console kept {'the words as typed' if written != fixed else 'the fixed words'}: {written!r}")
    # A rule changed by hand counts without a restart (within a second), and a
    # fix the console's keys can type arrives whole: Backspaces and letters.
    s.write_program_file("programmy.txt", b"all <console>\r\n")
    time.sleep(1.5)
    s.type("echo helllo ")
    time.sleep(1.0)
    s.type("> C:\\q.txt")
    s.key("Return")
    wait_until(lambda: console_file(s, "q.txt") is not None, 10, "cmd to write q.txt")
    time.sleep(0.3)
    check(console_file(s, "q.txt") == b"hello \r\n", f"q.txt holds {console_file(s, 'q.txt')!r}")


# The icon's menu as Wine draws it in the scenarios' prefix: items 16 pixels
# high, separators 9, a frame of 3 around them.
MENU_ITEM, MENU_SEPARATOR, MENU_FRAME = 16, 9, 3


def menu_choose(s: Session, item: int, separators_before: int):
    """Opens the icon's menu and clicks its item of that index (separators not counted)."""
    x, y = tray_icon(s).centre
    s.xdotool("mousemove", str(x), str(y), "click", "3")
    menu = wait_until(lambda: next((w for w in s.probe() if w.cls == "#32768"), None), 10, "the icon's menu",
                      interval=0.2)
    l, t, r, b = menu.rect
    # Fourteen items and four separators; a menu of another height is drawn otherwise.
    check(b - t == 2 * MENU_FRAME + 14 * MENU_ITEM + 4 * MENU_SEPARATOR, f"the menu is {b - t} pixels high")
    middle = t + MENU_FRAME + MENU_ITEM // 2 + item * MENU_ITEM + separators_before * MENU_SEPARATOR
    s.xdotool("mousemove", str((l + r) // 2), str(middle), "click", "1")


@scenario("rules_from_the_menu")
def rules_from_the_menu(s: Session):
    original = b"# mine\r\nsometimes notepad.exe\r\nnospell Code.exe\r\n\xff\xfe junk\r\noff KeePass.exe"
    s.write_program_file("programmy.txt", original)
    s.start_program()
    start_notepad(s)
    s.type("ghbdtn ")
    wait_notepad(s, "привет ", duration=0.3)
    # Items: the four switches, a separator, fix everything, layouts only,
    # by double Shift only, not at all, the rules file, then the second
    # languages, the window, the learned words and quit.
    menu_choose(s, 7, 1)
    wait_until(lambda: rules_file(s) != original, 10, "the menu to write the rules file")
    check(rules_file(s) == original + b"\r\noff notepad.exe\r\n", f"the rules file holds {rules_file(s)!r}")
    start_notepad(s)
    s.type("ghbdtn ")
    s.double_shift()
    wait_notepad(s, "ghbdtn ", duration=1.0)
    # Layouts only: the line just written is rewritten in place.
    menu_choose(s, 5, 1)
    wait_until(lambda: rules_file(s).endswith(b"nospell notepad.exe\r\n"), 10,
               f"the menu to rewrite the rule (the file holds {rules_file(s)!r})")
    check(rules_file(s) == original + b"\r\nnospell notepad.exe\r\n", f"the rules file holds {rules_file(s)!r}")


@scenario("rules_leave_the_other_files_as_they_were")
def rules_leave_the_other_files_as_they_were(s: Session):
    s.write_program_file("klavorant.ini", b"lang=ru\r\nauto=1\r\nspell=1\r\nui=en\r\n")
    s.write_program_file("isklyucheniya.txt", b"foo\r\nbar")
    s.start_program()
    s.start_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")
    s.double_shift()  # undo: the word is learned
    s.wait_text("ghbdtn ")
    s.key("ctrl+alt+a")
    wait_ini_line(s, "auto=0")
    s.key("ctrl+alt+a")
    wait_ini_line(s, "auto=1")
    wait_until(lambda: s.program_file("isklyucheniya.txt") != b"foo\r\nbar", 5, "the exceptions file to grow")
    check(s.program_file("isklyucheniya.txt") == b"foo\r\nbar\r\nghbdtn\r\n",
          f"the exceptions file holds {s.program_file('isklyucheniya.txt')!r}")
    keys = sorted(line.split(b"=")[0] for line in ini(s).split(b"\r\n") if line)
    check(keys == [b"auto", b"fullscreen", b"lang", b"spell", b"ui"], f"klavorant.ini holds {ini(s)!r}")
    check(rules_file(s).startswith(b"# Klavorant 2: rules per program."), "no default rules file written")


# ---------------------------------------------------------------- learned words and Caps Lock

LEARNED_CLASS = "Klavorant2Learned"
EN_FORGET_FAILED = "Could not change isklyucheniya.txt. The word is forgotten until the program is closed."
LEARNED_NOTE, LEARNED_LIST, LEARNED_FORGET, LEARNED_EDIT, LEARNED_ADD, LEARNED_STATUS, LEARNED_CLOSE = range(130, 137)


def open_learned_words(s: Session):
    """Opens the dialog as a user does: the icon's menu, then its item, or brings it to the front."""
    x, y = tray_icon(s).centre
    s.xdotool("mousemove", str(x), str(y), "click", "3")
    wait_until(lambda: any(w.cls == "#32768" for w in s.probe()), 10, "the icon's menu", interval=0.2)
    # The menu reads the keys of its window, which X does not give the focus
    # by itself. From the bottom: Close the program, a separator, Learned words.
    s.xdotool("windowfocus", s.find_windows("^Klavorant 2 .*Brennwick$")[0])
    s.key("Up", "Up", "Return")
    return s.window(LEARNED_CLASS)


def learned_list(s: Session):
    return s.window(LEARNED_CLASS).child(LEARNED_LIST).items


def wait_learned_list(s: Session, words: list[str]):
    try:
        wait_until(lambda: [i.text for i in learned_list(s)] == words, 5, f"the learned words to read {words}",
                   interval=0.2)
    except Failure as e:
        raise Failure(f"{e}; they read {[i.text for i in learned_list(s)]}") from None


def exceptions_file(s: Session) -> bytes:
    return s.program_file("isklyucheniya.txt") or b""


def wait_exceptions_file(s: Session, content: bytes):
    try:
        wait_until(lambda: exceptions_file(s) == content, 5, f"isklyucheniya.txt to hold {content!r}")
    except Failure as e:
        raise Failure(f"{e}; it holds {exceptions_file(s)!r}") from None


@scenario("learned_words_dialog")
def learned_words_dialog(s: Session):
    # Lines left by an older version or edited by hand: a forget keeps them
    # byte for byte, the last one without its line end.
    s.write_program_file("isklyucheniya.txt", b"zebra\nabc")
    s.start_program()
    s.start_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")
    s.double_shift()
    s.wait_text("ghbdtn ")
    wait_exceptions_file(s, b"zebra\nabc\r\nghbdtn\r\n")

    # The word learned by the undo is listed with the others, in order.
    open_learned_words(s)
    wait_learned_list(s, ["abc", "ghbdtn", "zebra"])
    s.click(*next(i for i in learned_list(s) if i.text == "ghbdtn").centre)
    wait_until(lambda: [i.text for i in learned_list(s) if i.selected] == ["ghbdtn"], 5, "ghbdtn selected",
               interval=0.2)
    s.click(*s.window(LEARNED_CLASS).child(LEARNED_FORGET).centre)
    wait_exceptions_file(s, b"zebra\nabc\r\n")
    wait_learned_list(s, ["abc", "zebra"])
    check(s.window(LEARNED_CLASS).child(LEARNED_STATUS).text == "", "the dialog reports a failure")

    # Forgotten: fixed again at the next Space.
    s.focus_target()
    s.type("ghbdtn ")
    s.wait_text("ghbdtn привет ")

    # A word added in the dialog is left alone from then on.
    w = open_learned_words(s)
    s.click(*w.child(LEARNED_EDIT).centre)
    s.type("Ntcn")
    s.click(*w.child(LEARNED_ADD).centre)
    wait_exceptions_file(s, b"zebra\nabc\r\nNtcn\r\n")
    wait_learned_list(s, ["abc", "ntcn", "zebra"])
    s.focus_target()
    s.type("ntcn ")
    s.text_stays("ghbdtn привет ntcn ")

    # Several words forgotten at once: selected with a click and Ctrl+click.
    open_learned_words(s)
    items = {i.text: i for i in learned_list(s)}
    s.click(*items["abc"].centre)
    x, y = items["zebra"].centre
    s.xdotool("mousemove", str(x), str(y), "keydown", "ctrl", "click", "1", "keyup", "ctrl")
    wait_until(lambda: [i.text for i in learned_list(s) if i.selected] == ["abc", "zebra"], 5,
               "abc and zebra selected", interval=0.2)
    s.click(*s.window(LEARNED_CLASS).child(LEARNED_FORGET).centre)
    wait_exceptions_file(s, b"Ntcn\r\n")
    wait_learned_list(s, ["ntcn"])

    # A file that cannot be replaced: the dialog says so, and the word is
    # forgotten all the same until the program closes.
    (s.program_dir / "isklyucheniya.txt.new").mkdir()
    s.click(*learned_list(s)[0].centre)
    s.click(*s.window(LEARNED_CLASS).child(LEARNED_FORGET).centre)
    wait_learned_list(s, [])
    wait_until(lambda: s.window(LEARNED_CLASS).child(LEARNED_STATUS).text == EN_FORGET_FAILED, 5,
               "the dialog to say the file could not be changed", interval=0.2)
    check(exceptions_file(s) == b"Ntcn\r\n", f"isklyucheniya.txt changed to {exceptions_file(s)!r}")
    s.focus_target()
    s.type("ntcn ")
    s.wait_text("ghbdtn привет ntcn тест ")


@scenario("learned_words_dialog_scales_with_dpi", screen=(1600, 1200))
def learned_words_dialog_scales_with_dpi(s: Session):
    s.write_program_file("isklyucheniya.txt", "ghbdtn\r\nZebra\r\nёжик\r\nabc\r\nежевика\r\n".encode())
    measured = {}
    for dpi in (96, 144):
        if dpi != 96:
            end_prefix(s.prefix)
            set_dpi(s, dpi)
        s.start_program()
        w = open_learned_words(s)
        wait_learned_list(s, ["abc", "ghbdtn", "zebra", "ежевика", "ёжик"])
        w = s.window(LEARNED_CLASS)
        l, t, r, b = w.rect
        want = (scaled(400, dpi), scaled(500, dpi))
        check((r - l, b - t) == want, f"{dpi} DPI: dialog size {(r - l, b - t)}, expected {want}")
        x, column = scaled(16, dpi), scaled(352, dpi)
        for ctrl_id, y, height in ((LEARNED_LIST, 76, 190), (LEARNED_FORGET, 274, 30), (LEARNED_CLOSE, 424, 30)):
            want_client = (x, scaled(y, dpi), x + column, scaled(y, dpi) + scaled(height, dpi))
            got = w.child(ctrl_id).client
            check(got == want_client, f"{dpi} DPI: control {ctrl_id} at {got}, expected {want_client}")
        shot = s.screenshot(f"learned-{dpi}")
        kept = s.keep_picture(shot, w.rect, f"learned-words-{dpi}dpi.png")
        print(f"{dpi} DPI: dialog {r - l} x {b - t}, screenshot {kept}")
        hidden = [t.rect for t in s.probe() if t.cls == TRAY_CLASS]
        measured[dpi] = {
            "note": ink_box(s, shot, w.child(LEARNED_NOTE).screen, dark_text, hidden),
            "Forget label": ink_box(s, shot, w.child(LEARNED_FORGET).screen, dark_text, hidden),
        }
    for what in measured[96]:
        (w96, h96), (w144, h144) = measured[96][what], measured[144][what]
        print(f"{what}: {w96} x {h96} at 96 DPI, {w144} x {h144} at 144 DPI")
        for name, small, large in (("width", w96, w144), ("height", h96, h144)):
            check(1.3 <= large / small <= 1.7, f"{what}: {name} grew {large / small:.2f} times, not about 1.5")



# ---------------------------------------------------------------- full-screen programs

FULL_SCREEN_TITLE = "Klavorant E2E Full Screen"


def start_full_screen(s: Session, log: Path) -> str:
    """Starts the editor as a full-screen program (see target_app.cpp) and gives it the focus."""
    s.spawn(["wine", str(s.target_exe), windows_path(log), "--fullscreen"], cwd=s.root)
    wait_until(lambda: log.exists() and s.find_windows(f"^{FULL_SCREEN_TITLE}$"), 30, "the full-screen program")
    wid = s.find_windows(f"^{FULL_SCREEN_TITLE}$")[0]
    s.xdotool("windowfocus", "--sync", wid)
    s.xdotool("mousemove", "--window", wid, "640", "400", "click", "1")
    wait_until(lambda: s.xdotool("getwindowfocus") == wid, 5, "focus on the full-screen program")
    return wid


def logged_text(log: Path) -> str:
    try:
        return log.read_bytes().decode("utf-8").partition("\n")[2]
    except (FileNotFoundError, UnicodeDecodeError):
        return "\0unreadable"


@scenario("full_screen_program_has_the_hooks_removed")
def full_screen_program_has_the_hooks_removed(s: Session):
    s.start_program()
    s.start_target()  # the project's editor, behind the full-screen program
    log = s.root / "full_screen.log"
    start_full_screen(s, log)
    # What is in front is looked at four times a second.
    time.sleep(1.0)
    s.type("ghbdtn ")
    wait_until(lambda: logged_text(log) == "ghbdtn ", 10, f"the typing in the full-screen program ({logged_text(log)!r})")
    stays(lambda: logged_text(log) == "ghbdtn ", 1.0, f"the word as typed ({logged_text(log)!r})")
    check(s.program_file("klavorant.ini") is None, "something was saved meanwhile")

    # Escape closes it. Ctrl+Alt+A, pressed again and again into the editor
    # until the program saves the switch, tells when the keyboard hook is back:
    # the file's write time, less the time the full-screen program's window
    # went (X may show it a while longer).
    ini_path, closed = s.program_dir / "klavorant.ini", log.with_name(log.name + ".closed")
    s.key("Escape")
    wait_until(closed.exists, 5, "the full-screen program to close")
    s.xdotool("windowfocus", "--sync", s.target_wid)
    deadline, presses = time.monotonic() + 5, 0
    while not ini_path.exists() and time.monotonic() < deadline:
        s.xdotool("key", "ctrl+alt+a")
        presses += 1
        time.sleep(0.03)
    check(ini_path.exists(), "no hotkey was seen within 5 s of the full-screen program closing")
    back_ms = (ini_path.stat().st_mtime_ns - closed.stat().st_mtime_ns) / 1e6
    # The first press seen may have come well after the hook: an upper bound.
    print(f"hooks back at most {back_ms:.0f} ms after the full-screen program closed "
          f"(seen at Ctrl+Alt+A no. {presses}, pressed about every 60 ms)")
    check(back_ms < 1000, f"the hooks came back {back_ms:.0f} ms after the full-screen program closed")

    # However many presses it took, automatic switching ends up on again.
    time.sleep(0.5)
    if b"auto=0\r\n" in ini(s):
        s.key("ctrl+alt+a")
    wait_ini_line(s, "auto=1")
    s.focus_target()
    s.type("ghbdtn ")
    s.wait_text("привет ")


@scenario("full_screen_check_against_real_windows")
def full_screen_check_against_real_windows(s: Session):
    # full_screen_check.exe is built beside the probe; it stands in for the
    # program and prints what the check costs.
    s.start_target()
    start_full_screen(s, s.root / "full_screen.log")
    out = s.root / "full_screen_check.txt"
    p = s.spawn(["wine", str(s.probe_exe.parent / "full_screen_check.exe"), windows_path(out)], cwd=s.root)
    code = s.wait_exit(p, 60)
    report = out.read_text(encoding="utf-8") if out.exists() else ""
    print(report.strip())
    check(code == 0 and report.endswith("full screen OK\n"), f"full_screen_check.exe ended with code {code}")

@scenario("caps_lock_accident_mended")
def caps_lock_accident_mended(s: Session):
    # Under Wine the X server keeps a Caps Lock of its own and imposes it on
    # Windows programs at the next key typed (a key release included): Caps
    # Lock is read as the editor saw it at the latest character it received,
    # here the last one of each fix.
    s.start_program()
    s.start_target()
    s.key("Caps_Lock")
    s.key("shift+h", "e", "l", "l", "o")
    s.wait_text("hELLO")
    check(s.caps_lock() is True, "Caps Lock is not on for the editor")
    s.key("space")
    s.wait_text("Hello ")
    wait_until(lambda: s.caps_lock() is False, 5, "Caps Lock off after the fix", interval=0.2)

    # X turns Caps Lock on again at the double Shift's first key: the undo
    # finds it on and leaves it so, as it would leave one the user turned on.
    s.double_shift()
    s.wait_text("hELLO ")
    wait_until(lambda: s.caps_lock() is True, 5, "Caps Lock on after the undo", interval=0.2)
    wait_exceptions_file(s, b"hELLO\r\n")
    s.key("shift+h", "e", "l", "l", "o", "space")
    s.text_stays("hELLO hELLO ")

    # The same keys typed in the wrong layout come out switched as well.
    s.key("shift+g", "h", "b", "d", "t", "n", "space")
    s.wait_text("hELLO hELLO Привет ")
    wait_request(s, RU)
    wait_until(lambda: s.caps_lock() is False, 5, "Caps Lock off after the second fix", interval=0.2)


# ---------------------------------------------------------------- entry


def run_scenario(args) -> int:
    fn, locale, screen = SCENARIOS[args.name]
    started = time.monotonic()
    s = Session(args.name, Path(args.exe), Path(args.target), Path(args.probe), Path(args.base) / "prefix", locale,
                screen, Path(args.out) if args.out else None)
    ok = False
    try:
        fn(s)
        ok = True
    except Failure as e:
        print(f"FAILED {args.name}: {e}")
        print(s.report())
    finally:
        s.close(keep=not ok)
    print(f"{args.name}: {'passed' if ok else 'failed'} in {time.monotonic() - started:.1f} s")
    return 0 if ok else 1


def main() -> int:
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    for command in ("prepare", "cleanup"):
        sub.add_parser(command).add_argument("base")
    sub.add_parser("list")
    r = sub.add_parser("run")
    r.add_argument("name", choices=sorted(SCENARIOS))
    for option in ("--exe", "--target", "--probe", "--base"):
        r.add_argument(option, required=True)
    r.add_argument("--out", help="where scenarios keep screenshots for people to look at")
    args = parser.parse_args()

    if args.command == "list":
        print("\n".join(SCENARIOS))
        return 0
    if args.command == "prepare":
        started = time.monotonic()
        create_base_prefix(Path(args.base) / "prefix")
        print(f"Wine prefix ready in {time.monotonic() - started:.1f} s")
        return 0
    if args.command == "cleanup":
        shutil.rmtree(Path(args.base) / "prefix", ignore_errors=True)
        return 0
    return run_scenario(args)


if __name__ == "__main__":
    sys.exit(main())
