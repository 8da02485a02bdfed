// Reading the colour-profile and crop-frame files. Each file is loaded once
// into a document, every value is taken and checked from that document into
// a local block, and only then does the module-wide block change.
#include "vazazu/scanctl/params/ColorProfiles.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <new>
#include <string>

ColorProfile CarrierSheetProfile{};
ColorProfile FrontBackProfile{};
CropFrameSettings CropFrame{};

namespace {

constexpr DWORD kSlowFlag208 = 0x4000;  // the model's own shadow, highlight and gamma defaults
constexpr WORD kModel19 = 19;

struct ProfileFile {
    const char* fileName;
    const char* frontSection;
    const char* backSection;
    const char* optionSection;
    bool carrierSheet;  // the carrier-sheet file knows model 19's defaults
    bool inParentFolder;
};
constexpr ProfileFile kCarrierSheetFile{"RZTCSPROF.INI", "CSFRONT", "CSBACK", "CSOPTION", true, false};
constexpr ProfileFile kFrontBackFile{"RZTFBPROF.INI", "FBFRONT", "FBBACK", "FBOPTION", false, true};

// The folder of the source module, or its parent; "" when not known.
std::string ProfileFolder(bool parent) {
    std::string folder = ScanctlModule().moduleFolder;
    if (folder.empty()) folder = plat::ThisModuleFolder();
    if (folder.empty()) return {};
    if (parent) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        folder = plat::DirName(folder);
    }
    return folder;
}

// Loads `name` from `folder`. A missing file is an empty document; false
// when the folder is unknown or the file exists but cannot be read.
bool LoadProfileDocument(bool parentFolder, const char* name, plat::IniFile& doc) {
    const std::string folder = ProfileFolder(parentFolder);
    if (folder.empty()) return false;
    const DWORD rc = doc.Load(plat::JoinPath(folder, name));
    return rc == plat::ERROR_SUCCESS || rc == plat::ERROR_FILE_NOT_FOUND || rc == plat::ERROR_PATH_NOT_FOUND;
}

int ReadInt(const plat::IniFile& doc, const char* section, const char* key, int defaultValue) {
    return static_cast<int>(doc.GetInt(section, key, defaultValue));
}

bool InByteRange(int v) { return v >= 0 && v <= 255; }

// The model's default gamma in tenths before the per-file overrides.
int ModelDefaultGamma() {
    if (IsColorProfileUsable(WorkingParam, WorkingParamEx)) return static_cast<int>(WorkingParamEx.DefaultGamma);
    const auto* tone = static_cast<const WORD*>(model::Row().DefaultTables[1]);  // byte 270
    if (tone != nullptr && tone[6] != 0) return tone[6];
    return 22;
}

// Sets all three values from `key` (out-of-range: `fallback`), then each
// colour key that lies in 0-255.
void ReadTriple(const plat::IniFile& doc, const char* section, const char* key, int defaultValue, int fallback,
                BYTE (&out)[3]) {
    int v = ReadInt(doc, section, key, defaultValue);
    if (!InByteRange(v)) v = fallback;
    for (BYTE& b : out) b = static_cast<BYTE>(v);
    static constexpr const char* kColors[3] = {"Red", "Green", "Blue"};
    for (int c = 0; c < 3; ++c) {
        const std::string colorKey = std::string(key) + kColors[c];
        const int cv = ReadInt(doc, section, colorKey.c_str(), -1);
        if (InByteRange(cv)) out[c] = static_cast<BYTE>(cv);
    }
}

void ReadSide(const plat::IniFile& doc, const ProfileFile& file, bool back, ColorProfileSide& side) {
    const char* section = back ? file.backSection : file.frontSection;
    const bool model19 = file.carrierSheet && model::ModelId() == kModel19;
    const bool slow = (model::ModelFlags208() & kSlowFlag208) != 0;

    const int shadow = model19 ? 15 : slow ? 20 : 10;
    ReadTriple(doc, section, "Shadow", shadow, 10, side.Shadow);

    const int highlightFallback = back ? 230 : 210;
    const int highlight = model19 ? 200 : slow ? (back ? 205 : 185) : highlightFallback;
    ReadTriple(doc, section, "Highlight", highlight, highlightFallback, side.Highlight);

    int gamma = ModelDefaultGamma();
    if (model19) {
        gamma = 16;
    } else if (slow) {
        gamma = back ? 16 : 17;
    }
    ReadTriple(doc, section, "Gamma", gamma, gamma, side.Gamma);
}

int ReadProfile(const ProfileFile& file, ColorProfile& target) try {
    plat::IniFile doc;
    if (!LoadProfileDocument(file.inParentFolder, file.fileName, doc)) return 0;
    ColorProfile read{};
    ReadSide(doc, file, false, read.Front);
    ReadSide(doc, file, true, read.Back);
    const int compress = ReadInt(doc, file.optionSection, "CompressAtXfer", 0);
    read.CompressAtXfer = (compress == 6 || compress == -1) ? compress : 0;
    target = read;
    return 1;
} catch (const std::bad_alloc&) {
    return 0;
}

}  // namespace

int ReadCsColorProfileIni() { return ReadProfile(kCarrierSheetFile, CarrierSheetProfile); }
int ReadFbColorProfileIni() { return ReadProfile(kFrontBackFile, FrontBackProfile); }

bool IsColorProfileUsable(const ImageSlotParam& slot, const ImageSlotParamEx& slotEx) {
    if ((model::ModelFlags334() & 0x800000) == 0) return false;
    const WORD c = slot.ImageComposition;
    if (c >= 5 && c <= 7) return true;
    return (c == 2 || c == 8) && IsSlotExtOptionApplicable(slot, slotEx) && slotEx.GammaPattern == 0;
}

int ReadCropFrameIni() {
    try {
        CropFrame = {};
        plat::IniFile doc;
        // A file that cannot be read counts as missing: the frames stay 0.
        if (!LoadProfileDocument(false, "RZTCRPFRM.INI", doc)) return 1;
        CropFrameSettings read{};
        read.Mode = ReadInt(doc, "CropFrame", "Mode", 0);
        if (read.Mode != 0 && read.Mode != 1) read.Mode = 0;
        read.OffsetTop = ReadInt(doc, "CropFrame", "OffsetTop", 0);
        read.OffsetLeft = ReadInt(doc, "CropFrame", "OffsetLeft", 0);
        read.OffsetRight = ReadInt(doc, "CropFrame", "OffsetRight", 0);
        read.OffsetBottom = ReadInt(doc, "CropFrame", "OffsetBottom", 0);
        CropFrame = read;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
