// Writes the data source's default setting documents, the ones the Windows
// set-up leaves in the installation folder: the source is opened on the
// simulated scanner's default device (or the model given), in a state root
// that has never seen the driver, and what it holds right after the open
// (its capability defaults) is written with its own document writer. Run by
// the build on the source of build/bin, while no default document lies
// beside it (else the source would apply that one at the open).
//
//   kvr_default_documents <state folder> <base path> [<simulated model>]
//
// writes <base path>_0409.xml, the form of every language but Japanese, and
// <base path>.xml, the Japanese form. The source takes some defaults from the
// user's locale (the paper size of the region, the language): the form of
// many languages holds only what the source gives alike in two of them, so
// that those settings keep the user's own defaults where the document is
// applied. The state folder is emptied first and removed at the end. Exit
// code 0, or 1 with the reason on stderr.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/SettingDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& why) {
    std::fprintf(stderr, "kvr_default_documents: %s\n", why.c_str());
    return 1;
}

TW_IDENTITY Application(TW_UINT32 id) {
    TW_IDENTITY a{};
    a.Id = id;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(a.Manufacturer, "Korvane");
    std::strcpy(a.ProductFamily, "Set-up");
    std::strcpy(a.ProductName, "Default documents");
    return a;
}

// One language form: the suffix of its document, and the user's locales the
// source is opened in (two for the form of many languages, which then holds
// what both give alike).
struct Form {
    const char* suffix;
    std::vector<const char*> locales;
};
const Form kForms[] = {{"_0409.xml", {"en_US.UTF-8", "de_DE.UTF-8"}}, {".xml", {"ja_JP.UTF-8"}}};

// Opens the source on the model in a new state root below `state` and writes
// its document to `path`. "" on success, else the reason.
std::string WriteDocument(const char* locale, const char* model, const fs::path& state, const std::string& path) {
    std::error_code ec;
    const fs::path root = state / locale;
    fs::remove_all(root, ec);
    fs::create_directories(root / "simscanner", ec);
    if (ec) return "cannot create " + root.string();
    // The simulated scanner's one device is of that model.
    if (model && !(std::ofstream(root / "simscanner/devices.ini")
                   << "[Devices]\nCount=1\n[Device0]\nModel=" << model
                   << "\nFolder=device0\nInternalName=SimScanner-0000\n"))
        return "cannot write the simulated scanner's devices";
    ::setenv("KORVANE_ROOT", root.c_str(), 1);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_PAPER", "LANG"}) ::setenv(name, locale, 1);

    // The source's identity, asked as a manager lists sources: the source
    // takes the model of the attached scanner from the scanner id file.
    TW_IDENTITY listed{};
    if (DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &listed) != TWRC_SUCCESS)
        return "the source gave no identity";
    TW_IDENTITY app = Application(2), src{};
    auto ds = std::make_unique<CTWAINDS_Vondra>(app);
    if (ds->Initialize() != 0) return "the source found no device-control source";
    if (ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src) != TWRC_SUCCESS)
        return std::string("the source did not open on ") + listed.ProductName;
    int warning = 0;
    const uint32_t written = GetCustomDSDataFromFile(ds.get(), path.c_str(), &warning);
    ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
    ds.reset();
    if (written != 0) return "writing " + path + " failed with " + std::to_string(written);
    // A default document that leaves a setting out would leave it as it is
    // wherever the document is applied.
    if (warning != 0) return "the source left settings out of " + path;
    return {};
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The top-level pieces of a document as the writer lays it out (no white
// space): the head up to the first setting, then each `capability` and
// `chgdir` element, the last one with the closing tag of the root.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<size_t> starts{0};
    for (const char* tag : {"<capability>", "<chgdir>"})
        for (size_t at = text.find(tag, 1); at != std::string::npos; at = text.find(tag, at + 1)) starts.push_back(at);
    std::sort(starts.begin(), starts.end());
    starts.push_back(text.size());
    std::vector<std::string> pieces;
    for (size_t i = 0; i + 1 < starts.size(); ++i) pieces.push_back(text.substr(starts[i], starts[i + 1] - starts[i]));
    return pieces;
}

// Keeps in `kept` the settings that `other` holds alike; the layout of the
// two (head, sections, settings) must be the same. "" or the reason.
std::string KeepCommonSettings(std::string& kept, const std::string& other) {
    const std::vector<std::string> a = Pieces(kept), b = Pieces(other);
    if (a.size() != b.size()) return "the documents of two locales differ in their layout";
    std::string out;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) {
            out += a[i];
            continue;
        }
        const bool setting = a[i].rfind("<capability>", 0) == 0 && b[i].rfind("<capability>", 0) == 0 &&
                             a[i].substr(0, a[i].find("</name>")) == b[i].substr(0, b[i].find("</name>"));
        if (!setting) return "the documents of two locales differ in their layout";
        // The closing tag of the root stays.
        const size_t end = a[i].find("</Capabilities>");
        if (end != std::string::npos) out += a[i].substr(end);
    }
    kept = out;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4)
        return Fail("usage: kvr_default_documents <state folder> <base path> [<simulated model>]");
    const fs::path state = argv[1];
    const std::string base = argv[2];
    const char* model = argc == 4 ? argv[3] : nullptr;
    std::error_code ec;
    fs::remove_all(state, ec);
    for (const Form& form : kForms) {
        const std::string path = base + form.suffix;
        std::string text;
        for (const char* locale : form.locales) {
            const std::string written = (state / (std::string(locale) + ".xml")).string();
            const std::string why = WriteDocument(locale, model, state, written);
            if (!why.empty()) return Fail(why);
            if (text.empty()) {
                text = ReadText(written);
            } else if (const std::string differ = KeepCommonSettings(text, ReadText(written)); !differ.empty()) {
                return Fail(differ);
            }
        }
        if (text.rfind("<Capabilities>", 0) != 0) return Fail("the source wrote no document");
        // Written whole or not at all, so that a reader never meets a part.
        const std::string partial = path + ".new";
        if (!(std::ofstream(partial, std::ios::binary | std::ios::trunc) << text))
            return Fail("cannot write " + partial);
        fs::rename(partial, path, ec);
        if (ec) return Fail("cannot write " + path);
    }
    fs::remove_all(state, ec);
    return 0;
}
