#include <windows.h>

#include "bridge/bridge.h"

namespace klv::os {

namespace {
HGLOBAL toHglobal(Handle memory) {
    return reinterpret_cast<HGLOBAL>(memory);
}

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
    return GlobalSize(toHglobal(memory));
}

void globalFree(Handle memory) {
    GlobalFree(toHglobal(memory));
}

}  // namespace klv::os
