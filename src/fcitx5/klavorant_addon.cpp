// The addon as the input method framework loads it: one instance that
// watches the key events of every input context and hands them to the
// field typing functions, then carries out what they ask for. A fault here
// would end the input of every text field of the desktop, so nothing leaves
// a callback by an exception.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fcitx-utils/capabilityflags.h>
#include <fcitx-utils/event.h>
#include <fcitx-utils/handlertable.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/keysym.h>
#include <fcitx-utils/log.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>
#include <fcitx/addonmanager.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputcontextproperty.h>
#include <fcitx/inputmethodgroup.h>
#include <fcitx/inputmethodmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>

#include "fcitx5/client_kinds.h"
#include "fcitx5/config_files.h"
#include "fcitx5/field_typing.h"
#include "lang/embedded/embedded_data.h"
#include "lang/unicode.h"
#include "persistence/program_rules.h"
#include "persistence/settings.h"

namespace klv {

namespace {

FCITX_DEFINE_LOG_CATEGORY(klavorantLog, "klavorant");
#define KLV_LOG(level) FCITX_LOGC(::klv::klavorantLog, level)

std::int64_t monotonicNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool groupHolds(const fcitx::InputMethodGroup& group, std::string_view name) {
    for (const fcitx::InputMethodGroupItem& item : group.inputMethodList())
        if (item.name() == name) return true;
    return false;
}

// A fix held back from a text-input client until its reports show, first,
// the word before the cursor (the keys of the word come to it on another
// channel and may still be on their way), then how it counted the delete.
struct HeldFix {
    std::string erase;     // the text to take away, ending at the cursor
    std::size_t size = 0;  // its code points
    std::string commit;    // the fixed text
    std::string keyText;   // the text of the key that ended the word, retyped after it
    std::string switchTo;  // the input method to make current with the fix
    bool erasing = false;  // the delete has been asked for
    std::string before;    // the text before the cursor when it was
    // The key that ended the word, held back with the fix: typed after it as
    // text (keyText) or, for Tab and Enter, as a key; typed alone without it.
    std::optional<fcitx::Key> endKey;
};

// A key that came while a fix was held, as the frontend gave it.
struct KeyBehind {
    fcitx::Key key;
    bool release = false;
    int time = 0;
};

// A text field's typing, and the rule for its program as last worked out.
struct FieldEntry {
    WordTyping typing;
    std::optional<ProgramMode> rule;
    std::uint64_t rulesGeneration = 0;  // the reading of the rules file it was worked out from
    DeleteReading reading = DeleteReading::unknown;
    std::optional<HeldFix> held;
    // The keys typed while a fix is held: they follow it in the order typed,
    // so that no key overtakes the fix or is overtaken by it.
    std::deque<KeyBehind> keysBehind;
    // The client has reported its text since it took the focus. Its report
    // is void from the addon's own commit until the next one, and a field
    // that reports its text at all is still one the fix reaches.
    bool reportsText = false;
    CapsLockSeen capsLock;
    std::vector<int> keysAsText;  // keys sent as their text, whose releases go no further
    // The addon typed the key that ended the word: a toolkit that resets its
    // input context after a key of its own bindings (GTK 3's Tab) has not
    // moved the caret.
    bool ownKeyTyped = false;
};

// The framework makes one for each input context and ends it with the
// context; its base is the framework's way in, and it only holds the record.
struct FieldProperty final : fcitx::InputContextProperty {
    FieldEntry entry;
};

// How long a held fix waits for the client to show what it needs.
constexpr std::int64_t heldFixPatience = 1'000'000'000;  // ns

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

class KlavorantAddon final : public fcitx::AddonInstance {
public:
    explicit KlavorantAddon(fcitx::Instance* instance) : instance_(instance) {
        try {
            start();
        } catch (const std::exception& e) {
            KLV_LOG(Error) << "not started: " << e.what();
            watchers_.clear();
        }
    }

private:
    void start() {
        layouts_.en = MakeEN();
        layouts_.ru = MakeRU();
        layouts_.uk = MakeUK();
        for (auto [layout, list, language] :
             {std::tuple{&layouts_.en, "en.txt.gz", "en"}, std::tuple{&layouts_.ru, "ru.txt.gz", "ru"},
              std::tuple{&layouts_.uk, "uk.txt.gz", "uk"}}) {
            if (!openEmbeddedStatistics(*layout, list)) {
                KLV_LOG(Error) << "the statistics of " << list << " cannot be read here; the addon stays idle";
                return;
            }
            // Without its spelling set a language is still served: typo
            // correction then decides on the frequency list alone.
            if (!openEmbeddedSpellingSet(*layout, language))
                KLV_LOG(Warn) << "the spelling set of " << language << " cannot be read here";
        }
        model_.layouts = &layouts_;
        loadFiles();
        // Every context has its field from here on, the ones already open too.
        if (!instance_->inputContextManager().registerProperty("klavorantField", &fieldFactory_))
            throw std::runtime_error("the state of a text field has another owner");
        watchers_.push_back(
            instance_->watchEvent(fcitx::EventType::InputContextKeyEvent, fcitx::EventWatcherPhase::PreInputMethod,
                                  [this](fcitx::Event& event) { guarded(event, &KlavorantAddon::onKey); }));
        watchers_.push_back(
            instance_->watchEvent(fcitx::EventType::InputContextKeyEvent, fcitx::EventWatcherPhase::PostInputMethod,
                                  [this](fcitx::Event& event) { guarded(event, &KlavorantAddon::onKeyLeft); }));
        // The caret may have moved: a click resets the context, and another
        // field may have the keys next.
        for (fcitx::EventType type : {fcitx::EventType::InputContextReset, fcitx::EventType::InputContextFocusOut}) {
            watchers_.push_back(
                instance_->watchEvent(type, fcitx::EventWatcherPhase::PreInputMethod,
                                      [this](fcitx::Event& event) { guarded(event, &KlavorantAddon::onCaretMoved); }));
        }
        watchers_.push_back(
            instance_->watchEvent(fcitx::EventType::InputContextFocusIn, fcitx::EventWatcherPhase::PreInputMethod,
                                  [this](fcitx::Event& event) { guarded(event, &KlavorantAddon::onFocusIn); }));
        watchers_.push_back(instance_->watchEvent(
            fcitx::EventType::InputContextSurroundingTextUpdated, fcitx::EventWatcherPhase::PreInputMethod,
            [this](fcitx::Event& event) { guarded(event, &KlavorantAddon::onSurroundingText); }));
    }

