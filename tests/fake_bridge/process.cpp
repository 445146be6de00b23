// The process primitives of the fake bridge: whatever the test set last.
#include <utility>

#include "bridge/bridge.h"
#include "fake_bridge/fake_process.h"
#include "fake_bridge/fake_system.h"

namespace klv {

namespace {

std::string fakeExecutablePath;
std::uint16_t fakeUILanguage = 0x0409;  // English (United States), as a fresh system

}  // namespace

void fake::setExecutablePath(std::string path) {
    fakeExecutablePath = std::move(path);
}
void fake::setUserDefaultUILanguage(std::uint16_t languageId) {
    fakeUILanguage = languageId;
}

std::string os::executablePath() {
    fake::noteSystemCall("executablePath");
    return fakeExecutablePath;
}
std::uint16_t os::userDefaultUILanguage() {
    fake::noteSystemCall("userDefaultUILanguage");
    return fakeUILanguage;
}

}  // namespace klv
