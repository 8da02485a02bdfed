/*
 * Creates a log folder named after the process id on first use, points the logger at a file inside
 * it and deletes the folder when the process ends normally. The log readers, the directory search
 * and the reset all reach that folder through one shared object. For each test the fixture empties
 * the folder, restores the log settings and initialises the library, then undoes the test settings
 * before ending the library's use.
 */
#include "pipeline/OnxipCommon/tests/TestEnv.h"

#include "pipeline/OnxipCommon/OnxipCommonTesting.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include "platform/kernel/Process.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace onxtest {

namespace {

struct LogPlace {
    std::string folder;
    std::string file;
    LogPlace() {
        folder = (fs::temp_directory_path() / ("onxipcommon-tests-" + std::to_string(plat::GetCurrentProcessId())))
                     .string();
        fs::create_directories(folder);
        file = folder + "/OnxipCore.log";
        OnxLogInit(file.c_str(), 10);
    }
    ~LogPlace() {
        // With an error_code a failed removal is ignored; the throwing overload would end the
        // process from inside a destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

LogPlace& Place() {
    static LogPlace place;
    return place;
}

}  // namespace

const std::string& LogFolder() { return Place().folder; }
const std::string& LogFile() { return Place().file; }

std::string ReadLog() {
    // Binary mode keeps the "\r\n" pairs that LogLines splits on. A file that cannot be opened
    // reads as empty text.
    std::ifstream in(LogFile(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    const std::string text = ReadLog();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // Text after the last "\r\n" still counts as a line, but a closing "\r\n" adds no empty
        // one: "a\r\nb" and "a\r\nb\r\n" both give a and b.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool MatchFrom(const char* t, const char* p) {
    for (; *p; ++p) {
        if (*p == '*') {
            // Tries the empty run first and goes on up to the terminating null, so a '*' at the
            // end of a pattern matches too.
            for (const char* k = t;; ++k) {
                if (MatchFrom(k, p + 1)) return true;
                if (!*k) return false;
            }
        }
        if (*p == '@') {
            if (!IsHex(*t)) return false;
            // Takes one more digit each time the rest fails to match: for "1AB" against "@B", '1'
            // alone fails, then "1A" leaves "B", which matches.
            while (IsHex(*t)) {
                if (MatchFrom(t + 1, p + 1)) return true;
                ++t;
            }
            return false;
        }
        if (*p == '#' ? !(*t >= '0' && *t <= '9') : *t != *p) return false;
        ++t;
    }
    return *t == '\0';
}

}  // namespace

bool Matches(const std::string& text, const std::string& pattern) {
    // An embedded null would end the C string early and let a mere prefix match, so such text is
    // refused first.
    return text.find('\0') == std::string::npos && MatchFrom(text.c_str(), pattern.c_str());
}

bool IsLogLine(const std::string& line, std::string* message) {
    static const std::string kHead = "####/##/## ##:##:##.###, 0x@, 0x@, ";
    // The head ends at the third ", "; the message is the rest.
    size_t pos = 0;
    // Stopping at the third separator leaves later ones in the message: a line ending in ", 0x20,
    // a, b" gives "a, b".
    for (int i = 0; i < 3 && pos != std::string::npos; ++i) {
        pos = line.find(", ", pos);
        if (pos != std::string::npos) pos += 2;
    }
    if (pos == std::string::npos || !Matches(line.substr(0, pos), kHead)) return false;
    if (message) *message = line.substr(pos);
    return true;
}

std::vector<std::string> FilesEndingWith(const std::string& suffix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(LogFolder())) {
        const std::string name = e.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(e.path().string());
    }
    return out;
}

void ResetLog() {
    Place();
    OnxLogTerm();  // lets go of the kept log file before it is removed
    for (const auto& e : fs::directory_iterator(LogFolder())) fs::remove(e.path());
    OnxLogInit(nullptr, 10);  // initialised again; the name stays
    OnxLogSetFileSizeMB(10);
    OnxLogSetMode(1);
    OnxLogSetMask(ONXLOG_DEFAULT_MASK);
}

void OnxipCommonTest::SetUp() {
    ResetLog();
    OnxipCommonInit(nullptr);
}

// GoogleTest also calls this after a failed ASSERT in the test body, so a test that stops early
// does not pass its shortage or limits on.
void OnxipCommonTest::TearDown() {
    onxip::testing::SetMemoryShortage(false);
    onxip::testing::SetRetryTimeLimit(0);
    OnxipCommonSetPoolLimits(0, 0);
    OnxipCommonTerm(1);
}

}  // namespace onxtest
