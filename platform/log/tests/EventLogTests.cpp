#include "platform/base/Errors.h"
#include "platform/log/EventLog.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

using namespace plat;

namespace {

size_t LineCount(const std::string& path) {
    const std::string text = test::ReadFile(path);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A long text with the characters that could break a line-based record.
std::string WriterText(const std::string& tag, int index) {
    return tag + "#" + std::to_string(index) + "\t\n\\" + std::string(6000, tag[0]) + "\r\n";
}

}  // namespace

TEST(EventLog, RecordsRoundTripWithAwkwardStrings) {
    HANDLE src = RegisterEventSource(nullptr, "Kvrtwain");
    ASSERT_NE(src, nullptr);
    const char* strings[] = {
        "[Command] : Inquiry\n  Status = 1\n",
        "tab\there\\t and a backslash \\ and \\n literal",
        "",
        "\x01\x1f\x7f control bytes, CR\r, UTF-8 \xE6\x97\xA5\xE6\x9C\xAC",
    };
    const unsigned char raw[] = {0x00, 0x0A, 0x09, 0xFF, 0x5C};
    ASSERT_TRUE(ReportEvent(src, EVENTLOG_WARNING_TYPE, 3, 0x800200C8u, nullptr, 4, sizeof raw, strings, raw));
    const WCHAR* wide[] = {u"Log Start  : \u65E5"};
    ASSERT_TRUE(ReportEvent(src, EVENTLOG_INFORMATION_TYPE, 0, 0x40020001u, nullptr, 1, 0, wide, nullptr));
    ASSERT_TRUE(ReportEvent(src, EVENTLOG_ERROR_TYPE, 0, 7, nullptr, 0, 0, static_cast<const char**>(nullptr), nullptr));
    EXPECT_TRUE(DeregisterEventSource(src));

    const auto records = ReadEventLog();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(LineCount(EventLogPath()), 3u) << "one line per record, whatever the strings hold";

    const EventLogRecord& r = records[0];
    EXPECT_EQ(r.recordNumber, 1u);
    EXPECT_EQ(r.source, "Kvrtwain");
    EXPECT_EQ(r.eventType, EVENTLOG_WARNING_TYPE);
    EXPECT_EQ(r.category, 3);
    EXPECT_EQ(r.eventId, 0x800200C8u);
    EXPECT_EQ(r.processId, static_cast<DWORD>(getpid()));
    EXPECT_EQ(r.timeWritten.size(), 24u);
    ASSERT_EQ(r.strings.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.strings[i], strings[i]) << i;
    EXPECT_EQ(r.data, std::vector<uint8_t>(raw, raw + sizeof raw));

    EXPECT_EQ(records[1].strings, std::vector<std::string>{"Log Start  : \xE6\x97\xA5"});
    EXPECT_EQ(records[1].eventId, 0x40020001u);
    EXPECT_TRUE(records[1].data.empty());
    EXPECT_EQ(records[2].recordNumber, 3u);
    EXPECT_TRUE(records[2].strings.empty());
}

TEST(EventLog, InvalidCallsFailAndWriteNothing) {
    EXPECT_EQ(RegisterEventSource(nullptr, ""), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegisterEventSource(static_cast<const char*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegisterEventSource("\\\\otherhost", "Kvrtwain"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

    HANDLE src = RegisterEventSource(nullptr, "Kvrtwain");
    HANDLE closed = RegisterEventSource(nullptr, "Other");
    ASSERT_TRUE(src && closed);
    ASSERT_TRUE(DeregisterEventSource(closed));

    const char* one[] = {"x"};
    const char* withNull[] = {"x", nullptr};
    const unsigned char raw[] = {1};
    const struct {
        const char* what;
        HANDLE h;
        WORD type;
        WORD count;
        const char* const* strings;
        DWORD dataSize;
        const void* data;
        DWORD error;
    } cases[] = {
        {"null handle", nullptr, EVENTLOG_ERROR_TYPE, 1, one, 0, nullptr, ERROR_INVALID_HANDLE},
        {"deregistered handle", closed, EVENTLOG_ERROR_TYPE, 1, one, 0, nullptr, ERROR_INVALID_HANDLE},
        {"made-up handle", reinterpret_cast<HANDLE>(0x1234), EVENTLOG_ERROR_TYPE, 1, one, 0, nullptr,
         ERROR_INVALID_HANDLE},
        {"unknown type", src, 3, 1, one, 0, nullptr, ERROR_INVALID_PARAMETER},
        {"strings missing", src, EVENTLOG_ERROR_TYPE, 1, nullptr, 0, nullptr, ERROR_INVALID_PARAMETER},
        {"null string", src, EVENTLOG_ERROR_TYPE, 2, withNull, 0, nullptr, ERROR_INVALID_PARAMETER},
        {"data missing", src, EVENTLOG_ERROR_TYPE, 1, one, 4, nullptr, ERROR_INVALID_PARAMETER},
        {"data size 0 ignores data", src, EVENTLOG_ERROR_TYPE, 0, nullptr, 0, raw, ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SetLastError(ERROR_SUCCESS);
        const BOOL ok = ReportEvent(c.h, c.type, 0, 1, nullptr, c.count, c.dataSize, c.strings, c.data);
        EXPECT_EQ(ok, c.error == ERROR_SUCCESS ? TRUE : FALSE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(ReadEventLog().size(), 1u) << "only the valid report is written";

    EXPECT_TRUE(DeregisterEventSource(src));
    EXPECT_FALSE(DeregisterEventSource(src));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Child role: reports count entries, each with one long awkward string.
KORVANE_CHILD_ROLE(evtwriter) {
    if (args.size() != 2) return 2;
    const std::string& tag = args[0];
    const int count = std::stoi(args[1]);
    HANDLE src = RegisterEventSource(nullptr, ("Writer" + tag).c_str());
    if (!src) return 3;
    for (int i = 0; i < count; ++i) {
        const std::string text = WriterText(tag, i);
        const char* strings[] = {text.c_str()};
        if (!ReportEvent(src, EVENTLOG_INFORMATION_TYPE, 0, static_cast<DWORD>(i), nullptr, 1, 0, strings, nullptr))
            return 4;
    }
    DeregisterEventSource(src);
    return 0;
}

TEST(EventLog, TwoProcessesWritingAtOnceLoseNothingAndInterleaveNoRecord) {
    constexpr int kCount = 300;
    const std::string tags[] = {"A", "B"};
    std::vector<pid_t> children;
    for (const auto& tag : tags) {
        const std::string exe = test::SelfExe();
        const std::string countText = std::to_string(kCount);
        std::vector<std::string> argvStore = {exe, "--korvane-child", "evtwriter", tag, countText};
        std::vector<char*> argv;
        for (auto& a : argvStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    const auto records = ReadEventLog();
    ASSERT_EQ(records.size(), 2u * kCount);
    EXPECT_EQ(LineCount(EventLogPath()), 2u * kCount);
    int next[2] = {0, 0};
    for (const auto& r : records) {
        const int w = r.source == "WriterA" ? 0 : r.source == "WriterB" ? 1 : -1;
        ASSERT_GE(w, 0) << r.source;
        // Each writer's entries arrive whole and in its own order.
        EXPECT_EQ(r.eventId, static_cast<DWORD>(next[w]));
        ASSERT_EQ(r.strings.size(), 1u);
        EXPECT_EQ(r.strings[0], WriterText(tags[w], next[w]));
        ++next[w];
    }
    EXPECT_EQ(next[0], kCount);
    EXPECT_EQ(next[1], kCount);
}
