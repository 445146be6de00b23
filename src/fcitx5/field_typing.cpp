#include "fcitx5/field_typing.h"

#include <algorithm>
#include <utility>

#include "lang/text_conversion.h"
#include "lang/unicode.h"

namespace klv {

namespace {

constexpr std::uint32_t chordStates = keyState::Ctrl | keyState::Alt | keyState::Super | keyState::Super2 |
                                      keyState::Hyper | keyState::Hyper2 | keyState::Meta;

struct FieldLayouts {
    const Layout* current = nullptr;  // null for an input method of no known language
    const Layout* other = nullptr;
    std::string currentInputMethod;
    std::string otherInputMethod;
};

FieldLayouts layoutsFor(const AddonModel& model, const FieldView& field) {
    const AddonLayouts& l = *model.layouts;
    const std::string_view language = languageOfInputMethod(field.inputMethod);
    const std::string second =
        secondLanguage(model.settings.layoutLang, field.groupHasRussian, field.groupHasUkrainian);
    FieldLayouts out;
    out.currentInputMethod = field.inputMethod;
    if (language == "en") {
        out.current = &l.en;
        out.other = second == "uk" ? &l.uk : &l.ru;
        out.otherInputMethod = std::string(inputMethodOfLanguage(second));
    } else if (language == "ru" || language == "uk") {
        out.current = language == "ru" ? &l.ru : &l.uk;
        out.other = &l.en;
        out.otherInputMethod = std::string(imEnglish);
    }
    return out;
}

void resetWord(FieldTyping& t) {
    t.keyBuf.clear();
    t.wordLeftAlone = false;
}

void forgetWordAndUndo(FieldTyping& t) {
    resetWord(t);
    t.lastFix.reset();
}

std::string boundaryText(std::uint32_t sym) {
    if (sym == xk::space) return " ";
    if (sym == xk::Tab) return "\t";
    return {};
}

// The client's own report decides: a stale or missing one, or one whose text
// before the cursor is not what the addon is about to take away, gets
// BackSpaces, which every client handles.
FieldErase eraseBefore(const FieldView& field, std::string_view text) {
    FieldErase erase;
    erase.size = codePointCount(text);
    erase.offset = -static_cast<std::int64_t>(erase.size);
    erase.text = std::string(text);
    erase.bySurrounding = field.surrounding && field.beforeCursor.size() >= text.size() &&
                          std::string_view(field.beforeCursor).substr(field.beforeCursor.size() - text.size()) == text;
    return erase;
}

FieldActions undoLastFix(AddonModel& model, FieldTyping& t, const FieldView& field) {
    const FieldFix fix = std::move(*t.lastFix);
    t.lastFix.reset();
    const std::string spaces(static_cast<std::size_t>(std::max<std::int64_t>(fix.spaces, 0)), ' ');
    FieldActions actions;
    // The Space or Tab after the word goes back as the text it left (Enter
    // never gets here: a fix it ended is final).
    actions.erase = eraseBefore(field, fix.fixed + boundaryText(fix.boundary) + spaces);
    actions.commit = fix.orig + boundaryText(fix.boundary) + spaces;
    actions.switchTo = fix.undoTo;
    model.settings.exceptions.insert(lowerCase(fix.orig));
    // The file keeps the word as the user typed it.
    actions.learned = fix.orig;
    return actions;
}

FieldActions manualFix(AddonModel& model, FieldTyping& t, const FieldView& shown) {
    // The framework's own Shift hotkey may have switched the input method
    // at the first Shift: the word is read as it was typed.
    FieldView field = shown;
    if (!t.keyBuf.empty()) field.inputMethod = t.wordInputMethod;
    const FieldLayouts pair = layoutsFor(model, field);
    if (!pair.current) return {};
    if (t.lastFix && t.keysSinceFix == 0 && t.keyBuf.empty()) return undoLastFix(model, t, field);
    FieldActions actions;
    if (!t.keyBuf.empty()) {
        const std::string orig = Text(*pair.current, t.keyBuf);
        actions.erase = eraseBefore(field, orig);
        actions.commit = Text(*pair.other, t.keyBuf);
        actions.switchTo = pair.otherInputMethod;
        resetWord(t);
        return actions;
    }
    if (!field.surrounding || field.selected.empty()) return {};
    const std::optional<std::string> converted = convertedSelection(model, field.selected);
    if (!converted) return {};
    actions.erase.offset = field.selectionStart;
    actions.erase.size = codePointCount(field.selected);
    actions.erase.bySurrounding = true;
    actions.commit = *converted;
    const std::string second =
        secondLanguage(model.settings.layoutLang, field.groupHasRussian, field.groupHasUkrainian);
    actions.switchTo = std::string(endsInSecondLanguage(*converted) ? inputMethodOfLanguage(second) : imEnglish);
    return actions;
}

FieldActions onShiftRelease(AddonModel& model, FieldTyping& t, const KeyPress& key, const FieldView& field) {
    t.shiftHeld = false;
    if (t.otherKeyInShift) return {};
    if (doubleShiftAt(t.shiftTimes, key.atNanos)) {
        FieldActions actions = manualFix(model, t, field);
        // The framework would take this Shift for its own hotkey and switch
        // the input method after the fix.
        actions.filter = actions.acted();
        return actions;
    }
    return {};
}

FieldActions onWordBoundary(AddonModel& model, FieldTyping& t, const KeyPress& key, const FieldView& field) {
    const FieldLayouts pair = layoutsFor(model, field);
    const Settings& s = model.settings;
    t.wordKeys.assign(t.keyBuf.begin(), t.keyBuf.end());
    resetWord(t);

    const WordContext context{pair.current,
                              pair.other,
                              &model.layouts->en,
                              s.autoEnabled && fixesAtWordEnd(field.rule),
                              s.spellEnabled && fixesSpelling(field.rule),
                              &s.exceptions};
    if (std::optional<WordFix> fix = decideWordFix(t.wordKeys, context)) {
        FieldActions actions;
        actions.erase = eraseBefore(field, fix->orig);
        actions.commit = fix->fixed;
        // A client that applies everything in the order sent gets the
        // boundary from the addon, after the fix; any other client has
        // already received the fix when it types the key itself.
        if (field.orderFix) {
            actions.filter = true;
            actions.forwardSym = key.sym;
        }
        if (fix->switchTo != SwitchTarget::none)
            actions.switchTo =
                fix->switchTo == SwitchTarget::toEnglish ? std::string(imEnglish) : pair.otherInputMethod;
        // Enter has acted by now (a line broken, a form submitted): no undo
        // can take it back.
        if (key.sym == xk::Return || key.sym == xk::KP_Enter) {
            t.lastFix.reset();
        } else {
            t.lastFix = FieldFix{std::move(fix->orig), std::move(fix->fixed),
                                 actions.switchTo.empty() ? std::string() : pair.currentInputMethod, key.sym, 0};
        }
        t.keysSinceFix = 0;
        return actions;
    }
    // Spaces right after a fix keep the chance to undo it; anything else ends it.
    if (t.lastFix && key.sym == xk::space && t.keysSinceFix == 0)
        ++t.lastFix->spaces;
    else
        t.lastFix.reset();
    return {};
}

}  // namespace

std::string_view languageOfInputMethod(std::string_view inputMethod) {
    if (inputMethod == imEnglish) return "en";
    if (inputMethod == imRussian) return "ru";
    if (inputMethod == imUkrainian) return "uk";
    return {};
}

std::string_view inputMethodOfLanguage(std::string_view language) {
    if (language == "en") return imEnglish;
    if (language == "ru") return imRussian;
    if (language == "uk") return imUkrainian;
    return {};
}

std::string secondLanguage(std::string_view settingsLanguage, bool groupHasRussian, bool groupHasUkrainian) {
    const std::string chosen = settingsLanguage == "uk" ? "uk" : "ru";
    const bool hasChosen = chosen == "uk" ? groupHasUkrainian : groupHasRussian;
    const bool hasOther = chosen == "uk" ? groupHasRussian : groupHasUkrainian;
    if (!hasChosen && hasOther) return chosen == "uk" ? "ru" : "uk";
    return chosen;
}

std::optional<ProgramMode> programRule(const ProgramRules& rules, std::string_view program) {
    if (program.empty()) return std::nullopt;
    // A frontend that gives the executable's path still names its file.
    return ruleFor(rules, ProgramIdentity{fileNameOf(program), false});
}

void setSurrounding(FieldView& field, std::string_view text, std::size_t cursor, std::size_t anchor) {
    std::size_t pos = 0, cursorByte = text.size(), anchorByte = text.size();
    for (std::size_t index = 0;; ++index) {
        if (index == cursor) cursorByte = pos;
        if (index == anchor) anchorByte = pos;
        // Only the two positions are wanted, not the rest of a long text.
        if ((index >= cursor && index >= anchor) || pos >= text.size()) break;
        decodeUtf8(text, pos);
    }
    field.beforeCursor = std::string(text.substr(0, cursorByte));
    const std::size_t from = std::min(cursorByte, anchorByte), to = std::max(cursorByte, anchorByte);
    field.selected = std::string(text.substr(from, to - from));
    field.selectionStart = anchor < cursor ? -static_cast<std::int64_t>(codePointCount(field.selected)) : 0;
}

void forgetFieldTyping(FieldTyping& typing) {
    forgetWordAndUndo(typing);
    typing.shiftHeld = false;
    typing.otherKeyInShift = false;
    typing.shiftTimes.clear();
}

std::optional<std::string> convertedSelection(const AddonModel& model, std::string_view selected) {
    if (selected.empty() || codePointCount(selected) > fieldSelectionLimit) return std::nullopt;
    const AddonLayouts& l = *model.layouts;
    const Layout& second = model.settings.layoutLang == "uk" ? l.uk : l.ru;
    std::string converted = convertText(l.en, second, model.settings.exceptions, selected);
    if (converted == selected) return std::nullopt;
    return converted;
}

FieldActions onFieldKey(AddonModel& model, FieldTyping& t, const KeyPress& key, const FieldView& field) {
    // A program ruled "off" gets every key as if the addon were not there:
    // no fix, no double Shift, no hotkey, nothing kept of its typing.
    if (field.secret || field.rule == ProgramMode::off) {
        forgetFieldTyping(t);
        return {};
    }
    if (isShiftSym(key.sym)) {
        if (!key.release) {
            if (!t.shiftHeld) {
                t.shiftHeld = true;
                t.otherKeyInShift = false;
            }
            return {};
        }
        return onShiftRelease(model, t, key, field);
    }
    if (key.release) return {};

    t.otherKeyInShift = true;
    t.shiftTimes.clear();

    const std::uint16_t vk = wordKeyOfCode(key.code);
    const bool chord = (key.states & keyState::Ctrl) && (key.states & keyState::Alt) &&
                       !(key.states & (keyState::Super | keyState::Super2));
    const bool keyA = key.code != 0 ? vk == 'A' : (key.sym == xk::a || key.sym == xk::A);
    if (chord && keyA) {
        model.settings.autoEnabled = !model.settings.autoEnabled;
        FieldActions actions;
        actions.filter = true;
        actions.settingsChanged = true;
        return actions;
    }
    if (isModifierSym(key.sym)) return {};
    if (key.states & chordStates) {
        forgetWordAndUndo(t);
        return {};
    }
    const bool continuesWord = vk != 0 || key.sym == xk::BackSpace;
    // A word the input method composes (dead keys, the compose key, a
    // preedit) is its own: the addon's reading of the keys would be wrong.
    if (key.composing || t.wordLeftAlone) {
        forgetWordAndUndo(t);
        t.wordLeftAlone = continuesWord;
        return {};
    }
    if (key.sym == xk::BackSpace) {
        if (!t.keyBuf.empty()) t.keyBuf.pop_back();
        t.lastFix.reset();
        return {};
    }
    if (vk != 0) {
        bool upper = (key.states & keyState::Shift) != 0;
        if ((key.states & keyState::CapsLock) && capsLockReaches(vk)) upper = !upper;
        t.keyBuf.push_back(Key{vk, upper});
        t.wordInputMethod = field.inputMethod;
        ++t.keysSinceFix;
        if (t.keyBuf.size() > keyBufLimit) resetWord(t);
        return {};
    }
    if (isBoundarySym(key.sym)) return onWordBoundary(model, t, key, field);
    forgetWordAndUndo(t);
    return {};
}

}  // namespace klv
