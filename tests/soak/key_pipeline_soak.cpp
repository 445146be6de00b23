// Soak of the key pipeline: millions of random but plausible keyboard and
// mouse events through keyboardProc and mouseProc against the fake desktop,
// with the pipeline's invariants checked after every event. Seeded and
// reproducible: a failure prints its seed and event number.
//
//   key_pipeline_soak [--seed N] [--seeds K] [--events N]
//
// runs K seeds from N on (default 1 seed, 1), each for N hook events.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/keystrokes.h"
#include "bridge/layout_switching.h"
#include "fake_bridge/fake_system.h"
#include "lang/text_conversion.h"
#include "lang/word_statistics.h"
#include "persistence/settings.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/held_keys.h"
#include "pipeline/hook_procedures.h"
#include "pipeline/key_capture.h"
#include "pipeline/pipeline_state.h"
#include "pipeline/typing_state.h"

namespace klv {
namespace {

// splitmix64: the same numbers from a seed with every compiler and library.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    bool chance(std::uint32_t perThousand) { return below(1000) < perThousand; }
};

using os::vkA, os::vkBack, os::vkCancel, os::vkCapital, os::vkLControl, os::vkLMenu, os::vkLShift, os::vkLWin,
    os::vkPause, os::vkQ, os::vkRMenu, os::vkRShift, os::vkReturn, os::vkSpace, os::vkTab;
// The letters first: a word key is drawn from the first 26 most of the time.
// clang-format off
constexpr std::uint16_t wordKeys[] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W',
    'X', 'Y', 'Z', os::vkOem1, os::vkOemComma, os::vkOemPeriod, os::vkOem2, os::vkOem3, os::vkOem4, os::vkOem5,
    os::vkOem6, os::vkOem7, os::vkOemMinus};
// clang-format on
constexpr std::uint16_t otherKeys[] = {'0',          '1',        '7',         os::vkOemPlus, os::vkEscape,
                                       os::vkDelete, os::vkLeft, os::vkRight, os::vkF5,      os::vkF1,
                                       os::vkInsert, os::vkHome, os::vkEnd};
constexpr os::Handle layouts[] = {fake::hklEnglish, fake::hklRussian, fake::hklUkrainian, fake::hklGerman};

struct Failure {
    std::string what;
};

struct TypedKey {
    std::uint16_t vk;
    bool pressed;
};

// Every key event of the user that the hook took as typing (handled, not held
// back), in the order the hook took them: typed ones and held ones typed again.
std::vector<TypedKey> takenAsTyping;
bool lastEventHeld = false;
// Boundaries of held keys typed again that were withheld for a fix they queued.
std::uint64_t replayedBoundariesWithheld = 0;

// The pipeline's hook, watched: a user's event (or a held one typed again) is
// either held back, and heldKeys grows by one, or taken as typing.
std::intptr_t watchedKeyboardHook(int code, std::uintptr_t wParam, std::intptr_t lParam) {
    const auto* event = reinterpret_cast<const os::kbdHookEvent*>(lParam);
    const bool injected = (event->flags & os::llkhfInjected) != 0;
    const bool replayed = injected && event->dwExtraInfo == pipeline.markers.replayMarker;
    const bool users = replayed || !injected;
    const std::size_t heldBefore = pipeline.typing.heldKeys.size();
    const std::size_t queuedBefore = pipeline.typing.jobQueue.size();
    const std::intptr_t result = keyboardProc(code, wParam, lParam);
    const std::uint32_t vk = event->vkCode;
    if (replayed && result != 0 && (vk == vkSpace || vk == vkTab || vk == vkReturn) &&
        pipeline.typing.jobQueue.size() == queuedBefore + 1)
        ++replayedBoundariesWithheld;
    if (users) {
        lastEventHeld = pipeline.typing.heldKeys.size() == heldBefore + 1;
        if (!lastEventHeld)
            takenAsTyping.push_back(
                {static_cast<std::uint16_t>(event->vkCode), wParam == os::wmKeyDown || wParam == os::wmSysKeyDown});
    }
    return result;
}

struct Soak {
    Soak(Random r, std::filesystem::path dir, const std::vector<std::string>& plausible)
        : random(r), directory(std::move(dir)), words(plausible) {}

