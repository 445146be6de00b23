/*
 * Checks the conversion of selected text on the fake desktop: Ctrl+C is sent, the clipboard is
 * polled for the copy, the converted text is typed over the selection, a layout change is
 * requested and the user's clipboard is put back. Five of the seven tests call convertSelection
 * directly; the other two reach it through a double Shift and the job queue. The desktop and the
 * pipeline are process-wide, so tests that loop over cases call resetPipeline first in each round
 * and only then set the clipboard, the selection and any special behaviour.
 */
#include "pipeline/selection_conversion.h"

#include <gtest/gtest.h>

#include <functional>

#include "bridge/clipboard.h"
#include "lang/unicode.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/typing_state.h"
#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

class SelectionConversion : public PipelineTest {};

// Clipboard text is compared with its terminator, so a text put back without its NUL fails:
// u"saved" becomes six units here.
std::u16string withNul(std::u16string_view units) {
    return std::u16string(units) + u'\0';
}

// Takes every posted message without filtering by kind, so an unexpected post shows up as an extra
// entry and fails the comparison.
std::vector<os::Handle> layoutRequests() {
    std::vector<os::Handle> requests;
    for (const fake::PostedMessage& m : fake::sys().postedMessages)
        requests.push_back(static_cast<os::Handle>(m.lParam));
    return requests;
}

// The expected waits in milliseconds, starting with the 20 ms polls: pollsThen(2, {30, 60}) gives
// 20, 20, 30, 60. Calls nest: pollsThen(10, pollsThen(2, {30})) gives twelve waits of 20 and then
// one of 30.
std::vector<std::uint32_t> pollsThen(int polls, std::vector<std::uint32_t> rest) {
    std::vector<std::uint32_t> waits(static_cast<std::size_t>(polls), 20);
    waits.insert(waits.end(), rest.begin(), rest.end());
    return waits;
}

// With a one-unit character such as u"я", n is both the number of units and the number of code
// points, which is what the limit rows rely on.
std::u16string repeated(std::u16string_view unit, std::size_t n) {
    std::u16string text;
    for (std::size_t i = 0; i < n; ++i) text += unit;
    return text;
}

