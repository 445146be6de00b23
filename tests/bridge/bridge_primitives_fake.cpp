/*
 * Answers window, input, clipboard and global memory primitives of klv::os from one PrimitivesFake
 * record. A test scripts the answers in that record, runs code that calls the primitives, then
 * reads back the calls and blocks it gathered. Handles are plain numbers that key the block map: a
 * block enters through globalAlloc or putClipboardUnits and leaves through globalFree,
 * emptyClipboard or a reset, while ownedBySystem tells who must free it. The record outlives a
 * test, so it has to be reset before the next one scripts its answers.
 */
#include "bridge_primitives_fake.h"

#include <cstring>

namespace klv::testing {

namespace {
PrimitivesFake state;
}  // namespace

PrimitivesFake& primitivesFake() {
    return state;
}

void resetPrimitivesFake() {
    state = PrimitivesFake{};
}

// Fills the clipboard behind the primitives' back: it need not be open, and no call counter moves.
// An earlier block stays in the map.
os::Handle putClipboardUnits(const std::u16string& units, std::size_t reportedBytes) {
    const os::Handle handle = state.nextHandle++;
    MemoryBlock& block = state.blocks[handle];
    block.bytes.resize(units.size() * sizeof(char16_t));
    std::memcpy(block.bytes.data(), units.data(), block.bytes.size());
    block.reportedSize = reportedBytes == SIZE_MAX ? block.bytes.size() : reportedBytes;
    block.ownedBySystem = true;
    state.clipboardData = handle;
    return handle;
}

std::u16string blockUnits(os::Handle handle) {
    const MemoryBlock& block = state.blocks.at(handle);
    // The division drops an odd byte: a reported size of 7 gives 3 units. The copy below is
    // bounded by this size alone, so it must not exceed the bytes held.
    std::u16string units(block.reportedSize / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), block.bytes.data(), units.size() * sizeof(char16_t));
    return units;
}

std::size_t programOwnedBlocks() {
    std::size_t count = 0;
    for (const auto& [handle, block] : state.blocks) count += block.ownedBySystem ? 0 : 1;
    return count;
}

}  // namespace klv::testing

namespace klv::os {

using klv::testing::MemoryBlock;
using klv::testing::state;

Handle foregroundWindow() {
    return state.foreground;
}

ThreadId windowThread(Handle window) {
    const auto found = state.windowThreads.find(window);
    return found == state.windowThreads.end() ? 0 : found->second;
}

Handle keyboardLayout(ThreadId thread) {
    const auto found = state.threadLayouts.find(thread);
    return found == state.threadLayouts.end() ? 0 : found->second;
}

std::vector<Handle> keyboardLayoutList() {
    return state.installedLayouts;
}

bool guiThreadFocus(ThreadId thread, Handle& focus) {
    state.guiInfoThreads.push_back(thread);
    focus = state.guiInfoSucceeds ? state.focus : 0;
    return state.guiInfoSucceeds;
}

void postMessage(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    state.posted.push_back({window, message, wParam, lParam});
}

std::uint32_t sendInput(std::span<const input> records) {
    // One entry per call, so a test can tell a batch of four records from four calls of one.
    state.sendCalls.emplace_back(records.begin(), records.end());
    return static_cast<std::uint32_t>(records.size());
}

void waitAnsweringHooks(std::uint32_t ms) {
    state.waits.push_back(ms);
}

void sleepMillis(std::uint32_t ms) {
    state.sleeps.push_back(ms);
}

bool openClipboard() {
    ++state.openCalls;
    // With 2 failures left, two calls return false and the third opens; openCalls then stands at
    // 3.
    if (state.openFailuresLeft > 0) {
        --state.openFailuresLeft;
        return false;
    }
    state.clipboardOpen = true;
    return true;
}

void closeClipboard() {
    ++state.closeCalls;
    if (!state.clipboardOpen) state.usedWhileClosed = true;
    for (const auto& [handle, block] : state.blocks) state.lockedWhileClosing |= block.locks > 0;
    state.clipboardOpen = false;
}

void emptyClipboard() {
    ++state.emptyCalls;
    if (!state.clipboardOpen) state.usedWhileClosed = true;
    // The system frees what the clipboard held.
    if (state.clipboardData != 0) state.blocks.erase(state.clipboardData);
    // Left in place, the handle would name a block that was just erased.
    state.clipboardData = 0;
}

Handle getClipboardData(std::uint32_t format) {
    if (!state.clipboardOpen) state.usedWhileClosed = true;
    return format == cfUnicodeText ? state.clipboardData : 0;
}

bool setClipboardData(std::uint32_t format, Handle memory) {
    ++state.setDataCalls;
    if (!state.clipboardOpen) state.usedWhileClosed = true;
    // A refusal leaves ownedBySystem as it was, so the caller still has to free its block.
    if (state.setDataFails || format != cfUnicodeText) return false;
    state.blocks.at(memory).ownedBySystem = true;
    state.clipboardData = memory;
    return true;
}

Handle globalAlloc(std::uint32_t flags, std::size_t bytes) {
    state.lastAllocFlags = flags;
    if (state.allocFails) return 0;
    const Handle handle = state.nextHandle++;
    // Without GMEM_ZEROINIT a block holds whatever was there before.
    const unsigned char fill = (flags & 0x0040) != 0 ? 0x00 : 0xAB;
    state.blocks[handle] = MemoryBlock{std::vector<unsigned char>(bytes, fill), bytes, 0, false};
    return handle;
}

void* globalLock(Handle memory) {
    // A failed lock counts nothing, so it must not be paired with an unlock.
    if (state.lockFails) return nullptr;
    MemoryBlock& block = state.blocks.at(memory);
    ++block.locks;
    return block.bytes.data();
}

void globalUnlock(Handle memory) {
    --state.blocks.at(memory).locks;
}

std::size_t globalSize(Handle memory) {
    return state.blocks.at(memory).reportedSize;
}

void globalFree(Handle memory) {
    // Noted before the erase, which ignores an unknown handle: a second free still shows here.
    state.freed.push_back(memory);
    state.blocks.erase(memory);
}

}  // namespace klv::os