    Random random;
    std::uint64_t events = 0;  // hook calls made
    std::uint64_t withheldBoundaries = 0;
    std::uint64_t retypedBoundaries = 0;
    std::uint64_t jobsRun = 0;
    std::uint64_t fullQueueMoments = 0;
    std::uint64_t undos = 0;
    std::uint64_t autoJobsWithBoundary = 0;
    int pressureLeft = 0;  // events during which no job runs
    std::string exceptionsSeen;
    std::filesystem::path directory;
    std::vector<std::string> words;  // plausible words, as the letters of their keys
    std::vector<TypedKey> typed;     // the user's key events, in the order typed
    std::size_t takenChecked = 0;    // how many of takenAsTyping were checked against typed
    std::uint64_t heldEvents = 0;

    void require(bool condition, const std::string& what) {
        if (!condition) throw Failure{what};
    }

    // One event through the keyboard hook, as the user makes it. The hook may
    // neither send input nor wait.
    bool key(std::uint16_t vk, bool pressed) {
        fake::System& s = fake::sys();
        const std::size_t sendsBefore = s.sendCalls.size();
        const std::size_t sleepsBefore = s.sleeps.size() + s.waits.size();
        const std::size_t queuedBefore = pipeline.typing.jobQueue.size();
        const bool boundary = vk == vkSpace || vk == vkTab || vk == vkReturn;
        const bool ctrl = fake::sys().keysDown.count(vkLControl) != 0;
        const bool chord =
            ctrl && s.keysDown.count(vkLMenu) != 0 && s.keysDown.count(vkRMenu) == 0 && s.keysDown.count(vkLWin) == 0;
        ++events;
        typed.push_back({vk, pressed});
        const bool withheld = fake::userKey(vk, pressed);
        const std::string what = "key " + std::to_string(vk) + (pressed ? " down" : " up");
        require(s.sendCalls.size() == sendsBefore, what + ": the hook sent input");
        require(s.sleeps.size() + s.waits.size() == sleepsBefore, what + ": the hook waited");
        if (lastEventHeld) {
            // Held back while the program's own typing is in flight.
            require(withheld, what + ": held back but passed on as well");
            ++heldEvents;
        } else if (!pressed) {
            require(!withheld, what + ": a key-up was withheld");
        } else if (withheld && boundary) {
            require(pipeline.typing.jobQueue.size() == queuedBefore + 1,
                    what + ": a boundary was withheld without a job");
            const job& last = pipeline.typing.jobQueue.newest();
            require(last.kind == jobAuto && last.boundary == vk, what + ": the job does not retype the boundary");
            ++withheldBoundaries;
        } else if (withheld) {
            const bool hotkey = vk == vkPause || vk == vkCancel || (chord && (vk == vkA || vk == vkQ));
            require(hotkey, what + ": an ordinary key was withheld");
        }
        afterEvent(what);
        return withheld;
    }

    void tap(std::uint16_t vk) {
        key(vk, true);
        key(vk, false);
    }

    void click() {
        static constexpr std::uint32_t buttons[] = {os::wmLButtonDown, os::wmRButtonDown, os::wmMButtonDown};
        ++events;
        fake::click(buttons[random.below(3)]);
        afterEvent("click");
    }

    // The hook takes the user's keys as typing exactly once each and in the
    // order typed, whether at once or held back and typed again later.
    void checkTakenInOrder(const std::string& what) {
        require(takenAsTyping.size() <= typed.size(), what + ": a key was taken as typing twice");
        for (; takenChecked < takenAsTyping.size(); ++takenChecked) {
            const TypedKey& got = takenAsTyping[takenChecked];
            const TypedKey& want = typed[takenChecked];
            require(got.vk == want.vk && got.pressed == want.pressed,
                    what + ": key event " + std::to_string(takenChecked) + " taken out of order (" +
                        std::to_string(got.vk) + " for " + std::to_string(want.vk) + ")");
        }
    }

    void afterEvent(const std::string& what) {
        checkTakenInOrder(what);
        require(pipeline.typing.word.keyBuf.size() <= keyBufLimit,
                what + ": keyBuf holds " + std::to_string(pipeline.typing.word.keyBuf.size()) + " keys");
        require(pipeline.typing.jobQueue.size() <= jobQueueCapacity, what + ": the queue holds more than its room");
        require(fake::sys().invariantsBroken.empty(),
                what + ": " + (fake::sys().invariantsBroken.empty() ? "" : fake::sys().invariantsBroken.front()));
        if (pipeline.typing.jobQueue.size() == jobQueueCapacity) ++fullQueueMoments;
        fake::advanceMillis(random.chance(900) ? random.below(250) : random.below(3000));
    }

