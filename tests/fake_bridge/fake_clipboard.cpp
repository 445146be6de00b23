// The fake clipboard and the global memory blocks it holds.
#include <algorithm>
#include <cstring>

#include "fake_bridge/fake_system.h"

namespace klv::fake {
namespace {

os::Handle allocate(std::size_t bytes) {
    System& s = sys();
    const os::Handle handle = s.nextBlock;
    s.nextBlock += 0x10;
    s.blocks[handle].bytes.assign(bytes, 0);
    return handle;
}

os::Handle blockOfUnits(const std::u16string& units) {
    const os::Handle handle = allocate(units.size() * sizeof(char16_t));
    std::memcpy(sys().blocks[handle].bytes.data(), units.data(), units.size() * sizeof(char16_t));
    return handle;
}

void noteUseWhileClosed() {
    if (!sys().clipboardOpen) sys().usedWhileClosed = true;
}

// The system frees what it owned when the clipboard is emptied.
void dropClipboardContents() {
    System& s = sys();
    for (const auto& [format, handle] : s.clipboardData) s.blocks.erase(handle);
    s.clipboardData.clear();
    ++s.sequence;
}

// A copy the application was asked for lands when its time has come.
void settlePendingCopy() {
    System& s = sys();
    if (!s.copyDueNanos || s.nowNanos < *s.copyDueNanos) return;
    s.copyDueNanos.reset();
    dropClipboardContents();
    s.clipboardOwner = s.foreground;
    if (s.copyReaction.asText) {
        std::u16string units = s.copyReaction.text ? *s.copyReaction.text : s.selection;
        units.push_back(u'\0');
        s.clipboardData[os::cfUnicodeText] = blockOfUnits(units);
    } else {
        s.clipboardData[2] = allocate(64);  // CF_BITMAP
    }
}

}  // namespace

os::Handle putClipboardUnits(const std::u16string& unitsWithNul) {
    dropClipboardContents();
    sys().clipboardOwner = otherAppWindow;
    return sys().clipboardData[os::cfUnicodeText] = blockOfUnits(unitsWithNul);
}

os::Handle putClipboardBytes(std::vector<std::uint8_t> bytes) {
    dropClipboardContents();
    sys().clipboardOwner = otherAppWindow;
    const os::Handle handle = allocate(0);
    sys().blocks[handle].bytes = std::move(bytes);
    return sys().clipboardData[os::cfUnicodeText] = handle;
}

os::Handle clipboardTextBlock() {
    const auto it = sys().clipboardData.find(os::cfUnicodeText);
    return it == sys().clipboardData.end() ? 0 : it->second;
}

void putClipboardPicture() {
    dropClipboardContents();
    sys().clipboardOwner = otherAppWindow;
    sys().clipboardData[2] = allocate(64);
}

std::optional<std::u16string> clipboardUnits() {
    settlePendingCopy();
    System& s = sys();
    const auto it = s.clipboardData.find(os::cfUnicodeText);
    if (it == s.clipboardData.end()) return std::nullopt;
    const std::vector<std::uint8_t>& bytes = s.blocks[it->second].bytes;
    std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
    return units;
}

std::size_t leakedBlocks() {
    System& s = sys();
    std::size_t leaked = 0;
    for (const auto& [handle, block] : s.blocks) {
        bool owned = false;
        for (const auto& [format, held] : s.clipboardData) owned = owned || held == handle;
        if (!owned) ++leaked;
    }
    return leaked;
}

int lockedBlocks() {
    int locked = 0;
    for (const auto& [handle, block] : sys().blocks) locked += block.locks;
    return locked;
}

}  // namespace klv::fake

namespace klv::os {

using fake::sys;

void setClipboardOwner(Handle window) {
    sys().clipboardOwnerWindow = window;
}

bool openClipboard() {
    fake::System& s = sys();
    fake::settlePendingCopy();
    ++s.openCalls;
    if (s.openFailures > 0) {
        --s.openFailures;
        return false;
    }
    if (s.clipboardOpen) return false;
    s.clipboardOpen = true;
    s.clipboardOpenedBy = s.clipboardOwnerWindow;
    return true;
}

void closeClipboard() {
    fake::System& s = sys();
    ++s.closeCalls;
    fake::noteUseWhileClosed();
    for (const auto& [handle, block] : s.blocks) s.lockedWhileClosing = s.lockedWhileClosing || block.locks > 0;
    s.clipboardOpen = false;
}

void emptyClipboard() {
    fake::System& s = sys();
    ++s.emptyCalls;
    fake::noteUseWhileClosed();
    if (!s.clipboardOpen) return;
    fake::dropClipboardContents();
    s.clipboardOwner = s.clipboardOpenedBy;
}

Handle getClipboardData(std::uint32_t format) {
    fake::System& s = sys();
    fake::noteUseWhileClosed();
    if (!s.clipboardOpen) return 0;
    const auto it = s.clipboardData.find(format);
    return it == s.clipboardData.end() ? 0 : it->second;
}

bool setClipboardData(std::uint32_t format, Handle memory) {
    fake::System& s = sys();
    ++s.setDataCalls;
    fake::noteUseWhileClosed();
    // Windows refuses data for a clipboard that EmptyClipboard left ownerless.
    if (!s.clipboardOpen || s.clipboardOwner == 0 || s.setClipboardDataFails || !s.blocks.count(memory)) return false;
    s.clipboardData[format] = memory;
    ++s.sequence;
    return true;
}

std::uint32_t clipboardSequenceNumber() {
    fake::settlePendingCopy();
    return sys().sequence;
}

Handle globalAlloc(std::uint32_t flags, std::size_t bytes) {
    fake::System& s = sys();
    s.lastAllocFlags = flags;
    if (s.globalAllocFails) return 0;
    const Handle handle = fake::allocate(bytes);
    // Without GMEM_ZEROINIT a block holds whatever was there before.
    if ((flags & gmemZeroInit) == 0) std::fill(s.blocks[handle].bytes.begin(), s.blocks[handle].bytes.end(), 0xAB);
    return handle;
}

void* globalLock(Handle memory) {
    fake::System& s = sys();
    const auto it = s.blocks.find(memory);
    // A block of zero bytes has no memory to point to: GlobalLock gives NULL.
    if (s.globalLockFails || it == s.blocks.end() || it->second.bytes.empty()) return nullptr;
    ++it->second.locks;
    return it->second.bytes.data();
}

void globalUnlock(Handle memory) {
    const auto it = sys().blocks.find(memory);
    if (it != sys().blocks.end() && it->second.locks > 0) --it->second.locks;
}

std::size_t globalSize(Handle memory) {
    const auto it = sys().blocks.find(memory);
    if (it == sys().blocks.end()) return 0;
    return it->second.reportedSize.value_or(it->second.bytes.size());
}

void globalFree(Handle memory) {
    sys().freed.push_back(memory);
    sys().blocks.erase(memory);
}

}  // namespace klv::os
