/*
 * Turns keys and text into batches of key-down and key-up records and passes each batch to
 * os::sendInput. The append functions only add to the caller's vector, so several pieces can be
 * joined before one send, while keyTap and typeText build a batch of their own, mark every record
 * and send it at once.
 */
#include "bridge/keystrokes.h"

#include "lang/unicode.h"

namespace klv {

std::size_t send(std::span<const os::input> records) {
    if (records.empty()) return 0;
    return os::sendInput(records);
}

namespace {

os::input keyEvent(std::uint16_t vk, std::uint16_t scan, std::uint32_t flags) {
    os::input record;
    record.Ki.Vk = vk;
    record.Ki.Scan = scan;
    record.Ki.Flags = flags;
    return record;
}

void sendMarked(std::vector<os::input>& records, std::uintptr_t marker) {
    for (os::input& record : records) record.Ki.ExtraInfo = marker;
    send(records);
}

}  // namespace

void appendKeyTaps(std::vector<os::input>& records, std::uint16_t vk, long n) {
    for (long i = 0; i < n; ++i) {
        records.push_back(keyEvent(vk, 0, 0));
        records.push_back(keyEvent(vk, 0, os::keyeventfKeyUp));
    }
}

void appendKeyPresses(std::vector<os::input>& records, std::span<const Key> keys) {
    for (const Key& key : keys) {
        if (key.Upper) records.push_back(keyEvent(os::vkShift, 0, 0));
        records.push_back(keyEvent(key.VK, 0, 0));
        records.push_back(keyEvent(key.VK, 0, os::keyeventfKeyUp));
        if (key.Upper) records.push_back(keyEvent(os::vkShift, 0, os::keyeventfKeyUp));
    }
}

// A character outside the Basic Multilingual Plane is two UTF-16 units, so it gives four records:
// down and up for each surrogate.
void appendText(std::vector<os::input>& records, std::string_view text) {
    for (char16_t unit : toUtf16(text)) {
        records.push_back(keyEvent(0, unit, os::keyeventfUnicode));
        records.push_back(keyEvent(0, unit, os::keyeventfUnicode | os::keyeventfKeyUp));
    }
}

void appendLines(std::vector<os::input>& records, std::string_view text) {
    // start is the first character not yet appended. For "a\r\nb" the CR at 1 appends "a" and one
    // Enter, pos skips to the LF at 2, start becomes 3, and the tail "b" follows the loop.
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] != '\r' && text[pos] != '\n') continue;
        appendText(records, text.substr(start, pos - start));
        appendKeyTaps(records, os::vkReturn, 1);
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
        start = pos + 1;
    }
    appendText(records, text.substr(start));
}

void keyTap(std::uint16_t vk, long n, std::uintptr_t marker) {
    std::vector<os::input> records;
    // A negative n adds no taps, but cast to an unsigned size it would ask for a huge reservation.
    if (n > 0) records.reserve(static_cast<std::size_t>(n) * 2);
    appendKeyTaps(records, vk, n);
    sendMarked(records, marker);
}

void typeText(std::string_view text, std::uintptr_t marker) {
    std::vector<os::input> records;
    appendText(records, text);
    sendMarked(records, marker);
}

}  // namespace klv
