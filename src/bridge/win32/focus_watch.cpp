// UI Automation's IsPassword of the focused element, fetched on a thread of
// its own whenever the focus moves, so that the keyboard hook only ever reads
// a cached answer. Browsers and other toolkits draw their password fields
// themselves: no window style tells them apart, only their accessibility tree.
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <thread>

#include "bridge/focus_and_integrity.h"

namespace klv::os {

namespace {

// The two UI Automation client interfaces the watch calls, as plain tables of
// function pointers in the order Windows lays them out: only the calls made
// here are named, the slots before them keep their places.
struct AutomationElement;
struct AutomationElementTable {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(AutomationElement*, REFIID, void**);
    ULONG(STDMETHODCALLTYPE* AddRef)(AutomationElement*);
    ULONG(STDMETHODCALLTYPE* Release)(AutomationElement*);
    void* beforeCurrentPropertyValue[7];  // SetFocus ... BuildUpdatedCache
    HRESULT(STDMETHODCALLTYPE* GetCurrentPropertyValue)(AutomationElement*, int property, VARIANT* value);
};
struct AutomationElement {
    const AutomationElementTable* table;
};

struct Automation;
struct AutomationTable {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(Automation*, REFIID, void**);
    ULONG(STDMETHODCALLTYPE* AddRef)(Automation*);
    ULONG(STDMETHODCALLTYPE* Release)(Automation*);
    void* beforeFocusedElement[5];  // CompareElements ... ElementFromPoint
    HRESULT(STDMETHODCALLTYPE* GetFocusedElement)(Automation*, AutomationElement** element);
};
struct Automation {
    const AutomationTable* table;
};

// CUIAutomation, IUIAutomation and UIA_IsPasswordPropertyId.
constexpr CLSID clsidAutomation = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr IID iidAutomation = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
constexpr int isPasswordProperty = 30019;

enum : int { notPassword = 0, password = 1, fetching = 2 };
std::atomic<int> focusAnswer{notPassword};

// Used by the watch thread only.
Automation* automation = nullptr;
bool querying = false;
bool focusMovedAgain = false;

int askFocusedElement() {
    AutomationElement* element = nullptr;
    if (FAILED(automation->table->GetFocusedElement(automation, &element)) || element == nullptr) return notPassword;
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = element->table->GetCurrentPropertyValue(element, isPasswordProperty, &value);
    const bool isPassword = SUCCEEDED(hr) && value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
    // An element that lacks the property answers with an object to release.
    VariantClear(&value);
    element->table->Release(element);
    return isPassword ? password : notPassword;
}

// Until the new element has answered, the hook leaves typing alone: a
// password typed right after the focus moved must not be read as a word.
void refreshAnswer() {
    focusAnswer.store(fetching);
    if (querying) {
        // A focus event delivered while a query waits on another process: the
        // running query's answer is already out of date.
        focusMovedAgain = true;
        return;
    }
    querying = true;
    int answer = notPassword;
    do {
        focusMovedAgain = false;
        answer = askFocusedElement();
    } while (focusMovedAgain);
    focusAnswer.store(answer);
    querying = false;
}

void CALLBACK onFocusEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    refreshAnswer();
}

void watchFocus() {
    // Free-threaded: a call into another process blocks this thread only,
    // without pumping its messages.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
    void* created = nullptr;
    if (FAILED(CoCreateInstance(clsidAutomation, nullptr, CLSCTX_INPROC_SERVER, iidAutomation, &created)) ||
        created == nullptr) {
        CoUninitialize();
        return;
    }
    automation = static_cast<Automation*>(created);
    // The program's own window holds no password field.
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, onFocusEvent, 0, 0,
                                               WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == nullptr) return;
    refreshAnswer();
    // Out-of-context events are delivered while this thread waits for messages.
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

void startFocusWatch() {
    try {
        // Lives as long as the process, like the hooks.
        std::thread(watchFocus).detach();
    } catch (...) {
        // No thread: only the window-style check guards password fields.
    }
}

bool focusedElementIsPassword() {
    return focusAnswer.load() != notPassword;
}

}  // namespace klv::os
