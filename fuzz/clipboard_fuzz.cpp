// clipText and setClip against the fake desktop's clipboard, its answers taken
// from the input: blocks of any UTF-16 units (lone surrogates, embedded NULs,
// no terminating NUL, odd sizes), a clipboard that is busy for a while, and
// allocations and locks that fail.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/clipboard.h"
#include "fake_bridge/fake_system.h"
#include "fuzz_support.h"
#include "lang/unicode.h"

using namespace klv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fake::reset();
    os::setClipboardOwner(fake::programWindow);
    fake::System& s = fake::sys();
    const int busy = in.ConsumeIntegralInRange<int>(0, 12);
    s.openFailures = busy;
    s.globalLockFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const bool hasText = in.ConsumeIntegralInRange<int>(0, 15) != 0;
    const std::vector<unsigned char> block =
        in.ConsumeBytes<unsigned char>(in.ConsumeIntegralInRange<std::size_t>(0, 512));
    if (hasText) fake::putClipboardBytes(block);
    // The clipboard is closed as often as it was opened: every open but the
    // busy ones (the fake counts down openFailures as it refuses).
    const auto closedAsOpened = [&](int busyBefore) {
        return !s.clipboardOpen && !s.usedWhileClosed && s.closeCalls == s.openCalls - (busyBefore - s.openFailures);
    };

    // Reading: the units up to the first NUL or the end of the block, a lone
    // surrogate as U+FFFD; the clipboard closed and nothing left locked. A
    // clipboard busy for up to nine tries is waited for, ten are too many. A
    // block of no bytes cannot be locked, as on Windows.
    const bool reachable = busy < 10 && hasText && !s.globalLockFails && !block.empty();
    const std::optional<std::string> read = clipText();
    std::u16string units;
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
        const auto unit = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    const std::string what =
        std::to_string(block.size()) + " bytes " + fuzz::quoted(std::string(block.begin(), block.end()));
    FUZZ_CHECK(read.has_value() == reachable, what);
    FUZZ_CHECK(!read || *read == fromUtf16(units), what + " read " + fuzz::quoted(read.value_or("")));
    FUZZ_CHECK(closedAsOpened(busy), what);
    FUZZ_CHECK(fake::lockedBlocks() == 0, what);

    // Writing any text, NULs and invalid bytes included: the clipboard then
    // holds its UTF-16 with one terminating NUL, reads back up to the first
    // NUL, and no block is left behind that nobody owns.
    const int busyWrite = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? 1 : 0;
    s.openFailures = busyWrite;
    s.openCalls = s.closeCalls = 0;
    s.globalAllocFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    s.globalLockFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    s.setClipboardDataFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const os::Handle before = fake::clipboardTextBlock();
    const std::string text = in.ConsumeRemainingBytesAsString();
    const std::string textWhat = fuzz::quoted(text);
    const bool opened = busyWrite == 0;
    const bool stored = opened && !s.globalAllocFails && !s.globalLockFails && !s.setClipboardDataFails;
    setClip(text);
    FUZZ_CHECK(closedAsOpened(busyWrite), textWhat);
    FUZZ_CHECK(s.blocks.size() == (fake::clipboardTextBlock() ? 1u : 0u), textWhat + " left blocks behind");
    FUZZ_CHECK(fake::lockedBlocks() == 0, textWhat);
    if (!opened) {
        FUZZ_CHECK(fake::clipboardTextBlock() == before, textWhat);
        return 0;
    }
    FUZZ_CHECK((fake::clipboardTextBlock() != 0) == stored, textWhat);
    if (!stored) return 0;
    std::u16string expected = toUtf16(text);
    expected.push_back(u'\0');
    const std::vector<unsigned char>& bytes = s.blocks.at(fake::clipboardTextBlock()).bytes;
    FUZZ_CHECK(bytes.size() == expected.size() * 2, textWhat);
    for (std::size_t i = 0; i < expected.size(); ++i)
        FUZZ_CHECK((bytes[2 * i] | (bytes[2 * i + 1] << 8)) == expected[i], textWhat);
    s.globalLockFails = false;
    const std::optional<std::string> back = clipText();
    const std::string clean = sanitizeUtf8(text);
    FUZZ_CHECK(back && *back == clean.substr(0, clean.find('\0')),
               textWhat + " read back " + fuzz::quoted(back.value_or("")));
    return 0;
}
