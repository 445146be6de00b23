#!/usr/bin/env python3
"""Opens the package a user downloads and checks what is in it.

    package_check.py PACKAGE_DIR BUILT_EXE

The package must be PACKAGE_DIR/Klavorant-VERSION-win64.zip, VERSION being
the one the executable's version resource gives, and hold exactly the
executable as built, a user's README and the word lists' notice, in one
folder of the package's name. The executable inside must carry its manifest
(per-monitor DPI awareness with fallbacks, Common Controls 6, asInvoker,
Windows 7 to 11), both icons and complete version information, and must
neither import nor name a library that reaches the network. SHA256SUMS
beside the zip must give the sums of the zip and of every file in it.
Standard library only.
"""

from __future__ import annotations

import hashlib
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 14, 16, 24
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}

failures: list[str] = []


def check(condition: bool, what: str):
    if not condition:
        failures.append(what)


# ---------------------------------------------------------------- PE resources


def pe_resources(image: bytes) -> dict[tuple[int, int], bytes]:
    """(type, id) -> data of the first language, for numeric types and ids."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    sections, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    if struct.unpack_from("<H", image, optional)[0] != 0x20B:
        raise ValueError("not a 64-bit image")
    resource_rva = struct.unpack_from("<I", image, optional + 112 + 2 * 8)[0]
    if resource_rva == 0:
        return {}
    table = optional + optional_size
    spans = []
    for i in range(sections):
        vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<IIII", image, table + 40 * i + 8)
        spans.append((vaddr, max(vsize, raw_size), raw_ptr))

    def offset(rva: int) -> int:
        for vaddr, size, raw in spans:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raw
        raise ValueError(f"RVA {rva:#x} is in no section")

    root = offset(resource_rva)

    def entries(directory: int):
        named, numbered = struct.unpack_from("<HH", image, root + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", image, root + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for type_id, type_dir in entries(0):
        if type_id & 0x80000000 or not type_dir & 0x80000000:
            continue
        for res_id, res_dir in entries(type_dir & 0x7FFFFFFF):
            if res_id & 0x80000000 or not res_dir & 0x80000000:
                continue
            for _, data_entry in entries(res_dir & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", image, root + data_entry)
                found[(type_id, res_id)] = image[offset(rva):offset(rva) + size]
                break
    return found


def file_version(resources: dict) -> str:
    info = resources.get((RT_VERSION, 1))
    if info is None:
        raise ValueError("no version resource")
    at = info.find(struct.pack("<I", 0xFEEF04BD))
    ms, ls = struct.unpack_from("<II", info, at + 8)
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}"


def version_block(data: bytes, at: int) -> tuple[str, bytes, list, int]:
    """One node of a VS_VERSIONINFO tree: key, value, children, end."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length  # text values count UTF-16 units
    value = data[value_at:value_at + value_size]
    children, child = [], (value_at + value_size + 3) & ~3
    while child < end:
        node = version_block(data, child)
        children.append(node)
        child = (node[3] + 3) & ~3
    return key, value, children, end


def version_strings(resources: dict) -> dict[str, str]:
    """The StringFileInfo texts of the version resource, of its first language."""
    info = resources.get((RT_VERSION, 1))
    if info is None:
        return {}
    strings = {}
    for key, _, children, _ in version_block(info, 0)[2]:
        if key == "StringFileInfo" and children:
            for name, value, _, _ in children[0][2]:
                strings[name] = value.decode("utf-16-le").rstrip("\0")
    return strings


def imported_dlls(image: bytes) -> list[str]:
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    import_rva = struct.unpack_from("<I", image, optional + 112 + 1 * 8)[0]
    table = optional + optional_size
    spans = [struct.unpack_from("<IIII", image, table + 40 * i + 8) for i in range(sections)]

    def offset(rva: int) -> int:
        for vsize, vaddr, raw_size, raw_ptr in spans:
            if vaddr <= rva < vaddr + max(vsize, raw_size):
                return rva - vaddr + raw_ptr
        raise ValueError(f"RVA {rva:#x} is in no section")

    names, at = [], offset(import_rva)
    while True:
        name_rva = struct.unpack_from("<I", image, at + 12)[0]
        if name_rva == 0:
            return names
        start = offset(name_rva)
        names.append(image[start:image.index(b"\0", start)].decode().lower())
        at += 20