    void guarded(fcitx::Event& event, void (KlavorantAddon::*handler)(fcitx::Event&)) noexcept {
        try {
            (this->*handler)(event);
        } catch (const std::exception& e) {
            KLV_LOG(Error) << "key left as it was: " << e.what();
        } catch (...) {
            KLV_LOG(Error) << "key left as it was";
        }
    }

    void loadFiles() {
        files_ = configFiles(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        if (files_.directory.empty()) {
            KLV_LOG(Warn) << "no configuration directory (HOME unset): settings and learned words are not kept";
            return;
        }
        errno = 0;
        if (!readSettingsFile(model_.settings, files_.ini) && errno != ENOENT)
            KLV_LOG(Warn) << "cannot read " << files_.ini << ": " << std::strerror(errno) << "; defaults used";
        errno = 0;
        if (!readExceptionsFile(model_.settings, files_.exceptions) && errno != ENOENT)
            KLV_LOG(Warn) << "cannot read " << files_.exceptions << ": " << std::strerror(errno)
                          << "; no learned words";
        // No rules file is written here: the program's default list names
        // Windows programs.
        rules_.path = files_.rules;
        lookAtRulesFile(true);
    }

    // A change by hand is picked up at the next focus change, or at a key a
    // second after the last look.
    void lookAtRulesFile(bool now) {
        std::string error;
        switch (lookAtRules(rules_, monotonicNanos(), now, error)) {
            case RulesLook::failed:
                KLV_LOG(Warn) << "cannot read " << rules_.path << ": " << error << "; no rules per program";
                break;
            case RulesLook::reloaded:
                if (rules_.stamp.exists) KLV_LOG(Info) << "rules per program read from " << rules_.path;
                break;
            case RulesLook::notDue:
            case RulesLook::unchanged:
                break;
        }
    }

    std::optional<ProgramMode> ruleOf(fcitx::InputContext* ic, FieldEntry& entry) {
        if (entry.rulesGeneration != rules_.generation) {
            entry.rule = programRule(rules_.rules, ic->program());
            entry.rulesGeneration = rules_.generation;
        }
        return entry.rule;
    }

    bool ensureDirectory() {
        if (files_.directory.empty()) return false;
        std::error_code error;
        std::filesystem::create_directories(files_.directory, error);
        if (error) KLV_LOG(Warn) << "cannot create " << files_.directory << ": " << error.message();
        return !error;
    }

    fcitx::InputContext* contextOf(fcitx::Event& event) {
        return static_cast<fcitx::InputContextEvent&>(event).inputContext();
    }

    FieldEntry& fieldOf(fcitx::InputContext* ic) { return ic->propertyFor(&fieldFactory_)->entry; }

    void onCaretMoved(fcitx::Event& event) {
        fcitx::InputContext* ic = contextOf(event);
        if (!ic) return;
        FieldEntry& entry = fieldOf(ic);
        if (event.type() == fcitx::EventType::InputContextReset && std::exchange(entry.ownKeyTyped, false)) return;
        forgetTyping(entry.typing);
        if (entry.held) {
            KLV_LOG(Warn) << "the field changed before it showed its erase: the fix is dropped";
            const std::optional<fcitx::Key> endKey = entry.held->endKey;
            entry.held.reset();
            // The keys held with it are the user's all the same.
            bool keySent = true;
            if (endKey) passOn(ic, *endKey, keySent);
            followWithKeysBehind(ic, entry, keySent);
        }
    }

    void onFocusIn(fcitx::Event& event) {
        onCaretMoved(event);
        lookAtRulesFile(true);
        fcitx::InputContext* ic = contextOf(event);
        if (!ic) return;
        // On Wayland one context serves every window of the seat: the field
        // may belong to another toolkit now, with a report of its own (which
        // may come ahead of this event).
        FieldEntry& entry = fieldOf(ic);
        entry.reading = DeleteReading::unknown;
        entry.reportsText = ic->surroundingText().isValid();
        // The names to write rules with, for whoever looks at the log.
        const std::optional<ProgramMode> rule = ruleOf(ic, fieldOf(ic));
        KLV_LOG(Debug) << "focus on a field of program \"" << ic->program() << "\", rule "
                       << (rule ? modeName(*rule) : std::string_view("none"));
    }

    // The client's report while a fix is held: the word, or how it counted
    // the delete, may show now; then the fix and the keys held behind it follow.
    void onSurroundingText(fcitx::Event& event) {
        fcitx::InputContext* ic = contextOf(event);
        if (!ic) return;
        FieldEntry& entry = fieldOf(ic);
        if (ic->surroundingText().isValid()) entry.reportsText = true;
        if (entry.held) releaseHeldFix(ic, entry, false);
    }

    // The keys held behind a fix, in the order typed, through the framework
    // as if they came now, until one ends a word whose fix is held again. A
    // key nobody takes goes to the client: as text on text-input, the
    // channel of the fix, while it makes text and no key went before it (a
    // key through the virtual keyboard is read with the modifiers in force
    // when it arrives, not those it was typed with); otherwise as a key.
    void followWithKeysBehind(fcitx::InputContext* ic, FieldEntry& entry, bool keySent) {
        while (!entry.held && !entry.keysBehind.empty()) {
            const KeyBehind behind = entry.keysBehind.front();
            entry.keysBehind.pop_front();
            fcitx::KeyEvent event(ic, behind.key, behind.release, behind.time);
            replaying_ = true;
            const bool taken = ic->keyEvent(event);
            replaying_ = false;
            if (!taken && !behind.release) passOn(ic, behind.key, keySent);
        }
    }

    // A key the framework leaves, to the client: as text while no key went
    // ahead of it through the virtual keyboard, or where the input method
    // types its letters on text-input too; otherwise as a key, which is read
    // there with the modifiers in force when it arrives. A modifier key on
    // its own is not sent: the frontend passed its state on as it came.
    void passOn(fcitx::InputContext* ic, const fcitx::Key& key, bool& keySent) {
        const auto sym = static_cast<std::uint32_t>(key.sym());
        if (isModifierSym(sym) || isShiftSym(sym)) return;
        const std::string text = instance_->inputMethod(ic) == imEnglish ? englishTextOfKey(key) : textOfKey(key);
        if (!text.empty() && (!keySent || typesOnTextInput(ic))) {
            ic->commitString(text);
            ic->surroundingText().invalidate();
            return;
        }
        // A press goes with its release; the user's release is its own.
        ic->forwardKey(key, false);
        keySent = true;
    }

    // The Russian and Ukrainian keyboards type their letters as text, on
    // text-input, and pass on the keys they leave (the Space, say), which
    // reach the client on another channel: there a word's letters can
    // overtake the Space before it.
    bool typesOnTextInput(fcitx::InputContext* ic) {
        const std::string& im = instance_->inputMethod(ic);
        return im == imRussian || im == imUkrainian;
    }

    // A key the input method left, where it types its letters as text and
    // the client takes text ahead of keys (text-input; Qt's module, which
    // types a key left to it only when the answer comes back): the key's own
    // text goes the way of the letters, behind them.
    void onKeyLeft(fcitx::Event& event) {
        auto& keyEvent = static_cast<fcitx::KeyEvent&>(event);
        fcitx::InputContext* ic = keyEvent.inputContext();
        if (!ic || keyEvent.filtered() || replaying_) return;
        const fcitx::CapabilityFlags caps = ic->capabilityFlags();
        const bool orderFix = caps.test(fcitx::CapabilityFlag::KeyEventOrderFix);
        const ClientKind kind = clientKindOf(
            ClientTraits{ic->frontend(), ic->program(), orderFix, caps.test(fcitx::CapabilityFlag::ReportKeyRepeat)});
        if (caps.testAny(fcitx::CapabilityFlag::PasswordOrSensitive) ||
            !(kind == ClientKind::wayland || (kind == ClientKind::inOrder && orderFix)))
            return;
        FieldEntry& entry = fieldOf(ic);
        const int code = keyEvent.rawKey().code();
        if (keyEvent.isRelease()) {
            // The client never saw its press.
            if (std::erase(entry.keysAsText, code) > 0) keyEvent.filterAndAccept();
            return;
        }
        if (!typesOnTextInput(ic)) return;
        const std::string text = textOfKey(keyEvent.rawKey());
        if (text.empty()) return;
        ic->commitString(text);
        ic->surroundingText().invalidate();
        keyEvent.filterAndAccept();
        entry.keysAsText.push_back(code);
    }

    // The text of a key under the English layout, read from its code where
    // it is a word key: its symbol came with the keymap in force when it
    // arrived, which a switch of the layout since may have made another's.
    std::string englishTextOfKey(const fcitx::Key& key) const {
        const std::string own = textOfKey(key);
        const std::uint16_t vk = wordKeyOfCode(static_cast<std::uint32_t>(key.code()));
        if (own.empty() || vk == 0) return own;
        const char32_t c = fcitx::Key::keySymToUnicode(key.sym());
        const Key typed{vk, isLetter(c) ? isUpperLetter(c) : key.states().test(fcitx::KeyState::Shift)};
        return Text(layouts_.en, std::span<const Key>(&typed, 1));
    }

    // The text a key types by itself: none for a chord, a control key or a
    // key of no character.
    static std::string textOfKey(const fcitx::Key& key) {
        const fcitx::KeyStates chords{fcitx::KeyState::Ctrl, fcitx::KeyState::Alt, fcitx::KeyState::Super,
                                      fcitx::KeyState::Hyper, fcitx::KeyState::Meta};
        if (key.states().testAny(chords)) return {};
        const std::uint32_t cp = fcitx::Key::keySymToUnicode(key.sym());
        if (cp < 0x20 || cp == 0x7f) return {};
        return fcitx::Key::keySymToUTF8(key.sym());
    }

    void releaseHeldFix(fcitx::InputContext* ic, FieldEntry& entry, bool atKey) {
        HeldFix& held = *entry.held;
        const fcitx::SurroundingText& text = ic->surroundingText();
        FieldView shown;
        if (text.isValid()) setSurrounding(shown, text.text(), text.cursor(), text.cursor());
        if (!held.erasing) {
            if (text.isValid() && std::string_view(shown.beforeCursor).ends_with(held.erase)) {
                if (readAlikeByAll(held.erase, entry.reading) || entry.reading == DeleteReading::characters) {
                    eraseCounted(ic, entry.reading, held.size);
                    finishHeldFix(ic, entry);
                    return;
                }
                deleteCountedInCharacters(ic, held.size);
                held.erasing = true;
                held.before = shown.beforeCursor;
                return;
            }
            if (!atKey) return;
            // The word never showed: it stays as typed, and so does the layout.
            KLV_LOG(Debug) << "the field did not show the word in time: no fix";
            // The key goes the way of the word's keys, behind them.
            const std::optional<fcitx::Key> endKey = held.endKey;
            entry.held.reset();
            forgetTyping(entry.typing);
            bool keySent = true;  // the word's own keys may still be on their way
            if (endKey) passOn(ic, *endKey, keySent);
            followWithKeysBehind(ic, entry, keySent);
            return;
        }
        const DeleteReading reading =
            text.isValid() ? readingShown(held.before, held.size, shown.beforeCursor) : DeleteReading::unknown;
        if (reading == DeleteReading::unknown && !atKey) return;  // a report from before the erase
        if (reading == DeleteReading::bytes) {
            // Part of the word is left: the rest goes in bytes, as the
            // framework counts them from the text just reported.
            const std::size_t left = codePointCount(shown.beforeCursor) - (codePointCount(held.before) - held.size);
            ic->deleteSurroundingText(-static_cast<int>(left), static_cast<unsigned int>(left));
        } else if (reading == DeleteReading::unknown) {
            KLV_LOG(Warn) << "the field did not show its erase in time";
        }
        if (reading != DeleteReading::unknown) entry.reading = reading;
        finishHeldFix(ic, entry);
    }

    void finishHeldFix(fcitx::InputContext* ic, FieldEntry& entry) {
        const HeldFix held = std::move(*entry.held);
        entry.held.reset();
        ic->commitString(held.commit + held.keyText);
        ic->surroundingText().invalidate();
        // Enter goes as a key behind the text: what comes through text-input
        // is applied ahead of a key sent after it, never behind.
        const bool keySent = held.keyText.empty() && held.endKey;
        if (keySent) ic->forwardKey(*held.endKey, false);
        if (!held.switchTo.empty()) switchInputMethod(ic, held.switchTo);
        followWithKeysBehind(ic, entry, keySent);
    }

    void switchInputMethod(fcitx::InputContext* ic, const std::string& name) {
        if (groupHolds(instance_->inputMethodManager().currentGroup(), name))
            instance_->setCurrentInputMethod(ic, name, true);
        else
            KLV_LOG(Info) << name << " is not in the current group: the layout stays";
    }

    FieldView viewOf(fcitx::InputContext* ic, FieldEntry& entry) {
        FieldView field;
        field.rule = ruleOf(ic, entry);
        const fcitx::CapabilityFlags caps = ic->capabilityFlags();
        field.secret = caps.testAny(fcitx::CapabilityFlag::PasswordOrSensitive);
        field.orderFix = caps.test(fcitx::CapabilityFlag::KeyEventOrderFix);
        const fcitx::SurroundingText& text = ic->surroundingText();
        if (caps.test(fcitx::CapabilityFlag::SurroundingText) && text.isValid()) {
            field.surrounding = true;
            setSurrounding(field, text.text(), text.cursor(), text.anchor());
        }
        field.inputMethod = instance_->inputMethod(ic);
        const fcitx::InputMethodGroup& group = instance_->inputMethodManager().currentGroup();
        field.groupHasRussian = groupHolds(group, imRussian);
        field.groupHasUkrainian = groupHolds(group, imUkrainian);
        return field;
    }

    void onKey(fcitx::Event& event) {
        auto& keyEvent = static_cast<fcitx::KeyEvent&>(event);
        fcitx::InputContext* ic = keyEvent.inputContext();
        if (!ic || keyEvent.filtered()) return;
        if (!replaying_) {
            FieldEntry& entry = fieldOf(ic);
            if (entry.held || !entry.keysBehind.empty()) {
                entry.keysBehind.push_back(KeyBehind{keyEvent.rawKey(), keyEvent.isRelease(), keyEvent.time()});
                keyEvent.filterAndAccept();
                return;
            }
        }
        const std::int64_t started = monotonicNanos();
        KeyPress key;
        key.sym = static_cast<std::uint32_t>(keyEvent.origKey().sym());
        // Of the releases only the Shift's count (the double Shift).
        if (keyEvent.isRelease() && !isShiftSym(key.sym)) return;
        key.code = static_cast<std::uint32_t>(keyEvent.origKey().code());
        key.states = static_cast<std::uint32_t>(keyEvent.origKey().states());
        FieldEntry& entry = fieldOf(ic);
        if (capsLockAt(entry.capsLock, key.sym, key.states, key.release,
                       fcitx::Key::keySymToUnicode(keyEvent.origKey().sym())))
            key.states |= keyState::CapsLock;
        key.release = keyEvent.isRelease();
        key.atNanos = started;
        const fcitx::InputPanel& panel = ic->inputPanel();
        key.composing = isComposeSym(static_cast<std::uint32_t>(keyEvent.key().sym())) || isComposeSym(key.sym) ||
                        !panel.clientPreedit().toString().empty() || !panel.preedit().toString().empty();
        lookAtRulesFile(false);
        entry.ownKeyTyped = false;
        FieldView field = viewOf(ic, entry);
        const fcitx::CapabilityFlags caps = ic->capabilityFlags();
        const ClientKind kind =
            clientKindOf(ClientTraits{ic->frontend(), ic->program(), caps.test(fcitx::CapabilityFlag::KeyEventOrderFix),
                                      caps.test(fcitx::CapabilityFlag::ReportKeyRepeat)});
        // A field no fix can reach whole is left as typed, like a secret one.
        // On text-input the report is void from the addon's own commit to
        // the client's next one: the field still reports its text.
        const bool reportsText = field.surrounding || (kind == ClientKind::wayland && entry.reportsText);
        if (!fixArrivesWhole(kind, FieldTraits{reportsText}, key.sym)) field.secret = true;
        const FieldActions actions = onFieldKey(model_, entry.typing, key, field);
        if (!actions.acted() && !actions.filter && !actions.settingsChanged) return;
        const std::int64_t decided = monotonicNanos();
        carryOut(keyEvent, ic, entry, kind, field, actions);
        // Times only: the log never names a key or the text of a field.
        KLV_LOG(Debug) << "key acted on in " << (monotonicNanos() - started) / 1000 << " us (decided in "
                       << (decided - started) / 1000 << " us)";
    }

    void carryOut(fcitx::KeyEvent& keyEvent, fcitx::InputContext* ic, FieldEntry& entry, ClientKind kind,
                  const FieldView& field, const FieldActions& actions) {
        const Delivery delivery = actions.acted() ? deliver(keyEvent, ic, entry, kind, field, actions) : Delivery::sent;
        if (delivery == Delivery::dropped) {
            KLV_LOG(Debug) << "no way to carry the fix out whole here: the text stays as typed";
            forgetTyping(entry.typing);
            return;
        }
        if (actions.filter) keyEvent.filterAndAccept();
        entry.ownKeyTyped =
            delivery == Delivery::sent && !keyEvent.isRelease() && keyEvent.origKey().sym() == FcitxKey_Tab;
        // The report of the text no longer describes the field.
        if (actions.acted() && field.surrounding && delivery == Delivery::sent) ic->surroundingText().invalidate();
        if (!actions.switchTo.empty() && delivery == Delivery::sent) switchInputMethod(ic, actions.switchTo);
        if (actions.settingsChanged && ensureDirectory() && !writeSettingsFile(model_.settings, files_.ini))
            KLV_LOG(Warn) << "cannot write " << files_.ini << ": " << std::strerror(errno);
        if (!actions.learned.empty() && ensureDirectory() && !appendExceptionFile(files_.exceptions, actions.learned))
            KLV_LOG(Warn) << "cannot write " << files_.exceptions << ": " << std::strerror(errno);
    }

    enum class Delivery { sent, held, dropped };

    // The erase and the text, each the way the client applies in order;
    // held back where the client has yet to show what it needs to, dropped
    // where it could not arrive whole.
    Delivery deliver(fcitx::KeyEvent& keyEvent, fcitx::InputContext* ic, FieldEntry& entry, ClientKind kind,
                     const FieldView& field, const FieldActions& actions) {
        const FieldErase& erase = actions.erase;
        // The key's own text, for a client that gets the key back as text.
        const std::uint32_t sym = keyEvent.isRelease() ? 0 : static_cast<std::uint32_t>(keyEvent.origKey().sym());
        const std::string keyText = isBoundarySym(sym) && !actions.filter ? retypedAsText(sym) : std::string();
        // Enter and Tab stay keys: they cannot follow a fix sent later than the key.
        const bool keyStaysKey = isBoundarySym(sym) && keyText.empty() && !actions.filter;
        switch (kind) {
            case ClientKind::batchedReply:
                // Keys forwarded to it are dropped, and its key call's reply
                // carries any commit ahead of the delete signal: delete now,
                // and send the text with the key's own after the reply.
                if ((erase.size > 0 && !erase.bySurrounding) || keyStaysKey) return Delivery::dropped;
                if (!keyText.empty()) keyEvent.filterAndAccept();
                if (erase.size > 0)
                    ic->deleteSurroundingText(static_cast<int>(erase.offset), static_cast<unsigned int>(erase.size));
                commitAfterReply(ic, actions.commit + keyText);
                return Delivery::sent;
            case ClientKind::wayland:
                // A field that shows no text gets no fix (fixArrivesWhole).
                if (erase.size == 0 || erase.text.empty()) break;
                if (erase.bySurrounding &&
                    (readAlikeByAll(erase.text, entry.reading) || entry.reading == DeleteReading::characters)) {
                    eraseCounted(ic, entry.reading, erase.size);
                    // The Space goes with the text: a key passed on takes
                    // another channel and may overtake it.
                    if (!keyText.empty()) keyEvent.filterAndAccept();
                    ic->commitString(actions.commit + keyText);
                    return Delivery::sent;
                }
                // The word has yet to show before the cursor, or the client's
                // count of a delete is unknown: a delete asked in characters
                // takes all of the word or part of it, never more; the
                // client's next report shows which, and the fix follows.
                return holdFix(keyEvent, ic, entry, field, actions, keyText);
            case ClientKind::inOrder:
                // Qt's module hands a key to the widget only when the
                // framework's answer comes back: a report that shows text but
                // not the word has the word's last keys still on their way,
                // and a fix now would land ahead of them.
                if (field.orderFix && field.surrounding && erase.size > 0 && !erase.bySurrounding &&
                    !erase.text.empty())
                    return holdFix(keyEvent, ic, entry, field, actions, keyText);
                break;
            case ClientKind::unordered:
                break;
        }
        eraseInOrder(ic, erase);
        if (!actions.commit.empty()) ic->commitString(actions.commit);
        // The user's release of the key follows by itself.
        if (actions.forwardSym != 0) ic->forwardKey(keyEvent.rawKey(), false);
        return Delivery::sent;
    }

    // The fix waits for the field's report to show the word; the key that
    // ended the word and the keys after it wait with it.
    Delivery holdFix(fcitx::KeyEvent& keyEvent, fcitx::InputContext* ic, FieldEntry& entry, const FieldView& field,
                     const FieldActions& actions, const std::string& keyText) {
        const FieldErase& erase = actions.erase;
        entry.held = HeldFix{erase.text, erase.size, actions.commit, keyText, actions.switchTo, false, {}, {}};
        const auto sym = static_cast<std::uint32_t>(keyEvent.origKey().sym());
        if (!keyEvent.isRelease() && isBoundarySym(sym)) {
            keyEvent.filterAndAccept();
            entry.held->endKey = keyEvent.rawKey();
            // A Space goes with the text even to a client that takes keys in
            // order: Qt's module applies a forwarded key behind a later commit.
            entry.held->keyText = retypedAsText(sym);
        }
        holdUntil_ = monotonicNanos() + heldFixPatience;
        heldFixTimer()->setOneShot();
        if (erase.bySurrounding) {
            deleteCountedInCharacters(ic, erase.size);
            entry.held->erasing = true;
            entry.held->before = field.beforeCursor;
        }
        return Delivery::held;
    }

    // Whether a delete of this text is read the same by every client: ASCII
    // has as many bytes as characters, and a client known to count bytes
    // gets them from the framework.
    static bool readAlikeByAll(std::string_view erased, DeleteReading reading) {
        return reading == DeleteReading::bytes || (!erased.empty() && isAscii(erased));
    }

    // The delete reaches the client at once, the rest is queued behind it:
    // erase first.
    static void eraseInOrder(fcitx::InputContext* ic, const FieldErase& erase) {
        if (erase.size == 0) return;
        if (erase.bySurrounding) {
            ic->deleteSurroundingText(static_cast<int>(erase.offset), static_cast<unsigned int>(erase.size));
            return;
        }
        const fcitx::Key backSpace(FcitxKey_BackSpace);
        for (std::size_t i = 0; i < erase.size; ++i) {
            ic->forwardKey(backSpace, false);
            ic->forwardKey(backSpace, true);
        }
    }

    // The framework counts a text-input delete in bytes of the text it was
    // told; told an ASCII text of the same length, it asks for as many bytes
    // as there are characters.
    static void deleteCountedInCharacters(fcitx::InputContext* ic, std::size_t size) {
        fcitx::SurroundingText& text = ic->surroundingText();
        text.setText(asciiStandIn(text.text()), text.cursor(), text.anchor());
        ic->deleteSurroundingText(-static_cast<int>(size), static_cast<unsigned int>(size));
        text.invalidate();
    }

    // A delete of text before the cursor, counted the way the client reads it.
    static void eraseCounted(fcitx::InputContext* ic, DeleteReading reading, std::size_t size) {
        if (reading == DeleteReading::characters)
            deleteCountedInCharacters(ic, size);
        else
            ic->deleteSurroundingText(-static_cast<int>(size), static_cast<unsigned int>(size));
    }

    // A client that never shows the word gets no fix: the held key follows.
    fcitx::EventSourceTime* heldFixTimer() {
        if (!heldFixTimer_) {
            heldFixTimer_ = instance_->eventLoop().addTimeEvent(
                CLOCK_MONOTONIC, 0, 1000, [this](fcitx::EventSourceTime*, std::uint64_t) {
                    if (monotonicNanos() < holdUntil_) {
                        heldFixTimer_->setTime(fcitx::now(CLOCK_MONOTONIC) + 10000);
                        heldFixTimer_->setOneShot();
                        return true;
                    }
                    std::vector<fcitx::TrackableObjectReference<fcitx::InputContext>> waiting;
                    instance_->inputContextManager().foreach ([&](fcitx::InputContext* ic) {
                        if (fieldOf(ic).held) waiting.push_back(ic->watch());
                        return true;
                    });
                    // Keys that follow a fix may end another word, or close a
                    // context: each is looked at afresh.
                    for (const auto& context : waiting)
                        if (fcitx::InputContext* ic = context.get())
                            if (FieldEntry& entry = fieldOf(ic); entry.held) releaseHeldFix(ic, entry, true);
                    return true;
                });
        }
        heldFixTimer_->setTime(fcitx::now(CLOCK_MONOTONIC) + heldFixPatience / 1000);
        return heldFixTimer_.get();
    }

    void commitAfterReply(fcitx::InputContext* ic, std::string text) {
        if (text.empty()) return;
        afterReply_.emplace_back(ic->watch(), std::move(text));
        if (!afterReplyEvent_) {
            afterReplyEvent_ = instance_->eventLoop().addDeferEvent([this](fcitx::EventSource*) {
                for (auto& [context, commit] : std::exchange(afterReply_, {}))
                    if (fcitx::InputContext* live = context.get()) live->commitString(commit);
                return true;
            });
        }
        afterReplyEvent_->setOneShot();
    }

    fcitx::Instance* instance_;
    std::vector<std::pair<fcitx::TrackableObjectReference<fcitx::InputContext>, std::string>> afterReply_;
    std::unique_ptr<fcitx::EventSource> afterReplyEvent_;
    std::unique_ptr<fcitx::EventSourceTime> heldFixTimer_;
    std::int64_t holdUntil_ = 0;
    bool replaying_ = false;  // the framework is handed a key held behind a fix
    AddonLayouts layouts_;
    AddonModel model_;
    ConfigFiles files_;
    RulesWatch rules_;
    fcitx::FactoryFor<FieldProperty> fieldFactory_{[](fcitx::InputContext&) { return new FieldProperty; }};
    std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>> watchers_;
};

class KlavorantFactory final : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance* create(fcitx::AddonManager* manager) override {
        try {
            return new KlavorantAddon(manager->instance());
        } catch (...) {
            return nullptr;
        }
    }
};

}  // namespace

}  // namespace klv

FCITX_ADDON_FACTORY(klv::KlavorantFactory);
