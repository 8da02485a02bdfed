#include "simscanner/Hopper.h"
#include "simscanner/JpegPages.h"

#include "simscanner/DocumentPage.h"
#include "simscanner/Eeprom.h"
#include "simscanner/ImageSource.h"

#include "platform/base/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>

namespace simscanner {

std::vector<std::string> ListPictureFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code fec;
        if (!entry.is_regular_file(fec)) continue;
        std::string name = entry.path().filename().string();
        if (IsPictureFileName(name)) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string DrawnSidesFile(const Device& dev) { return plat::JoinPath(dev.stateFolder, "sheets.txt"); }

void ForgetDrawnSides(const Device& dev) { std::remove(DrawnSidesFile(dev).c_str()); }

namespace {

// The document the next generated sheet shows: the first queued, else the
// one for every sheet; false for the plain test page.
bool TakeSheetLayout(DeviceState& st, SheetLayout& out) {
    if (st.sheetsQueued > 0) {
        out = st.queuedSheets[0];
        std::memmove(st.queuedSheets, st.queuedSheets + 1, sizeof(SheetLayout) * (st.sheetsQueued - 1));
        st.queuedSheets[--st.sheetsQueued] = SheetLayout{};
        return true;
    }
    if (st.everySheet) {
        out = st.everySheetLayout;
        return true;
    }
    return false;
}

// A back side that the device's size detection finds shorter than the
// window ("backlength N") delivers only its first N lines; its page
// information then tells of a page cut short.
void CutBackSide(const DeviceState& st, SideImage& side) {
    if (st.backLines == 0) return;
    side.total = std::min<uint64_t>(side.total, uint64_t(side.window.BytesPerLine()) * st.backLines);
}

}  // namespace

bool LoadHopper(DeviceState& st, PageSource source, uint32_t generatedCount, const std::string& folder) {
    if (source == kSourceFolder) {
        if (folder.empty() || folder.size() >= sizeof st.folder) return false;
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) return false;
        auto files = ListPictureFiles(folder);
        if (files.size() > kMaxCount) return false;
        std::memset(st.folder, 0, sizeof st.folder);
        std::memcpy(st.folder, folder.data(), folder.size());
        st.hopperSheets = static_cast<uint32_t>(files.size());
    } else {
        std::memset(st.folder, 0, sizeof st.folder);
        st.hopperSheets = generatedCount;
    }
    st.source = source;
    st.sheetsFed = 0;
    return true;
}

