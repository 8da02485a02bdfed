/*
 * Checks that a help file can be read, hands it to the desktop's viewer unless boxes are headless,
 * and records the request. Only requests that pass both steps reach the two lists, which share one
 * lock. The readers return copies, so later requests do not disturb a caller's list.
 */
#include "platform/ui/HtmlHelp.h"

#include "platform/ui/MessageBox.h"

#include <QDesktopServices>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace plat {
namespace {
std::mutex g_lock;
std::vector<std::string> g_opened;
std::vector<OpenedHelp> g_requests;
// The handle of an open help file: its viewer belongs to the desktop.
HWND const kHelpWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4848));
}  // namespace

HWND HtmlHelpA(HWND, const char* file, UINT command, uintptr_t data) {
    if ((command != HH_DISPLAY_TOPIC && command != HH_HELP_CONTEXT) || !file || !*file) return nullptr;
    // "file.chm::/topic.htm": the file is the part before the topic.
    const std::string text(file);
    // "a.chm::/t.htm" gives "a.chm"; without "::" find returns npos and the whole text is the
    // path.
    const std::string path = text.substr(0, text.find("::"));
    std::error_code ec;
    // The error code keeps is_regular_file from throwing; opening the stream tests read
    // permission.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec) || !std::ifstream(path, std::ios::binary).good())
        return nullptr;
    if (!IsMessageBoxHeadless() && !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))))
        return nullptr;
    // Locked only now, so a slow viewer start does not block readers.
    std::lock_guard<std::mutex> hold(g_lock);
    g_opened.emplace_back(file);
    g_requests.push_back({file, command, data});
    return kHelpWindow;
}

std::vector<std::string> OpenedHelpFiles() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_opened;
}

void ClearOpenedHelpFiles() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_opened.clear();
    g_requests.clear();
}

std::vector<OpenedHelp> OpenedHelpRequests() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_requests;
}

}  // namespace plat
