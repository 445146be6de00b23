#include "pipeline/selection_conversion.h"

#include <gtest/gtest.h>

#include <functional>

#include "lang/unicode.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/typing_state.h"
#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

class SelectionConversion : public PipelineTest {};

std::u16string withNul(std::u16string_view units) {
    return std::u16string(units) + u'\0';
}

std::vector<os::Handle> layoutRequests() {
    std::vector<os::Handle> requests;
    for (const fake::PostedMessage& m : fake::sys().postedMessages)
        requests.push_back(static_cast<os::Handle>(m.lParam));
    return requests;
}

std::vector<std::uint32_t> pollsThen(int polls, std::vector<std::uint32_t> rest) {
    std::vector<std::uint32_t> waits(static_cast<std::size_t>(polls), 20);
    waits.insert(waits.end(), rest.begin(), rest.end());
    return waits;
}

std::u16string repeated(std::u16string_view unit, std::size_t n) {
    std::u16string text;
    for (std::size_t i = 0; i < n; ++i) text += unit;
    return text;
}

TEST_F(SelectionConversion, CopiesConvertsTypesSwitchesAndRestores) {
    struct Case {
        const char* name;
        std::u16string selection;
        std::function<void()> scene;
        std::u16string typed;  // what replaced the selection; empty: nothing typed
        std::vector<os::Handle> requests;
        std::optional<std::u16string> clipboard;  // afterwards, NUL included; none: no text on it
        std::vector<std::uint32_t> waits;
    };
    const std::u16string saved = withNul(u"saved");
    const std::u16string z4000 = repeated(u"z", 4000), ya4000 = repeated(u"я", 4000);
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
        {"an empty copy: nothing typed, copy kept", u"", [] {}, u"", {}, withNul(u""), pollsThen(2, {30})},
        {"a copy that is no text",
         u"ghbdtn",
         [] { fake::sys().copyReaction.asText = false; },
         u"",
         {},
         std::nullopt,
         pollsThen(2, {30})},
        {"an old clipboard without text is not restored",
         u"ghbdtn",
         [] { fake::putClipboardPicture(); },
         u"привет",
         {fake::hklRussian},
         withNul(u"ghbdtn"),
         pollsThen(2, {30})},
        {"an old clipboard that cannot be opened is not restored",
         u"ghbdtn",
         [] { fake::sys().openFailures = 10; },
         u"привет",
         {fake::hklRussian},
         withNul(u"ghbdtn"),
         pollsThen(10, pollsThen(2, {30}))},
        {"4000 code points are converted", ya4000, [] {}, z4000, {fake::hklEnglish}, saved, pollsThen(2, {30, 60})},
        {"4001 code points are not, and the copy stays",
         ya4000 + u"я",
         [] {},
         u"",
         {},
         withNul(ya4000 + u"я"),
         pollsThen(2, {30})},
    };
    for (const Case& c : cases) {
        resetPipeline();
        fake::putClipboardUnits(saved);
        fake::sys().selection = c.selection;
        c.scene();
        convertSelection(pipeline, fake::sys().foreground, &pipeline.enLayout, &pipeline.altLayout);
        fake::loopWaits();

        ASSERT_FALSE(fake::sys().sendCalls.empty()) << c.name;
        EXPECT_EQ(describe(fake::sys().sendCalls[0].records), "17v 67v 67^ 17^") << c.name << ": Ctrl+C in one call";
        EXPECT_EQ(fake::sys().sendCalls.size(), c.typed.empty() ? 1u : 2u) << c.name;
        EXPECT_EQ(fake::sys().appText, c.typed) << c.name;
        EXPECT_EQ(layoutRequests(), c.requests) << c.name;
        EXPECT_EQ(fake::clipboardUnits(), c.clipboard) << c.name;
        EXPECT_EQ(fake::sys().waits, c.waits) << c.name;
        EXPECT_EQ(fake::leakedBlocks(), 0u) << c.name;
    }
}

TEST_F(SelectionConversion, ADoubleShiftWithNothingTypedConvertsTheSelection) {
    fake::putClipboardUnits(withNul(u"keep me \U0001F600"));
    fake::sys().selection = u"ghbdtn vbh";
    doubleShift();
    runUntilIdle();
    fake::loopWaits();
    EXPECT_EQ(fake::appTextUtf8(), "привет мир");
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
        os::setClipboardOwner(owner);
        fake::putClipboardUnits(withNul(u"saved"));
        fake::sys().selection = u"ghbdtn";
        convertSelection(pipeline, fake::sys().foreground, &pipeline.enLayout, &pipeline.altLayout);
        EXPECT_EQ(fake::appTextUtf8(), "привет");
        EXPECT_EQ(fake::sys().clipboardOwner, owner);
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
    for (char c : std::string_view("GHBDTN ")) {
        const std::uint16_t vk = c == ' ' ? vkSpace : static_cast<std::uint16_t>(c);
        fake::scheduleKey(at, vk, true);
        fake::scheduleKey(at + 10, vk, false);
        at += 30;
    }
    runUntilIdle();

    const std::vector<std::int64_t>& delays = fake::sys().userInputDelaysMillis;
    EXPECT_EQ(delays.size(), 4u + 1u + 14u);
    EXPECT_EQ(delays, std::vector<std::int64_t>(delays.size(), 0)) << "milliseconds each event waited";
    EXPECT_EQ(fake::sys().waits, pollsThen(25, {}));
    EXPECT_EQ(fake::appTextUtf8(), "привет ");
    ASSERT_TRUE(pipeline.typing.word.lastJob.has_value());
    EXPECT_EQ(pipeline.typing.word.lastJob->orig, "ghbdtn");
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);
}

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