bool FeedSheet(Device& dev, const uint8_t* windowIds, uint32_t count, Sense& error) {
    DeviceState& st = dev.state;
    Session& s = *dev.session;
    s.sides.clear();
    s.sheetActive = false;
    if (st.condition == kConditionCover) {
        error = Sense::Medium(kAscqCoverOpen);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!s.windows.count(windowIds[i])) {
            error = Sense::Illegal(kAscInvalidFieldInParameters);
            return false;
        }
    }
    if (st.hopperSheets == 0) {
        error = Sense::Medium(kAscqNoPaper);
        return false;
    }
    // A raised jam or double feed stops this sheet and clears itself.
    if (st.condition == kConditionJam || st.condition == kConditionDoubleFeed) {
        error = Sense::Medium(st.condition == kConditionJam ? kAscqJam : kAscqDoubleFeed);
        NoteStoppedSheet(st, st.condition);
        st.condition = kConditionNone;
        --st.hopperSheets;
        ++st.sheetsFed;
        CountSheet(dev);
        return false;
    }
    st.hardwareError[0] = st.hardwareError[1] = 0;
    std::shared_ptr<const SheetPicture> picture;
    if (st.source == kSourceFolder) {
        std::string folder(st.folder, strnlen(st.folder, sizeof st.folder));
        auto files = ListPictureFiles(folder);
        auto pic = std::make_shared<SheetPicture>();
        if (st.sheetsFed >= files.size() || !LoadPicture(files[st.sheetsFed], *pic)) {
            error = Sense::Make(kKeyMediumError, 0x80, 0x00);  // the sheet's file is gone or unreadable
            return false;
        }
        picture = pic;
    }
    --st.hopperSheets;
    ++st.sheetsFed;
    CountSheet(dev);
    s.sheetNumber = st.sheetsFed;
    // The sheet a "doublefeedat" names is read whole; only its hardware
    // status tells of the double feed.
    if (st.doubleFeedIn != 0 && --st.doubleFeedIn == 0) NoteStoppedSheet(st, kConditionDoubleFeed);
    // The sheet a "jamread" names is fed and jams at its first image read.
    if (st.jamAtReadIn != 0 && --st.jamAtReadIn == 0) st.condition = kConditionJam;
    // The separator sheet fed after its load was answered is read as any sheet.
    if (st.separatorIn != 0 && --st.separatorIn == 0) st.separatorShown = 0;
    // The sheet a "readfail" names is fed and its first image read fails.
    if (st.readFaultIn != 0 && --st.readFaultIn == 0) st.condition = kConditionReadFault;
    SheetLayout layout{};
    const bool document = !picture && TakeSheetLayout(st, layout);
    {
        const long tenths = document ? std::lround(layout.skewMillidegrees / 100.0) : 0;
        st.skewTenths = static_cast<int8_t>(std::clamp<long>(tenths, -128, 127));
    }
    const SimulatedModel* drawn = FindSimulatedModel(dev.config.modelId);
    const bool whiteBacking = drawn != nullptr && drawn->whiteBacking;
    std::string truth;
    for (uint32_t i = 0; i < count; ++i) {
        const Window& w = s.windows[windowIds[i]];
        SideImage side;
        side.window = w;
        bool back = (w.id & 0x80) != 0;
        if (picture) {
            side.source = MakePicturePage(w, picture);
        } else if (document) {
            side.source = MakeDocumentPage(w, layout, s.sheetNumber, back, whiteBacking);
            truth += DescribeSide(w, layout, s.sheetNumber, back);
        } else {
            side.source = MakeTestPage(w, s.sheetNumber, back, whiteBacking);
        }
        // The dropout colour of each side: the low half of the page's value
        // byte for the front, the high half for the back.
        if (drawn != nullptr && drawn->dropout) {
            const uint8_t value = st.modePages[0x39 - 0x29][6];
            side.source->SetDropout(back ? value >> 4 : value & 0x0F);
        }
        side.total = w.ImageBytes();
        if (back) CutBackSide(st, side);
        s.sides[w.id] = side;
    }
    if (!truth.empty()) {
        if (FILE* f = std::fopen(DrawnSidesFile(dev).c_str(), "a")) {
            std::fputs(truth.c_str(), f);
            std::fclose(f);
        }
    }
    // JPEG windows: the front carries the stream of the sheet; with a JPEG
    // back window too, one stream whose restart intervals alternate front
    // and back (in the generations that send them so).
    const SimulatedModel* model = FindSimulatedModel(dev.config.modelId);
    const bool separateSides = model != nullptr && SeparateJpegSides(model->generation);
    for (auto& [id, side] : s.sides) {
        if (!side.window.Jpeg() || (id & 0x80) != 0) continue;
        auto back = s.sides.find(static_cast<uint8_t>(id | 0x80));
        const bool pair = !separateSides && back != s.sides.end() && back->second.window.Jpeg();
        auto stream = EncodeJpegSheet(*side.source, pair ? back->second.source.get() : nullptr);
        if (!stream) {
            error = Sense::Make(kKeyHardwareError, 0x44, 0x00);
            s.sides.clear();
            return false;
        }
        side.encoded = stream;
        side.total = stream->size();
        if (pair) {
            back->second.encoded = std::make_shared<const std::vector<uint8_t>>();
            back->second.total = 0;
        }
    }
    for (auto& [id, side] : s.sides) {
        if (side.window.Jpeg() && !side.encoded) {  // a JPEG back window of its own
            auto stream = EncodeJpegSheet(*side.source, nullptr);
            if (!stream) {
                error = Sense::Make(kKeyHardwareError, 0x44, 0x00);
                s.sides.clear();
                return false;
            }
            side.encoded = stream;
            side.total = stream->size();
        }
    }
    s.sheetActive = true;
    dev.dirty = true;
    return true;
}

}  // namespace simscanner
