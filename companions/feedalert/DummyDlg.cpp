#include "companions/feedalert/DummyDlg.h"

#include "companions/feedalert/MultifeedCheckDlg.h"
#include "source/engine/MultifeedControlBlock.h"

#include <cstdint>

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/window/Window.h"

#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>

#include <cstring>
#include <new>

namespace {

// The longest the launcher may take to answer the block request.
constexpr plat::DWORD kBlockRequestMs = 10000;

// A named mapping opened and mapped for `bytes`; closed with the object.
class NamedView {
public:
    NamedView(const std::string& name, plat::SIZE_T bytes) {
        mapping_ = plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, plat::FALSE, name.c_str());
        if (mapping_) view_ = plat::MapViewOfFile(mapping_, plat::FILE_MAP_ALL_ACCESS, 0, 0, bytes);
    }
    ~NamedView() { Close(); }
    NamedView(const NamedView&) = delete;
    NamedView& operator=(const NamedView&) = delete;
    void Close() {
        if (view_) plat::UnmapViewOfFile(view_);
        if (mapping_) plat::CloseHandle(mapping_);
        view_ = mapping_ = nullptr;
    }
    void* Data() const { return view_; }

private:
    plat::HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
};

// Reads one side's image out of its mapping. 0 or a failure code.
int ReadSide(const MultifeedControlBlock& block, int side, const std::string& name, DecodedPage& page) {
    const uint32_t size = block.imageSize[side];
    NamedView view(name, size);
    if (!view.Data() || size == 0) return kFeedAlertFailed;
    const auto* data = static_cast<const uint8_t*>(view.Data());
    if (block.jpeg[side]) return DecodeJpegPage(data, size, page);
    const uint32_t bits = block.bitsPerPixel[side];
    if (bits != 8 && bits != 24) return kFeedAlertFailed;
    page.width = static_cast<int>(block.width[side]);
    page.height = static_cast<int>(block.height[side]);
    page.format = static_cast<int>(bits);
    page.bytesPerRow = static_cast<int>(block.width[side] * (bits / 8));
    // The rows the dialog copies must lie inside what was copied here.
    if (uint64_t(page.bytesPerRow) * block.height[side] > size) return kFeedAlertBadImage;
    try {
        page.pixels.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        return kFeedAlertNoMemory;
    }
    return 0;
}

}  // namespace

int DecodeJpegPage(const uint8_t* data, uint32_t size, DecodedPage& page) {
    QImage picture;
    if (!picture.loadFromData(data, static_cast<int>(size), "JPEG") || picture.isNull()) return kFeedAlertFailed;
    double w = picture.width(), h = picture.height();
    if (w > 400) {
        h = static_cast<int>(h * 400 / w);
        w = 400;
    }
    if (h > 600) {
        w = static_cast<int>(w * 600 / h);
        h = 600;
    }
    const int iw = std::max(1, static_cast<int>(w)), ih = std::max(1, static_cast<int>(h));
    QImage scaled = picture.convertToFormat(QImage::Format_RGB888);
    if (iw != picture.width() || ih != picture.height())
        scaled = scaled.scaled(iw, ih, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return kFeedAlertNoMemory;
    const int stride = (iw * 3 + 3) / 4 * 4;
    try {
        page.pixels.assign(uint64_t(stride) * ih, 0);
    } catch (const std::bad_alloc&) {
        return kFeedAlertNoMemory;
    }
    for (int y = 0; y < ih; ++y) {
        const uint8_t* src = scaled.constScanLine(y);
        uint8_t* dst = page.pixels.data() + uint64_t(stride) * y;
        for (int x = 0; x < iw; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    page.width = iw;
    page.height = ih;
    page.bytesPerRow = stride;
    page.format = 25;
    return 0;
}

int CDummyDlg::Run() {
    // Link: the launcher's window, its block request, the block.
    if (args_.empty()) return kFeedAlertFailed;
    char* end = nullptr;
    const unsigned long window = std::strtoul(args_[0].c_str(), &end, 10);
    if (end == args_[0].c_str() || *end != '\0' || window == 0 || window > 0xFFFFFFFFul) return kFeedAlertFailed;
    const auto launcher = reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(window));
    plat::SendMessageTimeout(launcher, kMsgBlockRequest, 1, 0, kBlockRequestMs, nullptr);
    NamedView blockView(MultifeedBlockName(static_cast<uint32_t>(window)), sizeof(MultifeedControlBlock));
    if (!blockView.Data()) return kFeedAlertFailed;
    auto* block = static_cast<MultifeedControlBlock*>(blockView.Data());

    // The images, front before back.
    std::vector<DecodedPage> decoded;
    bool backOnly = block->present[1] != 0;
    for (int side = 0; side < 2; ++side) {
        if (!block->present[side]) continue;
        if (side == 0) backOnly = false;
        const size_t arg = 2 + side;
        if (args_.size() <= arg || args_[arg].empty()) return kFeedAlertFailed;
        DecodedPage page;
        if (const int r = ReadSide(*block, side, args_[arg], page)) return r;
        decoded.push_back(std::move(page));
    }
    std::vector<CMultifeedCheckDlg::IMAGEDATA> pages;
    for (const DecodedPage& p : decoded)
        pages.push_back({p.width, p.height, p.bytesPerRow, p.format, p.pixels.data()});

    CMultifeedCheckDlg check(kDlgCheck, block->counterEnabled != 0, block->counterMaximum, block->counterValue);
    check.SetLauncherWindow(static_cast<uint32_t>(window));
    // The hidden main window: owned by the launcher's window, so that the
    // launcher finds it; it passes relayed buttons on to the check dialog.
    QPointer<CMultifeedCheckDlg> target(&check);
    plat::HWND hidden = plat::CreateMessageWindow("#32770", "", launcher, [target](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == kMsgRelayContinue || message == kMsgRelayRescan)
            QMetaObject::invokeMethod(
                target.data(), [target, message] { if (target) target->Relay(message); }, Qt::QueuedConnection);
        return 0;
    });
    // The hidden window stands (without a size) at the centre of the
    // launcher's window, or of the screen when the launcher was never
    // placed; the check dialog centres itself on it.
    plat::RECT around{};
    bool placed = plat::GetWindowRect(launcher, &around) == plat::TRUE;
    if (!placed) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            around = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
            placed = true;
        }
    }
    if (placed) {
        const plat::RECT own = plat::CentredRect(around, 0, 0);
        if (hidden) plat::SetWindowRect(hidden, own);
        check.SetParentRect(own);
    }
    // The time-out is milliseconds, 0 for none. scanctl passes its message
    // time setting, whose unset value is 0xFFFFFFFF: that, or any time
    // beyond what a timer holds, is no time-out (it was read as -1 ms).
    const uint32_t timeoutMs = block->timeoutMs;
    const int result = check.RunCheck(pages, timeoutMs > static_cast<uint32_t>(INT32_MAX) ? 0 : static_cast<int>(timeoutMs),
                                      static_cast<int>(block->mode), backOnly ? 3 : 1);
    if (hidden) plat::DestroyWindow(hidden);
    block->counterValue = check.CounterValue();
    return result;
}
