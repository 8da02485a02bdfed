// The registry store: one text file per hive, "hive.reg" in the hive's folder
// below the state root, and a lock file "hive.lock" beside it. Internal.
//
// File format (bytes; one record per line, LF line ends):
//   KORVANE-REGISTRY 2                      first line, always
//   K <depth> <name>                        a key: its level below the hive
//                                           root (1 to kMaxKeyDepth) and its
//                                           name; it is a subkey of the last
//                                           key above it one level up. "K 0"
//                                           (no name) is the hive root.
//   V <type> n:<name> s:<text> | x:<hex>    a value of the key above: its
//                                           type as a decimal number, its name
//                                           and its data, as text for REG_SZ,
//                                           REG_EXPAND_SZ and REG_MULTI_SZ, as
//                                           hexadecimal bytes for other types
// Names and texts escape '%', bytes below 0x21 and 0x7F as %XX; other bytes
// (CP932 text included) stand as they are. Keys are written depth first,
// subkeys sorted, values in the order they were first set, so the file grows
// linearly with the depth of the tree.
//
// The first form ("KORVANE-REGISTRY 1") is still read: there a key line is
// "K <path>", the key's names from the hive root joined by '\' (a '\' inside
// a name stands escaped). Any write stores the current form.
//
// A file that breaks these rules, or holds a key deeper than kMaxKeyDepth,
// makes every operation on its hive fail with ERROR_BADDB; it is never
// overwritten.
//
// Writers take an exclusive flock on hive.lock, read the file afresh, apply
// their change and rename a new file over the old one, so that two processes
// never lose each other's changes and readers never see half a file.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat::config {

struct RegValue {
    std::string name;
    DWORD type = 0;
    std::string data;
};

// Levels of keys below a hive root, as Windows allows them.
inline constexpr size_t kMaxKeyDepth = 512;

// A key and, through its subkeys, the tree below it. Copying and destroying
// work without recursion, so a deep tree cannot exhaust the stack.
struct RegNode {
    std::string name;
    std::vector<RegValue> values;                               // in the order first set
    std::map<std::string, std::unique_ptr<RegNode>> subkeys;    // by FoldName

    RegNode() = default;
    RegNode(const RegNode& o);
    RegNode& operator=(const RegNode&) = delete;
    ~RegNode();

    const RegNode* Child(std::string_view name) const;
    RegNode* Child(std::string_view name);
    // The child, created when missing; created tells which.
    RegNode& AddChild(std::string_view name, bool& created);
    const RegValue* Value(std::string_view name) const;
    RegValue* Value(std::string_view name);
};

// Parses a store file into root; false when malformed.
bool ParseHive(std::string_view bytes, RegNode& root);
std::string SerializeHive(const RegNode& root);

// One hive folder. Hives are kept per folder for the life of the process.
class Hive {
public:
    // The hive of a folder (created on first use; never destroyed).
    static Hive& At(const std::string& folder);

    // The current tree: the cached parse while the file is unchanged (the
    // same file, size and change times: writers replace it by a rename), so
    // that a read costs no more than a stat however large the hive.
    // ERROR_SUCCESS, ERROR_BADDB for a malformed file, or the read's error.
    DWORD Read(std::shared_ptr<const RegNode>& root);

    // Runs edit on a fresh tree under the cross-process lock and stores the
    // tree when edit succeeds and reports a change. Returns edit's error, or
    // that of reading, parsing (ERROR_BADDB) or writing the store.
    DWORD Modify(const std::function<DWORD(RegNode& root, bool& changed)>& edit);

private:
    explicit Hive(std::string folder);
    DWORD Load(std::shared_ptr<const RegNode>& root);

    std::string folder_;
    std::string file_;
    std::string lockFile_;
    std::mutex mutex_;
    // What tells a changed file: its identity, size and change times (all 0:
    // no file).
    struct Stamp {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modified = 0, changed = 0;  // ns
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::string& path);

    bool cached_ = false;
    Stamp cachedStamp_;
    std::shared_ptr<const RegNode> cachedRoot_;
};

}  // namespace plat::config