TEST_F(SelectionConversion, CopiesConvertsTypesSwitchesAndRestores) {
    struct Case {
        const char* name;
        std::u16string selection;
        // Runs after the clipboard and the selection are set, so it can replace either or change
        // how the copy behaves.
        std::function<void()> scene;
        std::u16string typed;  // what replaced the selection; empty: nothing typed
        // Empty when no layout change may be asked for, which goes with nothing typed.
        std::vector<os::Handle> requests;
        std::optional<std::u16string> clipboard;  // afterwards, NUL included; none: no text on it
        // Every wait of the run in order, so an extra poll or a missing pause fails the row even
        // when the text is right.
        std::vector<std::uint32_t> waits;
    };
    const std::u16string saved = withNul(u"saved");
    // The two letters share a key, so each text converts to the other; 4000 is the longest
    // selection that is still converted.
    const std::u16string z4000 = repeated(u"z", 4000), ya4000 = repeated(u"я", 4000);
    // How to read the waits: 25 polls of 20 ms make up the 500 ms allowed for the copy, so a delay
    // of 500 is still seen at the last poll and one of 501 is not. The 30 follows once a copy was
    // seen, even if nothing is typed. The 60 appears only in rows where the old clipboard is put
    // back. In the row with ten open failures, ten more waits of 20 come first, the 60 is missing
    // and the copied text stays on the clipboard.
    const Case cases[] = {
        {"two wrong-layout words",
         u"ghbdtn vbh",
         [] {},
         u"привет мир",
         {fake::hklRussian},
         saved,
         pollsThen(2, {30, 60})},
        {"Russian typed on English keys back to English",
         u"руддщ",
         [] {},
         u"hello",
         {fake::hklEnglish},
         saved,
         pollsThen(2, {30, 60})},
        {"a right word follows the balance",
         u"привет",
         [] {},
         u"ghbdtn",
         {fake::hklEnglish},
         saved,
         pollsThen(2, {30, 60})},
        {"no letter in the result asks for English",
         u"...",
         [] {},
         u"///",
         {fake::hklEnglish},
         saved,
         pollsThen(2, {30, 60})},
        {"each line break is one Enter",
         u"ghbdtn\r\nvbh\nghbdtn\rvbh",
         [] {},
         u"привет\nмир\nпривет\nмир",
         {fake::hklRussian},
         saved,
         pollsThen(2, {30, 60})},
        {"one letter converts by the balance", u"z", [] {}, u"я", {fake::hklRussian}, saved, pollsThen(2, {30, 60})},
        {"capitals survive", u"Ghbdtn", [] {}, u"Привет", {fake::hklRussian}, saved, pollsThen(2, {30, 60})},
        {"nothing converts: nothing typed, clipboard restored",
         u"ghbdtn2",
         [] {},
         u"",
         {},
         saved,
         pollsThen(2, {30, 60})},
        {"white space only", u"  \n\t", [] {}, u"", {}, saved, pollsThen(2, {30, 60})},
        {"no copy within 500 ms: clipboard untouched",
         u"ghbdtn",
         [] { fake::sys().copyReaction.copies = false; },
         u"",
         {},
         saved,
         pollsThen(25, {})},
        {"a copy at the last poll still counts",
         u"ghbdtn",
         [] { fake::sys().copyReaction.delayMillis = 500; },
         u"привет",
         {fake::hklRussian},
         saved,
         pollsThen(25, {30, 60})},
        {"a copy after the last poll is too late",
         u"ghbdtn",
         [] { fake::sys().copyReaction.delayMillis = 501; },
         u"",
         {},
         saved,
         pollsThen(25, {})},
        {"an empty copy: nothing typed, clipboard restored", u"", [] {}, u"", {}, saved, pollsThen(2, {30, 60})},
        {"a copy that is no text: clipboard restored",
         u"ghbdtn",
         [] { fake::sys().copyReaction.asText = false; },
         u"",
         {},
         saved,
         pollsThen(2, {30, 60})},
        {"an old clipboard without text is restored without text",
         u"ghbdtn",
         [] { fake::putClipboardPicture(); },
         u"привет",
         {fake::hklRussian},
         std::nullopt,
         pollsThen(2, {30, 60})},
        {"an old clipboard that cannot be opened is not restored",
         u"ghbdtn",
         [] { fake::sys().openFailures = 10; },
         u"привет",
         {fake::hklRussian},
         withNul(u"ghbdtn"),
         pollsThen(10, pollsThen(2, {30}))},
        {"4000 code points are converted", ya4000, [] {}, z4000, {fake::hklEnglish}, saved, pollsThen(2, {30, 60})},
        {"4001 code points are not, and the clipboard is restored",
         ya4000 + u"я",
         [] {},
         u"",
         {},
         saved,
         pollsThen(2, {30, 60})},
    };
    for (const Case& c : cases) {
        // The calls, waits and posted messages of the previous row would otherwise be counted in
        // this one. The reset has to come before the clipboard and the selection are set up.
        resetPipeline();
        fake::putClipboardUnits(saved);
        fake::sys().selection = c.selection;
        c.scene();
        convertSelection(pipeline, fake::sys().foreground, &pipeline.enLayout, &pipeline.altLayout);
        fake::loopWaits();

        // Guards the index below. A failed ASSERT leaves the whole test, so the remaining rows are
        // not run.
        ASSERT_FALSE(fake::sys().sendCalls.empty()) << c.name;
        // 17 is Ctrl and 67 is C. Sent in one call, the four records cannot have the user's own
        // keys mixed in between them.
        EXPECT_EQ(describe(fake::sys().sendCalls[0].records), "17v 67v 67^ 17^") << c.name << ": Ctrl+C in one call";
        // The first call is the copy. The whole replacement, line breaks included, must go out in
        // a single second call.
        EXPECT_EQ(fake::sys().sendCalls.size(), c.typed.empty() ? 1u : 2u) << c.name;
        EXPECT_EQ(fake::sys().appText, c.typed) << c.name;
        EXPECT_EQ(layoutRequests(), c.requests) << c.name;
        EXPECT_EQ(fake::clipboardUnits(), c.clipboard) << c.name;
        EXPECT_EQ(fake::sys().waits, c.waits) << c.name;
        // Checked for every row, because the rows take different ways through saving, copying and
        // restoring.
        EXPECT_EQ(fake::leakedBlocks(), 0u) << c.name;
    }
}

