// The addon as the input method framework loads it: one instance that
// watches the key events of every input context and hands them to the
// field typing functions, then carries out what they ask for. A fault here
// would end the input of every text field of the desktop, so nothing leaves
// a callback by an exception.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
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
};

// A text field's typing, and the rule for its program as last worked out.
struct FieldEntry {
    WordTyping typing;
    std::optional<ProgramMode> rule;
    std::uint64_t rulesGeneration = 0;  // the reading of the rules file it was worked out from
    DeleteReading reading = DeleteReading::unknown;
    std::optional<HeldFix> held;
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
            entry.held.reset();
        }
    }

    void onFocusIn(fcitx::Event& event) {
        onCaretMoved(event);
        lookAtRulesFile(true);
        fcitx::InputContext* ic = contextOf(event);
        if (!ic) return;
        // The names to write rules with, for whoever looks at the log.
        const std::optional<ProgramMode> rule = ruleOf(ic, fieldOf(ic));
        KLV_LOG(Debug) << "focus on a field of program \"" << ic->program() << "\", rule "
                       << (rule ? modeName(*rule) : std::string_view("none"));
    }

    // The client's report after an erase held back a fix: how it counted the
    // delete shows now, and the rest of the fix follows.
    void onSurroundingText(fcitx::Event& event) {
        fcitx::InputContext* ic = contextOf(event);
        if (!ic) return;
        FieldEntry& entry = fieldOf(ic);
        if (entry.held) releaseHeldFix(ic, entry, false);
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
            KLV_LOG(Debug) << "the field did not show the word before the next key: no fix";
            // The key goes the way of the word's keys, behind them.
            if (!held.keyText.empty()) ic->forwardKey(fcitx::Key(FcitxKey_space), false);
            entry.held.reset();
            forgetTyping(entry.typing);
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
            KLV_LOG(Warn) << "the field did not show its erase before the next key";
        }
        if (reading != DeleteReading::unknown) entry.reading = reading;
        finishHeldFix(ic, entry);
    }

    void finishHeldFix(fcitx::InputContext* ic, FieldEntry& entry) {
        const HeldFix held = std::move(*entry.held);
        entry.held.reset();
        ic->commitString(held.commit + held.keyText);
        ic->surroundingText().invalidate();
        if (!held.switchTo.empty()) switchInputMethod(ic, held.switchTo);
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
        const std::int64_t started = monotonicNanos();
        KeyPress key;
        key.sym = static_cast<std::uint32_t>(keyEvent.origKey().sym());
        // Of the releases only the Shift's count (the double Shift).
        if (keyEvent.isRelease() && !isShiftSym(key.sym)) return;
        key.code = static_cast<std::uint32_t>(keyEvent.origKey().code());
        key.states = static_cast<std::uint32_t>(keyEvent.origKey().states());
        key.release = keyEvent.isRelease();
        key.atNanos = started;
        const fcitx::InputPanel& panel = ic->inputPanel();
        key.composing = isComposeSym(static_cast<std::uint32_t>(keyEvent.key().sym())) || isComposeSym(key.sym) ||
                        !panel.clientPreedit().toString().empty() || !panel.preedit().toString().empty();
        lookAtRulesFile(false);
        FieldEntry& entry = fieldOf(ic);
        entry.ownKeyTyped = false;
        if (entry.held) releaseHeldFix(ic, entry, true);
        FieldView field = viewOf(ic, entry);
        const fcitx::CapabilityFlags caps = ic->capabilityFlags();
        const ClientKind kind =
            clientKindOf(ClientTraits{ic->frontend(), ic->program(), caps.test(fcitx::CapabilityFlag::KeyEventOrderFix),
                                      caps.test(fcitx::CapabilityFlag::ReportKeyRepeat)});
        // A field no fix can reach whole is left as typed, like a secret one.
        if (!fixArrivesWhole(kind, FieldTraits{field.surrounding}, key.sym)) field.secret = true;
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
                if (keyStaysKey) return Delivery::dropped;
                if (!keyText.empty()) keyEvent.filterAndAccept();
                entry.held = HeldFix{erase.text, erase.size, actions.commit, keyText, actions.switchTo, false, {}};
                holdUntil_ = monotonicNanos() + heldFixPatience;
                heldFixTimer()->setOneShot();
                if (erase.bySurrounding) {
                    deleteCountedInCharacters(ic, erase.size);
                    entry.held->erasing = true;
                    entry.held->before = field.beforeCursor;
                }
                return Delivery::held;
            case ClientKind::inOrder:
            case ClientKind::unordered:
                break;
        }
        eraseInOrder(ic, erase);
        if (!actions.commit.empty()) ic->commitString(actions.commit);
        // The user's release of the key follows by itself.
        if (actions.forwardSym != 0) ic->forwardKey(keyEvent.rawKey(), false);
        return Delivery::sent;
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
                    instance_->inputContextManager().foreach ([this](fcitx::InputContext* ic) {
                        if (FieldEntry& entry = fieldOf(ic); entry.held) releaseHeldFix(ic, entry, true);
                        return true;
                    });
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
