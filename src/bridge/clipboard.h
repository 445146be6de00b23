// The system clipboard: its Unicode text, and the whole of it saved and put
// back around a copy the program makes for its own use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"

namespace klv {

// The clipboard's Unicode text as UTF-8. None when the clipboard cannot be
// opened, holds no Unicode text, or its memory cannot be locked; a lone NUL
// is an empty text.
std::optional<std::string> clipText();
void setClip(std::string_view text);

// One format of the clipboard, copied: global memory into a block of the
// program's own, a handle format (isHandleFormat) by the calls of its kind.
struct SavedFormat {
    std::uint32_t format = 0;
    os::Handle data = 0;
};

// Everything the clipboard held, in the order it was put there. The copies
// belong to this record until the clipboard takes them; whatever it did not
// take goes with the record.
struct SavedClipboard {
    std::vector<SavedFormat> formats;
    // Formats that could not be copied: drawn by their owner on demand
    // (CF_OWNERDISPLAY), private to their owner (the private and GDI object
    // ranges), or ones the owner failed to render when asked.
    std::vector<std::uint32_t> lost;

    SavedClipboard() = default;
    SavedClipboard(SavedClipboard&& other) noexcept;
    SavedClipboard& operator=(SavedClipboard&& other) noexcept;
    SavedClipboard(const SavedClipboard&) = delete;
    SavedClipboard& operator=(const SavedClipboard&) = delete;
    ~SavedClipboard();
};

// Bitmaps, palettes and metafiles: data that is a handle of its own kind.
bool isHandleFormat(std::uint32_t format);

// Copies every format on the clipboard, rendering those its owner renders
// only on demand. None when the clipboard cannot be opened (it is tried as
// clipText tries it).
std::optional<SavedClipboard> saveClipboard();

// Empties the clipboard and hands it the saved formats, in their order,
// marked as not for the clipboard history or the cloud clipboard: putting
// back what was there is no new copy of the user's. Nothing saved, nothing
// marked: the clipboard is left empty. False when the clipboard could not be
// opened; the copies then stay with the record.
bool restoreClipboard(SavedClipboard& saved);

// The formats by which Windows' clipboard history and cloud clipboard leave
// an entry alone; the last two carry a DWORD 0.
inline constexpr std::u16string_view excludeFromMonitorsFormat = u"ExcludeClipboardContentFromMonitorProcessing",
                                     historyFormat = u"CanIncludeInClipboardHistory",
                                     cloudFormat = u"CanUploadToCloudClipboard";

}  // namespace klv
