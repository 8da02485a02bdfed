// The command lines of both tools: options, their arguments, words that are
// no options, and the errors.
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ToolOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace profiletools;

namespace {

// Parses the words after the program name.
template <class Options, class Parse>
int ParseWords(Parse parse, const std::vector<std::string>& words, Options& options) {
    // The program name fills index 0, so the parser sees the words from index 1 on. The pointers
    // borrow from words, which outlives the call.
    std::vector<const char*> argv{"tool"};
    for (const auto& w : words) argv.push_back(w.c_str());
    // Holds the UTF-16 form of the words and has to live until parse returns. The callers read the
    // options after it is gone.
    const WideArguments args(static_cast<int>(argv.size()), argv.data());
    return parse(args.count(), args.pointers.data(), options);
}
int ParseImport(const std::vector<std::string>& words, ImportOptions& o) { return ParseWords(ParseImportOptions, words, o); }
int ParseExport(const std::vector<std::string>& words, ExportOptions& o) { return ParseWords(ParseExportOptions, words, o); }

std::string Text(const std::optional<std::u16string>& s) {
    return s ? std::string(s->begin(), s->end()) : std::string("<none>");
}

}  // namespace

TEST(ImportOptions, EveryOptionAndTheLastModeWins) {
    // Each row gives the words, the expected return code and every option field. The rows with
    // errors pin the fields too: options read before the bad one keep their effect, so -m -x fails
    // with the boxes already off. The modes are 2 for -l, 3 for -h and 4 for -a, with 1 when none
    // is given. A mode option also clears information: -i -a ends with it false, -a -i with it
    // true. A path of 259 characters passes, while 260 fails and leaves the path unset.
    const struct {
        std::vector<std::string> words;
        int code;
        std::string path;
        int mode;
        bool information, boxes, check;
        std::string password;
    } cases[] = {
        {{}, 0, "<none>", 1, false, true, true, "<none>"},
        {{"-i"}, 0, "<none>", 1, true, true, true, "<none>"},  // -i alone: no archive, the window opens
        {{"-f", "a.kda", "-i", "-a"}, 0, "a.kda", 4, false, true, true, "<none>"},
        {{"-f", "a.kda", "-a", "-i"}, 0, "a.kda", 4, true, true, true, "<none>"},
        {{"-l", "-f", "a.kda"}, 0, "a.kda", 2, false, true, true, "<none>"},
        {{"-h", "-l", "-h", "-fa.kda"}, 0, "a.kda", 3, false, true, true, "<none>"},
        // The installer's line.
        {{"-a", "-m", "-z", "-f", "C:\\Temp\\set.kda"}, 0, "C:\\Temp\\set.kda", 4, false, false, false, "<none>"},
        {{"-mz", "-p", "secret", "-f", "a.kda"}, 0, "a.kda", 1, false, false, false, "secret"},
        {{"-psecret"}, 0, "<none>", 1, false, true, true, "secret"},
        // Words that are no options, a lone hyphen and "--" are passed over.
        {{"word", "-", "--", "-f", "a.kda", "tail"}, 0, "a.kda", 1, false, true, true, "<none>"},
        {{"-x"}, PTR_BAD_COMMAND_PARAMETER, "<none>", 1, false, true, true, "<none>"},
        {{"-m", "-x"}, PTR_BAD_COMMAND_PARAMETER, "<none>", 1, false, false, true, "<none>"},
        {{"-c", "x"}, PTR_BAD_COMMAND_PARAMETER, "<none>", 1, false, true, true, "<none>"},  // an exporter option
        {{"-m", "-p"}, PTR_BAD_COMMAND_PARAMETER, "<none>", 1, false, false, true, "<none>"},
        {{"-f"}, PTR_BAD_COMMAND_PARAMETER, "<none>", 1, false, true, true, "<none>"},
        {{"-:"}, PTR_BAD_COMMAND_PARAMETER, "<none>", 1, false, true, true, "<none>"},
        {{"-f", std::string(260, 'p')}, PTR_PATH_TOO_LONG, "<none>", 1, false, true, true, "<none>"},
        {{"-f", std::string(259, 'p')}, 0, std::string(259, 'p'), 1, false, true, true, "<none>"},
    };
    for (const auto& c : cases) {
        std::string line;
        // Cut to 20 characters a word, so the rows with very long paths keep a readable trace.
        for (const auto& w : c.words) line += w.substr(0, 20) + " ";
        SCOPED_TRACE(line);
        ImportOptions o;
        // ParseWords calls no reset itself, so a row that follows one stopped by an error also
        // shows that parsing starts from the first word again.
        EXPECT_EQ(ParseImport(c.words, o), c.code);
        EXPECT_EQ(Text(o.archivePath), c.path);
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.information, c.information);
        EXPECT_EQ(o.messageBoxes, c.boxes);
        EXPECT_EQ(o.permissionCheck, c.check);
        EXPECT_EQ(Text(o.password), c.password);
    }
}

