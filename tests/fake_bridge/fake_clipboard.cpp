// The fake clipboard and the global memory blocks it holds.
#include <algorithm>
#include <cstring>

#include "fake_bridge/fake_system.h"

namespace klv::fake {
namespace {

// Handles step by 0x10 and are not handed out again here, so a handle kept after its block was
// erased finds no block rather than a newer one.
os::Handle allocate(std::size_t bytes) {
    System& s = sys();
    const os::Handle handle = s.nextBlock;
    s.nextBlock += 0x10;
    s.blocks[handle].bytes.assign(bytes, 0);
    return handle;
}

// Copies the units exactly and adds no terminator, so a caller that wants a NUL puts it in the
// string: three units make a block of six bytes.
os::Handle blockOfUnits(const std::u16string& units) {
    const os::Handle handle = allocate(units.size() * sizeof(char16_t));
    std::memcpy(sys().blocks[handle].bytes.data(), units.data(), units.size() * sizeof(char16_t));
    return handle;
}

// Only records the misuse; the flag stays set, and each caller decides for itself whether to go
// on. It has to run before the caller changes clipboardOpen.
void noteUseWhileClosed() {
    if (!sys().clipboardOpen) sys().usedWhileClosed = true;
}

// The object starts outside the clipboard: until place() puts its handle there or it is deleted,
// leakedObjects() counts it.
os::Handle makeObject(std::uint32_t format, std::vector<std::uint8_t> bytes) {
    System& s = sys();
    const os::Handle handle = s.nextObject;
    s.nextObject += 0x10;
    s.handleObjects[handle] = {format, std::move(bytes)};
    return handle;
}

// The system frees what it owned when the clipboard is emptied: the blocks,
// and the objects with DeleteObject.
void dropClipboardContents() {
    System& s = sys();
    for (const auto& [format, handle] : s.clipboardData) {
        // A handle may name a block or an object, so both maps are tried; for a format held with
        // handle 0 there is normally nothing to erase. Blocks the clipboard does not hold survive
        // this.
        s.blocks.erase(handle);
        s.handleObjects.erase(handle);
    }
    s.clipboardData.clear();
    s.clipboardOrder.clear();
    s.delayedRenders.clear();
    // Emptying counts as one change even if nothing was there. place() does not touch the number,
    // so a whole put by another application raises it by one.
    ++s.sequence;
}

void place(std::uint32_t format, os::Handle data) {
    System& s = sys();
    // A format set again keeps its first position in the enumeration order; only its handle
    // changes.
    if (!s.clipboardData.count(format)) s.clipboardOrder.push_back(format);
    s.clipboardData[format] = data;
}

// A copy the application was asked for lands when its time has come.
void settlePendingCopy() {
    System& s = sys();
    // The due moment itself counts: a copy due at 500 is still pending at 499 and lands at 500.
    // Moving the clock alone does nothing; the copy lands at the next call that settles it.
    if (!s.copyDueNanos || s.nowNanos < *s.copyDueNanos) return;
    s.copyDueNanos.reset();
    dropClipboardContents();
    // The owner is the window in the foreground when the copy lands, which need not be the one
    // that was there when it was asked for.
    s.clipboardOwner = s.foreground;
    if (s.copyReaction.asText) {
        // A text set in the reaction wins over the selection, even an empty one; the terminator is
        // added below in both cases.
        std::u16string units = s.copyReaction.text ? *s.copyReaction.text : s.selection;
        units.push_back(u'\0');
        place(os::cfUnicodeText, blockOfUnits(units));
    } else {
        place(os::cfBitmap, makeObject(os::cfBitmap, std::vector<std::uint8_t>(64, 0x5A)));
    }
}

}  // namespace

void PrintTo(const ClipboardItem& item, std::ostream* out) {
    *out << "format " << item.format << " kind " << static_cast<int>(item.kind) << " bytes";
    for (std::uint8_t b : item.bytes) *out << ' ' << static_cast<int>(b);
}

os::Handle putClipboardUnits(const std::u16string& unitsWithNul) {
    dropClipboardContents();
    sys().clipboardOwner = otherAppWindow;
    const os::Handle handle = blockOfUnits(unitsWithNul);
    place(os::cfUnicodeText, handle);
    return handle;
}

// The bytes are stored as given under the text format, so a test can put text with an odd byte
// count or without a terminator.
os::Handle putClipboardBytes(std::vector<std::uint8_t> bytes) {
    dropClipboardContents();
    sys().clipboardOwner = otherAppWindow;
    const os::Handle handle = allocate(0);
    sys().blocks[handle].bytes = std::move(bytes);
    place(os::cfUnicodeText, handle);
    return handle;
}

void putClipboard(const std::vector<ClipboardItem>& items) {
    dropClipboardContents();
    System& s = sys();
    s.clipboardOwner = otherAppWindow;
    for (const ClipboardItem& item : items) {
        switch (item.kind) {
            case ClipboardItem::Kind::memory: {
                const os::Handle handle = allocate(0);
                s.blocks[handle].bytes = item.bytes;
                place(item.format, handle);
                break;
            }
            case ClipboardItem::Kind::handle:
                place(item.format, makeObject(item.format, item.bytes));
                break;
            case ClipboardItem::Kind::delayed:
                // Handle 0 marks a format that is announced but has no data yet. The entry in
                // delayedRenders then tells the cases apart: bytes can be rendered, nullopt means
                // rendering fails, and no entry at all means there is no data.
                place(item.format, 0);
                s.delayedRenders[item.format] = item.bytes;
                break;
            case ClipboardItem::Kind::unrenderable:
                place(item.format, 0);
                s.delayedRenders[item.format] = std::nullopt;
                break;
            case ClipboardItem::Kind::noData:
                place(item.format, 0);
                break;
        }
    }
}

// Looks at the clipboard without opening it, and without rendering delayed formats, so checking
// the contents does not alter renderRequests.
std::vector<ClipboardItem> clipboardContents() {
    settlePendingCopy();
    System& s = sys();
    std::vector<ClipboardItem> items;
    for (const std::uint32_t format : s.clipboardOrder) {
        const os::Handle handle = s.clipboardData[format];
        ClipboardItem item{format, {}, ClipboardItem::Kind::memory};
        // The handle is tried before delayedRenders because a format put with setClipboardData may
        // still have an old delayed entry; the data in place wins.
        if (const auto block = s.blocks.find(handle); handle != 0 && block != s.blocks.end()) {
            item.bytes = block->second.bytes;
        } else if (const auto object = s.handleObjects.find(handle); handle != 0 && object != s.handleObjects.end()) {
            item.kind = ClipboardItem::Kind::handle;
            item.bytes = object->second.bytes;
        } else if (const auto delayed = s.delayedRenders.find(format); delayed != s.delayedRenders.end()) {
            item.kind = delayed->second ? ClipboardItem::Kind::delayed : ClipboardItem::Kind::unrenderable;
            item.bytes = delayed->second.value_or(std::vector<std::uint8_t>{});
        } else {
            item.kind = ClipboardItem::Kind::noData;
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::uint32_t registeredFormat(const std::u16string& name) {
    System& s = sys();
    const auto it = s.registeredFormats.find(name);
    if (it != s.registeredFormats.end()) return it->second;
    // The number follows from how many names are known: the first name gets 0xC000, the third
    // 0xC002, and a name asked for again keeps its number.
    const auto format = static_cast<std::uint32_t>(0xC000 + s.registeredFormats.size());
    s.registeredFormats[name] = format;
    return format;
}

// An object counts as leaked when no clipboard format holds its handle, which includes copies from
// copyHandleData that were neither deleted nor handed over.
std::size_t leakedObjects() {
    System& s = sys();
    std::size_t leaked = 0;
    for (const auto& [handle, object] : s.handleObjects) {
        bool owned = false;
        for (const auto& [format, held] : s.clipboardData) owned = owned || held == handle;
        if (!owned) ++leaked;
    }
    return leaked;
}

// Gives 0 both when there is no text format and when the text is announced but not yet rendered.
os::Handle clipboardTextBlock() {
    const auto it = sys().clipboardData.find(os::cfUnicodeText);
    return it == sys().clipboardData.end() ? 0 : it->second;
}

void putClipboardPicture() {
    dropClipboardContents();
    sys().clipboardOwner = otherAppWindow;
    place(os::cfBitmap, makeObject(os::cfBitmap, std::vector<std::uint8_t>(64, 0x3C)));
}

std::optional<std::u16string> clipboardUnits() {
    settlePendingCopy();
    System& s = sys();
    const auto it = s.clipboardData.find(os::cfUnicodeText);
    if (it == s.clipboardData.end()) return std::nullopt;
    const std::vector<std::uint8_t>& bytes = s.blocks[it->second].bytes;
    // An odd last byte is dropped, so five bytes give two units. A terminator in the block stays
    // in the result.
    std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
    return units;
}

// A block passes to the clipboard only when setClipboardData succeeds; after a refusal the caller
// still has to free it, or it is counted here.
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

// Adds up lock counts, not blocks: one block locked twice gives 2.
int lockedBlocks() {
    int locked = 0;
    for (const auto& [handle, block] : sys().blocks) locked += block.locks;
    return locked;
}

}  // namespace klv::fake

namespace klv::os {

using fake::sys;

// Takes effect at the next openClipboard, which remembers this window; the present owner changes
// only when the clipboard is emptied.
void setClipboardOwner(Handle window) {
    fake::noteSystemCall("setClipboardOwner");
    sys().clipboardOwnerWindow = window;
}

bool openClipboard() {
    fake::noteSystemCall("openClipboard");
    fake::System& s = sys();
    // Settled before the checks below, so a due copy lands even when this attempt to open fails.
    fake::settlePendingCopy();
    ++s.openCalls;
    // With openFailures at 2, the first two attempts fail and the third goes on to the check
    // below.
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
    fake::noteSystemCall("closeClipboard");
    fake::System& s = sys();
    ++s.closeCalls;
    fake::noteUseWhileClosed();
    // Looks at every block, not just those on the clipboard, and once set the flag stays set.
    for (const auto& [handle, block] : s.blocks) s.lockedWhileClosing = s.lockedWhileClosing || block.locks > 0;
    s.clipboardOpen = false;
}

void emptyClipboard() {
    fake::noteSystemCall("emptyClipboard");
    fake::System& s = sys();
    ++s.emptyCalls;
    fake::noteUseWhileClosed();
    if (!s.clipboardOpen) return;
    fake::dropClipboardContents();
    // The owner is the window noted at opening. If that was 0, setClipboardData refuses everything
    // until the clipboard gets an owner.
    s.clipboardOwner = s.clipboardOpenedBy;
}

Handle getClipboardData(std::uint32_t format) {
    fake::noteSystemCall("getClipboardData");
    fake::System& s = sys();
    fake::noteUseWhileClosed();
    if (!s.clipboardOpen) return 0;
    const auto it = s.clipboardData.find(format);
    if (it == s.clipboardData.end()) return 0;
    if (it->second != 0) return it->second;
    // Rendered on demand: the system asks the owner (WM_RENDERFORMAT), which
    // puts the data in place, or fails to.
    const auto delayed = s.delayedRenders.find(format);
    if (delayed == s.delayedRenders.end()) return 0;
    // A format that cannot be rendered keeps its entry, so each request for it counts again; a
    // successful one counts once.
    ++s.renderRequests;
    if (!delayed->second) return 0;
    const Handle block = fake::allocate(delayed->second->size());
    s.blocks[block].bytes = *delayed->second;
    // Keeping the block in place of the 0 makes later calls return the same handle. The sequence
    // number does not move for a rendering.
    it->second = block;
    s.delayedRenders.erase(delayed);
    return block;
}

bool setClipboardData(std::uint32_t format, Handle memory) {
    fake::noteSystemCall("setClipboardData");
    fake::System& s = sys();
    ++s.setDataCalls;
    fake::noteUseWhileClosed();
    const bool known = s.blocks.count(memory) != 0 || s.handleObjects.count(memory) != 0;
    // Windows refuses data for a clipboard that EmptyClipboard left ownerless.
    if (!s.clipboardOpen || s.clipboardOwner == 0 || s.setClipboardDataFails || !known) return false;
    fake::place(format, memory);
    // Each format put counts as a change, so emptying and then putting two formats raises the
    // number by three.
    ++s.sequence;
    return true;
}

std::uint32_t enumClipboardFormats(std::uint32_t format) {
    fake::noteSystemCall("enumClipboardFormats");
    fake::System& s = sys();
    fake::noteUseWhileClosed();
    if (!s.clipboardOpen) return 0;
    const auto& order = s.clipboardOrder;
    if (format == 0) return order.empty() ? 0 : order.front();
    const auto it = std::find(order.begin(), order.end(), format);
    // With the order 13, 2 the calls give 13 for 0, 2 for 13 and 0 for 2. A format not on the
    // clipboard also gives 0, like the end.
    return it == order.end() || it + 1 == order.end() ? 0 : *(it + 1);
}

std::uint32_t registerClipboardFormat(const std::u16string& name) {
    fake::noteSystemCall("registerClipboardFormat");
    return fake::registeredFormat(name);
}

Handle copyHandleData(std::uint32_t format, Handle data) {
    fake::noteSystemCall("copyHandleData");
    fake::System& s = sys();
    const auto it = s.handleObjects.find(data);
    // Only an object of the kind the format names can be copied by its calls.
    if (it == s.handleObjects.end() || it->second.format != format) return 0;
    // The copy has its own handle and bytes, so it outlives the original when the clipboard is
    // emptied.
    return fake::makeObject(it->second.format, it->second.bytes);
}

void deleteHandleData(std::uint32_t /*format*/, Handle data) {
    fake::noteSystemCall("deleteHandleData");
    sys().handleObjects.erase(data);
}

std::uint32_t clipboardSequenceNumber() {
    fake::noteSystemCall("clipboardSequenceNumber");
    // Asking for the number is enough to let a due copy land, so code that polls it sees the
    // change without opening the clipboard.
    fake::settlePendingCopy();
    return sys().sequence;
}

Handle globalAlloc(std::uint32_t flags, std::size_t bytes) {
    fake::noteSystemCall("globalAlloc");
    fake::System& s = sys();
    s.lastAllocFlags = flags;
    if (s.globalAllocFails) return 0;
    const Handle handle = fake::allocate(bytes);
    // Without GMEM_ZEROINIT a block holds whatever was there before.
    if ((flags & gmemZeroInit) == 0) std::fill(s.blocks[handle].bytes.begin(), s.blocks[handle].bytes.end(), 0xAB);
    return handle;
}

void* globalLock(Handle memory) {
    fake::noteSystemCall("globalLock");
    fake::System& s = sys();
    const auto it = s.blocks.find(memory);
    // A block of zero bytes has no memory to point to: GlobalLock gives NULL.
    if (s.globalLockFails || it == s.blocks.end() || it->second.bytes.empty()) return nullptr;
    ++it->second.locks;
    // Points into the block's own storage, so it is valid only until the block is freed or dropped
    // with the clipboard's contents.
    return it->second.bytes.data();
}

void globalUnlock(Handle memory) {
    fake::noteSystemCall("globalUnlock");
    const auto it = sys().blocks.find(memory);
    // An unlock too many is ignored, so the count does not go below zero.
    if (it != sys().blocks.end() && it->second.locks > 0) --it->second.locks;
}

std::size_t globalSize(Handle memory) {
    fake::noteSystemCall("globalSize");
    const auto it = sys().blocks.find(memory);
    if (it == sys().blocks.end()) return 0;
    // A test can set a reported size that differs from the bytes held, as GlobalSize may give more
    // than was asked for.
    return it->second.reportedSize.value_or(it->second.bytes.size());
}

void globalFree(Handle memory) {
    fake::noteSystemCall("globalFree");
    // Noted before the lookup, so freeing the same handle twice leaves two entries.
    sys().freed.push_back(memory);
    sys().blocks.erase(memory);
}

}  // namespace klv::os
