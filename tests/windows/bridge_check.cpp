// Runs the portable bridge operations over the real Win32 primitives (under
// Wine in ./test): clipboard round trips, the installed layouts, the clock.
#include <cstdio>
#include <string>

#include "bridge/bridge.h"
#include "bridge/clipboard.h"
#include "bridge/focus_and_integrity.h"
#include "bridge/keystrokes.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

}  // namespace

int main() {
    for (const std::string& text : {std::string("a\xF0\x9F\x98\x80 \xF0\x90\x8D\x88 привет"), std::string()}) {
        const std::uint32_t before = klv::os::clipboardSequenceNumber();
        klv::setClip(text);
        const klv::ClipboardText got = klv::clipText();
        check(got.ok && got.text == text, text.empty() ? "empty text round trip" : "surrogate pairs round trip");
        check(klv::os::clipboardSequenceNumber() != before, "the clipboard sequence number moves");
    }

    const auto layouts = klv::layoutsList();
    std::printf("installed layouts:");
    for (klv::os::Handle hkl : layouts) std::printf(" %08llx", static_cast<unsigned long long>(hkl));
    std::printf("\n");
    check(!layouts.empty(), "at least one keyboard layout is installed");
    const klv::ForegroundLayout fg = klv::fgLayout();
    std::printf("foreground window %llx, layout %08llx\n", static_cast<unsigned long long>(fg.window),
                static_cast<unsigned long long>(fg.hkl));

    const std::int64_t start = klv::os::monotonicNanos();
    klv::os::sleepMillis(30);
    const std::int64_t slept = klv::os::monotonicNanos() - start;
    check(slept >= 25'000'000 && slept < 2'000'000'000, "monotonicNanos measures a 30 ms sleep");

    std::uint32_t level = 0;
    const bool ownLevel = klv::os::processIntegrity(klv::os::currentProcessId(), level);
    std::printf("own integrity level %04x\n", level);
    check(ownLevel && level >= klv::os::integrityLow && level <= klv::os::integritySystem,
          "the program reads its own integrity level");
    std::uint32_t none = 0;
    check(!klv::os::processIntegrity(0, none), "no integrity level for a process that does not exist");
    check(klv::os::windowProcess(0) == 0 && klv::os::windowStyle(0) == 0 && klv::os::windowClassName(0).empty(),
          "no process, style or class for no window");

    std::printf("%s\n", failures == 0 ? "bridge OK" : "bridge FAILED");
    return failures == 0 ? 0 : 1;
}
