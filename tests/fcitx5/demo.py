#!/usr/bin/env python3
"""Shows the klavorant addon at work in a real fcitx5; used by `./run linux`.

    dbus-run-session -- /usr/bin/python3 demo.py BUILD_DIR

Starts fcitx5 with the addon on the private bus of this session, with no
display, and types a few words into two text fields the way an application
hands its keys to the framework: one that reports its text and keeps the
order of what it receives (as GTK and Qt programs do), and one that does
neither (as X programs without a toolkit module and terminals do). Prints
what each field receives and the text it ends with.
"""

from __future__ import annotations

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from fcitx5_session import CAP_KEY_EVENT_ORDER_FIX, CAP_SURROUNDING_TEXT, Field, Framework  # noqa: E402

WORDS = [
    ("ghbdtn ", "English keys, Russian meant"),
    ("vbh ", "Russian now"),
    ("руддщ ", "Russian keys, English meant"),
    ("helllo ", "English typo"),
    ("the ", "right already"),
]

# What is typed on the physical keys for a word shown in Cyrillic.
KEYS = {"руддщ ": "hello "}


def main() -> int:
    with Framework(Path(sys.argv[1])) as fw:
        print(f"fcitx5 is running with the klavorant addon: {fw.addon_loaded()}")
        for label, capability in (("a GTK or Qt text field (surrounding text, ordered events)",
                                   CAP_SURROUNDING_TEXT | CAP_KEY_EVENT_ORDER_FIX),
                                  ("a plain X program or terminal (no capability)", 0)):
            print(f"\n== {label}")
            field = Field(fw, capability)
            for word, why in WORDS:
                if word in KEYS:
                    field.switch_to("keyboard-ru")
                field.received.clear()
                field.type(KEYS.get(word, word))
                print(f"  typed {word!r:12} ({why}): received {', '.join(field.received) or 'nothing'}")
                print(f"  {'':12} the field shows {field.text!r}, input method {field.im}")
            field.close()
        micros = fw.boundary_micros()
        print(f"\ntime in the addon's callback per fix: {', '.join(map(str, micros))} us "
              "(the first fix of a process reads the statistics' pages in)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
