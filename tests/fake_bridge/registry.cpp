// The registry primitives of the fake bridge. Handles name an open key; a
// handle keeps the access mode it was opened with, so writing through a key
// opened for reading fails as it does on Windows.
#include <cstring>
#include <map>

#include "bridge/bridge.h"
#include "fake_bridge/fake_registry.h"
#include "fake_bridge/fake_system.h"

namespace klv {

namespace {

// What a handle stands for. The path is looked up in theRegistry.keys at each use, so values a
// test changes after the open are seen.
struct OpenKey {
    std::u16string path;
    std::uint32_t access = 0;
};

fake::FakeRegistry theRegistry;
std::map<os::Handle, OpenKey> openKeys;
// Not set back by resetRegistry, so a handle kept from before a reset is unknown afterwards and
// does not name a key opened later.
os::Handle nextHandle = 0x1000;

// The open key behind a handle, or null (and a bad call recorded).
OpenKey* keyOf(os::Handle key) {
    auto found = openKeys.find(key);
    if (found == openKeys.end()) {
        ++theRegistry.badCalls;
        return nullptr;
    }
    return &found->second;
}

// The whole mask has to be there; sharing some bits with keyWrite is not enough.
bool mayWrite(const OpenKey& key) {
    return (key.access & os::keyWrite) == os::keyWrite;
}
bool mayRead(const OpenKey& key) {
    return (key.access & os::keyRead) == os::keyRead;
}

}  // namespace

fake::FakeRegistry& fake::registry() {
    return theRegistry;
}

// Counters, logged calls and planned failures go together with the keys, and handles still open
// become unknown.
void fake::resetRegistry() {
    theRegistry = FakeRegistry{};
    openKeys.clear();
}

// Low byte first, then a two-byte terminator: u"A" gives 41 00 00 00, and an empty text gives two
// zero bytes.
std::vector<std::uint8_t> fake::regSzBytes(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

long os::regOpenCurrentUserKey(const std::u16string& subKey, std::uint32_t access, Handle& key) {
    fake::noteSystemCall("regOpenCurrentUserKey");
    theRegistry.openAccess.push_back(access);
    // Planned failures go by the exact access asked for, so a test can refuse writing while
    // reading still opens. They come before the path check and win over a missing key.
    auto failure = theRegistry.openFailure.find(access);
    if (failure != theRegistry.openFailure.end() && failure->second != errorSuccess) return failure->second;
    if (!theRegistry.keys.contains(subKey)) return errorFileNotFound;
    key = nextHandle++;
    openKeys[key] = OpenKey{subKey, access};
    ++theRegistry.opened;
    return errorSuccess;
}

long os::regQueryValueSize(Handle key, const std::u16string& name, std::uint32_t& size) {
    fake::noteSystemCall("regQueryValueSize");
    OpenKey* open = keyOf(key);
    if (!open) return fake::errorInvalidHandle;
    if (!mayRead(*open)) {
        ++theRegistry.badCalls;
        return fake::errorAccessDenied;
    }
    const auto& values = theRegistry.keys[open->path];
    auto value = values.find(name);
    if (value == values.end()) return errorFileNotFound;
    // The size counts bytes as stored, with the terminator if one was written.
    size = static_cast<std::uint32_t>(value->second.bytes.size());
    return errorSuccess;
}

long os::regSetValueSz(Handle key, const std::u16string& name, const char16_t* data, std::uint32_t bytes) {
    fake::noteSystemCall("regSetValueSz");
    OpenKey* open = keyOf(key);
    if (!open) return fake::errorInvalidHandle;
    if (!mayWrite(*open)) {
        ++theRegistry.badCalls;
        return fake::errorAccessDenied;
    }
    fake::RegistryWrite write{name, std::vector<std::uint8_t>(bytes), bytes};
    // With a size of zero the data may be null, which memcpy must not be given.
    if (bytes > 0) std::memcpy(write.bytes.data(), data, bytes);
    // Logged ahead of the planned failure, so a test sees the attempt although the stored value
    // stays as it was.
    theRegistry.writes.push_back(write);
    if (theRegistry.setFailure != errorSuccess) return theRegistry.setFailure;
    theRegistry.keys[open->path][name] = fake::RegistryValue{fake::regSz, write.bytes};
    return errorSuccess;
}

long os::regDeleteValue(Handle key, const std::u16string& name) {
    fake::noteSystemCall("regDeleteValue");
    OpenKey* open = keyOf(key);
    if (!open) return fake::errorInvalidHandle;
    if (!mayWrite(*open)) {
        ++theRegistry.badCalls;
        return fake::errorAccessDenied;
    }
    // Logged even if the delete then fails or finds no such value.
    theRegistry.deletes.push_back(name);
    if (theRegistry.deleteFailure != errorSuccess) return theRegistry.deleteFailure;
    return theRegistry.keys[open->path].erase(name) > 0 ? errorSuccess : errorFileNotFound;
}

void os::regCloseKey(Handle key) {
    fake::noteSystemCall("regCloseKey");
    // A second close of the same handle is a bad call and leaves the closed count alone.
    if (openKeys.erase(key) == 0) {
        ++theRegistry.badCalls;
        return;
    }
    ++theRegistry.closed;
}

}  // namespace klv
