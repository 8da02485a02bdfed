// A language resource library for scanprobe's tests: text 109 and a few of
// the main dialog's texts in its own words, nothing else.
#include <cstdio>
#include <cstring>

extern "C" __attribute__((visibility("default"))) int ScanProbeLoadString(unsigned id, char* buffer, int size) {
    if (id != 109 || size <= 0) return 0;
    return std::snprintf(buffer, static_cast<size_t>(size), "%s", "[SP01016E]\n\nKein Papier im Einzug.");
}

extern "C" __attribute__((visibility("default"))) int ScanProbeLoadDialogText(unsigned dialogId, const char* text,
                                                                              char* buffer, int size) {
    static const struct {
        unsigned dialog;
        const char* english;
        const char* own;
    } kTexts[] = {{102, "Scan...", "Scannen..."}, {102, "No Compression", "Keine Kompression"}};
    if (!text || size <= 0) return 0;
    for (const auto& t : kTexts) {
        if (t.dialog == dialogId && std::strcmp(t.english, text) == 0)
            return std::snprintf(buffer, static_cast<size_t>(size), "%s", t.own);
    }
    return 0;
}
