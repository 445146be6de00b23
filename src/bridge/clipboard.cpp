#include "bridge/clipboard.h"

#include <cstring>

#include "bridge/bridge.h"
#include "lang/unicode.h"

namespace klv {

namespace {

constexpr int openTries = 10;
constexpr std::uint32_t openRetryMillis = 20;

// The clipboard is shared with every application: it must never stay open.
struct OpenClipboardGuard {
    bool open = false;
    OpenClipboardGuard() = default;
    OpenClipboardGuard(const OpenClipboardGuard&) = delete;
    OpenClipboardGuard& operator=(const OpenClipboardGuard&) = delete;
    ~OpenClipboardGuard() {
        if (open) os::closeClipboard();
    }
};

struct LockedMemory {
    os::Handle memory;
    void* data;
    explicit LockedMemory(os::Handle block) : memory(block), data(os::globalLock(block)) {}
    LockedMemory(const LockedMemory&) = delete;
    LockedMemory& operator=(const LockedMemory&) = delete;
    ~LockedMemory() {
        if (data != nullptr) os::globalUnlock(memory);
    }
};

// A block this program allocated; freed unless the clipboard took it over.
struct OwnedBlock {
    os::Handle memory;
    explicit OwnedBlock(os::Handle block) : memory(block) {}
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    ~OwnedBlock() {
        if (memory != 0) os::globalFree(memory);
    }
};

}  // namespace

std::optional<std::string> clipText() {
    OpenClipboardGuard clipboard;
    // Another application may hold the clipboard for a moment; wait for it,
    // answering the hooks of this thread meanwhile.
    for (int i = 0; i < openTries && !clipboard.open; ++i) {
        clipboard.open = os::openClipboard();
        if (!clipboard.open) os::waitAnsweringHooks(openRetryMillis);
    }
    if (!clipboard.open) return std::nullopt;
    const os::Handle memory = os::getClipboardData(os::cfUnicodeText);
    if (memory == 0) return std::nullopt;
    const LockedMemory locked(memory);
    if (locked.data == nullptr) return std::nullopt;

    // The block may lack its terminating NUL: its size bounds the read.
    const std::size_t capacity = os::globalSize(memory) / sizeof(char16_t);
    const auto* bytes = static_cast<const unsigned char*>(locked.data);
    std::u16string units;
    for (std::size_t i = 0; i < capacity; ++i) {
        char16_t unit;
        std::memcpy(&unit, bytes + i * sizeof(char16_t), sizeof(char16_t));
        if (unit == 0) break;
        units.push_back(unit);
    }
    return fromUtf16(units);
}

void setClip(std::string_view text) {
    OpenClipboardGuard clipboard;
    clipboard.open = os::openClipboard();
    if (!clipboard.open) return;
    os::emptyClipboard();

    std::u16string units = toUtf16(text);
    units.push_back(u'\0');
    const std::size_t bytes = units.size() * sizeof(char16_t);
    OwnedBlock block(os::globalAlloc(os::gmemMoveable | os::gmemZeroInit, bytes));
    if (block.memory == 0) return;
    {
        const LockedMemory locked(block.memory);
        if (locked.data == nullptr) return;
        std::memcpy(locked.data, units.data(), bytes);
    }
    // Once handed over the block belongs to the system.
    if (os::setClipboardData(os::cfUnicodeText, block.memory)) block.memory = 0;
}

}  // namespace klv
