// The settings reader and the exceptions reader on any file content, each
// followed by its writer: what is written must read back to the same values,
// and the exceptions file must only ever grow by the learned word.
//
// Built twice: with KLV_FUZZ_EXCEPTIONS 1 the input is the exceptions file,
// otherwise the settings file. The files live in a private temporary
// directory that exePath points into.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "lang/unicode.h"
#include "persistence/settings.h"

using namespace klv;

namespace {

// The settings the program reads and writes, beside the fuzzed files.
Settings settings;

std::filesystem::path& directory() {
    static std::filesystem::path dir;
    return dir;
}

void removeDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(directory(), ignored);
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

struct Values {
    bool autoOn;
    bool spellOn;
    std::string lang;
    std::string ui;
    friend bool operator==(const Values&, const Values&) = default;
};

Values current() {
    return {settings.autoEnabled, settings.spellEnabled, settings.layoutLang, settings.uiLang};
}

void setValues(const Values& v) {
    settings.autoEnabled = v.autoOn;
    settings.spellEnabled = v.spellOn;
    settings.layoutLang = v.lang;
    settings.uiLang = v.ui;
}

const Values defaults{true, true, "ru", ""};
const Values others{false, false, "zz", "zz"};

std::string describe(const Values& v) {
    return std::string("auto ") + (v.autoOn ? "1" : "0") + " spell " + (v.spellOn ? "1" : "0") + " lang " +
           fuzz::quoted(v.lang) + " ui " + fuzz::quoted(v.ui);
}

std::set<std::string> exceptionSet() {
    return {settings.exceptions.begin(), settings.exceptions.end()};
}

void fuzzSettings(std::string_view content) {
    const std::filesystem::path ini = directory() / "klavorant.ini";
    std::filesystem::remove(directory() / "isklyucheniya.txt");
    writeBytes(ini, content);
    const std::string what = fuzz::quoted(content);

    setValues(defaults);
    settings.exceptions.clear();
    loadSettings(settings);
    const Values read = current();
    // Values are stored trimmed and lower-cased.
    FUZZ_CHECK(read.lang == lowerCase(trimWhiteSpace(read.lang)), what);
    FUZZ_CHECK(read.ui == lowerCase(trimWhiteSpace(read.ui)), what);
    FUZZ_CHECK(settings.exceptions.empty(), what);

    saveSettings(settings);
    const std::string written = readBytes(ini);
    const std::string keys = "lang=" + read.lang + "\r\nauto=" + (read.autoOn ? "1" : "0") +
                             "\r\nspell=" + (read.spellOn ? "1" : "0") + "\r\nui=" + read.ui + "\r\n";
    FUZZ_CHECK(written == keys + "fullscreen=1\r\n" || written == keys + "fullscreen=0\r\n",
               what + " wrote " + fuzz::quoted(written));

    setValues(others);
    loadSettings(settings);
    FUZZ_CHECK(current() == read, what + " read " + describe(read) + " then " + describe(current()));
}

void fuzzExceptions(std::string_view content) {
    const std::filesystem::path exc = directory() / "isklyucheniya.txt";
    std::filesystem::remove(directory() / "klavorant.ini");
    writeBytes(exc, content);
    const std::string what = fuzz::quoted(content);

    setValues(defaults);
    settings.exceptions.clear();
    loadSettings(settings);
    FUZZ_CHECK(current() == defaults, what);
    const std::set<std::string> read = exceptionSet();
    for (const std::string& word : read) {
        FUZZ_CHECK(!word.empty(), what);
        FUZZ_CHECK(word == lowerCase(trimWhiteSpace(word)), what + " holds " + fuzz::quoted(word));
    }

    // Learning a word appends it and nothing else; the next start knows it
    // and still knows every word before it.
    const std::string learned = "Ghbdtn";
    saveException(settings, learned);
    const std::string lineEnd = content.empty() || content.back() == '\n' ? "" : "\r\n";
    FUZZ_CHECK(readBytes(exc) == std::string(content) + lineEnd + learned + "\r\n", what);
    settings.exceptions.clear();
    loadSettings(settings);
    std::set<std::string> expected = read;
    expected.insert(lowerCase(learned));
    FUZZ_CHECK(exceptionSet() == expected, what + " lost words after learning " + learned);

    // The words read, written one by one to a new file, read back the same.
    std::filesystem::remove(exc);
    for (const std::string& word : read) saveException(settings, word);
    settings.exceptions.clear();
    loadSettings(settings);
    FUZZ_CHECK(exceptionSet() == read, what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "klv-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    directory() = pattern;
    std::atexit(removeDirectory);
    settings.exePath = (directory() / "Klavorant.exe").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    if (KLV_FUZZ_EXCEPTIONS)
        fuzzExceptions(content);
    else
        fuzzSettings(content);
    return 0;
}
