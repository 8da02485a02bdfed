// The texts of the secondary dialogs of the main dialog: units, sizes,
// paper-size list, resolution presets, the Option dialog and its pages.
// Texts the source's resources do not give carry this build's own wording
// (marked below).
#include "vazazu/scanctl/dialogs/Dialogs.h"

namespace {

struct StringRow {
    uint32_t id;
    const char* text;
};

constexpr StringRow kStrings[] = {
    // This build's own wording: the maximum sizes and scanning-area limits.
    {4005, "The maximum scanning size is 279 x 420 mm."},
    {4006, "The maximum scanning size is 11.000 x 16.535 inch."},
    {4007, "The maximum scanning size is %d x %d pixel."},
    {4025, "The maximum scanning width of Grayscale is 260 mm."},
    {4026, "The maximum scanning width of Grayscale is 10.240 inch."},
    {4027, "The maximum scanning width of Grayscale is %d pixel."},
    {4067, "The document length is too long for this resolution."},
    {4069, "The document length is too long for this resolution.\nLower the resolution or shorten the length."},
    {6208, "Return to default value. Continue?"},
    {7050, "inch"},
    {7051, "mm"},
    {7052, "pixel"},
    {7060, "Byte"},
    {7061, "KB"},
    {7062, "MB"},
    {7511, "Best"},
    {7512, "Better"},
    {7513, "Normal"},
};

}  // namespace

bool LookUpFunctionDialogString(uint32_t id, std::string* text) {
    for (const StringRow& row : kStrings) {
        if (row.id != id) continue;
        *text = row.text;
        return true;
    }
    return false;
}
