// A scripted registry for native tests: the current user's keys, values with
// their type and bytes, failures to inject, and a record of every call.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/bridge.h"

namespace klv::fake {

inline constexpr std::uint32_t regSz = 1, regExpandSz = 2;
inline constexpr long errorAccessDenied = 5, errorInvalidHandle = 6;

struct RegistryValue {
    std::uint32_t type = regSz;
    std::vector<std::uint8_t> bytes;
};

// One RegSetValueEx call as the program made it.
struct RegistryWrite {
    std::u16string name;
    std::vector<std::uint8_t> bytes;  // exactly the declared size, copied from the data
    std::uint32_t size = 0;
};

struct FakeRegistry {
    // Existing keys under HKEY_CURRENT_USER, each with its values by name.
    std::map<std::u16string, std::map<std::u16string, RegistryValue>> keys;
    // Result forced on every open with that access mode (0: open normally).
    std::map<std::uint32_t, long> openFailure;
    long setFailure = 0;     // forced result of every set (0: write normally)
    long deleteFailure = 0;  // forced result of every delete (0: delete normally)

    // The record.
    std::vector<std::uint32_t> openAccess;  // access mode of every open call
    int opened = 0;                         // successful opens
    int closed = 0;                         // closes of an open handle
    int badCalls = 0;                       // calls on a handle that is not open, or lacks the right
    std::vector<RegistryWrite> writes;
    std::vector<std::u16string> deletes;

    int stillOpen() const { return opened - closed; }
};

// The registry behind the fake primitives; reset() empties it and its record.
FakeRegistry& registry();
void resetRegistry();
// The bytes of a text as Windows stores REG_SZ data: UTF-16LE and a NUL.
std::vector<std::uint8_t> regSzBytes(const std::u16string& text);

}  // namespace klv::fake