TEST(ExportOptions, EveryOption) {
    ExportOptions o;
    ASSERT_EQ(ParseExport({"-c", "Office set", "-o", "-m", "-z", "-p", "pw", "-f", "out.kda"}, o), PTR_SUCCESS);
    EXPECT_EQ(Text(o.description), "Office set");
    EXPECT_EQ(Text(o.archivePath), "out.kda");
    EXPECT_EQ(Text(o.password), "pw");
    EXPECT_TRUE(o.overwrite);
    EXPECT_FALSE(o.messageBoxes);
    EXPECT_FALSE(o.permissionCheck);

    // An empty -c text is a description of its own; no -c is none.
    ExportOptions empty;
    ASSERT_EQ(ParseExport({"-c", ""}, empty), PTR_SUCCESS);
    EXPECT_EQ(Text(empty.description), "");
    ExportOptions none;
    ASSERT_EQ(ParseExport({"-f", "x.kda"}, none), PTR_SUCCESS);
    EXPECT_EQ(Text(none.description), "<none>");
    EXPECT_FALSE(none.overwrite);

    // The importer's -i and -a are errors here, as is -c without its text. The first list spells
    // out its type because the loop deduces the element type from it; a bare braced list gives
    // nothing to deduce from.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"-i"}, {"-c"}, {"-a"}}) {
        ExportOptions b;
        EXPECT_EQ(ParseExport(bad, b), PTR_BAD_COMMAND_PARAMETER) << bad[0];
    }
}

TEST(WideOptions, ScannerStateAcrossGroupedOptions) {
    // Covers two letters in one word, an argument joined to its letter, a plain word between
    // options, and an argument in the word after.
    const char16_t* argv[] = {u"tool", u"-ab", u"-cvalue", u"plain", u"-c", u"next"};
    // The scan position lives in the global g_WideOpt, so what an earlier parse left there must be
    // cleared first.
    ResetWideOpt();
    // The colon marks c as taking an argument; a and b take none.
    const char16_t* opts = u"abc:";
    EXPECT_EQ(GetWideOpt(6, argv, opts), u'a');
    EXPECT_EQ(GetWideOpt(6, argv, opts), u'b');
    EXPECT_EQ(GetWideOpt(6, argv, opts), u'c');
    EXPECT_EQ(g_WideOpt.argument, u"value");
    // A plain word is reported and stepped over, and the scan goes on to the options behind it.
    EXPECT_EQ(GetWideOpt(6, argv, opts), kOptNotAnOption);
    EXPECT_EQ(GetWideOpt(6, argv, opts), u'c');
    EXPECT_EQ(g_WideOpt.argument, u"next");
    EXPECT_EQ(GetWideOpt(6, argv, opts), kOptEnd);
}

TEST(WideOptions, PasswordsAreBlankedInTheProcessArguments) {
    const struct {
        std::vector<std::string> words;
        const char16_t* optString;
        // The words expected afterwards, one for each entry of words and never longer than it.
        std::vector<std::string> after;
    } cases[] = {
        {{"-m", "-p", "Secret1", "-f", "a.kda"}, kImportOptionString, {"-m", "-p", "", "-f", "a.kda"}},
        {{"-mpSecret1", "-z"}, kImportOptionString, {"-mp", "-z"}},
        {{"-c", "-p", "-p", "Früh1"}, kExportOptionString, {"-c", "-p", "-p", ""}},  // -c takes the first -p
        {{"-p", "one", "-pt\xC3\xA9two"}, kExportOptionString, {"-p", "", "-p"}},
        {{"-\xC3\xA9pSecret9"}, kImportOptionString, {"-\xC3\xA9p"}},  // found by its place in UTF-16
        {{"-f", "Secret1", "Secret1"}, kImportOptionString, {"-f", "Secret1", "Secret1"}},  // no -p: unchanged
        {{"-p"}, kImportOptionString, {"-p"}},  // no argument to blank
    };
    for (const auto& c : cases) {
        // The words are blanked in place, so they need writable storage. The pointers are taken
        // only once the vector is complete, since growing it could move the strings.
        std::vector<std::string> storage{"tool"};
        storage.insert(storage.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(s.data());
        HidePasswordArguments(static_cast<int>(argv.size()), argv.data(), c.optString);
        // Each word as it is now, to its old end: a blanked password leaves
        // nothing of itself behind the word's new end either.
        std::vector<std::string> seen, expected;
        // Writing through the pointers leaves each string's size() as it was, so it still gives
        // the old length. For "-mpSecret1" ten bytes are compared: "-mp" and seven zero bytes.
        // Starting at 1 skips the program name, hence the i - 1 into after.
        for (std::size_t i = 1; i < argv.size(); ++i) {
            seen.emplace_back(argv[i], storage[i].size());
            const std::string& now = c.after[i - 1];
            expected.push_back(now + std::string(storage[i].size() - now.size(), '\0'));
        }
        EXPECT_EQ(seen, expected) << c.words[0];
        EXPECT_EQ(g_WideOpt.index, 1);  // the parser starts afresh after it
    }
}
