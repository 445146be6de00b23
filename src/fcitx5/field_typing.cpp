#include "fcitx5/field_typing.h"

#include <algorithm>
#include <utility>

#include "lang/text_conversion.h"
#include "lang/unicode.h"

namespace klv {

namespace {

constexpr std::uint32_t chordStates = keyState::Ctrl | keyState::Alt | keyState::Super | keyState::Super2 |
                                      keyState::Hyper | keyState::Hyper2 | keyState::Meta;

// The languages of the field's group of input methods take part, and the
// one in front; a group of neither Cyrillic one has English read against the
// second language of the settings.
TypingLayouts layoutsTakingPart(const AddonLayouts& l, const FieldView& field, std::string_view language,
                                bool ukrainianSecond) {
    const bool any = field.groupHasRussian || field.groupHasUkrainian;
    const bool ru = language == "ru" || (any ? field.groupHasRussian : !ukrainianSecond);
    const bool uk = language == "uk" || (any ? field.groupHasUkrainian : ukrainianSecond);
    return {&l.en, ru ? &l.ru : nullptr, uk ? &l.uk : nullptr};
}

const LayoutReading& readingInFront(AddonModel& model, const FieldView& field) {
    KnownFieldReading& known = model.knownReading;
    const bool ukrainianSecond = std::string_view(model.settings.layoutLang) == "uk";
    if (known.layouts != model.layouts || known.inputMethod != field.inputMethod ||
        known.groupHasRussian != field.groupHasRussian || known.groupHasUkrainian != field.groupHasUkrainian ||
        known.ukrainianSecond != ukrainianSecond) {
        const std::string_view language = languageOfInputMethod(field.inputMethod);
        known = {model.layouts,
                 field.inputMethod,
                 field.groupHasRussian,
                 field.groupHasUkrainian,
                 ukrainianSecond,
                 ReadLayout(layoutsTakingPart(*model.layouts, field, language, ukrainianSecond), language,
                            secondLanguage(model.settings.layoutLang, field.groupHasRussian, field.groupHasUkrainian))};
    }
    return known.reading;
}

TypingContext typingContext(AddonModel& model, const FieldView& field, bool leftAlone) {
    const Settings& s = model.settings;
    TypingContext c;
    c.reading = readingInFront(model, field);
    c.en = &model.layouts->en;
    c.autoEnabled = s.autoEnabled;
    c.spellEnabled = s.spellEnabled;
    c.exceptions = &s.exceptions;
    c.rule = field.rule;
    c.leftAlone = leftAlone;
    return c;
}

std::string inputMethodOf(const AddonModel& model, const Layout* layout) {
    const AddonLayouts& l = *model.layouts;
    if (layout == &l.en) return std::string(imEnglish);
    if (layout == &l.ru) return std::string(imRussian);
    if (layout == &l.uk) return std::string(imUkrainian);
    return {};
}

std::uint16_t boundaryKeyOf(std::uint32_t sym) {
    if (sym == xk::space) return typingKey::space;
    if (sym == xk::Tab || sym == xk::ISO_Left_Tab) return typingKey::tab;
    return typingKey::enter;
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

// The walk to the cursor runs over the whole text before it at every key:
// ASCII and two-byte sequences (Cyrillic letters), nearly all of a field's
// text, are stepped over here; anything else as the decoder reads it.
void skipCodePoint(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(pos) < 0x80) {
        ++pos;
    } else if (byte(pos) >= 0xC2 && byte(pos) <= 0xDF && pos + 1 < text.size() && (byte(pos + 1) & 0xC0) == 0x80) {
        pos += 2;
    } else {
        decodeUtf8(text, pos);
    }
}

FieldActions selectionActions(const AddonModel& model, const FieldView& field) {
    if (!field.surrounding || field.selected.empty()) return {};
    const std::optional<std::string> converted = convertedSelection(model, field.selected);
    if (!converted) return {};
    FieldActions actions;
    actions.erase.offset = field.selectionStart;
    actions.erase.size = codePointCount(field.selected);
    actions.erase.bySurrounding = true;
    actions.commit = *converted;
    const std::string_view second =
        secondLanguage(model.settings.layoutLang, field.groupHasRussian, field.groupHasUkrainian);
    actions.switchTo = std::string(endsInSecondLanguage(*converted) ? inputMethodOfLanguage(second) : imEnglish);
    return actions;
}

// The core's job as what the framework is asked to do, into actions that ask
// for nothing yet; a fix carried out goes on to the undo memory. The
// framework offers an addon no way to turn Caps Lock off: a fix that mends
// its accident mends the letter case only.
void actionsOf(FieldActions& actions, AddonModel& model, WordTyping& t, job&& j, const KeyPress& key,
               const FieldView& field) {
    if (j.switchTo != SwitchTarget::none) actions.switchTo = inputMethodOf(model, j.to);
    switch (j.kind) {
        case jobAuto:
            actions.erase = eraseBefore(field, j.orig);
            actions.commit = j.fixed;
            // A client that applies everything in the order sent gets the
            // boundary from the addon, after the fix; any other client has
            // already received the fix when it types the key itself.
            if (field.orderFix) {
                actions.filter = true;
                actions.forwardSym = key.sym;
            }
            FixDone(t, std::move(j), true);
            break;
        case jobManual:
            actions.erase = eraseBefore(field, j.orig);
            actions.commit = j.fixed;
            break;
        case jobUndo: {
            // The Space or Tab after the word goes back as the text it left
            // (Enter never gets here: a fix it ended is final).
            const std::string erased = erasedText(j);
            actions.erase = eraseBefore(field, erased);
            actions.commit = j.fixed + erased.substr(j.orig.size());
            // The switched word is learned, not the short words of its run
            // that went with it.
            if (!j.learned.empty()) model.settings.exceptions.insert(lowerCase(j.learned));
            // The file keeps the word as the user typed it.
            actions.learned = j.learned;
            break;
        }
        case jobSelection:
            actions = selectionActions(model, field);
            break;
        case JobKind::none:
            break;
    }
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

std::string_view secondLanguage(std::string_view settingsLanguage, bool groupHasRussian, bool groupHasUkrainian) {
    const std::string_view chosen = settingsLanguage == "uk" ? "uk" : "ru";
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
        skipCodePoint(text, pos);
    }
    field.beforeCursor = std::string(text.substr(0, cursorByte));
    const std::size_t from = std::min(cursorByte, anchorByte), to = std::max(cursorByte, anchorByte);
    field.selected = std::string(text.substr(from, to - from));
    field.selectionStart = anchor < cursor ? -static_cast<std::int64_t>(codePointCount(field.selected)) : 0;
}

std::optional<std::string> convertedSelection(const AddonModel& model, std::string_view selected) {
    if (selected.empty() || codePointCount(selected) > fieldSelectionLimit) return std::nullopt;
    const AddonLayouts& l = *model.layouts;
    const Layout& second = model.settings.layoutLang == "uk" ? l.uk : l.ru;
    std::string converted = convertText(l.en, second, model.settings.exceptions, selected);
    if (converted == selected) return std::nullopt;
    return converted;
}

FieldActions onFieldKey(AddonModel& model, WordTyping& t, const KeyPress& key, const FieldView& field) {
    // Most keys ask for nothing: one result, returned from every path, is
    // built in place rather than moved.
    FieldActions actions;
    // A secret field gets every key as if the addon were not there: no fix,
    // no double Shift, no hotkey, nothing kept of its typing.
    if (field.secret) {
        forgetTyping(t);
        return actions;
    }
    const bool shift = isShiftSym(key.sym);
    // A word the input method composes (dead keys, the compose key, a
    // preedit) is its own: the addon's reading of the keys would be wrong.
    const TypingContext context = typingContext(model, field, key.composing && !shift);
    if (RuledOff(t, context)) return actions;
    if (key.release && !shift) return actions;

    TypedKey typed;
    typed.pressed = !key.release;
    typed.shift = (key.states & keyState::Shift) != 0;
    typed.capsLock = (key.states & keyState::CapsLock) != 0;
    typed.atNanos = key.atNanos;
    const std::uint16_t vk = wordKeyOfCode(key.code);
    const bool chord = (key.states & keyState::Ctrl) && (key.states & keyState::Alt) &&
                       !(key.states & (keyState::Super | keyState::Super2));
    const bool keyA = key.code != 0 ? vk == 'A' : (key.sym == xk::a || key.sym == xk::A);
    if (shift) {
        typed.kind = KeyKind::shift;
    } else if (chord && keyA) {
        typed.kind = KeyKind::hotkey;
    } else if (isModifierSym(key.sym)) {
        typed.kind = KeyKind::modifier;
    } else if (key.states & chordStates) {
        typed.kind = KeyKind::shortcut;
    } else if (key.sym == xk::BackSpace) {
        typed.kind = KeyKind::backspace;
    } else if (vk != 0) {
        typed.kind = KeyKind::wordKey;
        typed.vk = vk;
    } else if (isBoundarySym(key.sym)) {
        typed.kind = KeyKind::boundary;
        typed.vk = boundaryKeyOf(key.sym);
    }
    job fix = TypeKey(t, typed, context);
    if (typed.kind == KeyKind::hotkey) {
        model.settings.autoEnabled = !model.settings.autoEnabled;
        actions.filter = true;
        actions.settingsChanged = true;
        return actions;
    }
    actionsOf(actions, model, t, std::move(fix), key, field);
    // The framework would take the double Shift's second Shift for its own
    // hotkey and switch the input method after the fix.
    if (shift) actions.filter = actions.acted();
    return actions;
}

}  // namespace klv
