// The Win32 registry functions over the hive store. Opened keys are objects
// of the kernel handle table (RegKeyObject), so stale or foreign HKEY values
// are refused like any other stale handle and leaks show in OpenHandleCount.
#include "platform/config/Registry.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/IniText.h"
#include "platform/config/RegistryStore.h"
#include "platform/kernel/Handle.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

namespace plat {

using config::Hive;
using config::RegNode;
using config::RegValue;

namespace {

// The rights held by predefined roots and by keys opened with MAXIMUM_ALLOWED.
constexpr REGSAM kAllRights = KEY_ALL_ACCESS | KEY_NOTIFY | KEY_CREATE_LINK;

// An opened key: its hive folder and its path below the hive root. The path
// is looked up anew at each call, so a key deleted meanwhile is noticed.
class RegKeyObject : public KernelObject {
public:
    RegKeyObject(std::string f, std::vector<std::string> p, REGSAM a)
        : folder(std::move(f)), path(std::move(p)), access(a) {}
    std::string folder;
    // Name components from the hive root down, empty for the root itself. No node pointer is kept,
    // since the tree may be replaced between two calls.
    std::vector<std::string> path;
    // The rights fixed when the key was opened; the calls below test their bits.
    REGSAM access;
};

// The common form of a predefined root and an opened key, filled by Resolve, so that the functions
// below need not tell the two apart except through the predefined flag.
struct KeyRef {
    std::string folder;
    std::vector<std::string> path;
    REGSAM access = kAllRights;
    bool predefined = false;  // a root that exists even when its path is not stored yet
};

// Turns an HKEY into folder, path and rights. It first compares with the fixed root values and
// only then asks the handle table. ref is fully set only when ERROR_SUCCESS is returned.
LONG Resolve(HKEY key, KeyRef& ref) {
    struct Root {
        HKEY key;
        const char* folder;
        std::vector<std::string> path;
    };
    // HKEY_CLASSES_ROOT has no hive of its own: a key X opened below it is Software\Classes\X in
    // the HKLM hive, so a change through either root shows in the other.
    static const Root kRoots[] = {
        {HKEY_LOCAL_MACHINE, "registry/HKLM", {}},
        {HKEY_CURRENT_USER, "registry/HKCU", {}},
        {HKEY_USERS, "registry/HKU", {}},
        {HKEY_CLASSES_ROOT, "registry/HKLM", {"Software", "Classes"}},
    };
    for (const auto& r : kRoots) {
        if (key == r.key) {
            ref.folder = StateFolder(r.folder);
            if (ref.folder.empty()) return ERROR_CANTOPEN;
            ref.path = r.path;
            ref.access = kAllRights;
            ref.predefined = true;
            return ERROR_SUCCESS;
        }
    }
    // The fields are copied out of the object, so the rest of the call does not depend on the
    // handle staying open.
    auto obj = LookupHandleAs<RegKeyObject>(reinterpret_cast<HANDLE>(key));
    if (!obj) return ERROR_INVALID_HANDLE;
    ref.folder = obj->folder;
    ref.path = obj->path;
    ref.access = obj->access;
    // An opened key did exist once, so a missing path means that it was deleted, not that it has
    // yet to be stored.
    ref.predefined = false;
    return ERROR_SUCCESS;
}

// Tests the numeric range of the predefined handles, which is wider than the roots Resolve knows.
// It says nothing about whether a hive exists for the value.
bool IsPredefined(HKEY key) {
    uintptr_t v = reinterpret_cast<uintptr_t>(key);
    return v >= reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT) && v <= reinterpret_cast<uintptr_t>(HKEY_CURRENT_CONFIG);
}

// Splits a subkey path at '\\'; empty components (doubled, leading or
// trailing separators) are skipped. A component over 255 characters, or a
// path that would reach deeper than kMaxKeyDepth levels below the hive root
// from a key at depth base, is refused.
LONG SplitPath(const char* subKey, size_t base, std::vector<std::string>& parts) {
    // Cleared at the start, but on an error it may hold the components read so far, so callers use
    // it only on success.
    parts.clear();
    // A null path, like an empty one, gives no components and so stands for the key itself.
    if (!subKey) return ERROR_SUCCESS;
    std::string_view s(subKey);
    while (!s.empty()) {
        size_t bs = s.find('\\');
        std::string_view part = s.substr(0, bs);
        if (part.size() > kRegMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
        if (!part.empty()) {
            // base + parts.size() is the depth reached before this component. From a key one level
            // above the limit, one component is accepted and a second is refused.
            if (base + parts.size() >= config::kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
            parts.emplace_back(part);
        }
        // npos needs its own case: npos + 1 is 0, and substr(0) would start over on the same text
        // without end.
        s = bs == std::string_view::npos ? std::string_view() : s.substr(bs + 1);
    }
    return ERROR_SUCCESS;
}

// Follows the path without creating anything and gives null at the first missing component. An
// empty path returns n itself. The result points into the tree and is valid only as long as the
// tree is.
const RegNode* Walk(const RegNode* n, const std::vector<std::string>& path) {
    for (const auto& p : path) {
        if (!n) return nullptr;
        n = n->Child(p);
    }
    return n;
}

// The same walk for a tree under change; MutableNodeFor is the one that adds missing nodes.
RegNode* Walk(RegNode* n, const std::vector<std::string>& path) {
    for (const auto& p : path) {
        if (!n) return nullptr;
        n = n->Child(p);
    }
    return n;
}

// Static because NodeFor hands out its address, which must outlive the call. It is shared, hence
// const.
const RegNode& EmptyNode() {
    static const RegNode empty;
    return empty;
}

// The node of an opened key in a read tree: a predefined root that is not
// stored yet reads as empty, a deleted key gives ERROR_KEY_DELETED.
LONG NodeFor(const KeyRef& ref, std::shared_ptr<const RegNode>& root, const RegNode*& node) {
    // root shares ownership of the tree that node points into, so the caller must keep it for as
    // long as it uses node.
    LONG e = static_cast<LONG>(Hive::At(ref.folder).Read(root));
    if (e != ERROR_SUCCESS) return e;
    node = Walk(root.get(), ref.path);
    if (!node) {
        if (!ref.predefined) return ERROR_KEY_DELETED;
        node = &EmptyNode();
    }
    return ERROR_SUCCESS;
}

// The node of an opened key in a tree being modified; a predefined root is
// created when missing.
LONG MutableNodeFor(const KeyRef& ref, RegNode& root, RegNode*& node, bool& changed) {
    // An empty path leaves node at the hive root, which needs no creation.
    node = &root;
    for (const auto& p : ref.path) {
        RegNode* child = node->Child(p);
        if (!child) {
            if (!ref.predefined) return ERROR_KEY_DELETED;
            bool created;
            child = &node->AddChild(p, created);
            // Records that the tree differs even if the edit that follows changes nothing. For
            // HKEY_CLASSES_ROOT on an empty hive, "Software" and then "Classes" are added here.
            changed = true;
        }
        node = child;
    }
    return ERROR_SUCCESS;
}

// Runs a change on the node of an opened key.
LONG ModifyKey(const KeyRef& ref, const std::function<LONG(RegNode&, bool&)>& edit) {
    // Finding the node and editing it happen inside one Modify call, so both see the same tree.
    // The node reference must not be kept after the callback.
    return static_cast<LONG>(Hive::At(ref.folder).Modify([&](RegNode& root, bool& changed) -> DWORD {
        RegNode* node;
        LONG e = MutableNodeFor(ref, root, node, changed);
        if (e != ERROR_SUCCESS) return static_cast<DWORD>(e);
        // The edit gets a flag of its own because edits assign to it: a plain false would erase
        // the mark MutableNodeFor set for a newly created root.
        bool edited = false;
        e = edit(*node, edited);
        changed = changed || edited;
        return static_cast<DWORD>(e);
    }));
}

// Stores the full path from the hive root, base path plus sub, so the new key does not depend on
// the base handle staying open. A null return means that no handle was made; the callers report
// ERROR_NOT_ENOUGH_MEMORY.
HKEY NewKeyHandle(const KeyRef& base, const std::vector<std::string>& sub, REGSAM access) {
    std::vector<std::string> path = base.path;
    path.insert(path.end(), sub.begin(), sub.end());
    // The later checks test single rights and not MAXIMUM_ALLOWED, so it is expanded into real
    // bits here.
    if (access & MAXIMUM_ALLOWED) access |= kAllRights;
    auto obj = std::make_shared<RegKeyObject>(base.folder, std::move(path), access);
    return reinterpret_cast<HKEY>(InsertHandle(std::move(obj)));
}

// A null name means the key's default value, which is stored under the empty name.
std::string_view ValueName(const char* name) { return name ? std::string_view(name) : std::string_view(); }

// Hands a value's data to a caller as RegQueryValueEx does.
LONG CopyData(const RegValue& v, DWORD* type, BYTE* data, DWORD* size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    // The type is set before the size is compared, so a caller that gets ERROR_MORE_DATA has both
    // the type and the needed size.
    if (type) *type = v.type;
    DWORD needed = static_cast<DWORD>(v.data.size());
    // Null data makes this a size query, which succeeds; RegReadString uses it to size its buffer.
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v.data.data(), needed);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

// Hands a name to a caller: *length is the buffer size in characters.
LONG CopyName(const std::string& n, char* name, DWORD* length) {
    if (!name || !length) return ERROR_INVALID_PARAMETER;
    // The buffer must also hold the NUL: "abc" needs a *length of 4, and 3 is refused. On refusal
    // *length stays unchanged; on success it becomes the length without the NUL.
    if (*length <= n.size()) return ERROR_MORE_DATA;
    std::memcpy(name, n.data(), n.size());
    name[n.size()] = 0;
    *length = static_cast<DWORD>(n.size());
    return ERROR_SUCCESS;
}

// Fills the 8 bytes of a FILETIME with zero, as the nodes are not asked for a write time. A null
// pointer is skipped.
void ZeroFileTime(void* t) {
    if (t) std::memset(t, 0, 8);
}

}  // namespace

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM access, const void*, HKEY* result,
                    DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    std::vector<std::string> parts;
    if ((e = SplitPath(subKey, ref.path.size(), parts)) != ERROR_SUCCESS) return e;
    bool createdAny = false;
    e = ModifyKey(ref, [&](RegNode& node, bool& changed) -> LONG {
        RegNode* n = &node;
        for (const auto& p : parts) {
            bool created = false;
            // The right to create is asked for only when a component is missing, so an existing
            // path can be opened this way without it. The refusal comes at the first missing
            // component, before any key has been added.
            if (!n->Child(p) && !(ref.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
            n = &n->AddChild(p, created);
            createdAny = createdAny || created;
        }
        // Below a new key everything is new too, so createdAny is true exactly when the last
        // component was created. With A present and B not, "A\B" reports REG_CREATED_NEW_KEY.
        changed = createdAny;
        return ERROR_SUCCESS;
    });
    if (e != ERROR_SUCCESS) return e;
    if (disposition) *disposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewKeyHandle(ref, parts, access);
    // Keys created above stay stored even if no handle could be made for them.
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

// Never creates a key. A missing subkey gives ERROR_FILE_NOT_FOUND, while a base key deleted since
// it was opened gives ERROR_KEY_DELETED from NodeFor.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    std::vector<std::string> parts;
    if ((e = SplitPath(subKey, ref.path.size(), parts)) != ERROR_SUCCESS) return e;
    std::shared_ptr<const RegNode> root;
    const RegNode* node;
    if ((e = NodeFor(ref, root, node)) != ERROR_SUCCESS) return e;
    // Only existence matters here: the handle keeps the path, not the node.
    if (!Walk(node, parts)) return ERROR_FILE_NOT_FOUND;
    // No new handle is inserted in this case, and RegCloseKey accepts the root value in return.
    // The requested access has no effect, as Resolve gives roots all rights.
    if (parts.empty() && ref.predefined) {
        *result = key;  // as Windows, the predefined key itself
        return ERROR_SUCCESS;
    }
    *result = NewKeyHandle(ref, parts, access);
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

// MAXIMUM_ALLOWED is turned into the full set of rights by NewKeyHandle.
LONG RegCreateKey(HKEY key, const char* subKey, HKEY* result) {
    return RegCreateKeyEx(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, result, nullptr);
}

LONG RegOpenKey(HKEY key, const char* subKey, HKEY* result) {
    return RegOpenKeyEx(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

// Checks the handle, the descriptor pointer and the WRITE_DAC right, then reports the outcome; the
// descriptor's content is neither read nor stored.
LONG RegSetKeySecurity(HKEY key, DWORD, const void* descriptor) {
    KeyRef ref;
    const LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    if (!descriptor) return ERROR_INVALID_PARAMETER;
    return ref.predefined || (ref.access & WRITE_DAC) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY key) {
    if (IsPredefined(key)) return ERROR_SUCCESS;
    // Makes sure the handle is a registry key first, so that a handle of another kind is refused
    // instead of being closed through this call.
    if (!LookupHandleAs<RegKeyObject>(reinterpret_cast<HANDLE>(key))) return ERROR_INVALID_HANDLE;
    return CloseHandle(reinterpret_cast<HANDLE>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const RegNode> root;
    const RegNode* node;
    if ((e = NodeFor(ref, root, node)) != ERROR_SUCCESS) return e;
    // v points into the tree held by root, which lives until the data has been copied.
    const RegValue* v = node->Value(ValueName(valueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, type, data, size);
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::string_view name = ValueName(valueName);
    if (name.size() > kRegMaxValueNameLength) return ERROR_INVALID_PARAMETER;
    // Null data is allowed only with size 0, which stores an empty value.
    if (!data && size > 0) return ERROR_NOACCESS;
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    return ModifyKey(ref, [&](RegNode& node, bool& changed) -> LONG {
        if (RegValue* v = node.Value(name)) {
            // Compared before the assignments below overwrite the old content. Setting the same
            // type and bytes again reports no change.
            changed = v->type != type || v->data != bytes;
            v->type = type;
            v->data = bytes;
        } else {
            // New values go to the end, so the indexes RegEnumValue gave for existing ones stay
            // valid.
            node.values.push_back({std::string(name), type, bytes});
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, const char* valueName) {
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::string_view name = ValueName(valueName);
    return ModifyKey(ref, [&](RegNode& node, bool& changed) -> LONG {
        for (auto it = node.values.begin(); it != node.values.end(); ++it) {
            if (config::NamesEqual(it->name, name)) {
                // The erase invalidates the iterator, so the lambda returns at once. Later values
                // move down by one index.
                node.values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

namespace {
// Deletes subKey of key (key itself when subKey is empty); tree also removes
// what lies below, else a key with subkeys is refused.
LONG DeleteKey(HKEY key, const char* subKey, bool tree) {
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    std::vector<std::string> parts;
    if ((e = SplitPath(subKey, ref.path.size(), parts)) != ERROR_SUCCESS) return e;
    KeyRef target = ref;
    target.path.insert(target.path.end(), parts.begin(), parts.end());
    // A hive root has no parent to be removed from. HKEY_CLASSES_ROOT has a path but is still a
    // root, hence the second test; its subkeys can be deleted.
    if (target.path.empty() || (ref.predefined && parts.empty())) return ERROR_ACCESS_DENIED;
    // Copied before pop_back destroys the component; target.path then names the parent.
    std::string last = target.path.back();
    target.path.pop_back();
    target.predefined = false;
    // Calls Modify directly rather than ModifyKey, because the parent node is needed and a missing
    // root must not be created for a delete.
    return static_cast<LONG>(Hive::At(target.folder).Modify([&](RegNode& root, bool& changed) -> DWORD {
        RegNode* parent = Walk(&root, target.path);
        RegNode* victim = parent ? parent->Child(last) : nullptr;
        // Without a subkey the opened key itself is the target, and its absence means it was
        // already deleted; otherwise the named subkey was not found.
        if (!victim) return parts.empty() && !ref.predefined ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
        if (!tree && !victim->subkeys.empty()) return ERROR_ACCESS_DENIED;
        // subkeys is indexed by the folded name, so any spelling of the case removes the key.
        // Handles still open on it then find no path and give ERROR_KEY_DELETED.
        parent->subkeys.erase(config::FoldName(last));
        changed = true;
        return ERROR_SUCCESS;
    }));
}
}  // namespace

LONG RegDeleteKey(HKEY key, const char* subKey) { return DeleteKey(key, subKey, false); }

LONG RegDeleteTree(HKEY key, const char* subKey) {
    // With a subkey the whole subtree goes, that key included. Without one, the code below empties
    // the key but keeps it, which also works on a predefined root.
    if (subKey && *subKey) return DeleteKey(key, subKey, true);
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    return ModifyKey(ref, [&](RegNode& node, bool& changed) -> LONG {
        // Must be worked out before the two clears; an already empty key reports no change.
        changed = !node.values.empty() || !node.subkeys.empty();
        node.values.clear();
        node.subkeys.clear();
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, char* className,
                  DWORD* classLength, void* lastWriteTime) {
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    if (!(ref.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    std::shared_ptr<const RegNode> root;
    const RegNode* node;
    if ((e = NodeFor(ref, root, node)) != ERROR_SUCCESS) return e;
    // The index counts through subkeys as they are now. Deleting while counting up skips keys:
    // with A, B and C, after deleting index 0, index 1 is C.
    if (index >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->subkeys.begin();
    std::advance(it, index);
    // The name stored in the node has its original case, unlike the folded map key. If it does not
    // fit, the call ends before the other outputs are written.
    if ((e = CopyName(it->second->name, name, nameLength)) != ERROR_SUCCESS) return e;
    // The class name is reported as empty; the length test avoids writing into a buffer of size 0.
    if (className && classLength && *classLength > 0) className[0] = 0;
    if (classLength) *classLength = 0;
    ZeroFileTime(lastWriteTime);
    return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD nameSize) {
    // nameSize is a by-value copy, so the length written back is lost to the caller, who relies on
    // the NUL.
    return RegEnumKeyEx(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, DWORD* type, BYTE* data,
                  DWORD* size) {
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    std::shared_ptr<const RegNode> root;
    const RegNode* node;
    if ((e = NodeFor(ref, root, node)) != ERROR_SUCCESS) return e;
    if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
    const RegValue& v = node->values[index];
    // The name is handed out before the data. If the data then does not fit, *nameLength already
    // holds the name's length: for "Path" it is 4, and a retry must set it back to at least 5.
    if ((e = CopyName(v.name, name, nameLength)) != ERROR_SUCCESS) return e;
    return CopyData(v, type, data, size);
}

LONG RegQueryInfoKey(HKEY key, char* className, DWORD* classLength, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLength,
                     DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                     DWORD* securityDescriptorSize, void* lastWriteTime) {
    KeyRef ref;
    LONG e = Resolve(key, ref);
    if (e != ERROR_SUCCESS) return e;
    if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    std::shared_ptr<const RegNode> root;
    const RegNode* node;
    if ((e = NodeFor(ref, root, node)) != ERROR_SUCCESS) return e;
    // Starting at zero makes a key without subkeys or values report zero for all three maxima.
    size_t maxKey = 0, maxName = 0, maxData = 0;
    for (const auto& [fold, child] : node->subkeys) maxKey = std::max(maxKey, child->name.size());
    for (const auto& v : node->values) {
        // Name lengths leave out the NUL, so a buffer for RegEnumValue needs one character more
        // than this maximum; the data size below is the full byte count.
        maxName = std::max(maxName, v.name.size());
        maxData = std::max(maxData, v.data.size());
    }
    if (className && classLength && *classLength > 0) className[0] = 0;
    if (classLength) *classLength = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(node->subkeys.size());
    if (maxSubKeyLength) *maxSubKeyLength = static_cast<DWORD>(maxKey);
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(node->values.size());
    if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(maxName);
    if (maxValueLength) *maxValueLength = static_cast<DWORD>(maxData);
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    ZeroFileTime(lastWriteTime);
    return ERROR_SUCCESS;
}

// Gives a path for predefined roots only; an opened key yields an empty string. HKEY_CLASSES_ROOT
// leads to the HKLM file, since it lives in that hive.
std::string RegStoreFile(HKEY root) {
    if (!IsPredefined(root)) return {};
    KeyRef ref;
    if (Resolve(root, ref) != ERROR_SUCCESS || ref.folder.empty()) return {};
    return JoinPath(ref.folder, "hive.reg");
}

// A missing key, a missing value, another type and a wrong size all give def, so the caller cannot
// tell them apart.
DWORD RegReadDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD def) {
    RegKey k;
    if (RegOpenKeyEx(root, std::string(subKey).c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS) return def;
    DWORD type = 0, value = 0, size = sizeof(value);
    LONG e = RegQueryValueEx(k.get(), std::string(valueName).c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(&value), &size);
    // The size is tested as well because shorter data is copied without an error and would fill
    // just part of value.
    return e == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) ? value : def;
}

std::string RegReadString(HKEY root, std::string_view subKey, std::string_view valueName, std::string_view def) {
    RegKey k;
    if (RegOpenKeyEx(root, std::string(subKey).c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS)
        return std::string(def);
    std::string name(valueName);
    DWORD type = 0, size = 0;
    // First query: null data asks for the type and size alone. REG_EXPAND_SZ is accepted, but its
    // text is returned without expanding variables.
    if (RegQueryValueEx(k.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::string(def);
    std::string data(size, '\0');
    // The value may have changed since the size was asked: if it has grown, the call fails and def
    // is returned.
    if (RegQueryValueEx(k.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return std::string(def);
    // If it has shrunk, size now holds the smaller count and the unused tail is dropped.
    data.resize(size);
    // Cuts at the first NUL: stored bytes "abc\0" give "abc". Data without a NUL is returned
    // whole, since find gives npos.
    return data.substr(0, data.find('\0'));
}

// Creates the key and missing parents on the way, so a first write needs no setup; the error of
// either step is returned.
LONG RegWriteDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD value) {
    RegKey k;
    LONG e = RegCreateKeyEx(root, std::string(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                            nullptr, k.put(), nullptr);
    if (e != ERROR_SUCCESS) return e;
    return RegSetValueEx(k.get(), std::string(valueName).c_str(), 0, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

LONG RegWriteString(HKEY root, std::string_view subKey, std::string_view valueName, std::string_view value) {
    RegKey k;
    LONG e = RegCreateKeyEx(root, std::string(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                            nullptr, k.put(), nullptr);
    if (e != ERROR_SUCCESS) return e;
    // A string_view need not end in a NUL, so the text is copied into a string, whose c_str does.
    std::string data(value);
    // The size includes the closing NUL, as REG_SZ data does: "abc" is stored as 4 bytes and an
    // empty text as 1.
    return RegSetValueEx(k.get(), std::string(valueName).c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1));
}

}  // namespace plat
