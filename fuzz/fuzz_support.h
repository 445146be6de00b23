// What every fuzz target shares: the shipped word lists, loaded once per
// process, and a property check that stops the run with a readable message.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lang/keyboard_layout.h"
#include "lang/word_lists_fixture.h"

namespace klv::fuzz {

// The same once-per-process lists as the unit tests.
using testing::loadedEN;
using testing::loadedRU;
using testing::loadedUK;
// Loads the three lists; called from LLVMFuzzerInitialize so that the first
// input is not charged with it.
void loadAllLists();

// Printable form of a text for a failure message: bytes outside ASCII as \xNN.
std::string quoted(std::string_view text);

[[noreturn]] void propertyFailed(const char* file, int line, const char* condition, const std::string& detail);

}  // namespace klv::fuzz

// A property that must hold for every input: on failure libFuzzer gets an
// abort and saves the input as a crash artifact.
#define FUZZ_CHECK(cond, detail)                                                       \
    do {                                                                               \
        if (!(cond)) ::klv::fuzz::propertyFailed(__FILE__, __LINE__, #cond, (detail)); \
    } while (0)
