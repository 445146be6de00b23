// The rules of typo correction, case by case: the table the engine's tests
// run on the shipped lists, with and without the spelling sets.
#pragma once

#include "lang/keyboard_layout.h"
#include "word_lists_fixture.h"

namespace klv::testing {

struct CorrectCase {
    const Layout& (*layout)();
    const char* word;
    const char* corrected;  // nullptr: no correction
};

// Ranks of the shipped lists: корректора 131971, привет 761, сдесь 89688,
// здесь 103, котт 126699, симпатичный 19933, симпотичный 354489,
// кирова 11589, корова 13032, карова 363926.
inline const CorrectCase correctCases[] = {
    {loadedRU, "кориктора", "корректора"},  // unlisted, distance 1 with tolerance 2
    {loadedRU, "превет", "привет"},
    {loadedRU, "Превет", "Привет"},
    {loadedRU, "прЕвет", "привет"},    // a capital elsewhere does not survive
    {loadedRU, "Кориктора", nullptr},  // capitalised: tolerance 1, rank above 30000
    {loadedRU, "сдесь", "здесь"},      // listed at 89688, not below 80000
    {loadedRU, "Сдесь", "Здесь"},
    {loadedRU, "котт", nullptr},         // кот does not end like котт
    {loadedRU, "симпотичный", nullptr},  // 19933 x 30 is not below 354489
    {loadedRU, "карова", "кирова"},      // two at 0.5: the lower rank wins
    {loadedRU, "привет", nullptr},       // listed below 80000
    {loadedRU, "ПРЕВЕТ", nullptr},       // more than one capital
    {loadedRU, "прев-ет", nullptr},      // a hyphen
    {loadedRU, "прев1ет", nullptr},      // a digit
    {loadedRU, "кто", nullptr},          // three code points
    {loadedRU, "", nullptr},
    {loadedEN, "finaly", "finally"},  // listed at 82465, finally 678
    {loadedEN, "Finaly", "Finally"},
    {loadedEN, "helllo", "hello"},
    {loadedEN, "Helllo", "Hello"},
    {loadedEN, "recieve", nullptr},  // listed at 39000
    {loadedEN, "xqzvkwp", nullptr},  // nothing near
    {loadedUK, "привит", "привіт"},
    {loadedUK, "обєкт", "об'єкт"},
};

}  // namespace klv::testing
