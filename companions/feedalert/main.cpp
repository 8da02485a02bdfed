// feedalert: the double-feed window. Command line: the data source's dialog
// handle (decimal), the product text, the names of the front and back image
// mappings. It reads the hand-over block, shows the page images and ends
// with the user's answer as exit code (1001 continue, 1002 retry, 1003
// cancel), or 101 / 103 for its own failures.
//
// For tests without a user, --answer=continue|retry|cancel (or the
// environment variable KORVANE_FEEDALERT_ANSWER with the same words) presses
// that button once the window is up.
#include "companions/feedalert/FeedAlertHandOver.h"
#include "companions/feedalert/FeedAlertWindow.h"

#include "platform/kernel/FileMapping.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace feedalert;

int AnswerOf(const std::string& word) {
    if (word == "continue") return kAnswerContinue;
    if (word == "retry") return kAnswerRetry;
    if (word == "cancel") return kAnswerCancel;
    return 0;
}

// A view of a named mapping, closed with the object.
class MappedView {
public:
    // bytes 0 maps the whole mapping; otherwise exactly that many bytes,
    // which fails when the mapping is shorter.
    MappedView(const std::string& name, plat::DWORD access, plat::SIZE_T bytes) {
        mapping_ = plat::OpenFileMapping(access, plat::FALSE, name.c_str());
        if (mapping_) view_ = plat::MapViewOfFile(mapping_, access, 0, 0, bytes);
    }
    ~MappedView() {
        if (view_) plat::UnmapViewOfFile(view_);
        if (mapping_) plat::CloseHandle(mapping_);
    }
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    void* Data() const { return view_; }

private:
    plat::HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
};

// The image of one side; a null image when the side has none. False when a
// present side cannot be read.
bool LoadSide(const HandOverBlock& block, int side, const std::string& name, QImage& image) {
    if (!block.present[side]) return true;
    if (block.length[side] == 0) return false;
    // The view is as long as the block says: a shorter mapping is refused.
    MappedView view(name, plat::FILE_MAP_READ, block.length[side]);
    if (!view.Data()) return false;
    const auto* data = static_cast<const uchar*>(view.Data());
    const uint32_t length = block.length[side];
    if (block.jpeg[side]) return image.loadFromData(data, static_cast<int>(length), "JPEG");
    const uint32_t width = block.width[side], height = block.height[side];
    const uint32_t bytesPerPixel = block.bitsPerPixel[side] == 24 ? 3 : 1;
    if (width == 0 || height == 0 || length / height < width * bytesPerPixel) return false;
    const QImage::Format format = bytesPerPixel == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
    // Rows may be padded: the stride is the data length over the height.
    image = QImage(data, static_cast<int>(width), static_cast<int>(height), static_cast<int>(length / height), format)
                .copy();
    return !image.isNull();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    int headless = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--answer=", 9) == 0)
            headless = AnswerOf(argv[i] + 9);
        else
            args.emplace_back(argv[i]);
    }
    if (!headless)
        if (const char* env = std::getenv("KORVANE_FEEDALERT_ANSWER")) headless = AnswerOf(env);
    if (args.empty()) return kFailed;
    char* end = nullptr;
    const unsigned long dialog = std::strtoul(args[0].c_str(), &end, 10);
    if (!end || *end != '\0') return kFailed;
    const QString product = QString::fromLocal8Bit(args.size() > 1 ? args[1].c_str() : "");
    std::string names[2] = {args.size() > 2 && !args[2].empty() ? args[2] : ImageName(false, dialog),
                            args.size() > 3 && !args[3].empty() ? args[3] : ImageName(true, dialog)};

    MappedView blockView(BlockName(static_cast<uint32_t>(dialog)), plat::FILE_MAP_READ | plat::FILE_MAP_WRITE,
                         sizeof(HandOverBlock));
    if (!blockView.Data()) return kFailed;
    auto* block = static_cast<HandOverBlock*>(blockView.Data());

    QApplication app(argc, argv);
    QImage images[2];
    for (int side = 0; side < 2; ++side)
        if (!LoadSide(*block, side, names[side], images[side])) {
            block->answer = kFailed;
            return kFailed;
        }
    FeedAlertWindow window(product, images[0], images[1]);
    if (headless) QTimer::singleShot(0, &window, [&window, headless] { window.Press(headless); });
    window.exec();
    const int answer = window.Answer();
    block->answer = static_cast<uint32_t>(answer);
    return answer;
}
