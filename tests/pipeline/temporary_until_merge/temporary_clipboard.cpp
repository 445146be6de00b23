// TEMPORARY stand-in, deleted once the real clipboard operations are merged.
#include "bridge/clipboard.h"

#include <cstring>

#include "bridge/bridge.h"
#include "lang/unicode.h"

namespace klv {

ClipboardText clipText() {
    bool open = false;
    // Ten tries with a 20 ms pause after each failure, so a clipboard that stays busy costs about
    // 200 ms before the empty result goes back.
    for (int i = 0; i < 10 && !open; ++i) {
        open = os::openClipboard();
        if (!open) os::sleepMillis(20);
    }
    if (!open) return {};
    ClipboardText result;
    const os::Handle h = os::getClipboardData(os::cfUnicodeText);
    if (h != 0) {
        if (const auto* p = static_cast<const char16_t*>(os::globalLock(h))) {
            // globalSize counts bytes; half of it bounds the scan in units, so a block without a
            // closing zero is not read past its end.
            const std::size_t max = os::globalSize(h) / 2;
            std::size_t n = 0;
            while (n < max && p[n] != 0) ++n;
            result.text = fromUtf16(std::u16string_view(p, n));
            result.ok = true;
            os::globalUnlock(h);
        }
    }
    os::closeClipboard();
    return result;
}

void setClip(std::string_view text) {
    if (!os::openClipboard()) return;
    os::emptyClipboard();
    std::u16string units = toUtf16(text);
    // The zero is part of the copied size: "ab" becomes three units, six bytes.
    units.push_back(u'\0');
    const os::Handle h = os::globalAlloc(0x42, units.size() * 2);
    if (h != 0) {
        if (void* p = os::globalLock(h)) {
            std::memcpy(p, units.data(), units.size() * 2);
            os::globalUnlock(h);
            // Once setClipboardData succeeds the system owns the block, so it is freed only on
            // failure.
            if (!os::setClipboardData(os::cfUnicodeText, h)) os::globalFree(h);
        } else {
            os::globalFree(h);
        }
    }
    os::closeClipboard();
}

} // namespace klv
