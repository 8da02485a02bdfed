// The texts of the secondary dialogs of the main dialog: units, sizes,
// paper-size list, resolution presets, the Option dialog and its pages.
// Texts the source's resources do not give carry this build's own wording
// (marked below).
#include "vazazu/scanctl/dialogs/Dialogs.h"

namespace {

// Finds the English text for a dialog string number in a fixed table. The table is constant and
// scanned from the top on each call, so the lookup keeps no state and needs no preparation. A
// number without a row is reported through the return value, which leaves the caller free to
// handle it.
struct StringRow {
    uint32_t id;
    const char* text;
};

// The rows need no particular order, because the search compares each number in turn. Numbers must
// stay unique, since the first match wins and a later row with the same number would not be
// reached. Equal texts under different numbers are fine: 57, 7260 and 7405 are all "None". Texts
// with %d, such as 4007, are stored unformatted, so the two numbers have to be filled in after the
// lookup.
constexpr StringRow kStrings[] = {
    {30, "Rotation"},
    {31, "Job/Cache"},
    {41, "Imprinter(Endorser)"},
    {42, "Generic"},
    {57, "None"},
    {58, "Hardware Setting"},
    {59, "Check thickness"},
    {60, "Check length"},
    {61, "Check thickness and length"},
    {95, "Filter"},
    {96, "Compression"},
    {97, "Check Overlapping (Ultrasonic)"},
    {98, "Check Overlapping and length"},
    {811, "Check Overlapping (Notification only)"},
    {812, "Check length (Notification only)"},
    {813, "Check Overlapping and length (Notification only)"},
    // This build's own wording (the source's resources give no text): the
    // size, area, detection and long-page messages 4005-4069 and 6212.
    {4005, "The maximum scanning size is 279 x 420 mm."},
    {4006, "The maximum scanning size is 11.000 x 16.535 inch."},
    {4007, "The maximum scanning size is %d x %d pixel."},
    {4025, "The maximum scanning width of Grayscale is 260 mm."},
    {4026, "The maximum scanning width of Grayscale is 10.240 inch."},
    {4027, "The maximum scanning width of Grayscale is %d pixel."},
    {4031, "Automatic Deskew and Automatic Page Size Detection cannot be used with Color."},
    {4037, "The application may not support a page of undefined size."},
    {4040, "Automatic Deskew cannot be used with Color."},
    {4062, "Automatic Page Size Detection is not available for long pages."},
    {4067, "The document length is too long for this resolution."},
    {4069, "The document length is too long for this resolution.\nLower the resolution or shorten the length."},
    {6208, "Return to default value. Continue?"},
    {6212, "Overscan and Automatic Page Size Detection cannot be used with long pages."},
    {7050, "inch"},
    {7051, "mm"},
    {7052, "pixel"},
    {7060, "Byte"},
    {7061, "KB"},
    {7062, "MB"},
    {7260, "None"},
    {7261, "Include and Continue"},
    {7262, "Include and Stop"},
    {7263, "Exclude and Continue"},
    {7264, "Exclude and Stop"},
    {7290, "Top to Bottom"},
    {7291, "Inc./Dec. 0"},
    {7292, "Inc./Dec. 1"},
    {7293, "Inc./Dec. 2"},
    {7294, "Bottom To Top"},
    {7320, "Enable"},
    {7321, "Disable"},
    {7322, "Panel Setting"},
    {7325, "Disable"},
    {7326, "Enable"},
    {7327, "Pre-Imprinter"},
    {7328, "Post-Imprinter"},
    {7329, "Vertical"},
    {7330, "Horizontal"},
    {7331, "Bold"},
    {7332, "Narrow"},
    {7333, "Normal"},
    {7334, "Horizontal-Narrow"},
    {7350, "0.0 degree"},
    {7351, "90.0 degree"},
    {7352, "180.0 degree"},
    {7353, "-90.0 degree"},
    {7360, "Disable"},
    {7361, "End of Page Detection"},
    {7362, "Automatic Deskew"},
    {7363, "Automatic Page Size Detection"},
    {7364, "Black Background"},
    {7365, "White Background"},
    {7366, "End of Page Detection + Black Background"},
    {7405, "None"},
    {7406, "Read ahead"},
    {7407, "Ram cache"},
    {7415, "Use Memory on Scanner"},
    {7417, "Use Both Memory"},
    {7511, "Best"},
    {7512, "Better"},
    {7513, "Normal"},
    {8693, "&Sensitivity:"},
    {8694, "&Black Dots Ratio:"},
    {9036, "Do not remove"},
    {9037, "Fill with white"},
    {9038, "Background color"},
    {9050, "0:Rectangular document"},
    {9051, "1:Document without tab"},
    {9052, "2:Document with tab"},
    {9053, "3:Document in dark background color"},
};

}  // namespace

// The text pointer is written through without a check, so it must be valid whenever the number may
// be in the table.
bool LookUpFunctionDialogString(uint32_t id, std::string* text) {
    for (const StringRow& row : kStrings) {
        // For 7051 the loop passes over the earlier rows, stops at "mm" and copies it into the
        // caller's string, so the result does not depend on the table's storage.
        if (row.id != id) continue;
        *text = row.text;
        return true;
    }
    // An unknown number leaves the caller's string as it was, so its content means something only
    // after a true result.
    return false;
}
