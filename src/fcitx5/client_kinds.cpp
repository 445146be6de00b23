#include "fcitx5/client_kinds.h"

#include "fcitx5/key_events.h"
#include "lang/unicode.h"

namespace klv {

namespace {

// Terminals over XIM apply the stream in the order it comes; any other XIM
// client (GTK 3's XIM module among them) queues forwarded keys behind the
// commits it has already applied.
bool appliesXimInOrder(std::string_view program) {
    return program == "xterm";
}

std::string_view lastCodePoints(std::string_view text, std::size_t count) {
    std::size_t cut = text.size();
    for (; count > 0 && cut > 0; --count) {
        --cut;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    return text.substr(cut);
}

}  // namespace

ClientKind clientKindOf(const ClientTraits& client) {
    if (client.frontend == "xim")
        return appliesXimInOrder(client.program) ? ClientKind::inOrder : ClientKind::unordered;
    if (client.frontend.starts_with("wayland")) return ClientKind::wayland;
    // fcitx5's GTK 4 module: the one D-Bus client that reports key repeats
    // without asking for its events in order. It takes a key's commits in
    // the reply, before the delete signal sent ahead of them, and drops
    // forwarded keys.
    if (client.frontend == "dbus" && client.reportKeyRepeat && !client.keyEventOrderFix)
        return ClientKind::batchedReply;
    return ClientKind::inOrder;
}

bool fixArrivesWhole(ClientKind kind, const FieldTraits& field, std::uint32_t sym) {
    switch (kind) {
        case ClientKind::inOrder:
            return true;
        case ClientKind::unordered:
            return false;
        case ClientKind::batchedReply:
            // Only a delete erases there, and the key comes back as text.
            return field.surrounding && (!isBoundarySym(sym) || !retypedAsText(sym).empty());
        case ClientKind::wayland:
            // A field that reports no text would get the erase as keys, on
            // another channel than the commit: they race, in a toolkit's
            // hidden entry and in a terminal alike. GTK reports its text
            // before it inserts a Tab of its own bindings and not after: the
            // undo of a fix a Tab ended could not tell whether the Tab is in
            // the field yet, so such a word stays as typed.
            return field.surrounding && sym != xk::Tab && sym != xk::ISO_Left_Tab;
    }
    return false;
}

std::string retypedAsText(std::uint32_t sym) {
    return sym == xk::space ? " " : std::string();
}

std::string asciiStandIn(std::string_view text) {
    return std::string(codePointCount(text), 'x');
}

DeleteReading readingShown(std::string_view before, std::size_t size, std::string_view shownBefore) {
    const std::string_view erased = lastCodePoints(before, size);
    const std::string_view kept = before.substr(0, before.size() - erased.size());
    if (shownBefore == kept) return DeleteReading::characters;
    // Counted as bytes, the same number takes part of the text, never more.
    if (shownBefore.size() > kept.size() && shownBefore.size() < before.size() && before.starts_with(shownBefore))
        return DeleteReading::bytes;
    return DeleteReading::unknown;
}

}  // namespace klv