    // The Spaces between the words of a run that went with the fixed word:
    // typed as text within its fix.
    static std::uint64_t spacesTypedIn(const job& j) {
        if (j.asKeys || (j.kind != jobAuto && j.kind != jobUndo)) return 0;
        return static_cast<std::uint64_t>(std::count(j.fixed.begin(), j.fixed.end(), ' '));
    }

    // Retyped boundaries in sends: a Space typed as text, Tab and Enter as keys.
    static std::uint64_t boundaryRetypes(std::size_t fromCall) {
        std::uint64_t n = 0;
        const auto& calls = fake::sys().sendCalls;
        for (std::size_t c = fromCall; c < calls.size(); ++c)
            for (const os::input& r : calls[c].records) {
                // Key-ups, and the user's own keys typed again, retype nothing.
                if ((r.Ki.Flags & os::keyeventfKeyUp) || r.Ki.ExtraInfo == pipeline.markers.replayMarker) continue;
                const bool unicode = (r.Ki.Flags & os::keyeventfUnicode) != 0;
                if (unicode ? r.Ki.Scan == u' ' : (r.Ki.Vk == vkTab || r.Ki.Vk == vkReturn)) ++n;
            }
        return n;
    }

    void runQueuedJobs() {
        fake::System& s = fake::sys();
        std::uint64_t expected = 0;
        for (std::size_t i = 0; i < pipeline.typing.jobQueue.size(); ++i) {
            const job& j = pipeline.typing.jobQueue.at(i);
            if (j.kind == jobAuto && j.boundary != 0) ++expected, ++autoJobsWithBoundary;
            // An undo types its boundary again and every Space typed after the fix.
            if (j.kind == jobUndo && (j.boundary == vkSpace || j.boundary == vkTab))
                expected += 1 + static_cast<std::uint64_t>(j.spaces);
            if (j.kind == jobUndo) ++undos;
            expected += spacesTypedIn(j);
        }
        const std::size_t from = s.sendCalls.size();
        // The main loop runs again for the jobs of held keys typed again: a
        // word that needs a fix among them holds back the rest once more.
        for (int round = 0;
             round < 100000 && (pipeline.typing.jobQueue.size() != 0 || !pipeline.typing.heldKeys.empty() ||
                                !pipeline.typing.replayingKeys.empty() || pipeline.typing.ownEventsPending != 0);
             ++round) {
            jobsRun += pipeline.typing.jobQueue.size();
            for (std::size_t i = 0; i < pipeline.typing.jobQueue.size(); ++i) {
                const job& j = pipeline.typing.jobQueue.at(i);
                if (round > 0 && j.kind == jobAuto && j.boundary != 0) ++expected, ++autoJobsWithBoundary;
                if (round > 0 && j.kind == jobUndo && (j.boundary == vkSpace || j.boundary == vkTab))
                    expected += 1 + static_cast<std::uint64_t>(j.spaces);
                if (round > 0 && j.kind == jobUndo) ++undos;
                if (round > 0) expected += spacesTypedIn(j);
            }
            runJobs(pipeline);
            fake::loopWaits();
        }
        require(pipeline.typing.jobQueue.size() == 0, "jobs left in the queue after runJobs");
        require(s.hookTimeouts == 0, "a hook call was not answered in time");
        require(pipeline.typing.heldKeys.empty() && pipeline.typing.replayingKeys.empty() &&
                    pipeline.typing.ownEventsPending == 0,
                "keys still held back with nothing in flight");
        require(takenAsTyping.size() == typed.size(), "a key of the user was never taken as typing");
        checkTakenInOrder("after the jobs");
        const std::uint64_t retyped = boundaryRetypes(from);
        require(retyped == expected, "runJobs typed " + std::to_string(retyped) + " boundaries for " +
                                         std::to_string(expected) + " expected by the jobs");
        retypedBoundaries += retyped;
        for (std::size_t c = from; c < s.sendCalls.size(); ++c) {
            require(!s.sendCalls[c].lockHeld, "input sent while stateMu was held");
            for (std::size_t i = 0; i < s.sendCalls[c].records.size(); ++i)
                require(s.sendCalls[c].records[i].Ki.ExtraInfo == pipeline.markers.replayMarker ||
                            !s.sendCalls[c].withheld[i],
                        "the program's own input was withheld by its hook");
        }
        require(!s.clipboardOpen && fake::lockedBlocks() == 0, "the clipboard was left open or locked");
        checkExceptionsFile();
        // What was checked is not needed any more: keep the fake's records small.
        s.sendCalls.clear();
        s.postedMessages.clear();
        s.programMessages.clear();
        s.sleeps.clear();
        typed.clear();
        takenAsTyping.clear();
        takenChecked = 0;
        s.waits.clear();
        s.userInputDelaysMillis.clear();
        if (s.appText.size() > 4096) s.appText.erase(0, s.appText.size() - 256);
    }