# Libraries through which a Windows program reaches the network.
NETWORK_DLLS = ("ws2_32", "wsock32", "mswsock", "winsock", "winhttp", "webio", "wininet", "urlmon", "httpapi",
                "websocket", "dnsapi", "iphlpapi", "icmp", "netapi32", "mpr", "rasapi32", "cryptnet")


def check_no_network(image: bytes):
    dlls = imported_dlls(image)
    check(bool(dlls), "Klavorant.exe: no import table found")
    for dll in dlls:
        check(not dll.removesuffix(".dll").startswith(NETWORK_DLLS), f"Klavorant.exe imports {dll}")
    # A library loaded at run time is named in the image, in ASCII or UTF-16.
    lowered = image.lower()
    for name in NETWORK_DLLS:
        for text in (f"{name}.dll".encode(), f"{name}.dll".encode("utf-16-le")):
            check(text not in lowered, f"Klavorant.exe carries the name {name}.dll")


def check_sums(package_dir: Path, expected: dict[str, bytes]):
    """SHA256SUMS beside the zip: one line a file, in sha256sum's form."""
    sums = package_dir / "SHA256SUMS"
    if not sums.is_file():
        check(False, f"no SHA256SUMS in {package_dir}")
        return
    listed = {}
    for line in sums.read_text().splitlines():
        digest, _, name = line.partition("  ")
        check(len(digest) == 64 and name != "", f"SHA256SUMS: a line not in sha256sum's form: {line!r}")
        listed[name] = digest
    check(set(listed) == set(expected), f"SHA256SUMS lists {sorted(listed)}, expected {sorted(expected)}")
    for name, data in expected.items():
        if name in listed:
            check(listed[name] == hashlib.sha256(data).hexdigest(), f"SHA256SUMS: the sum of {name} is wrong")


