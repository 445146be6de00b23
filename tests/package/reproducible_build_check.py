#!/usr/bin/env python3
"""Builds the packages a second time, from a copy of the sources in another
folder and later, and checks that every byte is the same as the first build's.

    reproducible_build_check.py SOURCE_DIR WORK_DIR

SOURCE_DIR holds the first build: build/native (the .deb of the Fcitx5 addon)
and build/windows (Klavorant.exe and the zip), with SHA256SUMS beside each
package. The sources are copied under WORK_DIR (a path of another length)
and built there from nothing by the presets, tools and spelling sets
included, with ccache off: a cached object, keyed on paths relative to
CCACHE_BASEDIR, would be the first build's object again and hide a build path
compiled into it. SOURCE_DATE_EPOCH is the first build's: the commit time of
SOURCE_DIR unless it was given.

At the first differing byte the check names where it lies: the PE section,
the zip entry, the member of the .deb and of its data, the ELF section.
The copy is removed when everything is the same and kept otherwise.
"""

from __future__ import annotations

import gzip
import hashlib
import io
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import time
import zipfile
from pathlib import Path

# ------------------------------------------------------------- where a byte lies


def first_difference(a: bytes, b: bytes) -> int | None:
    if a == b:
        return None
    n = min(len(a), len(b))
    # Halving finds the first differing block fast; then byte by byte.
    lo, hi = 0, n
    while hi - lo > 4096:
        mid = (lo + hi) // 2
        if a[lo:mid] == b[lo:mid]:
            lo = mid
        else:
            hi = mid
    for i in range(lo, hi):
        if a[i] != b[i]:
            return i
    return n


def pe_place(image: bytes, at: int) -> str:
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
    table = pe + 24 + optional_size
    if at < pe + 24:
        return "the PE file header" + (" (time stamp)" if pe + 8 <= at < pe + 12 else "")
    if at < table:
        return "the PE optional header"
    if at < table + 40 * sections:
        return "the PE section table"
    for i in range(sections):
        entry = table + 40 * i
        name = image[entry:entry + 8].rstrip(b"\0").decode(errors="replace")
        raw_size, raw_ptr = struct.unpack_from("<II", image, entry + 16)
        if raw_ptr <= at < raw_ptr + raw_size:
            return f"PE section {name} (offset {at - raw_ptr:#x} in it)"
    return "no PE section (padding or data after the sections)"


def elf_place(image: bytes, at: int) -> str:
    if image[4] != 2:
        return "a 32-bit ELF file"
    shoff = struct.unpack_from("<Q", image, 0x28)[0]
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", image, 0x3A)
    headers = [struct.unpack_from("<IIQQQQ", image, shoff + i * shentsize) for i in range(shnum)]
    names_at = headers[shstrndx][4]
    for name, kind, _, _, offset, size in headers:
        if kind != 8 and offset <= at < offset + size:  # 8: SHT_NOBITS, nothing in the file
            end = image.index(b"\0", names_at + name)
            return f"ELF section {image[names_at + name:end].decode()} (offset {at - offset:#x} in it)"
    if at < 64:
        return "the ELF header"
    return "no ELF section (program headers, section headers or padding)"


def zip_place(a: bytes, b: bytes, at: int) -> str:
    with zipfile.ZipFile(io.BytesIO(a)) as za, zipfile.ZipFile(io.BytesIO(b)) as zb:
        infos = sorted(za.infolist(), key=lambda i: i.header_offset)
        for info, following in zip(infos, infos[1:] + [None]):
            end = following.header_offset if following else za.start_dir
            if info.header_offset <= at < end:
                names_b = zb.namelist()
                if info.filename not in names_b:
                    return f"zip entry {info.filename} (missing from the second build's zip)"
                inner = place(info.filename, za.read(info), zb.read(info.filename))
                if inner:
                    return f"zip entry {info.filename}: {inner}"
                return f"zip entry {info.filename}, its header (time, attributes, sizes)"
    return "the zip's central directory"


def ar_members(data: bytes) -> list[tuple[str, int, int, int]]:
    """(name, header offset, data offset, size) of each member."""
    members, at = [], 8
    while at + 60 <= len(data):
        name = data[at:at + 16].decode().strip().rstrip("/")
        size = int(data[at + 48:at + 58].decode().strip())
        members.append((name, at, at + 60, size))
        at += 60 + size + (size & 1)
    return members


def ar_place(a: bytes, b: bytes, at: int) -> str:
    members_b = {m[0]: m for m in ar_members(b)}
    for name, header, start, size in ar_members(a):
        if header <= at < start:
            return f"ar member {name}, its header (time, owner, mode, size)"
        if start <= at < start + size and name in members_b:
            _, _, start_b, size_b = members_b[name]
            inner = place(name, a[start:start + size], b[start_b:start_b + size_b])
            return f"ar member {name}: {inner}"
    return "the ar archive's end"


