#include "platform/config/RegistryStore.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/FileStore.h"
#include "platform/config/IniText.h"

#include <cstdio>

namespace plat::config {

namespace {

constexpr std::string_view kHeader = "KORVANE-REGISTRY 1";

bool IsTextType(DWORD type) { return type == 1 || type == 2 || type == 7; }  // SZ, EXPAND_SZ, MULTI_SZ

bool NeedsEscape(unsigned char c) { return c < 0x21 || c == '%' || c == 0x7F; }

const char kHex[] = "0123456789abcdef";

void AppendEscaped(std::string& out, std::string_view s) {
    for (unsigned char c : s) {
        if (NeedsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return false;
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool UnHex(std::string_view s, std::string& out) {
    out.clear();
    if (s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// Splits off the next space-separated token.
std::string_view NextToken(std::string_view& rest) {
    size_t sp = rest.find(' ');
    std::string_view tok = rest.substr(0, sp);
    rest = sp == std::string_view::npos ? std::string_view() : rest.substr(sp + 1);
    return tok;
}

void SerializeNode(const RegNode& n, const std::string& path, std::string& out) {
    out += "K ";
    out += path;
    out += '\n';
    for (const auto& v : n.values) {
        out += "V " + std::to_string(v.type) + " n:";
        AppendEscaped(out, v.name);
        if (IsTextType(v.type)) {
            out += " s:";
            AppendEscaped(out, v.data);
        } else {
            out += " x:";
            for (unsigned char c : v.data) {
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        out += '\n';
    }
    for (const auto& [fold, child] : n.subkeys) {
        std::string childPath = path;
        if (!childPath.empty()) childPath += '\\';
        AppendEscaped(childPath, child->name);
        SerializeNode(*child, childPath, out);
    }
}

}  // namespace

RegNode::RegNode(const RegNode& o) : name(o.name), values(o.values) {
    for (const auto& [fold, child] : o.subkeys) subkeys.emplace(fold, std::make_unique<RegNode>(*child));
}

const RegNode* RegNode::Child(std::string_view n) const {
    auto it = subkeys.find(FoldName(n));
    return it == subkeys.end() ? nullptr : it->second.get();
}

RegNode* RegNode::Child(std::string_view n) {
    auto it = subkeys.find(FoldName(n));
    return it == subkeys.end() ? nullptr : it->second.get();
}

RegNode& RegNode::AddChild(std::string_view n, bool& created) {
    auto& slot = subkeys[FoldName(n)];
    created = !slot;
    if (!slot) {
        slot = std::make_unique<RegNode>();
        slot->name = n;
    }
    return *slot;
}

const RegValue* RegNode::Value(std::string_view n) const {
    for (const auto& v : values)
        if (NamesEqual(v.name, n)) return &v;
    return nullptr;
}

RegValue* RegNode::Value(std::string_view n) {
    for (auto& v : values)
        if (NamesEqual(v.name, n)) return &v;
    return nullptr;
}

bool ParseHive(std::string_view bytes, RegNode& root) {
    if (bytes.empty()) return true;  // an empty file is an empty hive
    RegNode* current = nullptr;
    bool first = true;
    std::string name, data;
    while (!bytes.empty()) {
        size_t nl = bytes.find('\n');
        std::string_view line = bytes.substr(0, nl);
        bytes = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (line != kHeader) return false;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        if (line == "K" || line.substr(0, 2) == "K ") {
            std::string_view path = line.size() > 2 ? line.substr(2) : std::string_view();
            current = &root;
            while (!path.empty()) {
                size_t bs = path.find('\\');
                if (!Unescape(path.substr(0, bs), name) || name.empty()) return false;
                bool created;
                current = &current->AddChild(name, created);
                path = bs == std::string_view::npos ? std::string_view() : path.substr(bs + 1);
            }
        } else if (line.substr(0, 2) == "V " && current) {
            std::string_view rest = line.substr(2);
            std::string_view typeTok = NextToken(rest);
            std::string_view nameTok = NextToken(rest);
            std::string_view dataTok = NextToken(rest);
            if (typeTok.empty() || typeTok.size() > 10 || !rest.empty()) return false;
            unsigned long long type = 0;
            for (char c : typeTok) {
                if (c < '0' || c > '9') return false;
                type = type * 10 + static_cast<unsigned>(c - '0');
            }
            if (type > 0xFFFFFFFFull) return false;
            if (nameTok.substr(0, 2) != "n:" || !Unescape(nameTok.substr(2), name)) return false;
            if (dataTok.substr(0, 2) == "s:") {
                if (!Unescape(dataTok.substr(2), data)) return false;
            } else if (dataTok.substr(0, 2) == "x:") {
                if (!UnHex(dataTok.substr(2), data)) return false;
            } else {
                return false;
            }
            if (RegValue* v = current->Value(name)) {
                v->type = static_cast<DWORD>(type);
                v->data = data;
            } else {
                current->values.push_back({name, static_cast<DWORD>(type), data});
            }
        } else {
            return false;
        }
    }
    return true;
}

std::string SerializeHive(const RegNode& root) {
    std::string out(kHeader);
    out += '\n';
    SerializeNode(root, "", out);
    return out;
}

Hive::Hive(std::string folder)
    : folder_(std::move(folder)), file_(JoinPath(folder_, "hive.reg")), lockFile_(JoinPath(folder_, "hive.lock")) {}

Hive& Hive::At(const std::string& folder) {
    static std::mutex lock;
    static auto* hives = new std::map<std::string, std::unique_ptr<Hive>>;  // lives as long as the process
    std::lock_guard<std::mutex> g(lock);
    auto& slot = (*hives)[folder];
    if (!slot) slot.reset(new Hive(folder));
    return *slot;
}

DWORD Hive::Load(std::shared_ptr<const RegNode>& root) {
    std::string bytes;
    DWORD e = ReadWholeFile(file_, bytes);
    if (e == ERROR_FILE_NOT_FOUND) {
        bytes.clear();
    } else if (e != ERROR_SUCCESS) {
        return e;
    }
    if (cached_ && bytes == cachedBytes_) {
        root = cachedRoot_;
        return ERROR_SUCCESS;
    }
    auto fresh = std::make_shared<RegNode>();
    if (!ParseHive(bytes, *fresh)) return ERROR_BADDB;
    cached_ = true;
    cachedBytes_ = std::move(bytes);
    cachedRoot_ = fresh;
    root = std::move(fresh);
    return ERROR_SUCCESS;
}

DWORD Hive::Read(std::shared_ptr<const RegNode>& root) {
    std::lock_guard<std::mutex> g(mutex_);
    return Load(root);
}

DWORD Hive::Modify(const std::function<DWORD(RegNode& root, bool& changed)>& edit) {
    std::lock_guard<std::mutex> g(mutex_);
    if (!DirectoryExists(folder_) && !CreateDirectories(folder_)) return ERROR_CANTOPEN;
    FileLock lock(lockFile_);
    if (lock.error() != ERROR_SUCCESS) return lock.error();
    std::shared_ptr<const RegNode> current;
    DWORD e = Load(current);
    if (e != ERROR_SUCCESS) return e;
    auto copy = std::make_shared<RegNode>(*current);
    bool changed = false;
    e = edit(*copy, changed);
    if (e != ERROR_SUCCESS || !changed) return e;
    std::string bytes = SerializeHive(*copy);
    e = ReplaceFileAtomically(file_, bytes);
    if (e != ERROR_SUCCESS) return e;
    cached_ = true;
    cachedBytes_ = std::move(bytes);
    cachedRoot_ = std::move(copy);
    return ERROR_SUCCESS;
}

}  // namespace plat::config
