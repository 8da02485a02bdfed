// Error reports: the cyclic-log event, then the box with texts from onxDCmnRsc.
#include "source/core/ErrorMessage.h"

#include "source/core/CyclicLog.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>

namespace twsource {
namespace {

using LoadMessageProc = std::uint32_t (*)(std::uint32_t, std::uint16_t, char*, std::uint32_t);

// Each size both dimensions a buffer in LoadTexts and is passed to the loader as that buffer's
// capacity, so the two uses must stay equal.
constexpr std::uint32_t kCaptionBytes = 128;
constexpr std::uint32_t kMessageBytes = 1024;
constexpr std::uint32_t kLangArabic = 1;  // boxes read right to left

// The caption and the text of one message, loaded from onxDCmnRsc for one
// box; the library is freed again at once.
struct BoxTexts {
    bool ok = false;
    std::string caption;
    std::string text;
    std::uint32_t languageId = LANGID_ENGLISH_PRIMARY;
};

// Fails softly: without the library, its export or either text, ok stays false. displayErrMsg then
// returns 1, while displayPaperSizeErr skips its box and still runs its actions.
BoxTexts LoadTexts(const ErrorMsgConditions& c, std::uint32_t messageId) {
    BoxTexts t;
    std::string folder = c.moduleFolder.empty() ? plat::ThisModuleFolder() : c.moduleFolder;
    std::string path = plat::JoinPath(folder, "onxDCmnRsc.dll");
    // The altered search path makes Windows look for the library's own dependencies in the
    // library's folder instead of the host application's.
    plat::HMODULE module = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return t;
    auto load = reinterpret_cast<LoadMessageProc>(plat::GetProcAddress(module, "onxDCmnRscLoadMessageA"));
    if (load) {
        // Asked only once the library and its export are found. The id is kept in t because the
        // caller needs it again for ReadingOrder.
        t.languageId = c.languageId ? c.languageId() : LANGID_ENGLISH_PRIMARY;
        char caption[kCaptionBytes] = {};
        char text[kMessageBytes] = {};
        auto lang = static_cast<std::uint16_t>(t.languageId);
        // Both texts must load; a failed caption skips the message call, and neither string is
        // filled unless both succeed.
        if (load(MSGID_CAPTION, lang, caption, kCaptionBytes) != 0 && load(messageId, lang, text, kMessageBytes) != 0) {
            t.caption = caption;
            // The caption ends at its last carriage return.
            size_t cr = t.caption.rfind('\r');
            // With "Title\r\n" the last '\r' is at index 5, so "Title" remains; a caption without
            // one is kept whole.
            if (cr != std::string::npos) t.caption.resize(cr);
            t.text = text;
            t.ok = true;
        }
    }
    // Both texts are already copied into the strings of t, so nothing returned points into the
    // library.
    plat::FreeLibrary(module);
    return t;
}

// The result is ORed into the box style, so 0 leaves the ordinary left-to-right layout.
plat::UINT ReadingOrder(std::uint32_t languageId) {
    return languageId == kLangArabic ? plat::MB_RIGHT | plat::MB_RTLREADING : 0;
}

// Only bit 0 is tested: a value of 2 still allows boxes, 3 suppresses them.
bool BoxesAllowed(const ErrorMsgConditions& c) { return c.errorMsgMode == 1 && (c.outErrorMsg2 & 1u) == 0; }

// The search resumes behind the inserted text, so a replacement that itself contains the marker is
// not expanded again. The marker must not be empty, as an empty one matches at every position.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

}  // namespace

std::string formatErrMsgText(const std::string& message, int errorClass, int code, int location) {
    // The widths are minimums, but 32-bit values need at most 8 digits each, so the tail takes at
    // most 30 characters. Class 2, code 0x1F and location 0x12 give "( 02-0000001F-000012 )";
    // negative values print as their unsigned 32-bit pattern.
    char tail[64];
    std::snprintf(tail, sizeof(tail), "( %02X-%08X-%06X )", static_cast<unsigned>(errorClass),
                  static_cast<unsigned>(code), static_cast<unsigned>(location));
    return message + "\r\n" + tail;
}

int displayErrMsg(const ErrorMsgConditions& conditions, int errorClass, int code, int location,
                  std::uint32_t messageId) {
    // Logged before the conditions are looked at, so a suppressed box still leaves its event.
    outputErrCodeCyclicLog(LOG_ERROR_REPORT, errorClass, code, location);
    if (!conditions.scanctlOpen || !BoxesAllowed(conditions)) return 1;

    BoxTexts t = LoadTexts(conditions, messageId);
    if (!t.ok) return 1;
    // These two return the pressed button, so the caller can act on Retry or Cancel, and their
    // text goes out without the code tail.
    if (messageId == MSGID_DOUBLEFEED_RETRY || messageId == MSGID_RELOADPAPER_RETRY) {
        return plat::MessageBoxA(nullptr, t.text.c_str(), t.caption.c_str(),
                                 plat::MB_RETRYCANCEL | plat::MB_ICONEXCLAMATION | plat::MB_TOPMOST |
                                     ReadingOrder(t.languageId));
    }
    std::string text = formatErrMsgText(t.text, errorClass, code, location);
    plat::MessageBoxA(nullptr, text.c_str(), t.caption.c_str(),
                      plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST | ReadingOrder(t.languageId));
    return 1;
}

int displayPaperSizeErr(const ErrorMsgConditions& conditions, const PaperSizeErrActions& actions) {
    const std::uint32_t unit = actions.paperSizeUnit;
    // Unlike displayErrMsg, this path does not look at scanctlOpen and writes no log event itself.
    if (BoxesAllowed(conditions) && (unit == 0 || unit == 1 || unit == 5)) {
        std::uint32_t messageId = unit == 1 ? MSGID_PAPERSIZE_CM : unit == 5 ? MSGID_PAPERSIZE_PIXEL : MSGID_PAPERSIZE_INCH;
        BoxTexts t = LoadTexts(conditions, messageId);
        if (t.ok) {
            if (unit == 5) {
                int maxResolution = actions.maxResolution ? actions.maxResolution() : 0;
                // The cast drops the fraction: 300 gives 1350 and 1650, while 75 gives 337 (from
                // 337.5) and 412 (from 412.5). Without a maxResolution callback both become 0.
                ReplaceAll(t.text, "%1", std::to_string(static_cast<long long>(4.5 * maxResolution)));
                ReplaceAll(t.text, "%2", std::to_string(static_cast<long long>(5.5 * maxResolution)));
            }
            plat::MessageBoxA(nullptr, t.text.c_str(), t.caption.c_str(),
                              plat::MB_OK | plat::MB_ICONEXCLAMATION | plat::MB_TOPMOST | ReadingOrder(t.languageId));
        }
    }
    // Outside the box's condition, so the cleanup runs even when no box was due or its texts
    // failed to load. The medium setting is restored before the window is closed or the scan
    // cancelled.
    if (actions.restoreAutomaticSenseMedium) actions.restoreAutomaticSenseMedium();
    if (actions.closeAssistOrCancelScan) actions.closeAssistOrCancelScan();
    return 1;
}

}  // namespace twsource
