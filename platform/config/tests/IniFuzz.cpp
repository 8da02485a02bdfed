// Fuzz target for the profile (INI) reader: the input is a profile file. It
// is read through the GetPrivateProfile* functions, then written once with a
// bad name (refused, file unchanged) and once with a good key, after which
// every value read before reads the same and the new one reads back.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace plat;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "ini fuzz: %s\n", what);
    std::abort();
}

std::vector<std::string> List(const std::vector<char>& buf, DWORD n) {
    std::vector<std::string> out;
    for (DWORD i = 0; i < n;) {
        std::string s(buf.data() + i);
        out.push_back(s);
        i += static_cast<DWORD>(s.size()) + 1;
    }
    return out;
}

// Every section's keys with their values, as the reader gives them.
std::map<std::string, std::string> Read(const std::string& file, size_t room, std::vector<std::string>& sections) {
    std::vector<char> buf(room);
    const DWORD size = static_cast<DWORD>(buf.size());
    sections = List(buf, GetPrivateProfileSectionNames(buf.data(), size, file.c_str()));
    std::map<std::string, std::string> values;
    for (const auto& s : sections) {
        GetPrivateProfileSection(s.c_str(), buf.data(), size, file.c_str());
        for (const auto& k : List(buf, GetPrivateProfileString(s.c_str(), nullptr, "", buf.data(), size, file.c_str()))) {
            GetPrivateProfileInt(s.c_str(), k.c_str(), 7, file.c_str());
            GetPrivateProfileString(s.c_str(), k.c_str(), "", buf.data(), size, file.c_str());
            values.emplace("[" + s + "]" + k, buf.data());  // the first of a repeated name counts
        }
    }
    return values;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = JoinPath(StateFolder("ProgramData"), "fuzz.ini");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const size_t room = 2 * size + 1024;
    std::vector<std::string> sections;
    const auto before = Read(file, room, sections);
    const std::string section = sections.empty() ? "KvFuzz" : sections.front();

    if (WritePrivateProfileString(section.c_str(), "bad=key", "v", file.c_str()) ||
        GetLastError() != ERROR_INVALID_PARAMETER)
        Fail("a key name with '=' was not refused");
    if (WritePrivateProfileString(section.c_str(), "k", "v\r\n[x]", file.c_str())) Fail("a value with CR LF was written");
    if (ReadAll(file) != bytes) Fail("a refused write changed the file");

    if (!WritePrivateProfileString(section.c_str(), "KvFuzzKey", "written", file.c_str())) Fail("a good write failed");
    auto after = Read(file, room + 64, sections);
    const std::string added = "[" + section + "]KvFuzzKey";
    auto it = after.find(added);
    if (it == after.end() || it->second != "written") Fail("the written value does not read back");
    for (const auto& [key, value] : before) {
        if (key == added) continue;
        auto now = after.find(key);
        if (now == after.end() || now->second != value) Fail("a write changed another value");
    }
    return 0;
}
