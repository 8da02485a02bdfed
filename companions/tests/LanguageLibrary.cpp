// A language resource library for the companions' tests, loaded as the
// programs load theirs: each program's two entry points give a few of its
// texts in the library's own words, and no other text.
#include <cstdio>
#include <cstring>

#define LANGUAGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct DialogText {
    unsigned dialog;
    const char* english;
    const char* own;
};

// luttool's text 4 and a few texts of its dropout colour dialog.
const DialogText kLutToolTexts[] = {{1000, "Select Dropout color", "Farbe ausfiltern"},
                                    {1000, "&Apply", "&Anwenden"},
                                    {1021, "Color %d", "Farbe %d"},
                                    {1021, "&Dropout", "&Ausfiltern"}};
// scanprobe's text 109 and a few texts of its main dialog.
const DialogText kScanProbeTexts[] = {{102, "Scan...", "Scannen..."}, {102, "No Compression", "Keine Kompression"}};

// The text into the buffer: its length, or 0 without a buffer.
int Give(const char* text, char* buffer, int size) {
    if (size <= 0) return 0;
    return std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
}

// The own words of the dialog's English text: their length, or 0 where the
// table has none.
template <size_t N>
int GiveDialogText(const DialogText (&texts)[N], unsigned dialogId, const char* text, char* buffer, int size) {
    if (!text || size <= 0) return 0;
    for (const DialogText& t : texts) {
        if (t.dialog == dialogId && std::strcmp(t.english, text) == 0) return Give(t.own, buffer, size);
    }
    return 0;
}

}  // namespace

LANGUAGE_EXPORT int QeledLoadString(unsigned id, char* buffer, int size) {
    return id == 4 ? Give("Unbekanntes Bildformat.", buffer, size) : 0;
}

LANGUAGE_EXPORT int QeledLoadDialogText(unsigned dialogId, const char* text, char* buffer, int size) {
    return GiveDialogText(kLutToolTexts, dialogId, text, buffer, size);
}

LANGUAGE_EXPORT int ScanProbeLoadString(unsigned id, char* buffer, int size) {
    return id == 109 ? Give("[SP01016E]\n\nKein Papier im Einzug.", buffer, size) : 0;
}

LANGUAGE_EXPORT int ScanProbeLoadDialogText(unsigned dialogId, const char* text, char* buffer, int size) {
    return GiveDialogText(kScanProbeTexts, dialogId, text, buffer, size);
}
