// clipText and setClip against a small fake of the clipboard primitives whose
// answers come from the input: blocks of any UTF-16 units (lone surrogates,
// embedded NULs, no terminating NUL, odd sizes), a clipboard that is busy for
// a while, and allocations and locks that fail.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/clipboard.h"
#include "fuzz_support.h"
#include "lang/unicode.h"

using namespace klv;

namespace {

struct Block {
    std::vector<unsigned char> bytes;  // exactly the size GlobalSize reports
    int locks = 0;
};

struct FakeClipboard {
    int busyOpens = 0;  // the next this many OpenClipboard calls fail
    bool open = false;
    int opens = 0;
    int closes = 0;
    bool callWhileClosed = false;
    os::Handle data = 0;
    bool lockFails = false;
    bool allocFails = false;
    bool setDataFails = false;
    std::map<os::Handle, Block> blocks;  // live blocks
    os::Handle next = 0x100;
};

FakeClipboard fake;

os::Handle newBlock(std::vector<unsigned char> bytes) {
    os::Handle h = fake.next++;
    fake.blocks[h].bytes = std::move(bytes);
    return h;
}

}  // namespace

namespace klv::os {

void waitAnsweringHooks(std::uint32_t) {}
bool openClipboard() {
    if (fake.busyOpens > 0) {
        --fake.busyOpens;
        return false;
    }
    fake.open = true;
    ++fake.opens;
    return true;
}
void closeClipboard() {
    fake.callWhileClosed = fake.callWhileClosed || !fake.open;
    fake.open = false;
    ++fake.closes;
}
void emptyClipboard() {
    fake.callWhileClosed = fake.callWhileClosed || !fake.open;
    if (fake.data) fake.blocks.erase(fake.data);
    fake.data = 0;
}
Handle getClipboardData(std::uint32_t format) {
    fake.callWhileClosed = fake.callWhileClosed || !fake.open;
    return format == cfUnicodeText ? fake.data : 0;
}
bool setClipboardData(std::uint32_t format, Handle memory) {
    fake.callWhileClosed = fake.callWhileClosed || !fake.open;
    if (fake.setDataFails || format != cfUnicodeText) return false;
    fake.data = memory;
    return true;
}
Handle globalAlloc(std::uint32_t, std::size_t bytes) {
    return fake.allocFails ? 0 : newBlock(std::vector<unsigned char>(bytes, 0));
}
void* globalLock(Handle memory) {
    auto it = fake.blocks.find(memory);
    if (fake.lockFails || it == fake.blocks.end()) return nullptr;
    ++it->second.locks;
    // A zero-sized block still locks to a valid pointer; reading from it is
    // what ASan must catch.
    return it->second.bytes.empty() ? static_cast<void*>(&it->second) : it->second.bytes.data();
}
void globalUnlock(Handle memory) {
    --fake.blocks.at(memory).locks;
}
std::size_t globalSize(Handle memory) {
    return fake.blocks.at(memory).bytes.size();
}
void globalFree(Handle memory) {
    fake.blocks.erase(memory);
}

}  // namespace klv::os

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fake = FakeClipboard{};
    fake.busyOpens = in.ConsumeIntegralInRange<int>(0, 12);
    fake.lockFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const bool hasText = in.ConsumeIntegralInRange<int>(0, 15) != 0;
    const std::vector<unsigned char> block =
        in.ConsumeBytes<unsigned char>(in.ConsumeIntegralInRange<std::size_t>(0, 512));
    if (hasText) fake.data = newBlock(block);

    // Reading: the units up to the first NUL or the end of the block, a lone
    // surrogate as U+FFFD; the clipboard closed and nothing left locked. A
    // clipboard busy for up to nine tries is waited for, ten are too many.
    const bool reachable = fake.busyOpens < 10 && hasText && !fake.lockFails;
    const ClipboardText read = clipText();
    std::u16string units;
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
        const auto unit = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    const std::string what =
        std::to_string(block.size()) + " bytes " + fuzz::quoted(std::string(block.begin(), block.end()));
    FUZZ_CHECK(read.ok == reachable, what);
    FUZZ_CHECK(read.text == (reachable ? fromUtf16(units) : std::string()), what + " read " + fuzz::quoted(read.text));
    FUZZ_CHECK(!fake.open && fake.opens == fake.closes && !fake.callWhileClosed, what);
    for (const auto& [h, b] : fake.blocks) FUZZ_CHECK(b.locks == 0, what);

    // Writing any text, NULs and invalid bytes included: the clipboard then
    // holds its UTF-16 with one terminating NUL, reads back up to the first
    // NUL, and no block is left behind that nobody owns.
    fake.busyOpens = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? 1 : 0;
    fake.allocFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    fake.lockFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    fake.setDataFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const os::Handle before = fake.data;
    const std::string text = in.ConsumeRemainingBytesAsString();
    const std::string textWhat = fuzz::quoted(text);
    const bool opened = fake.busyOpens == 0;
    const bool stored = opened && !fake.allocFails && !fake.lockFails && !fake.setDataFails;
    setClip(text);
    FUZZ_CHECK(!fake.open && fake.opens == fake.closes && !fake.callWhileClosed, textWhat);
    FUZZ_CHECK(fake.blocks.size() == (fake.data ? 1u : 0u), textWhat + " left blocks behind");
    for (const auto& [h, b] : fake.blocks) FUZZ_CHECK(b.locks == 0, textWhat);
    if (!opened) {
        FUZZ_CHECK(fake.data == before, textWhat);
        return 0;
    }
    FUZZ_CHECK((fake.data != 0) == stored, textWhat);
    if (!stored) return 0;
    std::u16string expected = toUtf16(text);
    expected.push_back(u'\0');
    const std::vector<unsigned char>& bytes = fake.blocks.at(fake.data).bytes;
    FUZZ_CHECK(bytes.size() == expected.size() * 2, textWhat);
    for (std::size_t i = 0; i < expected.size(); ++i)
        FUZZ_CHECK((bytes[2 * i] | (bytes[2 * i + 1] << 8)) == expected[i], textWhat);
    fake.lockFails = false;
    const ClipboardText back = clipText();
    const std::string clean = sanitizeUtf8(text);
    FUZZ_CHECK(back.ok && back.text == clean.substr(0, clean.find('\0')),
               textWhat + " read back " + fuzz::quoted(back.text));
    return 0;
}
