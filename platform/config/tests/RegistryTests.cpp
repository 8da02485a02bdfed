/*
 * Drives the registry functions and checks them from three sides: what the calls return, what
 * stands in the hive files under the test's state root, and what child processes read or write
 * there. The helpers create keys, set and query raw value bytes, and build the paths and file
 * texts that the tests plant behind the store's back. The fixture compares the number of open
 * handles before and after a test, so keys are held in RegKey or closed by hand. Expectations such
 * as a newly created key need a store that starts out without it.
 */
#include "ProcessHelper.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plat;

namespace {

// Six levels deep, so creating it also has to create the parents; CreateOpenAndClose then opens
// one of those by the shorter path.
const char kPad[] = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Maintenance\\Pad";

// The caller owns the returned handle and usually hands it straight to a RegKey. ASSERT_EQ needs a
// function that returns void, so a failure here is reported with its path and the test carries on
// with whatever handle came back.
HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &k, disposition),
              ERROR_SUCCESS)
        << path;
    return k;
}

// Passes exactly data.size() bytes, so a terminating NUL is stored only when the string holds one.
// That is why callers write std::string("Server\0", 7): without the length the constructor would
// stop at the NUL and give 6 bytes.
LONG Set(HKEY k, const char* name, DWORD type, const std::string& data) {
    return RegSetValueEx(k, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
}

// The value's type and bytes; empty type 0xFFFFFFFF when the query fails.
std::pair<DWORD, std::string> Query(HKEY k, const char* name) {
    // The first call has no buffer and just asks for type and size; the second fills a string of
    // that size. A null name asks for the default value.
    DWORD type = 0xFFFFFFFF, size = 0;
    if (RegQueryValueEx(k, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {0xFFFFFFFF, ""};
    std::string data(size, '\0');
    if (RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return {0xFFFFFFFF, ""};
    return {type, data};
}

// Also builds key paths: "a\\" repeated 513 times is a path of 513 levels with a trailing
// separator. The reserve keeps the strings of 200,000 repeats to one allocation.
std::string Repeat(const std::string& s, size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
}

// Key lines of the current store form for a chain of keys "a" n levels deep.
std::string Nested(size_t n) {
    // Levels count from 1, since 0 is the hive root. Nested(2) gives "K 1 a" and "K 2 a", the
    // second key lying inside the first; the caller puts the header line in front.
    std::string r;
    for (size_t i = 1; i <= n; ++i) r += "K " + std::to_string(i) + " a\n";
    return r;
}

// For "HKLM" this is registry/HKLM/hive.reg below the state root. Tests use it to plant a file or
// to compare its bytes without going through the registry functions.
std::string HiveFile(const char* hive) {
    return JoinPath(JoinPath(test::CurrentStateRoot(), std::string("registry/") + hive), "hive.reg");
}

// Catches leaked keys. The locals of a test body are destroyed before TearDown runs, so keys held
// in a RegKey are closed by then, while a raw HKEY has to be closed in the test. Comparing with
// the count from SetUp leaves handles opened earlier out of the result.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { handles_ = OpenHandleCount(); }
    void TearDown() override { EXPECT_EQ(OpenHandleCount(), handles_) << "a key was left open"; }
    size_t handles_ = 0;
};

TEST_F(Registry, CreateOpenAndClose) {
    // The disposition is what tells a creation from an open, as both calls return ERROR_SUCCESS.
    DWORD disp = 0;
    RegKey k(Create(HKEY_USERS, kPad, KEY_ALL_ACCESS, &disp));
    EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
    RegKey again(Create(HKEY_USERS, kPad, KEY_ALL_ACCESS, &disp));
    EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);

    // Case does not matter, nor a trailing separator; each open is a new handle.
    RegKey opened;
    ASSERT_EQ(RegOpenKeyEx(HKEY_USERS, ".default\\software\\KORVANE\\onxvazazu\\maintenance\\pad\\", 0, KEY_READ,
                           opened.put()),
              ERROR_SUCCESS);
    EXPECT_NE(opened.get(), k.get());
    // Relative to an opened key, and the parent chain exists.
    RegKey parent, child;
    ASSERT_EQ(RegOpenKeyEx(HKEY_USERS, ".DEFAULT\\SOFTWARE\\Korvane", 0, KEY_READ, parent.put()), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(parent.get(), "onxvazazu\\Maintenance", 0, KEY_READ, child.put()), ERROR_SUCCESS);

    // Starts as a non-null value, so the null found below proves that a failed open clears the
    // output handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_USERS, ".DEFAULT\\Nope", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    // Hives are apart: the same path under HKLM does not exist.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPad, 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kPad, 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);

    // An empty subkey names a predefined root itself.
    HKEY root = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &root), ERROR_SUCCESS);
    EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);

    // release takes the handle out of k, so that k does not close it as well. The first close
    // succeeds; after it, both a second close and a query through the stale handle must be
    // refused.
    HKEY raw = k.release();
    EXPECT_EQ(RegCloseKey(raw), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(raw, "x", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_INVALID_HANDLE);
    // This root has no hive here and is refused in the same way as a null handle, rather than
    // reported as a missing key.
    EXPECT_EQ(RegOpenKeyEx(HKEY_PERFORMANCE_DATA, "x", 0, KEY_READ, &missing), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(nullptr, "x", 0, KEY_READ, &missing), ERROR_INVALID_HANDLE);
    // A kernel handle of another kind is no key.
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x12345678)), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ClassesRootIsLocalMachineSoftwareClasses) {
    // Writes through one root and reads through the other, which works only if both lead to the
    // same key in the HKLM hive. The value is set under the name "" and read with a null name.
    RegKey k(Create(HKEY_CLASSES_ROOT, "CLSID\\{1234}"));
    ASSERT_EQ(Set(k.get(), "", REG_SZ, std::string("Server\0", 7)), ERROR_SUCCESS);
    RegKey viaHklm;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{1234}", 0, KEY_READ, viaHklm.put()),
              ERROR_SUCCESS);
    EXPECT_EQ(Query(viaHklm.get(), nullptr).second, std::string("Server\0", 7));
}

