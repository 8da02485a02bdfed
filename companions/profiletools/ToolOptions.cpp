/*
 * Reads the tools' command lines with a small option scanner and blanks passwords in the process's
 * arguments. GetWideOpt returns one option per call and keeps its place and the option's argument
 * in g_WideOpt, so a scan must begin with ResetWideOpt and two scans cannot be interleaved.
 * ParseWith drives it for both tools and stops at the first error. HidePasswordArguments runs the
 * same scanner, so it finds passwords by the same rules as the parsers.
 */
#include "companions/profiletools/ToolOptions.h"

#include "companions/profiletools/ProfileArchive.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <cstring>

namespace profiletools {

WideOptState g_WideOpt;

void ResetWideOpt() { g_WideOpt = WideOptState{}; }

char16_t GetWideOpt(int argc, const char16_t* const* argv, const char16_t* optString) {
    WideOptState& s = g_WideOpt;
    s.argument.clear();
    // Position 1 means that a new word begins. A lone "-" and "--" hold no options, and "--" does
    // not end the scan: options after it are still read.
    if (s.position == 1) {
        if (s.index >= argc) return kOptEnd;
        const std::u16string_view arg = argv[s.index];
        if (arg == u"--" || arg.size() < 2 || arg[0] != u'-') {
            ++s.index;
            return kOptNotAnOption;
        }
    }
    const std::u16string_view arg = argv[s.index];
    const char16_t c = arg[static_cast<std::size_t>(s.position)];
    const std::u16string_view opts = optString;
    // The colon is only a mark in the option string, so "-:" is an unknown option.
    const std::size_t at = c == u':' ? std::u16string_view::npos : opts.find(c);
    // In "-zm" the z moves position to 2 in the same word; after the m it reaches 3, the word's
    // length, and the scan goes to the next word.
    auto nextCharacter = [&] {
        if (static_cast<std::size_t>(++s.position) >= arg.size()) {
            ++s.index;
            s.position = 1;
        }
    };
    if (at == std::u16string_view::npos) {
        nextCharacter();
        return kOptUnknown;
    }
    if (at + 1 < opts.size() && opts[at + 1] == u':') {
        // The rest of this argument, else the whole next one.
        const std::size_t rest = static_cast<std::size_t>(s.position) + 1;
        // "-fabc" gives "abc" at offset 2 of the same word, and "-f abc" gives the next word at
        // offset 0. That word is taken whatever it begins with, so "-p -m" makes "-m" the
        // password.
        s.position = 1;
        if (rest < arg.size()) {
            s.argument = std::u16string(arg.substr(rest));
            s.argumentIndex = s.index;
            s.argumentOffset = rest;
            ++s.index;
        } else if (s.index + 1 < argc) {
            s.argument = argv[s.index + 1];
            s.argumentIndex = s.index + 1;
            s.argumentOffset = 0;
            s.index += 2;
        } else {
            ++s.index;
            return kOptUnknown;
        }
        return c;
    }
    nextCharacter();
    return c;
}

namespace {

int TakePath(std::optional<std::u16string>& out) {
    if (g_WideOpt.argument.size() >= KDA_MAX_PATH) return PTR_PATH_TOO_LONG;
    out = g_WideOpt.argument;
    return PTR_SUCCESS;
}

// Reads every option with apply(c) giving a code for each; 0xFFFE is
// passed over.
template <class Apply>
int ParseWith(int argc, const char16_t* const* argv, const char16_t* optString, Apply apply) {
    ResetWideOpt();
    for (;;) {
        const char16_t c = GetWideOpt(argc, argv, optString);
        if (c == kOptEnd) return PTR_SUCCESS;
        if (c == kOptNotAnOption) continue;
        if (c == kOptUnknown) return PTR_BAD_COMMAND_PARAMETER;
        if (const int rc = apply(c)) return rc;
    }
}

}  // namespace

int ParseImportOptions(int argc, const char16_t* const* argv, ImportOptions& o) {
    return ParseWith(argc, argv, kImportOptionString, [&](char16_t c) {
        switch (c) {
            case u'f': return TakePath(o.archivePath);
            case u'i': o.information = true; break;
            // The last of -i, -l, -h and -a decides: "-i -l" imports with mode 2, while "-l -i"
            // shows the information.
            case u'l': o.mode = 2; o.information = false; break;
            case u'h': o.mode = 3; o.information = false; break;
            case u'a': o.mode = 4; o.information = false; break;
            case u'm': o.messageBoxes = false; break;
            case u'p': o.password = g_WideOpt.argument; break;
            case u'z': o.permissionCheck = false; break;
            // The scanner returns only letters of the option string, and each has a case above;
            // this catches a letter added there without one.
            default: return static_cast<int>(PTR_BAD_COMMAND_PARAMETER);
        }
        return static_cast<int>(PTR_SUCCESS);
    });
}

int ParseExportOptions(int argc, const char16_t* const* argv, ExportOptions& o) {
    return ParseWith(argc, argv, kExportOptionString, [&](char16_t c) {
        switch (c) {
            case u'f': return TakePath(o.archivePath);
            // An empty argument sets an empty description, which is not the same as none.
            case u'c': o.description = g_WideOpt.argument; break;
            case u'o': o.overwrite = true; break;
            case u'm': o.messageBoxes = false; break;
            case u'p': o.password = g_WideOpt.argument; break;
            case u'z': o.permissionCheck = false; break;
            default: return static_cast<int>(PTR_BAD_COMMAND_PARAMETER);
        }
        return static_cast<int>(PTR_SUCCESS);
    });
}

void HidePasswordArguments(int argc, char** argv, const char16_t* optString) {
    const WideArguments args(argc, argv);
    ResetWideOpt();
    // Unlike ParseWith, this scan goes on after an unknown option, so a -p behind it is blanked
    // too.
    for (char16_t c; (c = GetWideOpt(args.count(), args.pointers.data(), optString)) != kOptEnd;) {
        if (c != u'p') continue;
        const int index = g_WideOpt.argumentIndex;
        const std::size_t length = std::strlen(argv[index]);
        // argumentOffset counts UTF-16 units but argv holds bytes: in "-épabc" the password begins
        // at unit 3 and byte 4. The minimum keeps the offset within the word where invalid bytes
        // became longer replacement characters.
        const std::size_t offset = std::min(
            length, plat::Utf16ToUtf8(args.texts[index].substr(0, g_WideOpt.argumentOffset)).size());
        std::memset(argv[index] + offset, 0, length - offset);
    }
    ResetWideOpt();
}

WideArguments::WideArguments(int argc, const char* const* argv) {
    for (int i = 0; i < argc; ++i) texts.push_back(plat::Utf8ToUtf16(argv[i] ? argv[i] : ""));
    // Pointers are taken only once texts is complete: while it grows its strings may move, and a
    // short string keeps its characters inside the moved object.
    for (const std::u16string& t : texts) pointers.push_back(t.c_str());
}

}  // namespace profiletools
