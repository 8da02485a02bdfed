/*
 * Supplies the tool's texts and message box style from one shared LibraryState. Both text
 * functions ask the loaded resource module first and fall back to built-in wording, so the dialog
 * keeps its labels when no module is set.
 */
#include "companions/luttool/LibraryState.h"

#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

namespace {

struct OwnText {
    int id;
    const char* text;
};
// Text 1 must keep its label|patterns pairs and the closing "||", because NameFilters in the
// dialog splits it on those bars.
constexpr OwnText kOwnTexts[] = {
    {1, "Bitmap file|*.bmp|JPEG(*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|TIFF(*.tif;*.tiff)|*.tif;*.tiff|"
        "All Picture Files|*.bmp;*.jpg;*.jpeg;*.jpe;*.jfif;*.tif;*.tiff||"},
    {2, "Select Picture File"},
    {3, "This color cannot be selected.\n Please choose again."},
    {4, "A file in unsupported format has been specified."},
};

using LoadStringFn = int (*)(unsigned id, char* buffer, int size);
using LoadDialogTextFn = int (*)(unsigned dialogId, const char* text, char* buffer, int size);

}  // namespace

LibraryState& LutLibraryState() {
    // Created on the first call and shared by all callers, so a change made through the reference
    // is seen everywhere.
    static LibraryState state;
    return state;
}

std::string LutText(int id) {
    if (void* module = LutLibraryState().resources) {
        auto load = reinterpret_cast<LoadStringFn>(
            plat::GetProcAddress(static_cast<plat::HMODULE>(module), "QeledLoadString"));
        char buffer[1024];
        if (load) {
            const int n = load(static_cast<unsigned>(id), buffer, sizeof buffer);
            // A length that reaches the buffer size is treated as a failure, so 1023 characters is
            // the longest text accepted. An id found in neither place gives an empty string.
            if (n > 0 && n < static_cast<int>(sizeof buffer)) return std::string(buffer, n);
        }
    }
    for (const OwnText& t : kOwnTexts) {
        if (t.id == id) return t.text;
    }
    return {};
}

// The English text is itself the key and comes back unchanged when no translation is found, so it
// must not be null. Placeholders such as the "%d" in "Color %d" are left for the caller to fill
// in.
std::string LutDialogText(int dialogId, const char* text) {
    if (void* module = LutLibraryState().resources) {
        auto load = reinterpret_cast<LoadDialogTextFn>(
            plat::GetProcAddress(static_cast<plat::HMODULE>(module), "QeledLoadDialogText"));
        char buffer[512];
        if (load) {
            const int n = load(static_cast<unsigned>(dialogId), text, buffer, sizeof buffer);
            if (n > 0 && n < static_cast<int>(sizeof buffer)) return std::string(buffer, n);
        }
    }
    return text;
}

unsigned LutMessageBoxStyle() {
    return plat::MB_OK | (LutLibraryState().rightToLeft ? plat::MB_RTLREADING | plat::MB_RIGHT : 0u);
}
