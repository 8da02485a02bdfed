// A stand-in language resource library: the tests copy it under the names
// that scanctl's language lookup tries. It gives a few of scanctl's texts in
// its own words and no other text.
#include <cstdio>

#define LANGUAGE_EXPORT extern "C" __attribute__((visibility("default")))

LANGUAGE_EXPORT int KorvaneLanguageLibrary() { return 1; }

LANGUAGE_EXPORT int KvrtwLoadString(unsigned id, char* buffer, int size) {
    const char* text = nullptr;
    switch (id) {
    case 51: text = "Allgemeiner Fehler der Antwort auf DAT_IMAGENATIVEXFER. (Intern)"; break;
    case 128: text = "Eine unzul\xC3\xA4ssige Folge von DG DAT MSG wurde angegeben."; break;
    case 4001: text = "Der Eingabewert liegt au\xC3\x9F" "erhalb des Bereichs."; break;
    default: return 0;
    }
    if (size <= 0) return 0;
    return std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
}