def check_manifest(text: bytes):
    ns = {
        "v1": "urn:schemas-microsoft-com:asm.v1",
        "v3": "urn:schemas-microsoft-com:asm.v3",
        "compat": "urn:schemas-microsoft-com:compatibility.v1",
        "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
        "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
    }
    root = ET.fromstring(text)
    settings = root.find("v3:application/v3:windowsSettings", ns)
    check(settings is not None, "manifest: no windowsSettings")
    if settings is not None:
        awareness = settings.findtext("ws2016:dpiAwareness", default="", namespaces=ns)
        check([a.strip() for a in awareness.split(",")] == ["PerMonitorV2", "PerMonitor"],
              f"manifest: dpiAwareness is {awareness!r}")
        aware = settings.findtext("ws2005:dpiAware", default="", namespaces=ns)
        check(aware.strip().lower() == "true/pm", f"manifest: dpiAware is {aware!r}")
    controls = [a for a in root.iterfind("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)
                if a.get("name") == "Microsoft.Windows.Common-Controls"]
    check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0"
          and controls[0].get("publicKeyToken") == "6595b64144ccf1df", "manifest: no Common Controls 6 dependency")
    levels = [e.get("level") for e in root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
    check(levels == ["asInvoker"], f"manifest: execution levels {levels}")
    systems = {e.get("Id").lower() for e in root.iterfind("compat:compatibility/compat:application/compat:supportedOS",
                                                        ns)}
    check(systems == SUPPORTED_OS, f"manifest: supportedOS {sorted(systems)}")


def check_text(name: str, data: bytes, must_hold: list[str]):
    check(b"\n" in data and data.count(b"\n") == data.count(b"\r\n"), f"{name}: lines must end with CR LF")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        check(False, f"{name}: not UTF-8")
        return
    for phrase in must_hold:
        check(phrase in text, f"{name}: does not say {phrase!r}")


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    package_dir, built_exe = Path(sys.argv[1]), Path(sys.argv[2])
    exe_bytes = built_exe.read_bytes()
    version = file_version(pe_resources(exe_bytes))
    name = f"Klavorant-{version}-win64"
    zips = sorted(p.name for p in package_dir.glob("*.zip"))
    check(zips == [f"{name}.zip"], f"{package_dir} holds {zips}, expected [{name}.zip]")
    path = package_dir / f"{name}.zip"
    if not path.is_file():
        print("\n".join(failures))
        return 1

    with zipfile.ZipFile(path) as z:
        check(z.testzip() is None, "the archive is damaged")
        files = {i.filename: i for i in z.infolist() if not i.is_dir()}
        expected = {f"{name}/Klavorant.exe", f"{name}/README.txt", f"{name}/NOTICE.txt"}
        check(set(files) == expected, f"the package holds {sorted(files)}, expected {sorted(expected)}")
        read = {n: z.read(n) for n in files}

    exe = read.get(f"{name}/Klavorant.exe", b"")
    check(exe == exe_bytes, "the packaged Klavorant.exe is not the one built")
    if exe:
        resources = pe_resources(exe)
        check((RT_MANIFEST, 1) in resources, "Klavorant.exe has no manifest")
        if (RT_MANIFEST, 1) in resources:
            check_manifest(resources[(RT_MANIFEST, 1)])
        for icon in (1, 2):
            check((RT_GROUP_ICON, icon) in resources, f"Klavorant.exe has no icon {icon}")
        strings = version_strings(resources)
        wanted = {
            "CompanyName": "Brennwick", "FileDescription": "Klavorant 2: keyboard layout and typo fixer",
            "FileVersion": version, "InternalName": "Klavorant", "OriginalFilename": "Klavorant.exe",
            "ProductName": "Klavorant 2", "ProductVersion": version
        }
        for field, text in wanted.items():
            check(strings.get(field) == text, f"version information: {field} is {strings.get(field)!r}, "
                                              f"expected {text!r}")
        copyright_text = strings.get("LegalCopyright", "")
        check(copyright_text.startswith("Copyright") and "Brennwick" in copyright_text,
              f"version information: LegalCopyright is {copyright_text!r}")
        check_no_network(exe)
    check_sums(package_dir, {f"{name}.zip": path.read_bytes(), **read})

    check_text("README.txt", read.get(f"{name}/README.txt", b""), [
        f"version {version}", "Ctrl+Alt+A", "Ctrl+Alt+Q", "Shift", "klavorant.ini", "isklyucheniya.txt",
        "Start with the computer", "Brennwick Klavorant", "CurrentVersion\\Run", "Removing it", "NOTICE.txt",
        "What it reads, keeps and sends", "It writes no log", "It sends nothing", "SHA256SUMS"
    ])
    check_text("NOTICE.txt", read.get(f"{name}/NOTICE.txt", b""), [
        "wordfreq", "Robyn Speer", "https://github.com/rspeer/wordfreq", "CC BY-SA 4.0",
        "https://creativecommons.org/licenses/by-sa/4.0/", "filtered and truncated",
        "hunspell-ru", "hunspell-uk", "hunspell-en-us", "derived word set", "Alexander I. Lebedev",
        "Modified versions must be clearly marked as such", "Andriy Rysin", "GPL-2+ or LGPL-2.1+ or MPL-1.1",
        "Kevin Atkinson", "Copyright (c) J Ross Beresford 1993-1999", "Geoff Kuenning"
    ])

    if failures:
        print("\n".join(f"FAILED: {f}" for f in failures))
        return 1
    print(f"{path}: {path.stat().st_size} bytes, {len(files)} files, version {version}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
