// The texts of the advanced image dialog, its pages and the download-pattern
// list dialogs: tab captions, list items, labels and the messages these
// dialogs show. LoadDsString finds them after the module's main table.
#include "vazazu/scanctl/dialogs/ImageDlgStrings.h"

namespace {

// Resolves numeric string ids to fixed English texts for the image dialogs with one constant table
// and a linear lookup. The lookup hands out pointers to string literals, so callers neither free
// nor change them, and they stay valid for the life of the program. An id without a row gives
// null, which callers can tell apart from an empty text.
struct StringRow {
    uint32_t id;
    const char* text;
};

// Ids must be unique, because the lookup stops at the first match: a second row for 27 would never
// be reached. Texts may repeat, as 27 and 47 both read "None". Other code asks for rows by number,
// for example the Color page for its labels 66 to 71, so a renumbered row breaks it without a
// build error.
constexpr StringRow kImageDialogStrings[] = {
    {11, "Front"},
    {12, "Back"},
    {13, "Duplex"},
    {14, "Auto"},
    {15, "Enable"},
    {23, "Disable"},
    {24, "Red"},
    {25, "Green"},
    {26, "Blue"},
    {27, "None"},
    {28, "Image Filter"},
    {29, "TVQ"},
    {40, "Gray"},
    {43, "2 x 2 matrix"},
    {44, "3 x 3 matrix"},
    {45, "4 x 4 matrix"},
    {46, "5 x 5 matrix"},
    {47, "None"},
    {54, "Static Threshold"},
    {55, "STVQ mode"},
    {56, "TVQ mode"},
    {65, "Color"},
    {66, "Shado&w"},
    {67, "High&light"},
    {68, "&Contrast"},
    {69, "&Brightness"},
    {70, "&Gamma"},
    {71, "Threshol&d"},
    {83, "Quality"},
    {84, "Shadow/Highlight"},
    {85, "Contrast/Brightness"},
    {90, "STVQ mode(floating slice)"},
    {91, "Floating Slice"},
    {92, "&Floating Slice Level:"},
    {129, "White"},
    {130, "Gamma"},
    {512, "Front: Primary"},
    {513, "Front: Secondary"},
    {514, "Back: Primary"},
    {515, "Back: Secondary"},
    {516, "Front: Color/Grayscale"},
    {517, "Front: Binary"},
    {518, "Back: Color/Grayscale"},
    {519, "Back: Binary"},
    {544, "Front: Color"},
    {545, "Front: Grayscale"},
    {546, "Back: Color"},
    {547, "Back: Grayscale"},
    {821, "Carrier Sheet"},
    {822, "Standard"},
    {4016, "This file cannot be removed because it is specified in other side."},
    // No text is given for the next five messages; this build's own wording.
    {4024, "Cannot specify Grayscale or Color with Long page on this scanner."},
    {4031, "Cannot specify Color with the selected automatic size and skew detection."},
    {4032, "Cannot specify Color while the scanner rotates the image."},
    {4035, "The scanner memory is not enough to scan Color with Long page."},
    {4061, "Cannot specify Grayscale or Color with this Long page length."},
    {6033, "Pattern Files (*.dth)|*.dth|All Files (*.*)|*.*||"},
    {6034, "Pattern Files (*.gma)|*.gma|All Files (*.*)|*.*||"},
    {6202, "Dither pattern File Selection"},
    {6203, "Gamma pattern File Selection"},
    {6208, "Return to default value. Continue?"},
    {6210, "Pattern Files (*.lut)|*.lut|All Files (*.*)|*.*||"},
    {6211, "LUT pattern File Selection"},
    {7020, "Black & White"},
    {7021, "Halftone"},
    {7022, "Grayscale"},
    {7023, "Automatic Separation"},
    {7024, "SEE"},
    {7025, "24bit Color"},
    {7026, "256Color"},
    {7027, "8 Color"},
    {7028, "4bit Grayscale"},
    {7036, "Custom"},
    {7037, "Custom2"},
    {7038, "Custom3"},
    {7231, "Normal"},
    {7232, "Soft"},
    {7233, "Sharp"},
    {7235, "Download Pattern"},
    {7236, "Custom"},
    {7237, "Bright"},
    {7240, "OCR 1"},
    {7241, "OCR 2"},
    {7242, "Dark Image"},
    {7243, "Even"},
    {7408, "Panel setting"},
};

}  // namespace

const char* FindImageDialogString(uint32_t id) {
    // Row order carries no meaning, since the scan compares ids one by one and does not stop at a
    // larger id; a new row can go anywhere in the table.
    for (const StringRow& row : kImageDialogStrings)
        if (row.id == id) return row.text;
    return nullptr;
}
