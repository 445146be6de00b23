#include "bridge/clipboard.h"

#include <cstring>
#include <utility>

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

namespace {

// Another application may hold the clipboard for a moment; wait for it,
// answering the hooks of this thread meanwhile.
void openWaiting(OpenClipboardGuard& clipboard) {
    for (int i = 0; i < openTries && !clipboard.open; ++i) {
        clipboard.open = os::openClipboard();
        if (!clipboard.open) os::waitAnsweringHooks(openRetryMillis);
    }
}

void release(SavedFormat& saved) {
    if (saved.data == 0) return;
    if (isHandleFormat(saved.format))
        os::deleteHandleData(saved.format, saved.data);
    else
        os::globalFree(saved.data);
    saved.data = 0;
}

// A block of the program's own with the bytes of another; 0 when the other
// cannot be read or the copy cannot be made.
os::Handle copyMemory(os::Handle memory) {
    const LockedMemory from(memory);
    if (from.data == nullptr) return 0;
    const std::size_t bytes = os::globalSize(memory);
    OwnedBlock copy(os::globalAlloc(os::gmemMoveable, bytes));
    if (copy.memory == 0) return 0;
    {
        const LockedMemory to(copy.memory);
        if (to.data == nullptr) return 0;
        std::memcpy(to.data, from.data, bytes);
    }
    const os::Handle made = copy.memory;
    copy.memory = 0;
    return made;
}

// What only its owner can make again: drawn by the owner on demand, or
// private data whose meaning only the owner knows.
bool copyable(std::uint32_t format) {
    return format != os::cfOwnerDisplay && !(format >= os::cfPrivateFirst && format <= os::cfPrivateLast) &&
           !(format >= os::cfGdiObjFirst && format <= os::cfGdiObjLast);
}

// A DWORD 0 under a registered name, unless the saved contents carry that
// format already (a password manager's own marks, say).
void putMark(std::u16string_view name, const std::vector<std::uint32_t>& present) {
    const std::uint32_t format = os::registerClipboardFormat(std::u16string(name));
    if (format == 0) return;
    for (std::uint32_t f : present)
        if (f == format) return;
    OwnedBlock block(os::globalAlloc(os::gmemMoveable | os::gmemZeroInit, sizeof(std::uint32_t)));
    if (block.memory == 0) return;
    if (os::setClipboardData(format, block.memory)) block.memory = 0;
}

}  // namespace

bool isHandleFormat(std::uint32_t format) {
    switch (format) {
        case os::cfBitmap:
        case os::cfMetafilePict:
        case os::cfPalette:
        case os::cfEnhMetafile:
        case os::cfDspBitmap:
        case os::cfDspMetafilePict:
        case os::cfDspEnhMetafile:
            return true;
        default:
            return false;
    }
}

SavedClipboard::SavedClipboard(SavedClipboard&& other) noexcept
    : formats(std::move(other.formats)), lost(std::move(other.lost)) {
    other.formats.clear();
}

SavedClipboard& SavedClipboard::operator=(SavedClipboard&& other) noexcept {
    if (this != &other) {
        for (SavedFormat& f : formats) release(f);
        formats = std::move(other.formats);
        lost = std::move(other.lost);
        other.formats.clear();
    }
    return *this;
}

SavedClipboard::~SavedClipboard() {
    for (SavedFormat& f : formats) release(f);
}

std::optional<SavedClipboard> saveClipboard() {
    OpenClipboardGuard clipboard;
    openWaiting(clipboard);
    if (!clipboard.open) return std::nullopt;
    SavedClipboard saved;
    std::vector<std::uint32_t> listed;
    for (std::uint32_t format = os::enumClipboardFormats(0); format != 0; format = os::enumClipboardFormats(format))
        listed.push_back(format);
    for (const std::uint32_t format : listed) {
        // Asking for the data makes an owner that renders on demand render it.
        const os::Handle data = copyable(format) ? os::getClipboardData(format) : 0;
        const os::Handle copy = data == 0                ? 0
                                : isHandleFormat(format) ? os::copyHandleData(format, data)
                                                         : copyMemory(data);
        if (copy == 0)
            saved.lost.push_back(format);
        else
            saved.formats.push_back({format, copy});
    }
    return saved;
}

bool restoreClipboard(SavedClipboard& saved) {
    OpenClipboardGuard clipboard;
    openWaiting(clipboard);
    if (!clipboard.open) return false;
    os::emptyClipboard();
    std::vector<std::uint32_t> present;
    for (SavedFormat& f : saved.formats) {
        present.push_back(f.format);
        // Once handed over the copy belongs to the system.
        if (os::setClipboardData(f.format, f.data)) f.data = 0;
    }
    if (saved.formats.empty()) return true;
    putMark(excludeFromMonitorsFormat, present);
    putMark(historyFormat, present);
    putMark(cloudFormat, present);
    return true;
}

std::optional<std::string> clipText() {
    OpenClipboardGuard clipboard;
    openWaiting(clipboard);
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
