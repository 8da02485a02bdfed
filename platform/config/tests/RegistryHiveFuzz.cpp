// Fuzz target for the registry store's reader: the input is a hive file. It
// is read, enumerated and written back through the registry functions; what
// the store reads must come back the same after a rewrite, and a file it
// refuses must stay as it was.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace plat;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "hive fuzz: %s\n", what);
    std::abort();
}

std::string Hex(const BYTE* p, DWORD n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (DWORD i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The tree below a hive root as text, depth first without recursion.
// Keys whose names no path can spell ('\', NUL, over 255 bytes) are listed
// without their contents.
std::string Dump(HKEY root) {
    std::string out;
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        std::string path = pending.back();
        pending.pop_back();
        RegKey k;
        if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS)
            Fail("an enumerated key does not open");
        DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
        if (RegQueryInfoKey(k.get(), nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName,
                            &maxData, nullptr, nullptr) != ERROR_SUCCESS)
            Fail("RegQueryInfoKey");
        out += "K " + path + "\n";
        std::vector<char> name(std::max(maxSub, maxName) + 1);
        std::vector<BYTE> data(maxData + 1);
        for (DWORD i = 0; i < values; ++i) {
            DWORD nameLength = static_cast<DWORD>(name.size()), type = 0, size = static_cast<DWORD>(data.size());
            if (RegEnumValue(k.get(), i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
                Fail("RegEnumValue");
            out += "V " + std::string(name.data(), nameLength) + " " + std::to_string(type) + " " +
                   Hex(data.data(), size) + "\n";
        }
        for (DWORD i = 0; i < subKeys; ++i) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            if (RegEnumKeyEx(k.get(), i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                Fail("RegEnumKeyEx");
            std::string child(name.data(), nameLength);
            if (child.find_first_of(std::string("\\\0", 2)) != std::string::npos || child.size() > kRegMaxKeyNameLength)
                out += "N " + child + "\n";
            else
                pending.push_back(path.empty() ? child : path + "\\" + child);
        }
    }
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = JoinPath(StateFolder("registry/HKLM"), "hive.reg");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WriteAll(file, bytes);
    DWORD subKeys = 0;
    LONG e = RegQueryInfoKey(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr);
    if (e == ERROR_BADDB) {
        if (RegWriteDword(HKEY_LOCAL_MACHINE, "KvFuzzProbe", "v", 1) != ERROR_BADDB) Fail("a refused file was written");
        if (ReadAll(file) != bytes) Fail("a refused file changed");
        return 0;
    }
    if (e != ERROR_SUCCESS) Fail("RegQueryInfoKey of the root");

    const std::string before = Dump(HKEY_LOCAL_MACHINE);
    // A key that no input names makes the store rewrite the file twice.
    const char probe[] = "KvFuzzProbe\x7f";
    RegKey k;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, probe, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), &disposition) !=
        ERROR_SUCCESS)
        Fail("creating the probe key");
    k.reset();
    if (disposition != REG_CREATED_NEW_KEY) return 0;
    if (RegDeleteKey(HKEY_LOCAL_MACHINE, probe) != ERROR_SUCCESS) Fail("deleting the probe key");
    // The writing process keeps the tree it wrote; another hive reads the file afresh.
    WriteAll(JoinPath(StateFolder("registry/HKCU"), "hive.reg"), ReadAll(file));
    if (Dump(HKEY_CURRENT_USER) != before) Fail("the rewritten store reads differently");
    return 0;
}
