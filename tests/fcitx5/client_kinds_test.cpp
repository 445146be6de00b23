#include "fcitx5/client_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "fcitx5/key_events.h"

namespace klv {
namespace {

struct KindCase {
    const char* what;
    ClientTraits client;
    ClientKind kind;
};

// Over dbus the two flags decide: the second one alone makes batchedReply, while both or neither
// make inOrder. Over XIM the rows have equal flags and the program name decides, with an empty
// name taken as unordered.
TEST(ClientKinds, EachFrontendAndToolkitIsKnownByWhatTheFrameworkTells) {
    const KindCase cases[] = {
        {"GTK 3's module asks for its events in order", {"dbus", "gedit", true, true}, ClientKind::inOrder},
        {"Qt's module", {"dbus", "kate", false, false}, ClientKind::inOrder},
        {"GTK 4's module reports repeats without the order fix",
         {"dbus", "gnome-text-editor", false, true},
         ClientKind::batchedReply},
        {"xterm over XIM", {"xim", "xterm", false, true}, ClientKind::inOrder},
        {"GTK 3 over XIM", {"xim", "gedit", false, true}, ClientKind::unordered},
        {"an XIM client of no known program", {"xim", "", false, true}, ClientKind::unordered},
        {"text-input on Wayland", {"wayland_v2", "", false, false}, ClientKind::wayland},
    };
    for (const KindCase& c : cases) EXPECT_EQ(clientKindOf(c.client), c.kind) << c.what;
}

// The single flag in field says whether the field shows its text to the framework.
struct WholeCase {
    const char* what;
    ClientKind kind;
    FieldTraits field;
    std::uint32_t sym;
    bool whole;
};

// The same key can differ by kind: Return passes on Wayland but not in a batched reply, while Tab
// fails in both.
TEST(ClientKinds, AFixIsMadeOnlyWhereItCanArriveWhole) {
    const WholeCase cases[] = {
        {"in order, a field without text", ClientKind::inOrder, {false}, xk::space, true},
        {"unordered, whatever it shows", ClientKind::unordered, {true}, xk::space, false},
        {"batched, a Space in a field that shows its text", ClientKind::batchedReply, {true}, xk::space, true},
        {"batched, a letter", ClientKind::batchedReply, {true}, xk::a, true},
        {"batched, Enter cannot follow the fix", ClientKind::batchedReply, {true}, xk::Return, false},
        {"batched, nor can Tab", ClientKind::batchedReply, {true}, xk::Tab, false},
        {"batched, a field without text cannot be erased", ClientKind::batchedReply, {false}, xk::space, false},
        {"Wayland, a field that shows its text", ClientKind::wayland, {true}, xk::space, true},
        {"Wayland, a terminal: its erase would race the text", ClientKind::wayland, {false}, xk::space, false},
        {"Wayland, a field that hides its text without a purpose", ClientKind::wayland, {false}, xk::space, false},
        {"Wayland, Enter follows the fix as a key", ClientKind::wayland, {true}, xk::Return, true},
        {"Wayland, a Tab: GTK reports the field before it inserts it", ClientKind::wayland, {true}, xk::Tab, false},
        {"Wayland, Shift+Tab alike", ClientKind::wayland, {true}, xk::ISO_Left_Tab, false},
        {"Wayland, the double Shift", ClientKind::wayland, {true}, xk::Shift_L, true},
    };
    for (const WholeCase& c : cases) EXPECT_EQ(fixArrivesWhole(c.kind, c.field, c.sym), c.whole) << c.what;
}

// An empty answer means that the key has no text to stand for it.
TEST(ClientKinds, OnlyASpaceIsRetypedAsText) {
    EXPECT_EQ(retypedAsText(xk::space), " ");
    EXPECT_EQ(retypedAsText(xk::Tab), "");
    EXPECT_EQ(retypedAsText(xk::Return), "");
}

// The Russian text has ten code points but 19 bytes in UTF-8, so counting bytes would give nine
// characters too many.
TEST(ClientKinds, TheStandInHasOneAsciiCharacterPerCodePoint) {
    EXPECT_EQ(asciiStandIn("привет мир"), std::string(10, 'x'));
    EXPECT_EQ(asciiStandIn(""), "");
}

struct ReadingCase {
    const char* what;
    const char* before;
    std::size_t size;
    const char* shown;
    DeleteReading reading;
};

// The word "привет" has 6 letters in 12 bytes. A delete of 6 counted in characters takes it whole
// and leaves "ok "; counted in bytes it takes three letters and leaves "ok при". In ASCII both
// counts give the same text, so the row settles on characters. A report that fits neither result
// must stay unknown.
TEST(ClientKinds, TheReportAfterADeleteShowsHowTheClientCountedIt) {
    // The delete asked for as many bytes as there are characters to take.
    const ReadingCase cases[] = {
        {"all of the word gone: characters", "ok привет", 6, "ok ", DeleteReading::characters},
        {"half of it gone: bytes", "ok привет", 6, "ok при", DeleteReading::bytes},
        {"ASCII reads alike and counts as characters", "ok ghbdtn", 6, "ok ", DeleteReading::characters},
        {"nothing gone yet: the report is older than the delete", "ok привет", 6, "ok привет", DeleteReading::unknown},
        {"the field changed otherwise", "ok привет", 6, "something else", DeleteReading::unknown},
        {"more gone than asked", "ok привет", 6, "o", DeleteReading::unknown},
    };
    for (const ReadingCase& c : cases) EXPECT_EQ(readingShown(c.before, c.size, c.shown), c.reading) << c.what;
}

}  // namespace
}  // namespace klv
