// A recording fake of just the primitives that keystrokes.cpp and clipboard.cpp
// use, for the tests of those two files. Each test starts from a fresh state
// (resetPrimitivesFake) and scripts what "Windows" answers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bridge/bridge.h"

namespace klv::testing {

struct PostedMessage {
    os::Handle window = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// One global memory block. reportedSize is what GlobalSize answers; bytes may
// hold more, so that a read past the reported end shows up in the result.
struct MemoryBlock {
    std::vector<unsigned char> bytes;
    std::size_t reportedSize = 0;
    int locks = 0;
    bool ownedBySystem = false;
};

struct PrimitivesFake {
    // Windows and keyboard layouts.
    os::Handle foreground = 0;
    std::map<os::Handle, os::ThreadId> windowThreads;
    std::map<os::ThreadId, os::Handle> threadLayouts;
    std::vector<os::Handle> installedLayouts;
    bool guiInfoSucceeds = true;
    os::Handle focus = 0;
    std::vector<os::ThreadId> guiInfoThreads;
    std::vector<PostedMessage> posted;
    std::vector<std::vector<os::input>> sendCalls;

    // Clipboard and global memory.
    int openFailuresLeft = 0;  // the next this many OpenClipboard calls fail
    int openCalls = 0;
    int closeCalls = 0;
    bool clipboardOpen = false;
    bool lockedWhileClosing = false;  // a block was still locked at CloseClipboard
    bool usedWhileClosed = false;     // a clipboard call came without an open clipboard
    int emptyCalls = 0;
    int setDataCalls = 0;
    os::Handle clipboardData = 0;  // the Unicode text block the clipboard holds
    bool allocFails = false;
    bool lockFails = false;
    bool setDataFails = false;
    std::uint32_t lastAllocFlags = 0;
    std::map<os::Handle, MemoryBlock> blocks;
    std::vector<os::Handle> freed;
    os::Handle nextHandle = 0x5000;
    std::vector<std::uint32_t> waits;   // that answer the hooks
    std::vector<std::uint32_t> sleeps;  // plain
};

PrimitivesFake& primitivesFake();
void resetPrimitivesFake();

// Puts a block holding these units (no NUL added) on the clipboard; the
// block's reported size is reportedBytes, or the units' size when absent.
os::Handle putClipboardUnits(const std::u16string& units, std::size_t reportedBytes = SIZE_MAX);
// The UTF-16 units of a block up to its reported size.
std::u16string blockUnits(os::Handle block);
// Blocks the program still owns: allocated, neither freed nor handed over.
std::size_t programOwnedBlocks();

}  // namespace klv::testing