// ---- the user's clipboard, kept whole ----

using Item = fake::ClipboardItem;
using Kind = fake::ClipboardItem::Kind;

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Low byte first, with a two-byte NUL at the end, as Windows keeps Unicode text: u"A" gives 41 00
// 00 00, and U+1F600, a surrogate pair, gives 3D D8 00 DE 00 00.
std::vector<std::uint8_t> unitBytesOf(std::u16string_view units) {
    std::vector<std::uint8_t> bytes;
    for (char16_t u : units) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// What a reader of each format finds, in the clipboard's order; how the data
// is held (rendered on demand or not) is the system's business.
std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> readable(const std::vector<Item>& items) {
    // A list and not a map, so a changed order or a format that appears twice also fails the
    // comparison.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> out;
    for (const Item& item : items) out.emplace_back(item.format, item.bytes);
    return out;
}

struct ClipboardScene {
    const char* name;
    // A function and not a ready list, because registered format numbers belong to the desktop:
    // they are asked for after the reset of each run.
    std::function<std::vector<Item>()> items;
};

// The user's clipboard as applications leave it: several formats each, in
// their order, some rendered only when asked for.
std::vector<ClipboardScene> clipboardScenes() {
    // The scenes capture this and dropFiles by value, since they are called after this function
    // has returned; references would dangle.
    const auto reg = [](const char16_t* name) { return fake::registeredFormat(name); };
    std::vector<std::uint8_t> dropFiles = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (std::uint8_t b : unitBytesOf(u"C:\\users\\me\\report.docx")) dropFiles.push_back(b);
    // unitBytesOf has already ended the file name with one wide NUL. These two bytes add the
    // second, which ends the list of names.
    dropFiles.push_back(0);
    dropFiles.push_back(0);
    return {
        {"text only",
         [] {
             return std::vector<Item>{{os::cfUnicodeText, unitBytesOf(u"saved \U0001F600")}};
         }},
        {"an image",
         [] {
             // The first item is plain memory. The four after it are held as handles, so keeping
             // them takes more than copying a memory block; leakedObjects watches over such
             // copies.
             return std::vector<Item>{{8, std::vector<std::uint8_t>(300, 0x7F)},  // CF_DIB
                                      {os::cfBitmap, std::vector<std::uint8_t>(64, 0x11), Kind::handle},
                                      {os::cfPalette, std::vector<std::uint8_t>(16, 0x22), Kind::handle},
                                      {os::cfEnhMetafile, std::vector<std::uint8_t>(40, 0x33), Kind::handle},
                                      {os::cfMetafilePict, std::vector<std::uint8_t>(24, 0x44), Kind::handle}};
         }},
        {"files cut in a file manager",
         [=] {
             return std::vector<Item>{{os::cfHdrop, dropFiles},
                                      {reg(u"Preferred DropEffect"), {2, 0, 0, 0}},  // DROPEFFECT_MOVE
                                      {reg(u"Shell IDList Array"), std::vector<std::uint8_t>(90, 0x05)}};
         }},
        {"HTML plus text",
         [=] {
             return std::vector<Item>{{reg(u"HTML Format"), bytesOf("Version:0.9\r\nStartHTML:0\r\n<b>bold</b>")},
                                      {reg(u"Rich Text Format"), bytesOf("{\\rtf1 \\b bold\\b0}")},
                                      {os::cfUnicodeText, unitBytesOf(u"bold")},
                                      {1, bytesOf("bold\0")}};  // CF_TEXT
         }},
        {"a private format",
         [=] {
             // This format is registered by name and must survive. Numbers in the range from
             // cfPrivateFirst are another matter: the test of lost formats below expects them to
             // be dropped.
             return std::vector<Item>{{reg(u"Spreadsheet Range"), bytesOf("A1:C3\0\1\2\3")},
                                      {os::cfUnicodeText, unitBytesOf(u"1\t2\t3")}};
         }},
        {"a delayed-rendered one",
         [=] {
             // Both formats are rendered on demand. After the restore they may be held as ready
             // data, which readable() does not tell apart.
             return std::vector<Item>{{reg(u"Drawing"), std::vector<std::uint8_t>(500, 0x99), Kind::delayed},
                                      {os::cfUnicodeText, unitBytesOf(u"drawn"), Kind::delayed}};
         }},
        {"nothing at all", [] { return std::vector<Item>{}; }},
    };
}

struct ConversionPath {
    const char* name;
    std::u16string selection;
    std::function<void()> scene;
    std::u16string typed;
    bool copied;  // the application copied something; otherwise the clipboard is never touched
};

// Each way a conversion can end, to be combined with every clipboard scene. The path over the
// limit is built from selectionLimit itself, while the table above spells out 4000 and 4001.
std::vector<ConversionPath> conversionPaths() {
    return {
        {"converted", u"ghbdtn", [] {}, u"привет", true},
        {"nothing converts", u"ghbdtn2", [] {}, u"", true},
        {"an empty copy", u"", [] {}, u"", true},
        {"a copy that is no text", u"ghbdtn", [] { fake::sys().copyReaction.asText = false; }, u"", true},
        {"over the limit", repeated(u"я", selectionLimit + 1), [] {}, u"", true},
        {"no copy within 500 ms", u"ghbdtn", [] { fake::sys().copyReaction.copies = false; }, u"", false},
    };
}

// Seven scenes times six paths make 42 runs, each on a fresh desktop. The clipboard must read the
// same afterwards whether the conversion succeeded, typed nothing or never got a copy.
TEST_F(SelectionConversion, TheWholeClipboardComesBackByteForByteOnEveryPath) {
    for (const ClipboardScene& scene : clipboardScenes())
        for (const ConversionPath& path : conversionPaths()) {
            const std::string name = std::string(scene.name) + ", " + path.name;
            resetPipeline();
            const std::vector<Item> before = scene.items();
            fake::putClipboard(before);
            fake::sys().selection = path.selection;
            path.scene();
            convertSelection(pipeline, fake::sys().foreground, &pipeline.enLayout, &pipeline.altLayout);
            fake::loopWaits();

            EXPECT_EQ(fake::sys().appText, path.typed) << name;
            std::vector<Item> after = fake::clipboardContents();
            // Registered names keep their numbers for the life of the desktop.
            const std::uint32_t exclude = fake::registeredFormat(std::u16string(excludeFromMonitorsFormat));
            const std::uint32_t history = fake::registeredFormat(std::u16string(historyFormat));
            const std::uint32_t cloud = fake::registeredFormat(std::u16string(cloudFormat));
            // Marks are expected only where something was put back. Without a copy the clipboard
            // was never replaced, and an empty one must come back empty, without marks; both are
            // compared as they stand.
            if (path.copied && !before.empty()) {
                // The restore is marked as no copy of the user's: no history
                // entry, nothing sent to the cloud.
                ASSERT_GE(after.size(), 3u) << name;
                // The marks come last, after the user's own formats. For the text-only scene one
                // item becomes four: the last three are checked here and cut off, leaving one to
                // compare with the original. The size check above keeps this arithmetic in range.
                const std::vector<Item> marks(after.end() - 3, after.end());
                after.resize(after.size() - 3);
                // Only the presence of this format is checked, not its data; the next two must
                // also hold four zero bytes.
                EXPECT_EQ(marks[0].format, exclude) << name;
                EXPECT_EQ(marks[1], (Item{history, {0, 0, 0, 0}})) << name;
                EXPECT_EQ(marks[2], (Item{cloud, {0, 0, 0, 0}})) << name;
            }
            EXPECT_EQ(readable(after), readable(before)) << name;
            EXPECT_EQ(fake::leakedBlocks(), 0u) << name;
            EXPECT_EQ(fake::leakedObjects(), 0u) << name;
        }
}

// Only the owner can make some data again: a format it draws itself, handles
// whose meaning is private to it, a format it fails to render when asked.
// Those are counted as lost, by name, and everything else is kept.
TEST_F(SelectionConversion, FormatsThatCannotBeCopiedAreCountedAndTheRestKept) {
    const std::uint32_t drawing = fake::registeredFormat(u"Drawing");
    // Only the first and the last item can be kept. The four between them each stand for another
    // reason why a copy cannot be made.
    const std::vector<Item> before = {
        {os::cfUnicodeText, unitBytesOf(u"kept")},
        {os::cfOwnerDisplay, {}, Kind::noData},
        {os::cfPrivateFirst + 5, std::vector<std::uint8_t>(8, 1)},
        {os::cfGdiObjFirst + 1, std::vector<std::uint8_t>(8, 2), Kind::handle},
        {drawing, {}, Kind::unrenderable},
        {os::cfHdrop, std::vector<std::uint8_t>(30, 3)},
    };
    fake::putClipboard(before);
    std::optional<SavedClipboard> saved = saveClipboard();
    ASSERT_TRUE(saved.has_value());
    // The lost formats are listed in the clipboard's order, and the list must match exactly.
    EXPECT_EQ(saved->lost,
              (std::vector<std::uint32_t>{os::cfOwnerDisplay, os::cfPrivateFirst + 5, os::cfGdiObjFirst + 1, drawing}));
    EXPECT_EQ(saved->formats.size(), 2u);
    // Exactly one request for the six formats: the others must not cause one.
    EXPECT_EQ(fake::sys().renderRequests, 1) << "the owner was asked to render its format";

    fake::sys().selection = u"ghbdtn";
    // The same contents again, so that the full conversion starts from what saveClipboard was
    // given above.
    fake::putClipboard(before);
    convertSelection(pipeline, fake::sys().foreground, &pipeline.enLayout, &pipeline.altLayout);
    std::vector<Item> after = fake::clipboardContents();
    // Two formats kept, plus the three marks that go with every restore; the marks are cut off
    // before the comparison.
    ASSERT_EQ(after.size(), 2u + 3u);
    after.resize(2);
    EXPECT_EQ(readable(after), readable({before[0], before[5]}));
    // Lets go of the copies held by the saved clipboard, so that the counts below show only what
    // nobody owns any more.
    saved.reset();
    EXPECT_EQ(fake::leakedBlocks(), 0u);
    EXPECT_EQ(fake::leakedObjects(), 0u);
}

// The whole way from the hooks through the job queue. With no word typed and no earlier fix, the
// double Shift turns to the selection.
TEST_F(SelectionConversion, ADoubleShiftWithNothingTypedConvertsTheSelection) {
    fake::putClipboardUnits(withNul(u"keep me \U0001F600"));
    fake::sys().selection = u"ghbdtn vbh";
    doubleShift();
    runUntilIdle();
    fake::loopWaits();
    EXPECT_EQ(fake::appTextUtf8(), "привет мир");
    // The layout itself has changed here, not only been requested.
    EXPECT_EQ(fake::foregroundLayout(), fake::hklRussian);
    EXPECT_EQ(fake::clipboardUnits(), withNul(u"keep me \U0001F600"));
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty()) << "the copy and the typing are not recorded as words";
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);
}