def tar_place(a: bytes, b: bytes, at: int) -> str:
    with tarfile.open(fileobj=io.BytesIO(a)) as ta, tarfile.open(fileobj=io.BytesIO(b)) as tb:
        members_b = {m.name: m for m in tb.getmembers()}
        for member in ta.getmembers():
            data_end = member.offset_data + ((member.size + 511) // 512) * 512
            if member.offset <= at < member.offset_data:
                other = members_b.get(member.name)
                if other is None:
                    return f"tar member {member.name} (missing from the second build)"
                fields = [f for f in ("mode", "uid", "gid", "uname", "gname", "mtime", "size", "type")
                          if getattr(member, f) != getattr(other, f)]
                return f"tar member {member.name}, its header ({', '.join(fields) or 'order'})"
            if member.offset_data <= at < data_end and member.isfile():
                other = members_b.get(member.name)
                if other is None:
                    return f"tar member {member.name} (missing from the second build)"
                inner = place(member.name, ta.extractfile(member).read(), tb.extractfile(other).read())
                return f"tar member {member.name}: {inner}"
    return "the tar archive's end"


def place(name: str, a: bytes, b: bytes) -> str:
    """Where the first differing byte of a and b lies; empty when they are the same."""
    at = first_difference(a, b)
    if at is None:
        return ""
    where = f"byte {at:#x} of {len(a)} (the second build's has {len(b)})"
    if a[:2] == b"MZ" and at < len(a):
        return f"{where}, in {pe_place(a, at)}"
    if a[:4] == b"\x7fELF" and at < len(a):
        return f"{where}, in {elf_place(a, at)}"
    if a[:4] == b"PK\x03\x04":
        return f"{where}, in {zip_place(a, b, at)}"
    if a[:8] == b"!<arch>\n":
        return f"{where}, in {ar_place(a, b, at)}"
    if a[:2] == b"\x1f\x8b":
        inner = place(name, gzip.decompress(a), gzip.decompress(b))
        return f"{where}, in the gzip stream's " + (f"content: {inner}" if inner else "header")
    if name.endswith(".tar") or a[257:262] == b"ustar":
        return f"{where}, in {tar_place(a, b, at)}"
    return where


# ---------------------------------------------------------------- the builds


def run(command: list[str], cwd: Path, environment: dict) -> None:
    print("+", " ".join(command), flush=True)
    result = subprocess.run(command, cwd=cwd, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    if result.returncode != 0:
        print(result.stdout[-6000:])
        raise SystemExit(f"failed: {' '.join(command)}")


def copy_sources(source: Path, copy: Path) -> None:
    # The files of the working tree, changed or new ones included, not the
    # builds and not what git ignores.
    listed = subprocess.run(["git", "-C", str(source), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True)
    if listed.returncode == 0:
        for name in listed.stdout.decode().split("\0"):
            if name and (source / name).is_file():
                (copy / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(source / name, copy / name)
    else:
        shutil.copytree(source, copy, ignore=shutil.ignore_patterns("build", ".git"))


def first_build_epoch(source: Path) -> str:
    given = os.environ.get("SOURCE_DATE_EPOCH", "").strip()
    if given:
        return given
    return subprocess.run(["git", "-C", str(source), "log", "-1", "--format=%ct"], check=True, capture_output=True,
                          text=True).stdout.strip()


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    source, work = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    version = next(line for line in (source / "CMakeLists.txt").read_text().splitlines()
                   if line.startswith("project(")).split("VERSION")[1].split()[0]
    packages = {
        "deb": Path("build/native/package") / f"klavorant-fcitx5_{version}_amd64.deb",
        "deb sums": Path("build/native/package/SHA256SUMS"),
        "exe": Path("build/windows/src/shell/Klavorant.exe"),
        "zip": Path("build/windows/package") / f"Klavorant-{version}-win64.zip",
        "zip sums": Path("build/windows/package/SHA256SUMS"),
    }
    missing = [str(p) for p in packages.values() if not (source / p).is_file()]
    if missing:
        print(f"the first build is not there: {', '.join(missing)}")
        return 1

    copy = work / "second-build-elsewhere" / "klavorant"
    shutil.rmtree(copy.parent, ignore_errors=True)
    copy.mkdir(parents=True)
    copy_sources(source, copy)
    environment = dict(os.environ, CCACHE_DISABLE="1", SOURCE_DATE_EPOCH=first_build_epoch(source))
    started = time.monotonic()
    native_tools = copy / "build/native/tools"
    run(["cmake", "--preset", "native", "-DKLV_BUILD_TESTS=OFF", "-DKLV_BUILD_BENCH=OFF"], copy, environment)
    run(["cmake", "--build", "--preset", "native", "--target", "package_deb"], copy, environment)
    run(["cmake", "--preset", "windows", "-DKLV_BUILD_TESTS=OFF",
         f"-DKLV_STATISTICS_INDEX_TOOL={native_tools / 'make_statistics_index'}",
         f"-DKLV_SPELLING_SETS_DIR={copy / 'build/native/src/lang'}"], copy, environment)
    run(["cmake", "--build", "--preset", "windows", "--target", "package_zip"], copy, environment)
    print(f"second build: {time.monotonic() - started:.0f} s in {copy}")

    different = []
    for what, path in packages.items():
        first, second = (source / path).read_bytes(), (copy / path).read_bytes()
        where = place(path.name, first, second)
        if where:
            different.append(f"{path}: {where}")
        else:
            print(f"same  {hashlib.sha256(first).hexdigest()}  {path}")
    if different:
        print("\n".join(f"DIFFERENT: {d}" for d in different))
        print(f"the second build is kept in {copy}")
        return 1
    shutil.rmtree(copy.parent)
    return 0


if __name__ == "__main__":
    sys.exit(main())
