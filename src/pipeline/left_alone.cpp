#include "pipeline/left_alone.h"

#include <array>

#include "bridge/focus_and_integrity.h"
#include "lang/unicode.h"

namespace klv {

namespace {

// Window handles come and go; the cache never grows past a working set.
constexpr std::size_t knownWindowsLimit = 256;
constexpr std::int64_t rulesCheckNanos = 1'000'000'000;

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool containsEdit(std::u16string_view className) {
    constexpr std::u16string_view edit = u"edit";
    if (className.size() < edit.size()) return false;
    for (std::size_t at = 0; at + edit.size() <= className.size(); ++at) {
        bool match = true;
        for (std::size_t i = 0; i < edit.size() && match; ++i) match = asciiLower(className[at + i]) == edit[i];
        if (match) return true;
    }
    return false;
}

std::uint32_t ourIntegrity(Foreground& front) {
    if (!front.ownIntegrity) {
        std::uint32_t level = os::integrityMedium;
        // Our own token is always readable; should it not be, a normal user's
        // level is the likely one.
        if (!os::processIntegrity(os::currentProcessId(), level)) level = os::integrityMedium;
        front.ownIntegrity = level;
    }
    return *front.ownIntegrity;
}

// The taskbar and the notification area, Wine's stand-alone tray among them:
// in front when the user opens the icon's menu.
bool isShellClass(std::u16string_view className) {
    static constexpr std::array<std::u16string_view, 3> classes{u"Shell_TrayWnd", u"NotifyIconOverflowWindow",
                                                                u"__winex11_standalone_tray"};
    for (std::u16string_view c : classes)
        if (c == className) return true;
    return false;
}

std::string exeNameOf(os::ProcessId process) {
    return process == 0 ? std::string() : fileNameOf(os::processImagePath(process));
}

WindowFacts lookUp(Foreground& front, os::Handle window, os::ProcessId process) {
    WindowFacts facts;
    facts.process = process;
    const std::u16string className = os::windowClassName(window);
    facts.program.console = isConsoleClass(className);
    facts.program.exeName = exeNameOf(process);
    // A modern application's frame belongs to ApplicationFrameHost; the
    // application itself is the child window of another process.
    if (lowerCase(facts.program.exeName) == "applicationframehost.exe") {
        for (os::Handle child : os::childWindows(window)) {
            const os::ProcessId hosted = os::windowProcess(child);
            if (hosted == 0 || hosted == process) continue;
            facts.program.exeName = exeNameOf(hosted);
            break;
        }
    }
    facts.shell = process == os::currentProcessId() || isShellClass(className);
    std::uint32_t level = 0;
    // A process this one may not even query is not one it can type into.
    facts.aboveUs = process != 0 && (!os::processIntegrity(process, level) || level > ourIntegrity(front));
    return facts;
}

const WindowFacts& factsOf(Foreground& front, os::Handle window, os::ProcessId process) {
    const auto known = front.known.find(window);
    // A handle that now belongs to another process is another window.
    if (known != front.known.end() && known->second.process == process) return known->second;
    WindowFacts facts = lookUp(front, window, process);
    if (front.known.size() >= knownWindowsLimit) front.known.clear();
    return front.known[window] = std::move(facts);
}

void readRulesFile(Foreground& front) {
    std::optional<ProgramRules> rules = loadProgramRules(front.rulesPath);
    front.rulesUnreadable = !rules && !os::fileAbsent(front.rulesPath);
    front.rules = std::move(rules).value_or(ProgramRules{});
}

void checkRulesFile(Pipeline& p, std::int64_t nowNanos, bool foregroundChanged) {
    Foreground& front = p.front;
    if (front.rulesPath.empty()) return;
    if (!foregroundChanged && nowNanos - front.rulesCheckedAt < rulesCheckNanos) return;
    front.rulesCheckedAt = nowNanos;
    const std::optional<std::uint64_t> written = os::fileWriteTime(front.rulesPath);
    if (written == front.rulesWriteTime) return;
    front.rulesWriteTime = written;
    // A file gone or unreadable takes its rules with it, as at start-up.
    readRulesFile(front);
    applyRules(p);
}

}  // namespace

bool isPasswordEdit(std::u16string_view className, std::uint32_t style) {
    return (style & os::esPassword) != 0 && containsEdit(className);
}

void noteForeground(Pipeline& p, std::int64_t nowNanos) {
    Foreground& front = p.front;
    const os::Handle window = os::foregroundWindow();
    const os::ThreadId thread = os::windowThread(window);
    const os::ProcessId process = os::windowProcess(window);
    front.hkl = os::keyboardLayout(thread);
    const bool changed = window != front.window || process != front.facts.process;
    if (changed) {
        front.window = window;
        front.facts = factsOf(front, window, process);
        applyRules(p);
        if (!front.facts.shell) front.lastProgram = front.facts;
    }
    checkRulesFile(p, nowNanos, changed);

    os::Handle focus = 0;
    if (!os::guiThreadFocus(thread, focus)) focus = 0;
    if (focus != front.focus) {
        front.focus = focus;
        front.focusClass = focus == 0 ? std::u16string() : os::windowClassName(focus);
    }
    // The style is read again at every key: a "show password" box clears the bit.
    front.password = os::focusedElementIsPassword() || (focus != 0 && containsEdit(front.focusClass) &&
                                                        isPasswordEdit(front.focusClass, os::windowStyle(focus)));
}

void startProgramRules(Pipeline& p) {
    Foreground& front = p.front;
    front.rulesPath = rulesPath(p.settings);
    writeDefaultRules(front.rulesPath);
    front.rulesWriteTime = os::fileWriteTime(front.rulesPath);
    readRulesFile(front);
    applyRules(p);
}

void applyRules(Pipeline& p) {
    Foreground& front = p.front;
    front.rule = ruleFor(front.rules, front.facts.program);
    front.keepHooks = keepsHooks(front.rules, front.facts.program);
}

RuleChoice setRuleInFront(Pipeline& p, ProgramMode mode) {
    Foreground& front = p.front;
    if (!front.lastProgram || front.lastProgram->program.exeName.empty() || front.rulesPath.empty())
        return RuleChoice::noProgram;
    // The file as it is now: a change made by hand a moment ago is kept. One
    // that is there but cannot be read is left as it is: written from the
    // rules in memory, it would lose every rule they do not know.
    std::optional<ProgramRules> onDisk = loadProgramRules(front.rulesPath);
    front.rulesUnreadable = !onDisk && !os::fileAbsent(front.rulesPath);
    ProgramRules rules = front.rulesUnreadable ? front.rules : std::move(onDisk).value_or(front.rules);
    setProgramRule(rules, front.lastProgram->program, mode);
    const bool saved = !front.rulesUnreadable && saveProgramRules(front.rulesPath, rules);
    front.rules = std::move(rules);
    if (saved) front.rulesWriteTime = os::fileWriteTime(front.rulesPath);
    applyRules(p);
    return saved ? RuleChoice::saved : RuleChoice::forThisRun;
}

}  // namespace klv
