// The carried data as a binary that carries the indexes and the spelling sets
// but not the lists finds it: each piece whole under its names, nothing for a
// name it does not carry.
#include "lang/embedded/embedded_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "lang/keyboard_layout.h"
#include "lang/word_statistics.h"

namespace klv {
namespace {

struct Piece {
    const char* resource;
    const char* file;  // as the build made it
    std::optional<std::span<const unsigned char>> (*byWhatItIs)(std::string_view);
    const char* name;
};

const Piece carriedPieces[] = {
    {"EN_STATS", "en.stats", embeddedStatisticsIndex, "en.txt.gz"},
    {"RU_STATS", "ru.stats", embeddedStatisticsIndex, "ru.txt.gz"},
    {"UK_STATS", "uk.stats", embeddedStatisticsIndex, "uk.txt.gz"},
    {"EN_SPELL", "en.spell", embeddedSpellingSet, "en"},
    {"RU_SPELL", "ru.spell", embeddedSpellingSet, "ru"},
    {"UK_SPELL", "uk.spell", embeddedSpellingSet, "uk"},
};

TEST(EmbeddedData, EveryCarriedPieceIsFoundWholeUnderItsResourceNameAndWhatItIs) {
    for (const Piece& piece : carriedPieces) {
        SCOPED_TRACE(piece.resource);
        const auto bytes = embeddedData(piece.resource);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->size(), std::filesystem::file_size(std::string(KLV_EMBEDDED_DIR) + "/" + piece.file));
        // Read in place as integers and doubles.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes->data()) % 64, 0u);
        const auto same = piece.byWhatItIs(piece.name);
        ASSERT_TRUE(same.has_value());
        EXPECT_EQ(same->data(), bytes->data());
        EXPECT_EQ(same->size(), bytes->size());
    }
}

TEST(EmbeddedData, WhatTheBinaryDoesNotCarryIsNotFound) {
    // Names of pieces it does not carry, of no piece, and resource names
    // given as what a piece is.
    for (const char* resource : {"EN_TXT_GZ", "NO_SUCH_RESOURCE", "", "en.stats", "EN_STAT"})
        EXPECT_FALSE(embeddedData(resource).has_value()) << resource;
    for (const char* list : {"en.txt.gz", "de.txt.gz"}) EXPECT_FALSE(embeddedWordList(list).has_value()) << list;
    for (const char* list : {"de.txt.gz", "EN_STATS", "en"})
        EXPECT_FALSE(embeddedStatisticsIndex(list).has_value()) << list;
    for (const char* language : {"de", "EN_SPELL", "en.txt.gz"})
        EXPECT_FALSE(embeddedSpellingSet(language).has_value()) << language;
}

TEST(EmbeddedData, OpeningFillsTheLayoutAndAMissingPieceLeavesItAsItWas) {
    Layout en = MakeEN();
    EXPECT_TRUE(openEmbeddedStatistics(en, "en.txt.gz"));
    EXPECT_TRUE(openEmbeddedSpellingSet(en, "en"));
    EXPECT_EQ(rank(en, "the"), 0);
    EXPECT_TRUE(en.spelling.contains("bracketing"));

    Layout de = MakeEN();
    EXPECT_FALSE(openEmbeddedStatistics(de, "de.txt.gz"));
    EXPECT_FALSE(openEmbeddedSpellingSet(de, "de"));
    // The list is not carried here: load leaves the layout without statistics.
    load(de, "en.txt.gz");
    EXPECT_EQ(rank(de, "the"), noRank);
    EXPECT_FALSE(de.spelling.present());
}

}  // namespace
}  // namespace klv
