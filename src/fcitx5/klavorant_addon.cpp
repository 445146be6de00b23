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
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <fcitx-utils/capabilityflags.h>
#include <fcitx-utils/handlertable.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/keysym.h>
#include <fcitx-utils/log.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>
#include <fcitx/addonmanager.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputmethodgroup.h>
#include <fcitx/inputmethodmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>

#include "fcitx5/config_files.h"
#include "fcitx5/field_typing.h"
#include "lang/spelling_set.h"
#include "lang/statistics_index.h"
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

// A text field's typing, and the rule for its program as last worked out.
struct FieldEntry {
    WordTyping typing;
    std::optional<ProgramMode> rule;
    std::uint64_t rulesGeneration = 0;  // the reading of the rules file it was worked out from
};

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
        watchers_.push_back(
            instance_->watchEvent(fcitx::EventType::InputContextDestroyed, fcitx::EventWatcherPhase::PreInputMethod,
                                  [this](fcitx::Event& event) { guarded(event, &KlavorantAddon::onDestroyed); }));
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

    void onCaretMoved(fcitx::Event& event) {
        const auto field = fields_.find(contextOf(event));
        if (field != fields_.end()) forgetTyping(field->second.typing);
    }

    void onFocusIn(fcitx::Event& event) {
        onCaretMoved(event);
        lookAtRulesFile(true);
        fcitx::InputContext* ic = contextOf(event);
        if (!ic) return;
        // The names to write rules with, for whoever looks at the log.
        const std::optional<ProgramMode> rule = ruleOf(ic, fields_[ic]);
        KLV_LOG(Debug) << "focus on a field of program \"" << ic->program() << "\", rule "
                       << (rule ? modeName(*rule) : std::string_view("none"));
    }

    void onDestroyed(fcitx::Event& event) { fields_.erase(contextOf(event)); }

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
        FieldEntry& entry = fields_[ic];
        const FieldView field = viewOf(ic, entry);
        const FieldActions actions = onFieldKey(model_, entry.typing, key, field);
        if (!actions.acted() && !actions.filter && !actions.settingsChanged) return;
        const std::int64_t decided = monotonicNanos();
        carryOut(keyEvent, ic, field, actions);
        // Times only: the log never names a key or the text of a field.
        KLV_LOG(Debug) << "key acted on in " << (monotonicNanos() - started) / 1000 << " us (decided in "
                       << (decided - started) / 1000 << " us)";
    }

    void carryOut(fcitx::KeyEvent& keyEvent, fcitx::InputContext* ic, const FieldView& field,
                  const FieldActions& actions) {
        if (actions.filter) keyEvent.filterAndAccept();
        // The delete reaches the client at once, the rest is queued behind
        // it: erase first.
        if (actions.erase.size > 0) {
            if (actions.erase.bySurrounding) {
                ic->deleteSurroundingText(static_cast<int>(actions.erase.offset),
                                          static_cast<unsigned int>(actions.erase.size));
            } else {
                const fcitx::Key backSpace(FcitxKey_BackSpace);
                for (std::size_t i = 0; i < actions.erase.size; ++i) {
                    ic->forwardKey(backSpace, false);
                    ic->forwardKey(backSpace, true);
                }
            }
        }
        if (!actions.commit.empty()) ic->commitString(actions.commit);
        // The user's release of the key follows by itself.
        if (actions.forwardSym != 0) ic->forwardKey(keyEvent.rawKey(), false);
        // The report of the text no longer describes the field.
        if (actions.acted() && field.surrounding) ic->surroundingText().invalidate();
        if (!actions.switchTo.empty()) {
            if (groupHolds(instance_->inputMethodManager().currentGroup(), actions.switchTo))
                instance_->setCurrentInputMethod(ic, actions.switchTo, true);
            else
                KLV_LOG(Info) << actions.switchTo << " is not in the current group: the layout stays";
        }
        if (actions.settingsChanged && ensureDirectory() && !writeSettingsFile(model_.settings, files_.ini))
            KLV_LOG(Warn) << "cannot write " << files_.ini << ": " << std::strerror(errno);
        if (!actions.learned.empty() && ensureDirectory() && !appendExceptionFile(files_.exceptions, actions.learned))
            KLV_LOG(Warn) << "cannot write " << files_.exceptions << ": " << std::strerror(errno);
    }

    fcitx::Instance* instance_;
    AddonLayouts layouts_;
    AddonModel model_;
    ConfigFiles files_;
    RulesWatch rules_;
    std::unordered_map<fcitx::InputContext*, FieldEntry> fields_;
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
