/*
 * Carries the clipboard and global-memory calls over to Win32, with blocks and GDI objects passed
 * as integer handles. What getClipboardData returns still belongs to the clipboard, so it has to
 * be duplicated while the clipboard is open: plain memory through the global functions, handle
 * formats through copyHandleData. A copy ends either in a successful setClipboardData, which gives
 * it to the system, or in globalFree or deleteHandleData, according to its kind.
 */
#include <windows.h>

#include <vector>

#include "bridge/bridge.h"
#include "bridge/win32/wide_text.h"

namespace klv::os {

namespace {
HGLOBAL toHglobal(Handle memory) {
    return reinterpret_cast<HGLOBAL>(memory);
}

// EmptyClipboard makes the window that opened the clipboard its owner, so setClipboardOwner has to
// run before the program first writes to it.
HWND clipboardOwner = nullptr;
}  // namespace

void setClipboardOwner(Handle window) {
    clipboardOwner = reinterpret_cast<HWND>(window);
}

bool openClipboard() {
    return OpenClipboard(clipboardOwner) != 0;
}

void closeClipboard() {
    CloseClipboard();
}

void emptyClipboard() {
    EmptyClipboard();
}

Handle getClipboardData(std::uint32_t format) {
    return reinterpret_cast<Handle>(GetClipboardData(format));
}

bool setClipboardData(std::uint32_t format, Handle memory) {
    return SetClipboardData(format, reinterpret_cast<HANDLE>(memory)) != nullptr;
}

// Passing 0 starts the enumeration and passing the last result continues it; 0 comes back at the
// end and also on failure.
std::uint32_t enumClipboardFormats(std::uint32_t format) {
    return EnumClipboardFormats(format);
}

std::uint32_t registerClipboardFormat(const std::u16string& name) {
    return RegisterClipboardFormatW(wideText(name));
}

namespace {

// A METAFILEPICT in global memory holds a metafile handle: the copy needs a
// metafile of its own, or freeing one would leave the other dangling.
Handle copyMetafilePicture(HGLOBAL from) {
    const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(from));
    if (picture == nullptr) return 0;
    METAFILEPICT copy = *picture;
    GlobalUnlock(from);
    copy.hMF = CopyMetaFileW(copy.hMF, nullptr);
    if (copy.hMF == nullptr) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof copy);
    void* to = block == nullptr ? nullptr : GlobalLock(block);
    // The block does not own the new metafile until the struct is stored in it, so a failure here
    // has to free both separately.
    if (to == nullptr) {
        if (block != nullptr) GlobalFree(block);
        DeleteMetaFile(copy.hMF);
        return 0;
    }
    *static_cast<METAFILEPICT*>(to) = copy;
    GlobalUnlock(block);
    return reinterpret_cast<Handle>(block);
}

Handle copyPalette(HPALETTE from) {
    // With no output array the call only reports how many entries the palette has.
    const UINT count = GetPaletteEntries(from, 0, 0, nullptr);
    if (count == 0) return 0;
    // LOGPALETTE already contains one entry, so this is one entry more than needed: 16 colours
    // take 8 + 64 bytes.
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(count);
    if (GetPaletteEntries(from, 0, count, palette->palPalEntry) != count) return 0;
    return reinterpret_cast<Handle>(CreatePalette(palette));
}

}  // namespace

Handle copyHandleData(std::uint32_t format, Handle data) {
    switch (format) {
        case CF_BITMAP:
        case CF_DSPBITMAP:
            // Zero width and height keep the bitmap's own size, and zero flags leave the original
            // undeleted.
            return reinterpret_cast<Handle>(CopyImage(reinterpret_cast<HANDLE>(data), IMAGE_BITMAP, 0, 0, 0));
        case CF_ENHMETAFILE:
        case CF_DSPENHMETAFILE:
            return reinterpret_cast<Handle>(CopyEnhMetaFileW(reinterpret_cast<HENHMETAFILE>(data), nullptr));
        case CF_METAFILEPICT:
        case CF_DSPMETAFILEPICT:
            return copyMetafilePicture(toHglobal(data));
        case CF_PALETTE:
            return copyPalette(reinterpret_cast<HPALETTE>(data));
        default:
            return 0;
    }
}

void deleteHandleData(std::uint32_t format, Handle data) {
    switch (format) {
        case CF_ENHMETAFILE:
        case CF_DSPENHMETAFILE:
            DeleteEnhMetaFile(reinterpret_cast<HENHMETAFILE>(data));
            break;
        case CF_METAFILEPICT:
        case CF_DSPMETAFILEPICT:
            // The metafile handle is stored inside the block, so it must be deleted before the
            // block is freed.
            if (const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(toHglobal(data)))) {
                DeleteMetaFile(picture->hMF);
                GlobalUnlock(toHglobal(data));
            }
            GlobalFree(toHglobal(data));
            break;
        default:
            // Bitmaps and palettes end here. Plain memory blocks must not: release in
            // clipboard.cpp sends those to globalFree.
            DeleteObject(reinterpret_cast<HGDIOBJ>(data));
            break;
    }
}

std::uint32_t clipboardSequenceNumber() {
    return GetClipboardSequenceNumber();
}

Handle globalAlloc(std::uint32_t flags, std::size_t bytes) {
    return reinterpret_cast<Handle>(GlobalAlloc(flags, bytes));
}

void* globalLock(Handle memory) {
    return GlobalLock(toHglobal(memory));
}

void globalUnlock(Handle memory) {
    GlobalUnlock(toHglobal(memory));
}

std::size_t globalSize(Handle memory) {
    // The size may be larger than was asked for at allocation, so it bounds a read but does not
    // give the length of a text.
    return GlobalSize(toHglobal(memory));
}

void globalFree(Handle memory) {
    GlobalFree(toHglobal(memory));
}

}  // namespace klv::os
