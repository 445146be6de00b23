"""A keyboard for a wlroots compositor: a Wayland client of the virtual
keyboard protocol (zwp_virtual_keyboard_v1) that sends evdev key codes under
the standard US keymap, so whoever reads key codes sees what a physical
keyboard would give.

No Debian package installs the protocol's XML, and the client sends only a
few requests, so they are written out here on the wire format: a header of
the object id and (size << 16 | opcode), then 32-bit arguments, strings with
their length and padding, file descriptors beside the message.
"""

from __future__ import annotations

import array
import ctypes
import os
import socket
import struct
import time


def us_keymap() -> bytes:
    """The US keymap in xkb's text form, from libxkbcommon."""
    xkb = ctypes.CDLL("libxkbcommon.so.0")

    class RuleNames(ctypes.Structure):
        _fields_ = [(name, ctypes.c_char_p) for name in ("rules", "model", "layout", "variant", "options")]

    xkb.xkb_context_new.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.POINTER(RuleNames), ctypes.c_int]
    xkb.xkb_keymap_get_as_string.restype = ctypes.c_void_p
    xkb.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]
    libc = ctypes.CDLL(None)
    libc.free.argtypes = [ctypes.c_void_p]
    context = xkb.xkb_context_new(0)
    names = RuleNames(b"evdev", b"pc105", b"us", b"", b"")
    keymap = xkb.xkb_keymap_new_from_names(context, ctypes.byref(names), 0)
    if not keymap:
        raise RuntimeError("libxkbcommon made no US keymap")
    text = xkb.xkb_keymap_get_as_string(keymap, 1)  # XKB_KEYMAP_FORMAT_TEXT_V1
    keymap_text = ctypes.string_at(text)
    libc.free(text)
    return keymap_text + b"\0"


def _string(value: str) -> bytes:
    data = value.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualKeyboard:
    DISPLAY, REGISTRY = 1, 2
    SHIFT_L, SHIFT_R, CAPS_LOCK = 42, 54, 58
    SHIFT, LOCK = 1, 2  # modifier masks of the US keymap

    def __init__(self, socket_path: str) -> None:
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(socket_path)
        self.next_id = 3
        self.buffer = b""
        self.globals: dict[str, tuple[int, int]] = {}
        self.depressed = self.locked = 0
        self._send(self.DISPLAY, 1, struct.pack("<I", self.REGISTRY))  # wl_display.get_registry
        self.roundtrip()
        for interface in ("wl_seat", "zwp_virtual_keyboard_manager_v1"):
            if interface not in self.globals:
                raise RuntimeError(f"the compositor offers no {interface}")
        seat = self._bind("wl_seat", 1)
        manager = self._bind("zwp_virtual_keyboard_manager_v1", 1)
        self.keyboard = self._new_id()
        self._send(manager, 0, struct.pack("<II", seat, self.keyboard))  # create_virtual_keyboard
        keymap = us_keymap()
        fd = os.memfd_create("keymap")
        os.write(fd, keymap)
        self._send(self.keyboard, 0, struct.pack("<II", 1, len(keymap)), fds=[fd])  # keymap, xkb v1
        os.close(fd)
        self.roundtrip()

    def _new_id(self) -> int:
        self.next_id += 1
        return self.next_id - 1

    def _bind(self, interface: str, version: int) -> int:
        name, offered = self.globals[interface]
        new = self._new_id()
        self._send(self.REGISTRY, 0, struct.pack("<I", name) + _string(interface) +
                   struct.pack("<II", min(version, offered), new))
        return new

    def _send(self, obj: int, opcode: int, args: bytes, fds: list[int] | None = None) -> None:
        message = struct.pack("<II", obj, (8 + len(args)) << 16 | opcode) + args
        if fds:
            self.sock.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))])
        else:
            self.sock.sendall(message)

    def roundtrip(self) -> None:
        """Returns once the compositor has handled every request sent so far."""
        callback = self._new_id()
        self._send(self.DISPLAY, 0, struct.pack("<I", callback))  # wl_display.sync
        while True:
            while len(self.buffer) < 8:
                data = self.sock.recv(4096)
                if not data:
                    raise RuntimeError("the compositor closed the connection")
                self.buffer += data
            obj, size_opcode = struct.unpack_from("<II", self.buffer)
            size, opcode = size_opcode >> 16, size_opcode & 0xFFFF
            while len(self.buffer) < size:
                self.buffer += self.sock.recv(4096)
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == self.DISPLAY and opcode == 0:  # wl_display.error
                object_id, code = struct.unpack_from("<II", body)
                message = body[12:].split(b"\0")[0]
                raise RuntimeError(f"protocol error {code} on object {object_id}: {message!r}")
            if obj == self.REGISTRY and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                (version,) = struct.unpack_from("<I", body, 8 + length + (-length % 4))
                self.globals[interface] = (name, version)
            if obj == callback and opcode == 0:  # wl_callback.done
                return

    def key(self, evdev: int, down: bool) -> None:
        millis = int(time.monotonic() * 1000) & 0xFFFFFFFF
        self._send(self.keyboard, 1, struct.pack("<III", millis, evdev, 1 if down else 0))
        # wlroots takes a virtual keyboard's modifiers only from this request,
        # never from its keys.
        depressed, locked = self.depressed, self.locked
        if evdev in (self.SHIFT_L, self.SHIFT_R):
            self.depressed = self.depressed | self.SHIFT if down else self.depressed & ~self.SHIFT
        elif evdev == self.CAPS_LOCK and down:
            self.locked ^= self.LOCK
        if (depressed, locked) != (self.depressed, self.locked):
            self._send(self.keyboard, 2, struct.pack("<IIII", self.depressed, 0, self.locked, 0))
        self.roundtrip()

    def close(self) -> None:
        self.sock.close()