TEST_F(Registry, ValueTypesRoundTrip) {
    RegKey k(Create(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Types"));
    const DWORD dword = 0xA1B2C3D4;
    const uint64_t qword = 0x0102030405060708ull;
    // The lengths are explicit because the data holds NUL bytes: "Kvrtw32.log" has 11 characters
    // and is stored as 12. The store is a text file of lines with fields split by blanks, so the
    // cases include what such a form must escape: blanks, '%', '\', line ends, bytes above 0x7F,
    // an empty name and empty data.
    struct Case {
        const char* name;
        DWORD type;
        std::string data;
    } cases[] = {
        {"Text", REG_SZ, std::string("Kvrtw32.log\0", 12)},
        {"Expand", REG_EXPAND_SZ, std::string("%SystemRoot%\\x y\0", 17)},
        {"Multi", REG_MULTI_SZ, std::string("one\0two words\0\0", 16)},
        {"Count", REG_DWORD, std::string(reinterpret_cast<const char*>(&dword), 4)},
        {"Big", REG_QWORD, std::string(reinterpret_cast<const char*>(&qword), 8)},
        {"ScannerPort", REG_BINARY, std::string("\x00\x25\n\r \xff", 6)},
        {"Empty", REG_BINARY, ""},
        {"None", REG_NONE, "x"},
        {"", REG_SZ, std::string("default\0", 8)},
        {"name with spaces % and \\", REG_SZ, std::string("v\0", 2)},
        {"\x93\xfa\x96\x7b #2", REG_SZ, std::string("\x93\xfa\0", 3)},
    };
    // Everything is written before anything is read back, so a write that damages a value set
    // earlier shows up in the second loop.
    for (const auto& c : cases) ASSERT_EQ(Set(k.get(), c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
    for (const auto& c : cases) {
        auto [type, data] = Query(k.get(), c.name);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
    // The default value answers to a null name too; value names ignore case.
    EXPECT_EQ(Query(k.get(), nullptr).second, std::string("default\0", 8));
    EXPECT_EQ(Query(k.get(), "COUNT").first, REG_DWORD);
    // Setting again replaces type and data.
    ASSERT_EQ(Set(k.get(), "Count", REG_SZ, std::string("7\0", 2)), ERROR_SUCCESS);
    EXPECT_EQ(Query(k.get(), "Count"), (std::pair<DWORD, std::string>{REG_SZ, std::string("7\0", 2)}));
}

TEST_F(Registry, QuerySizesAndErrors) {
    RegKey k(Create(HKEY_CURRENT_USER, "Software\\Q"));
    // 12 characters and the NUL make the 13 bytes that the sizes below refer to.
    ASSERT_EQ(Set(k.get(), "File", REG_SZ, std::string("C:\\trace.log\0", 13)), ERROR_SUCCESS);

    // With a null buffer the call reports type and size and copies nothing.
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(k.get(), "File", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(type, REG_SZ);

    char small[8];
    // size is the buffer's capacity on the way in and the value's size on the way out, so it is
    // set again before a call that passes a buffer. Here 8 goes in and 13 comes back with
    // ERROR_MORE_DATA, which tells a caller how much to allocate.
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueEx(k.get(), "File", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 13u);
    char exact[13];
    size = sizeof(exact);
    EXPECT_EQ(RegQueryValueEx(k.get(), "File", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size), ERROR_SUCCESS);
    EXPECT_STREQ(exact, "C:\\trace.log");

    // A buffer without a size is refused, since its capacity is unknown. With both left out, the
    // next call merely asks whether the value exists.
    EXPECT_EQ(RegQueryValueEx(k.get(), "File", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(k.get(), "File", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(k.get(), "Level", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // The empty name means the default value, which was not set on this key.
    EXPECT_EQ(RegQueryValueEx(k.get(), "", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Null data with a size of 4 has to come back as an error instead of being read.
    EXPECT_EQ(RegSetValueEx(k.get(), "x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
}

TEST_F(Registry, EnumerationAndInfo) {
    RegKey base(Create(HKEY_LOCAL_MACHINE, "System\\Class"));
    // Created out of order and in mixed case, so the sorted result below cannot come from creation
    // order. "0001\\Deep" adds 0001 as a direct subkey and Deep below it, which leaves five direct
    // subkeys. Each temporary RegKey closes its key at the end of the statement.
    for (const char* sub : {"0002", "0000", "beta", "Alpha", "0001\\Deep"}) RegKey(Create(base.get(), sub));
    // Zeta is set before FriendlyName, so sorted value names would give a different list than the
    // order of setting.
    ASSERT_EQ(Set(base.get(), "Zeta", REG_DWORD, std::string(4, '\1')), ERROR_SUCCESS);
    ASSERT_EQ(Set(base.get(), "FriendlyName", REG_SZ, std::string("Korvane fi-1\0", 13)), ERROR_SUCCESS);

    // Subkeys sorted without regard to case; values in the order first set.
    std::vector<std::string> keys;
    char name[260];
    DWORD i = 0;
    LONG e;
    for (;; ++i) {
        // len must be reset on each pass: it goes in as the capacity and comes back as the name's
        // length without the NUL.
        DWORD len = sizeof(name);
        e = RegEnumKeyEx(base.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (e != ERROR_SUCCESS) break;
        EXPECT_EQ(len, std::strlen(name));
        keys.push_back(name);
    }
    // The loop stops at any error; this check tells the regular end of the list from a failure
    // halfway.
    EXPECT_EQ(e, ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(keys, (std::vector<std::string>{"0000", "0001", "0002", "Alpha", "beta"}));
    EXPECT_EQ(RegEnumKey(base.get(), 3, name, sizeof(name)), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Alpha");
    DWORD len = 5;  // "Alpha" needs 6 with its NUL
    EXPECT_EQ(RegEnumKeyEx(base.get(), 3, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    std::vector<std::string> values;
    for (i = 0;; ++i) {
        DWORD nlen = sizeof(name), type = 0, size = 0;
        // A null data buffer is allowed here too and yields the size alone, so the list can show
        // "Zeta:4" without copying the bytes.
        e = RegEnumValue(base.get(), i, name, &nlen, nullptr, &type, nullptr, &size);
        if (e != ERROR_SUCCESS) break;
        values.push_back(name + std::string(":") + std::to_string(size));
    }
    EXPECT_EQ(e, ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(values, (std::vector<std::string>{"Zeta:4", "FriendlyName:13"}));
    BYTE data[4];
    // Index 1 is FriendlyName with 13 bytes. A capacity of 2 is too small, and the needed size is
    // returned, as with RegQueryValueEx.
    DWORD nlen = sizeof(name), size = 2;
    EXPECT_EQ(RegEnumValue(base.get(), 1, name, &nlen, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 13u);

    DWORD subKeys = 0, maxSub = 0, count = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKey(base.get(), nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &count, &maxName,
                              &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    // Deep is not counted, as it lies one level further down. The name maxima leave out the NUL: 5
    // for "Alpha" and 12 for "FriendlyName", so a buffer made from them needs one more byte. The
    // largest data is the 13 bytes of the string, whose stored NUL does count.
    EXPECT_EQ(subKeys, 5u);
    EXPECT_EQ(maxSub, 5u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(maxName, 12u);
    EXPECT_EQ(maxData, 13u);
}

TEST_F(Registry, DeleteKeysAndValues) {
    RegKey top(Create(HKEY_USERS, "Del"));
    // leaf stays open through the deletion below, so that the behaviour of a handle to a deleted
    // key can be checked.
    RegKey leaf(Create(top.get(), "Mid\\Leaf"));
    ASSERT_EQ(Set(leaf.get(), "v", REG_DWORD, std::string(4, '\0')), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteValue(leaf.get(), "v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(leaf.get(), "v"), ERROR_FILE_NOT_FOUND);
    // RegDeleteKey takes a key only when it has no subkeys, so the order matters: Leaf goes first,
    // and then the same call for Mid succeeds. RegDeleteTree has no such condition.
    EXPECT_EQ(RegDeleteKey(top.get(), "Mid"), ERROR_ACCESS_DENIED);  // has a subkey
    EXPECT_EQ(RegDeleteKey(top.get(), "Nope"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(top.get(), "mid\\leaf"), ERROR_SUCCESS);
    // The open handle of a deleted key reports it.
    EXPECT_EQ(Set(leaf.get(), "v", REG_DWORD, std::string(4, '\0')), ERROR_KEY_DELETED);
    DWORD subKeys = 9;
    EXPECT_EQ(RegQueryInfoKey(leaf.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(top.get(), "Mid"), ERROR_SUCCESS);

    RegKey(Create(top.get(), "T\\A\\B"));
    RegKey(Create(top.get(), "T\\C"));
    EXPECT_EQ(RegDeleteTree(top.get(), "t"), ERROR_SUCCESS);
    HKEY k;
    EXPECT_EQ(RegOpenKeyEx(top.get(), "T", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    RegKey(Create(top.get(), "U\\V"));
    ASSERT_EQ(Set(top.get(), "keep", REG_SZ, "x"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTree(top.get(), nullptr), ERROR_SUCCESS);  // empties, keeps the key
    // subKeys still holds the 9 from above unless the failed query changed it, so the 0 has to
    // come from this call.
    ASSERT_EQ(RegQueryInfoKey(top.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    // An empty subkey names the root itself, and a predefined root cannot be deleted. On an
    // ordinary key the null name in the next line does delete it; top's handle must still be
    // closed afterwards.
    EXPECT_EQ(RegDeleteKey(HKEY_USERS, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(top.get(), nullptr), ERROR_SUCCESS);  // the key itself
}

TEST_F(Registry, AccessRightsAreChecked) {
    // Opening does not create, so the key has to exist before the handles with different rights
    // are opened on it.
    RegKey(Create(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Orlami PRO"));
    RegKey ro;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Orlami PRO", 0, KEY_READ, ro.put()), ERROR_SUCCESS);
    EXPECT_EQ(Set(ro.get(), "Version", REG_SZ, "V2"), ERROR_ACCESS_DENIED);
    // Version does not exist yet. Getting ERROR_ACCESS_DENIED rather than ERROR_FILE_NOT_FOUND
    // shows that the rights are checked before the value is looked up.
    EXPECT_EQ(RegDeleteValue(ro.get(), "Version"), ERROR_ACCESS_DENIED);
    HKEY sub;
    EXPECT_EQ(RegCreateKeyEx(ro.get(), "New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    RegKey wo;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Orlami PRO", 0, KEY_SET_VALUE, wo.put()),
              ERROR_SUCCESS);
    EXPECT_EQ(Set(wo.get(), "Version", REG_SZ, "V2"), ERROR_SUCCESS);
    // The right to set values does not include reading, not even the bare question whether a value
    // exists.
    EXPECT_EQ(RegQueryValueEx(wo.get(), "Version", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    // 0x2001F, as the driver's key wrapper asks, reads and writes.
    RegKey rw(Create(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Orlami PRO", 0x2001F));
    // Reads through rw what was written through wo: rights belong to the handle, the values to the
    // key.
    EXPECT_EQ(Query(rw.get(), "Version").second, "V2");
}

TEST_F(Registry, NameLimits) {
    // The limit holds for one name in the path, not for the whole path: "A\\" with 255 characters
    // makes 257 and is accepted, while a single name of 256 is refused by create and open alike.
    const std::string k255(255, 'k'), k256(256, 'k');
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, ("A\\" + k256).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, k256.c_str(), 0, KEY_READ, &k), ERROR_INVALID_PARAMETER);
    RegKey ok(Create(HKEY_LOCAL_MACHINE, ("A\\" + k255).c_str()));
    // Value names have a limit of their own, far above that of key names; these two lie on either
    // side of it.
    const std::string v16383(16383, 'v'), v16384(16384, 'v');
    EXPECT_EQ(Set(ok.get(), v16384.c_str(), REG_DWORD, "abcd"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Set(ok.get(), v16383.c_str(), REG_DWORD, "abcd"), ERROR_SUCCESS);
    EXPECT_EQ(Query(ok.get(), v16383.c_str()).second, "abcd");
    // ".." is a key name like any other: nothing is written outside the store.
    RegKey dots(Create(HKEY_LOCAL_MACHINE, "..\\..\\..\\escape"));
    EXPECT_FALSE(FileExists(JoinPath(test::CurrentStateRoot(), "escape")));
    RegKey same;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "..\\..\\..\\ESCAPE", 0, KEY_READ, same.put()), ERROR_SUCCESS);
}

TEST_F(Registry, MalformedStoreGivesBadDbAndIsKeptIntact) {
    RegKey(Create(HKEY_CURRENT_USER, "Fine"));  // another hive keeps working
    // Each text breaks a rule of the store form: the first line, the shape of a key or value line,
    // or the depth. Form 1 spells whole paths, so its depth comes from the separators; form 2
    // gives a level number, which may grow by at most one from line to line. Both are tried at 513
    // levels, one above the limit, and at 200,000, where a reader that recursed per level could
    // exhaust its stack.
    const std::string cases[] = {
        std::string("\x7f" "ELF\0\0\x01\x02 junk", 14),
        "KORVANE-REGISTRY 3\n",
        "KORVANE-REGISTRY 1\nV 4 n:x x:00000000\n",           // value before any key
        "KORVANE-REGISTRY 1\nK A\nV 4 n:x x:0000000\n",        // odd hex
        "KORVANE-REGISTRY 1\nK A%zz\n",                        // bad escape
        "KORVANE-REGISTRY 1\nK A\nV 99999999999 n:x x:00\n",   // type out of range
        "KORVANE-REGISTRY 1\nK A\nV 1 n:x q:abc\n",            // unknown data form
        "KORVANE-REGISTRY 1\nK A\\\\B\n",                      // empty key name
        "KORVANE-REGISTRY 1\nwhat is this\n",
        "KORVANE-REGISTRY 1\nK A\n" + std::string(1 << 20, 'V') + "\n",
        "KORVANE-REGISTRY 1\nK " + Repeat("a\\", 200000) + "\n",  // 200,000 levels
        "KORVANE-REGISTRY 1\nK " + Repeat("a\\", 513) + "\n",     // one level too deep
        "KORVANE-REGISTRY 2\nK 0\nK 1 A\nK 3 B\n",                  // a level skipped
        "KORVANE-REGISTRY 2\nK 1\n",                               // a key without a name
        "KORVANE-REGISTRY 2\nK 0 A\n",                             // the root with a name
        "KORVANE-REGISTRY 2\nK x A\n",
        "KORVANE-REGISTRY 2\nK 1 A B\n",
        "KORVANE-REGISTRY 2\nV 4 n:x x:00000000\n",
        "KORVANE-REGISTRY 2\n" + Nested(513),
        "KORVANE-REGISTRY 2\n" + Nested(200000),
    };
    for (const auto& content : cases) {
        // The file is replaced behind the store's back, so every pass also needs the store to
        // notice the new content.
        ASSERT_TRUE(test::WriteFile(HiveFile("HKLM"), content));
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &k), ERROR_BADDB) << content.substr(0, 40);
        // Creating a key must not start a fresh store over a file that could not be read, as that
        // would lose its content. The byte comparison below checks this after the failed create
        // and set.
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(Set(HKEY_LOCAL_MACHINE, "v", REG_SZ, "x"), ERROR_BADDB);
        // The helper has no error result, so an unreadable store gives the caller's fallback, just
        // like a missing value.
        EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, "A", "x", 77), 77u);
        EXPECT_EQ(test::ReadFile(HiveFile("HKLM")), content);
        RegKey fine;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Fine", 0, KEY_READ, fine.put()), ERROR_SUCCESS);
    }
}

TEST_F(Registry, KeyDepthIsLimitedTo512Levels) {
    // 512 levels below the hive root are fine; the store grows linearly with them.
    const std::string deep = Repeat("level\\", 511) + "last";
    {
        // 511 times "level" and one "last" make exactly 512 levels. The block closes the key, so
        // the open further down starts from the hive root again.
        RegKey k(Create(HKEY_LOCAL_MACHINE, deep.c_str()));
        ASSERT_EQ(Set(k.get(), "v", REG_DWORD, "abcd"), ERROR_SUCCESS);
        HKEY more = nullptr;
        // The depth counts from the hive root and not from the key the call starts at, so even a
        // single name is too much here.
        EXPECT_EQ(RegCreateKeyEx(k.get(), "one", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &more, nullptr),
                  ERROR_INVALID_PARAMETER);
        EXPECT_EQ(more, nullptr);
    }
    // A key line holds its level and its own name. With full paths on 512 key lines, at 6 bytes a
    // level, the file would take about 790 KB instead.
    EXPECT_LT(test::ReadFile(HiveFile("HKLM")).size(), 32u * 1024);
    RegKey back;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, deep.c_str(), 0, KEY_READ, back.put()), ERROR_SUCCESS);
    EXPECT_EQ(Query(back.get(), "v").second, "abcd");

    // One level more, relative to an opened key, or 200 KB of path in one call.
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (deep + "\\x").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_INVALID_PARAMETER);
    // 300 levels here and 213 relative to them make 513. Neither path is too long alone, so the
    // limit must be applied to the sum.
    RegKey half(Create(HKEY_CURRENT_USER, Repeat("h\\", 300).c_str()));
    EXPECT_EQ(RegCreateKeyEx(half.get(), Repeat("h\\", 213).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_INVALID_PARAMETER);
    const std::string huge = Repeat("a\\", 100000);
    EXPECT_EQ(RegCreateKeyEx(HKEY_USERS, huge.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_INVALID_PARAMETER);
    // Open and delete refuse such a path as invalid instead of reporting a key that was not found.
    EXPECT_EQ(RegOpenKeyEx(HKEY_USERS, huge.c_str(), 0, KEY_READ, &k), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteTree(HKEY_USERS, huge.c_str()), ERROR_INVALID_PARAMETER);

    // The whole chain goes in one call.
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "level"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "level", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, EarlierStoreFormIsReadAndWrittenBackTheSame) {
    // The first store form: full paths on key lines. A '\' inside a key
    // name stands escaped there and stays part of the name.
    ASSERT_TRUE(test::WriteFile(HiveFile("HKLM"),
                                "KORVANE-REGISTRY 1\n"
                                "K \n"
                                "V 4 n:Root x:01000000\n"
                                "K Software\\a%5cb\n"
                                "V 1 n:with%20blank s:C:\\x%0a\n"
                                "K Software\\a%5cb\\Leaf\n"
                                "K Software\\a\n"
                                "V 3 n: x:ff00\n"));
    // Runs three times: on the planted file, after a write has changed its form, and after a
    // second rewrite. ASSERT_EQ leaves only this lambda, so a failure in one run does not stop the
    // others.
    auto check = [] {
        EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, "", "Root", 0), 1u);
        // The planted file has no line for Software itself; the reader has to create it as the
        // parent of the keys below.
        RegKey sw;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, sw.put()), ERROR_SUCCESS);
        char name[32];
        std::vector<std::string> names;
        for (DWORD i = 0; RegEnumKey(sw.get(), i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
        // The name "a\\b" shows up in the enumeration, although a path with that text would mean
        // subkey b of a.
        EXPECT_EQ(names, (std::vector<std::string>{"a", "a\\b"}));
        RegKey a;
        ASSERT_EQ(RegOpenKeyEx(sw.get(), "a", 0, KEY_READ, a.put()), ERROR_SUCCESS);
        EXPECT_EQ(Query(a.get(), "").second, std::string("\xff\0", 2));
        // Starts at 9 so that the expected 0 cannot be a leftover.
        DWORD subKeys = 9;
        ASSERT_EQ(RegQueryInfoKey(a.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(subKeys, 0u) << "a key named 'a\\b' is no subkey b of a";
    };
    check();
    // A write rewrites the file in the current form; what was read stays.
    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, "Other", "n", 2), ERROR_SUCCESS);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // header line.
    EXPECT_EQ(test::ReadFile(HiveFile("HKLM")).rfind("KORVANE-REGISTRY 2\n", 0), 0u);
    check();
    ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Other"), ERROR_SUCCESS);
    check();
}

TEST_F(Registry, WriterRemovesTemporariesOfWritersThatDied) {
    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, "A", "v", 1), ERROR_SUCCESS);
    // An ended child supplies the process id of a writer that is gone. EndedProcessId gives -1
    // when the child fails, which the next line stops on.
    const int dead = test::EndedProcessId();
    ASSERT_GT(dead, 0);
    // The name carries the writer's process id: for 4242 it is .hive.reg.tmp4242_7. The content
    // breaks off inside a key line, like a write that was cut short.
    const std::string stale = JoinPath(DirName(HiveFile("HKLM")), ".hive.reg.tmp" + std::to_string(dead) + "_7");
    ASSERT_TRUE(test::WriteFile(stale, "KORVANE-REGISTRY 2\nK 1 Hal"));
    // The next write to the hive has to clear the leftover away. Reading 2 afterwards shows that
    // the write itself took effect and that the partial file was not taken for the store.
    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, "A", "v", 2), ERROR_SUCCESS);
    EXPECT_FALSE(FileExists(stale));
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, "A", "v", 0), 2u);
}

TEST_F(Registry, Helpers) {
    // The key does not exist yet, so the fallback comes back; the write that follows creates the
    // key along with the value.
    EXPECT_EQ(RegReadDword(HKEY_USERS, kPad, "fi-7160", 20000), 20000u);
    ASSERT_EQ(RegWriteDword(HKEY_USERS, kPad, "fi-7160", 123), ERROR_SUCCESS);
    EXPECT_EQ(RegReadDword(HKEY_USERS, kPad, "fi-7160", 20000), 123u);
    ASSERT_EQ(RegWriteString(HKEY_USERS, kPad, "Name", "text"), ERROR_SUCCESS);
    EXPECT_EQ(RegReadDword(HKEY_USERS, kPad, "Name", 5), 5u);  // not a REG_DWORD
    EXPECT_EQ(RegReadString(HKEY_USERS, kPad, "Name", "d"), "text");
    // The type check works in the other direction too: a REG_DWORD is not turned into text.
    EXPECT_EQ(RegReadString(HKEY_USERS, kPad, "fi-7160", "d"), "d");
    EXPECT_EQ(RegReadString(HKEY_USERS, "Missing", "Name", "d"), "d");
}

// ---- Across processes ----

const char kShared[] = "Software\\Korvane\\Shared";

// Writes the values a parent checks after a restart.
KORVANE_CHILD_ROLE(reg_write_fixed) {
    // Exit codes are the child's only report to the parent, so each step that can fail has its
    // own: 1 for the number, 2 for the text.
    if (RegWriteDword(HKEY_LOCAL_MACHINE, kShared, "FromChild", 0xC0FFEE) != ERROR_SUCCESS) return 1;
    return RegWriteString(HKEY_CURRENT_USER, kShared, "Text", "child \x93\xfa") == ERROR_SUCCESS ? 0 : 2;
}

// Checks the values a parent wrote; exit code 0 when they are all there.
KORVANE_CHILD_ROLE(reg_check_fixed) {
    if (RegReadDword(HKEY_USERS, kShared, "FromParent", 0) != 4711) return 1;
    RegKey k;
    if (RegOpenKeyEx(HKEY_USERS, kShared, 0, KEY_READ, k.put()) != ERROR_SUCCESS) return 2;
    auto [type, data] = Query(k.get(), "Multi");
    // The five bytes are "a", NUL, "b", NUL and the NUL that ends the list; comparing them whole
    // also catches a lost terminator.
    return type == REG_MULTI_SZ && data == std::string("a\0b\0\0", 5) ? 0 : 3;
}

// Writes count values "<prefix><i>" = i, each in its own create/set/close.
KORVANE_CHILD_ROLE(reg_writer) {
    const std::string& prefix = args.at(0);
    int count = std::stoi(args.at(1));
    for (int i = 0; i < count; ++i) {
        // Spreads the values over five subkeys per prefix: for prefix "a", i = 7 writes value a7
        // into key a2. ConcurrentWritersLoseNothing builds the same names to look them up, so both
        // must change together.
        std::string key = std::string(kShared).append("\\").append(prefix).append(std::to_string(i % 5));
        if (RegWriteDword(HKEY_LOCAL_MACHINE, key, prefix + std::to_string(i), static_cast<DWORD>(i)) != ERROR_SUCCESS)
            return 1;
    }
    return 0;
}

TEST_F(Registry, ValuesSurviveTheProcess) {
    ASSERT_EQ(test::RunChild("reg_write_fixed"), 0);
    // The child has exited by now, so these values can only have come from the store.
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, kShared, "FromChild", 0), 0xC0FFEEu);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kShared, "Text", ""), "child \x93\xfa");

    ASSERT_EQ(RegWriteDword(HKEY_USERS, kShared, "FromParent", 4711), ERROR_SUCCESS);
    // k is still open while the second child runs, so what was set must reach other processes
    // without waiting for the close.
    RegKey k(Create(HKEY_USERS, kShared));
    ASSERT_EQ(Set(k.get(), "Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5)), ERROR_SUCCESS);
    EXPECT_EQ(test::RunChild("reg_check_fixed"), 0);
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
    const int count = 150;
    // An open handle in this process sees what the children write.
    RegKey shared(Create(HKEY_LOCAL_MACHINE, kShared));
    // Both children are started before either is waited for, so that their writes can overlap. The
    // prefixes keep their keys and values apart; a missing value then means that one writer
    // overwrote the other's update. A failed start gives -1, which WaitChild returns as -1 and the
    // check reports.
    int a = test::StartChild("reg_writer", {"a", std::to_string(count)});
    int b = test::StartChild("reg_writer", {"b", std::to_string(count)});
    EXPECT_EQ(test::WaitChild(a), 0);
    EXPECT_EQ(test::WaitChild(b), 0);
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKey(shared.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Two prefixes with five keys each, seen through the handle opened before the children ran.
    EXPECT_EQ(subKeys, 10u);
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < count; ++i) {
            std::string key = std::string(kShared).append("\\").append(prefix).append(std::to_string(i % 5));
            // The fallback lies outside 0 to 149, so a missing value cannot pass for a written
            // one, not even for i = 0.
            EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, key, prefix + std::to_string(i), 0xFFFFFFFF),
                      static_cast<DWORD>(i))
                << prefix << i;
        }
    }
}

// Bytes this process has read from files so far (/proc/self/io rchar).
uint64_t BytesReadSoFar() {
    // rchar counts the bytes returned by read calls even when the page cache serves them, so
    // rereading a cached file still shows. The 7 skips "rchar: "; without that field the result is
    // 0.
    const std::string io = test::ReadFile("/proc/self/io");
    const size_t at = io.find("rchar: ");
    return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

// A hive is read again only when its file changed: reads of a hive that
// holds one large value do not read its file each time, and a change made
// by another writer (or by hand) is seen at the next read.
TEST_F(Registry, AnUnchangedHiveIsNotReadAgain) {
    // The 2 MiB are stored as two hex digits a byte, which makes the file larger than 4 MiB.
    ASSERT_EQ(Set(HKEY_LOCAL_MACHINE, "Large", REG_BINARY, std::string(2 << 20, 'L')), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, "Small", "v", 1), ERROR_SUCCESS);
    ASSERT_GT(test::ReadFile(HiveFile("HKLM")).size(), 4u << 20);
    // This read comes before the counter is taken, so a load still due after the writes is not
    // measured.
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, "Small", "v", 0), 1u);
    const uint64_t before = BytesReadSoFar();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, "Small", "v", 0), 1u);
    // Reading the file on each of the 20 calls would cost over 80 MiB. The limit of 1 MiB lies
    // below even a single full read, yet leaves room for small reads such as the counter file
    // itself.
    EXPECT_LT(BytesReadSoFar() - before, 1u << 20);
    // Another writer's file replaces this one: read at once.
    const std::string text = test::ReadFile(HiveFile("HKLM"));
    // Data stands low byte first, so 01000000 is 1 and the replacement reads as 2. Both texts have
    // 14 characters, so the file keeps its size and a check of the size alone would miss the
    // change.
    const size_t at = text.find("n:v x:01000000");
    ASSERT_NE(at, std::string::npos);
    std::string changed = text;
    changed.replace(at, 14, "n:v x:02000000");
    const std::string other = HiveFile("HKLM") + ".other";
    ASSERT_TRUE(test::WriteFile(other, changed));
    // rename replaces the file in one step, so a reader finds either the old content or the new.
    // The other file lies in the same folder, which keeps the rename within one file system.
    ASSERT_EQ(std::rename(other.c_str(), HiveFile("HKLM").c_str()), 0);
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, "Small", "v", 0), 2u);
}

}  // namespace
