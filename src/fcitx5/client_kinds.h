// How a client applies what the addon sends it. The framework hands every
// client the same requests (delete text, commit text, forward a key), but
// the toolkits behind its frontends apply them differently; a fix is carried
// out in the way that arrives in order in the client at hand, or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

enum class ClientKind {
    inOrder,       // applies deletes, commits and keys in the order sent
    batchedReply,  // takes commits in its key call's reply, a delete later; ignores forwarded keys
    unordered,     // applies forwarded keys behind commits; nothing can be erased safely
    wayland,       // text-input: deletes counted in bytes, or in characters by some toolkits
};

// What the framework tells of a client.
struct ClientTraits {
    std::string_view frontend;  // the framework's frontend: "dbus", "xim", "wayland_v2", ...
    std::string_view program;
    bool keyEventOrderFix = false;
    bool reportKeyRepeat = false;
};

ClientKind clientKindOf(const ClientTraits& client);

// What the client tells of the field at a key.
struct FieldTraits {
    bool surrounding = false;  // it reports its text, validly
};

// Whether a fix can reach the field whole at the key sym (a word's end, a
// double Shift's Shift): otherwise the typed text is left as it is.
bool fixArrivesWhole(ClientKind kind, const FieldTraits& field, std::uint32_t sym);

// The text that retypes a key ending a word, for a client that gets the key
// from the addon as text: a Space. Enter is no text, and a Tab moves the
// focus in a one-line field: they stay keys (empty).
std::string retypedAsText(std::uint32_t sym);

// How a text-input client counts a delete.
enum class DeleteReading { unknown, bytes, characters };

// A surrounding text of the same length in code points, all ASCII, for the
// framework to count a delete from: it then asks for as many bytes as there
// are characters, which a client counting characters reads right and one
// counting bytes reads as less than asked (never more).
std::string asciiStandIn(std::string_view text);

// What a client reading the delete one way or the other shows before the
// cursor after taking `size` code points from the end of `before`.
// `shownBefore` is what it reports: the reading it shows, or unknown when
// it matches neither (the field changed in between).
DeleteReading readingShown(std::string_view before, std::size_t size, std::string_view shownBefore);

}  // namespace klv