    void checkExceptionsFile() {
        std::ifstream in(directory / "isklyucheniya.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string now = text.str();
        require(now.size() >= exceptionsSeen.size() && now.compare(0, exceptionsSeen.size(), exceptionsSeen) == 0,
                "the exceptions file was changed other than by appending");
        exceptionsSeen = now;
    }

    void typeKeys(std::string_view letters, bool withShift) {
        if (withShift) key(random.chance(500) ? vkLShift : vkRShift, true);
        for (char c : letters) tap(static_cast<std::uint16_t>(static_cast<unsigned char>(c)));
        if (withShift) key(vkLShift, false), key(vkRShift, false);
    }

    void withModifier(std::uint16_t modifier) {
        key(modifier, true);
        if (modifier == vkLControl && random.chance(300)) {
            key(random.chance(900) ? vkLMenu : vkRMenu, true);
            tap(random.chance(700) ? vkA : vkQ);
            key(vkLMenu, false);
            key(vkRMenu, false);
        } else {
            tap(random.chance(800) ? wordKeys[random.below(std::size(wordKeys))] : vkSpace);
        }
        key(modifier, false);
    }

    void step() {
        fake::System& s = fake::sys();
        const std::uint32_t r = random.below(1000);
        if (r < 380) {
            tap(wordKeys[random.below(random.chance(900) ? 26 : std::size(wordKeys))]);
        } else if (r < 540) {
            // A whole word from the lists, typed in whichever layout is active.
            const std::string& w = words[random.below(static_cast<std::uint32_t>(words.size()))];
            typeKeys(w.substr(0, 1), random.chance(150));
            typeKeys(w.substr(1), false);
            if (random.chance(600)) tap(random.chance(900) ? vkSpace : vkReturn);
        } else if (r < 620) {
            static constexpr std::uint16_t boundaries[] = {vkSpace, vkSpace, vkSpace, vkTab, vkReturn};
            tap(boundaries[random.below(5)]);
        } else if (r < 680) {
            // Shift taps at random intervals: now and then a double Shift.
            const std::uint16_t shift = random.chance(500) ? vkLShift : vkRShift;
            key(shift, true);
            key(shift, false);
        } else if (r < 720) {
            tap(vkBack);
        } else if (r < 740) {
            withModifier(random.chance(600) ? vkLControl : random.chance(500) ? vkLMenu : vkLWin);
        } else if (r < 750) {
            tap(vkPause);
        } else if (r < 752) {
            tap(vkCancel);
        } else if (r < 765) {
            tap(vkCapital);
        } else if (r < 800) {
            tap(otherKeys[random.below(std::size(otherKeys))]);
        } else if (r < 830) {
            click();
        } else if (r < 840) {
            const auto window = static_cast<os::Handle>(0x100 + random.below(4));
            fake::setForeground(window, static_cast<os::ThreadId>(window - 0x100 + 7),
                                layouts[random.below(std::size(layouts))]);
        } else if (r < 860) {
            fake::setForegroundLayout(layouts[random.below(random.chance(900) ? 3 : 4)]);
        } else if (r < 865) {
            pipeline.settings.spellEnabled = !pipeline.settings.spellEnabled;
        } else if (r < 870) {
            // What the application copies when a selection conversion asks.
            s.copyReaction.copies = random.chance(700);
            s.copyReaction.text =
                random.chance(500) ? std::optional<std::u16string>(u"ghbdtn") : std::optional<std::u16string>(u"руддщ");
        } else if (r < 875 && pressureLeft == 0) {
            pressureLeft = static_cast<int>(20 + random.below(400));
        }
        if (pressureLeft > 0) {
            --pressureLeft;
        } else if (random.chance(250)) {
            runQueuedJobs();
        }
    }
};

std::vector<std::string> plausibleWords() {
    // The keys of frequent words of both languages, as the letters of the
    // Latin key caps ("ghbdtn" for "привет").
    std::vector<std::string> words;
    for (const Layout* layout : {&pipeline.enLayout, &pipeline.altLayout}) {
        for (std::size_t n = 0; n < 3000 && n < layout->dict.lines(); n += 3) {
            const std::optional<std::vector<Key>> seq = keysOf(*layout, layout->dict.line(n));
            if (!seq) continue;
            std::string letters;
            for (const Key& k : *seq) letters.push_back(static_cast<char>(k.VK));
            words.push_back(letters);
        }
    }
    return words;
}

void resetEverything(const std::filesystem::path& directory) {
    testing::resetPipelineState(directory);
    fake::sys().keyboardHook = &watchedKeyboardHook;
    takenAsTyping.clear();
    replayedBoundariesWithheld = 0;
    fake::sys().installedLayouts = {fake::hklEnglish, fake::hklRussian, fake::hklUkrainian};
}

bool runSeed(std::uint64_t seed, std::uint64_t events, const std::vector<std::string>& words) {
    // A folder of this run's own: two soaks of the same seed at once (two
    // builds testing side by side) would otherwise edit each other's files.
    std::random_device random;
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() /
        ("klv_soak_" + std::to_string(seed) + "_" + std::to_string(random()) + "_" + std::to_string(random()));
    resetEverything(directory);
    Soak soak{Random{seed}, directory, words};
    try {
        while (soak.events < events) soak.step();
        soak.runQueuedJobs();
        // A run that never withheld a boundary or ran a job checked nothing
        // that matters: the typing model or the pipeline has drifted.
        soak.require(soak.withheldBoundaries > 0, "no boundary was withheld");
        soak.require(soak.jobsRun > 0 && soak.retypedBoundaries > 0, "no job ran or retyped its boundary");
        // Every withheld boundary went into a job, and every such job ran.
        soak.require(soak.autoJobsWithBoundary == soak.withheldBoundaries + replayedBoundariesWithheld,
                     std::to_string(soak.withheldBoundaries + replayedBoundariesWithheld) + " boundaries withheld, " +
                         std::to_string(soak.autoJobsWithBoundary) + " retyped by their jobs");
    } catch (const Failure& f) {
        std::printf(
            "FAILED seed %llu at event %llu: %s\n  files: %s\n  rerun: key_pipeline_soak --seed %llu --events %llu\n",
            static_cast<unsigned long long>(seed), static_cast<unsigned long long>(soak.events), f.what.c_str(),
            directory.string().c_str(), static_cast<unsigned long long>(seed),
            static_cast<unsigned long long>(soak.events));
        return false;
    }
    std::printf(
        "seed %llu: %llu events, %llu jobs run, %llu boundaries withheld and retyped, %llu undos, "
        "queue full at %llu events, %llu events held back\n",
        static_cast<unsigned long long>(seed), static_cast<unsigned long long>(soak.events),
        static_cast<unsigned long long>(soak.jobsRun),
        static_cast<unsigned long long>(soak.withheldBoundaries + replayedBoundariesWithheld),
        static_cast<unsigned long long>(soak.undos), static_cast<unsigned long long>(soak.fullQueueMoments),
        static_cast<unsigned long long>(soak.heldEvents));
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return true;
}

}  // namespace
}  // namespace klv

namespace {

// A positive whole number, nothing before or after it.
bool parseCount(std::string_view text, std::uint64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v == 0) return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 1, seeds = 1, events = 1'000'000;
    const auto usage = [] {
        std::fprintf(stderr,
                     "usage: key_pipeline_soak [--seed N] [--seeds K] [--events N]  (N, K: whole numbers > 0)\n");
        return 2;
    };
    for (int i = 1; i < argc; i += 2) {
        const std::string_view option = argv[i];
        std::uint64_t* target = option == "--seed"     ? &seed
                                : option == "--seeds"  ? &seeds
                                : option == "--events" ? &events
                                                       : nullptr;
        if (target == nullptr || i + 1 >= argc || !parseCount(argv[i + 1], *target)) return usage();
    }
    klv::testing::loadLayoutsOnce();
    const std::vector<std::string> words = klv::plausibleWords();
    bool ok = true;
    for (std::uint64_t s = seed; s < seed + seeds; ++s) ok = klv::runSeed(s, events, words) && ok;
    return ok ? 0 : 1;
}