TEST_F(SelectionConversion, TheClipboardIsPutBackOnlyUnderTheProgramsOwnWindow) {
    // Opened without an owner, the clipboard is left ownerless by
    // EmptyClipboard and Windows refuses the text put back: the user's
    // clipboard would end up empty.
    for (const os::Handle owner : {fake::programWindow, os::Handle{0}}) {
        resetPipeline();
        // Must follow resetPipeline, which makes the program's window the owner again.
        os::setClipboardOwner(owner);
        fake::putClipboardUnits(withNul(u"saved"));
        fake::sys().selection = u"ghbdtn";
        convertSelection(pipeline, fake::sys().foreground, &pipeline.enLayout, &pipeline.altLayout);
        EXPECT_EQ(fake::appTextUtf8(), "привет");
        EXPECT_EQ(fake::sys().clipboardOwner, owner);
        // Without an owner no text is left on the clipboard, yet the selection is still converted
        // and typed.
        const std::optional<std::u16string> expected =
            owner != 0 ? std::optional<std::u16string>(withNul(u"saved")) : std::nullopt;
        EXPECT_EQ(fake::clipboardUnits(), expected);
        EXPECT_EQ(fake::leakedBlocks(), 0u);
    }
}

// Nothing selected: the copy never comes, and the program polls for it. The
// hooks answer every click and key meanwhile at once: clicks reach the
// application, keys are held back and typed after the conversion, where they
// count as typing (a word, a fix queued).
TEST_F(SelectionConversion, TheUserIsNotKeptWaitingWhileTheProgramWaitsForTheCopy) {
    fake::sys().copyReaction.copies = false;
    doubleShift();
    fake::scheduleClick(50);
    std::int64_t at = 100;
    // Letter keys have the codes of the capital letters. The seven keys go down at 100, 130 and so
    // on up to 280 and the last comes up at 290, all well within the 500 ms of polling.
    for (char c : std::string_view("GHBDTN ")) {
        const std::uint16_t vk = c == ' ' ? vkSpace : static_cast<std::uint16_t>(c);
        fake::scheduleKey(at, vk, true);
        fake::scheduleKey(at + 10, vk, false);
        at += 30;
    }
    runUntilIdle();

    const std::vector<std::int64_t>& delays = fake::sys().userInputDelaysMillis;
    // Four events from the two Shift taps, one click, and seven keys pressed and released.
    EXPECT_EQ(delays.size(), 4u + 1u + 14u);
    EXPECT_EQ(delays, std::vector<std::int64_t>(delays.size(), 0)) << "milliseconds each event waited";
    // The full 25 polls and nothing else: with no copy there is no clipboard to put back, and
    // fixing the word typed meanwhile adds no wait.
    EXPECT_EQ(fake::sys().waits, pollsThen(25, {}));
    EXPECT_EQ(fake::appTextUtf8(), "привет ");
    ASSERT_TRUE(pipeline.typing.word.lastJob.has_value());
    // Lower case, because Shift was not down while the keys were typed.
    EXPECT_EQ(pipeline.typing.word.lastJob->orig, "ghbdtn");
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);
}

// With a focused control set, two requests are posted, the control's first. The table rows set
// none and expect a single request.
TEST_F(SelectionConversion, TheRequestGoesToTheFocusedControlThenTheWindow) {
    fake::sys().threadFocus[7] = 0x555;
    fake::sys().selection = u"ghbdtn";
    convertSelection(pipeline, fake::sys().foreground, &pipeline.enLayout, &pipeline.altLayout);
    ASSERT_EQ(fake::sys().postedMessages.size(), 2u);
    EXPECT_EQ(fake::sys().postedMessages[0].window, 0x555u);
    EXPECT_EQ(fake::sys().postedMessages[1].window, fake::sys().foreground);
}

}  // namespace
}  // namespace klv
