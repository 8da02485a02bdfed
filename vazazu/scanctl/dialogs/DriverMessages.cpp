// Every message scanctl shows goes through here: a warning box with the
// caption of string 6200, the message code suffix " (Code: DS%05d)", the
// automatic close after ErrMsgShowTime and the suppression list of
// device-error reporting.
#include "vazazu/scanctl/dialogs/Dialogs.h"

#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/dialogs/MessageCodes.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Locale.h"
#include "platform/base/Time.h"
#include "platform/log/EventLog.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Builds message boxes from string-table texts and shows each one under an AutoCloser that lives
// as long as the box call. ShowMessageById and ShowErrorMessageBox first ask the OutErrorMsg
// switch, then append the suffix whose number FindMessageCode looks up; ShowMessageText takes a
// finished text and skips both steps. The caption is shared state with a second job: the closing
// code finds a box by this title, so the titles given to the boxes and Caption() must agree. The
// table below maps a condition code to its detail string and ends at code 0.
const ConditionDetailRow ConditionDetailTable[] = {
    {1, 120}, {2, 121}, {3, 122}, {4, 123}, {5, 124}, {6, 125}, {9, 126},
    {10, 127}, {11, 128}, {13, 125}, {14, 125}, {15, 125}, {0, 0},
};

namespace {

constexpr size_t kTextLimit = 255;
constexpr unsigned kBoxStyle = plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST;

// The caption buffer (128 bytes): loaded at the TWAIN open, or by the first
// message when still empty.
char g_caption[128] = {};

const char* Caption() {
    if (g_caption[0] == '\0') std::snprintf(g_caption, sizeof g_caption, "%s", LoadDsString(6200).c_str());
    return g_caption;
}

// The box is matched by window class and title, as no handle is kept; when none is up, nothing is
// posted.
void CloseMessageBoxByCaption() {
    if (plat::HWND box = plat::FindWindow(plat::kMessageBoxClass, Caption())) plat::PostCommand(box, plat::IDABORT);
}

// The automatic close of one box: a thread that waits ErrMsgShowTime x 10
// ms, then closes the box captioned with the caption (IDABORT). It ends
// early, without a post, once the box has returned, so that it never closes
// a later box and never holds the process at its end.
class AutoCloser {
public:
    AutoCloser() {
        // With a time of 0 no thread starts and the box waits for its user, which is why the
        // destructor asks joinable() first.
        if (SourceOptions().ErrMsgShowTime != 0) thread_ = std::thread([this] { Run(); });
    }
    ~AutoCloser() {
        {
            // done_ changes under the lock, so the waiting thread cannot read it as false and then
            // miss the notification. The join keeps the members alive until Run has left them.
            std::lock_guard<std::mutex> g(lock_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    AutoCloser(const AutoCloser&) = delete;
    AutoCloser& operator=(const AutoCloser&) = delete;

private:
    void Run() {
        std::unique_lock<std::mutex> g(lock_);
        // wait_for returns done_: true means the box came back first, false that the time ran out.
        // A setting of 500 waits 5000 ms, and the 64-bit product keeps large settings from
        // wrapping.
        if (cv_.wait_for(g, std::chrono::milliseconds(uint64_t{SourceOptions().ErrMsgShowTime} * 10),
                         [this] { return done_; }))
            return;
        g.unlock();
        CloseMessageBoxByCaption();
    }
    std::mutex lock_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

// Both ids must match. For an unlisted pair the loop stops on the 0xFFFF/0xFFFF row and returns
// that row's code, so it has to stay last.
uint16_t FindMessageCode(uint16_t detailKey, uint16_t messageId) {
    const MessageCodeRow* row = MessageCodeTable;
    for (; !(row->messageId == 0xFFFF && row->detailKey == 0xFFFF); ++row)
        if (row->messageId == messageId && row->detailKey == detailKey) break;
    return row->code;
}

std::string GetDsCodeSuffix(uint32_t detailKey, uint32_t messageId) {
    const uint16_t code = FindMessageCode(static_cast<uint16_t>(detailKey), static_cast<uint16_t>(messageId));
    if (code == 0) return {};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " (Code: DS%05u)", unsigned{code});
    return suffix;
}

int IsMessageCodeShown(const char* list, const char* text) {
    if (list == nullptr) list = SourceOptions().NotDisplayErrorNumbers;
    if (list[0] == '\0' || text == nullptr) return 1;
    const char* at = std::strstr(text, "Code: DS");
    if (at == nullptr) return 1;
    // Skips the 8 characters of "Code: DS". A text with DS00120 gives ";00120;", which the list
    // "00120;00300;" contains once a ";" stands in front. The separators prevent partial matches,
    // so each entry needs its closing ";".
    const std::string key = std::string(";").append(at + 8, strnlen(at + 8, 5)).append(";");
    const std::string haystack = std::string(";").append(list, strnlen(list, kTextLimit));
    return haystack.find(key) == std::string::npos ? 1 : 0;
}

unsigned GetRtlMessageBoxFlags() {
    constexpr WORD kLangArabic = 0x01;
    // The sublanguage lies above the masked bits: 0x0401 gives 1 and sets the flags, 0x0409 gives
    // 9 and does not.
    return (plat::GetUserDefaultLangID() & 0x3F) == kLangArabic ? plat::MB_RTLREADING | plat::MB_RIGHT : 0;
}

int AutoCloseMessageBox() {
    plat::Sleep(SourceOptions().ErrMsgShowTime * 10);
    CloseMessageBoxByCaption();
    return 0;
}

void LoadMessageCaption() { std::snprintf(g_caption, sizeof g_caption, "%s", LoadDsString(6200).c_str()); }

void ResetMessageSettings() {
    const char* env = std::getenv("DvnipOutErrorMsg");
    // atoi turns text that is no number into 0, which switches the boxes off just as "0" does.
    WorkingParam.OutErrorMsg = static_cast<WORD>(env ? std::atoi(env) : 1);
    SourceOptions().ErrMsgShowTime = 0;
}

int ShowMessageById(uint32_t messageId, TW_UINT16 conditionCode) {
    Caption();
    if (WorkingParam.OutErrorMsg == 0) return 0;
    std::string text = LoadDsString(messageId).substr(0, kTextLimit) + "\n";
    // Stays 0 when the condition code has no row; the suffix is then looked up under key 0, as in
    // ShowErrorMessageBox.
    uint32_t detailKey = 0;
    for (const ConditionDetailRow* row = ConditionDetailTable; row->conditionCode != 0; ++row) {
        if (row->conditionCode != conditionCode) continue;
        detailKey = row->stringId;
        // A 200-character message plus its line break makes 201 and leaves 54 for the detail. The
        // suffix is added after this cut, so it is not shortened.
        const size_t room = kTextLimit > text.size() ? kTextLimit - text.size() : 0;
        text += LoadDsString(row->stringId).substr(0, room);
        break;
    }
    text += GetDsCodeSuffix(detailKey, messageId);
    AutoCloser closer;
    plat::MessageBoxA(static_cast<plat::HWND>(OwnerWindow()), text.c_str(), Caption(),
                      kBoxStyle | GetRtlMessageBoxFlags());
    return 0;
}

int ShowErrorMessageBox(uint32_t messageId, void* owner) {
    if (WorkingParam.OutErrorMsg == 0) return plat::IDOK;
    const std::string caption = LoadDsString(6200);
    const std::string text = LoadDsString(messageId) + GetDsCodeSuffix(0, messageId);
    if (owner == kOwnerWindowOfSource) owner = OwnerWindow();
    AutoCloser closer;
    return plat::MessageBoxA(static_cast<plat::HWND>(owner), text.c_str(), caption.c_str(),
                             kBoxStyle | GetRtlMessageBoxFlags());
}

// The owner is passed on as given, without the translation of kOwnerWindowOfSource.
int ShowMessageText(const std::string& text, void* owner, unsigned style) {
    AutoCloser closer;
    return plat::MessageBoxA(static_cast<plat::HWND>(owner), text.c_str(), Caption(), style | GetRtlMessageBoxFlags());
}
