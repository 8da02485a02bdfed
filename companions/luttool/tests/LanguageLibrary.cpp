// A language resource library for luttool's tests: it gives text 4 and a
// few of the dialog's texts in its own words, and no other text.
#include <cstdio>
#include <cstring>

extern "C" __attribute__((visibility("default"))) int QeledLoadString(unsigned id, char* buffer, int size) {
    if (id != 4 || size <= 0) return 0;
    return std::snprintf(buffer, static_cast<size_t>(size), "%s", "Unbekanntes Bildformat.");
}

extern "C" __attribute__((visibility("default"))) int QeledLoadDialogText(unsigned dialogId, const char* text,
                                                                          char* buffer, int size) {
    static const struct {
        unsigned dialog;
        const char* english;
        const char* own;
    } kTexts[] = {{1000, "Select Dropout color", "Farbe ausfiltern"},
                  {1000, "&Apply", "&Anwenden"},
                  {1021, "Color %d", "Farbe %d"},
                  {1021, "&Dropout", "&Ausfiltern"}};
    if (!text || size <= 0) return 0;
    for (const auto& t : kTexts) {
        if (t.dialog == dialogId && std::strcmp(t.english, text) == 0)
            return std::snprintf(buffer, static_cast<size_t>(size), "%s", t.own);
    }
    return 0;
}
