#!/usr/bin/env python3
"""What a program in a terminal makes of the terminal's input, for the
real-client scenarios: the tty in raw mode, BackSpace (DEL or ^H) takes away
one character, Enter is a line end, anything else is text.

    terminal_field.py OUT_FILE

The text is written whole to OUT_FILE after every read; "ready" goes to
OUT_FILE.ready once the terminal is in raw mode, and the terminal's X window
(if it names one) to OUT_FILE.window.
"""

from __future__ import annotations

import codecs
import os
import sys
import termios
import tty


def write_atomically(path: str, text: str) -> None:
    part = path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(part, path)


def main() -> int:
    out = sys.argv[1]
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    text = ""
    decoder = codecs.getincrementaldecoder("utf-8")("replace")
    write_atomically(out, text)
    # The terminal names its window to the program it runs.
    if os.environ.get("WINDOWID"):
        write_atomically(out + ".window", os.environ["WINDOWID"])
    write_atomically(out + ".ready", "ready")
    try:
        while True:
            data = os.read(fd, 4096)
            if not data:
                break
            for ch in decoder.decode(data):
                if ch in "\x7f\x08":
                    text = text[:-1]
                elif ch == "\r":
                    text += "\n"
                else:
                    text += ch
            write_atomically(out, text)
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    return 0


if __name__ == "__main__":
    sys.exit(main())
