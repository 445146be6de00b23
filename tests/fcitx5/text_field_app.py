#!/usr/bin/env python3
"""A toolkit's own text field, as an application shows it, for the real-client
scenarios.

    text_field_app.py TOOLKIT KIND OUT_FILE

TOOLKIT is gtk3, gtk4, qt5 or qt6; KIND is text (a multi-line editor: Tab and
Enter are typed into it), password (a field the toolkit reports as one) or
invisible (an entry whose characters are hidden but that claims no purpose,
GTK only). Whenever the field's text changes it is written whole to OUT_FILE
(by a rename, so a reader never sees half of it), and once the field has the
keyboard focus "ready" is written to OUT_FILE.ready. On X11 the window's id
goes to OUT_FILE.window as soon as it has one, for a harness without a window
manager to give it the focus.
"""

from __future__ import annotations

import os
import sys


def write_atomically(path: str, text: str) -> None:
    part = path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(part, path)
    # Every state the field went through, for a failure's report.
    if not path.endswith((".ready", ".window")):
        with open(path + ".history", "a", encoding="utf-8") as f:
            f.write(repr(text) + "\n")


def run_gtk(version: str, kind: str, out: str) -> int:
    import gi
    gi.require_version("Gtk", version)
    from gi.repository import GLib, Gtk

    if version == "3.0":
        Gtk.init(sys.argv)
    window = Gtk.Window(title="klavorant field")
    window.set_default_size(600, 200)
    if kind == "text":
        view = Gtk.TextView()
        buffer = view.get_buffer()
        buffer.connect("changed", lambda b: write_atomically(
            out, b.get_text(b.get_start_iter(), b.get_end_iter(), True)))
        widget = view
    else:
        entry = Gtk.Entry()
        entry.set_visibility(False)
        if kind == "password":
            entry.set_input_purpose(Gtk.InputPurpose.PASSWORD)
        entry.connect("changed", lambda e: write_atomically(out, e.get_text()))
        widget = entry
    write_atomically(out, "")

    def window_id() -> str:
        try:
            if version == "3.0":
                return str(window.get_window().get_xid())
            return str(window.get_surface().get_xid())
        except (AttributeError, TypeError):
            return ""

    def report_ready() -> bool:
        if not os.path.exists(out + ".window") and window_id():
            write_atomically(out + ".window", window_id())
        # GTK 4 gives the focus to the entry's inner text widget.
        focused = widget.has_focus() if version == "3.0" else window.is_active() and window.get_focus() is not None
        if focused:
            write_atomically(out + ".ready", "ready")
            return False
        widget.grab_focus()
        return True

    if version == "3.0":
        window.add(widget)
        window.connect("destroy", Gtk.main_quit)
        window.show_all()
        GLib.timeout_add(50, report_ready)
        Gtk.main()
    else:
        loop = GLib.MainLoop()
        window.set_child(widget)
        window.connect("close-request", lambda *_: loop.quit() or False)
        window.present()
        GLib.timeout_add(50, report_ready)
        loop.run()
    return 0


def run_qt(version: int, kind: str, out: str) -> int:
    if version == 5:
        from PyQt5 import QtCore, QtWidgets
        password = QtWidgets.QLineEdit.Password
    else:
        from PyQt6 import QtCore, QtWidgets
        password = QtWidgets.QLineEdit.EchoMode.Password

    app = QtWidgets.QApplication(sys.argv)
    if kind == "text":
        widget = QtWidgets.QPlainTextEdit()
        widget.textChanged.connect(lambda: write_atomically(out, widget.toPlainText()))
    else:
        widget = QtWidgets.QLineEdit()
        widget.setEchoMode(password)
        widget.textChanged.connect(lambda text: write_atomically(out, text))
    write_atomically(out, "")
    widget.resize(600, 200)
    widget.show()

    def report_ready() -> None:
        if not os.path.exists(out + ".window") and QtWidgets.QApplication.platformName() == "xcb":
            write_atomically(out + ".window", str(int(widget.winId())))
        if widget.hasFocus():
            write_atomically(out + ".ready", "ready")
            timer.stop()
        else:
            widget.activateWindow()
            widget.setFocus()

    timer = QtCore.QTimer()
    timer.timeout.connect(report_ready)
    timer.start(50)
    return app.exec() if version == 6 else app.exec_()


def main() -> int:
    toolkit, kind, out = sys.argv[1:4]
    if toolkit in ("gtk3", "gtk4"):
        return run_gtk("3.0" if toolkit == "gtk3" else "4.0", kind, out)
    return run_qt(5 if toolkit == "qt5" else 6, kind, out)


if __name__ == "__main__":
    sys.exit(main())
