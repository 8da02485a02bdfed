// XMLUtil over the platform's XML document layer.
#include "source/engine/XMLUtil.h"

#include <cctype>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t kS_OK = 0;
// Both failure values have the top bit set, so as int32_t they are negative, while kS_OK is 0.
constexpr int32_t kE_INVALIDARG = static_cast<int32_t>(0x80070057u);
constexpr int32_t kE_FAIL = static_cast<int32_t>(0x80004005u);

bool HasSpace(const char* s) {
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (; *s; ++s)
        if (std::isspace(static_cast<unsigned char>(*s))) return true;
    return false;
}

bool GoodFirst(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

bool GoodName(const char* name) { return name && *name && !HasSpace(name) && GoodFirst(*name); }

}  // namespace

XMLUtil::XMLUtil() = default;
XMLUtil::~XMLUtil() = default;

// Returns false so that a caller can record the reason and leave in one statement.
bool XMLUtil::Fail(int code) {
    m_ErrorCode = code;
    return false;
}

int32_t XMLUtil::Open(const char* path) {
    // This check comes before anything is reset, so a bad argument keeps the document already
    // open.
    if (!path || !*path) {
        m_ErrorCode = XMLUTIL_INVALID_ARG;
        return kE_INVALIDARG;
    }
    m_Document.reset();
    // The current element and the iteration go with the old document, so no node of it is used
    // after the reset.
    m_Current = m_Cursor = {};
    m_Pending = 0;
    auto* doc = new (std::nothrow) plat::xml::XmlDocument;
    if (!doc) {
        m_ErrorCode = XMLUTIL_OPEN_FAILED;
        return kE_FAIL;
    }
    m_Document.reset(doc);
    plat::xml::XmlLimits limits;
    limits.maxBytes = kMaxDocumentBytes;
    limits.maxDepth = kMaxDocumentDepth;
    // A file that cannot be loaded leaves the document empty.
    m_Document->LoadFile(path, limits);
    m_Current = m_Document->Root();
    // Reached for an empty document, so a successful Open always leaves a current element to
    // append to.
    if (!m_Current) m_Current = m_Document->AppendElement({}, "Capabilities");
    if (!m_Current) {
        m_ErrorCode = XMLUTIL_OPEN_FAILED;
        return kE_FAIL;
    }
    m_ErrorCode = XMLUTIL_OK;
    return kS_OK;
}

bool XMLUtil::Save(const char* path) {
    if (!path || !*path) return Fail(XMLUTIL_INVALID_ARG);
    if (!m_Document) return Fail(XMLUTIL_NO_DOCUMENT);
    if (m_Document->SaveFile(path) != plat::xml::XmlStatus::Ok) return Fail(XMLUTIL_OPEN_FAILED);
    m_ErrorCode = XMLUTIL_OK;
    return true;
}

// A null code returns false without recording an error, as this const method leaves m_ErrorCode
// alone.
bool XMLUtil::GetErrorCode(int* code) const {
    if (!code) return false;
    *code = m_ErrorCode;
    return true;
}

// Only looks up: m_Current stays where it is, and element may be null when just the existence
// matters.
bool XMLUtil::FindElement(const char* path, plat::xml::XmlNode* element) {
    if (!path) return Fail(XMLUTIL_INVALID_ARG);
    if (!*path) {
        if (!m_Current) return Fail(XMLUTIL_NO_ELEMENT);
        if (element) *element = m_Current;
        m_ErrorCode = XMLUTIL_OK;
        return true;
    }
    if (HasSpace(path)) return Fail(XMLUTIL_INVALID_ARG);
    // Without a document, or without a current element for a relative path, the start is null and
    // the walk ends in XMLUTIL_NO_ELEMENT.
    plat::xml::XmlNode at = path[0] == '\\' ? (m_Document ? m_Document->Root() : plat::xml::XmlNode{}) : m_Current;
    const char* p = path;
    std::string component;
    // Each pass narrows the search to the node just found. "\A\B" starts at the root, finds A
    // below it, then B below A. Repeated and trailing backslashes are skipped, so component is
    // never empty and "\" alone gives the root.
    while (*p) {
        while (*p == '\\') ++p;
        if (!*p) break;
        const char* end = std::strchr(p, '\\');
        component.assign(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
        p += component.size();
        if (!GoodFirst(component[0])) return Fail(XMLUTIL_INVALID_ARG);
        if (!at) return Fail(XMLUTIL_NO_ELEMENT);
        at = at.FindDescendant(component.c_str());
    }
    if (!at) return Fail(XMLUTIL_NO_ELEMENT);
    if (element) *element = at;
    m_ErrorCode = XMLUTIL_OK;
    return true;
}

bool XMLUtil::SelectChildren(const char* path) {
    plat::xml::XmlNode parent;
    if (!FindElement(path, &parent)) return false;
    plat::xml::XmlNode first = parent.FirstChildElement();
    if (!first) return Fail(XMLUTIL_NO_TEXT);
    m_Current = m_Cursor = first;
    // The first child is already current, so the first NextElement must hand it out without
    // moving. With three children NextElement succeeds three times, then reports
    // XMLUTIL_NO_ELEMENT.
    m_Pending = 1;
    m_ErrorCode = XMLUTIL_OK;
    return true;
}

bool XMLUtil::NextElement() {
    if (m_Pending) {
        m_Pending = 0;
        if (!m_Current) return Fail(XMLUTIL_NO_ELEMENT);
        m_ErrorCode = XMLUTIL_OK;
        return true;
    }
    if (!m_Cursor) return Fail(XMLUTIL_NO_ELEMENT);
    plat::xml::XmlNode next = m_Cursor.NextSiblingElement();
    // At the end m_Current and m_Cursor stay on the last sibling, so further calls fail the same
    // way.
    if (!next) return Fail(XMLUTIL_NO_ELEMENT);
    m_Current = m_Cursor = next;
    m_ErrorCode = XMLUTIL_OK;
    return true;
}

bool XMLUtil::GetElementName(char* buffer, size_t size) {
    if (!buffer || size == 0) return Fail(XMLUTIL_INVALID_ARG);
    if (!m_Current) return Fail(XMLUTIL_NO_ELEMENT);
    const std::string name = m_Current.LocalName();
    // The terminator needs a byte too: a name of 4 characters fits a buffer of 5. A shorter buffer
    // is refused, not filled with a cut name.
    if (name.size() + 1 > size) return Fail(XMLUTIL_INVALID_ARG);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    m_ErrorCode = XMLUTIL_OK;
    return true;
}

bool XMLUtil::GetText(const char* path, const char** text) {
    plat::xml::XmlNode element;
    if (!FindElement(path, &element)) return false;
    const plat::xml::XmlNode first = element.FirstChild();
    const char* value = first ? first.Value() : nullptr;
    if (!value) return Fail(XMLUTIL_NO_TEXT);
    try {
        // The copy in m_Text backs the returned pointer; GetValueLength and GetValue also come
        // through here and replace it.
        m_Text = value;
    } catch (const std::bad_alloc&) {
        return Fail(XMLUTIL_CONVERSION);
    }
    if (text) *text = m_Text.c_str();
    m_ErrorCode = XMLUTIL_OK;
    return true;
}

bool XMLUtil::GetValueLength(const char* path, size_t* length) {
    const char* text = nullptr;
    if (!GetText(path, &text)) return false;
    if (!*text) return Fail(XMLUTIL_EMPTY_TEXT);
    // Counts bytes without the terminator: "300" gives 3, and GetValue then needs a buffer of 4.
    if (length) *length = m_Text.size();
    return true;
}

bool XMLUtil::GetValue(const char* path, char* buffer, size_t size) {
    if (!buffer || size == 0) return Fail(XMLUTIL_INVALID_ARG);
    // Leaves an empty string in the buffer on every later failure.
    buffer[0] = '\0';
    const char* text = nullptr;
    if (!GetText(path, &text)) return false;
    if (!*text) return Fail(XMLUTIL_EMPTY_TEXT);
    if (m_Text.size() + 1 > size) return Fail(XMLUTIL_INVALID_ARG);
    std::memcpy(buffer, m_Text.c_str(), m_Text.size() + 1);
    return true;
}

bool XMLUtil::Append(const char* parentPath, const char* name, const char* text, bool enter) {
    if (!GoodName(name)) return Fail(XMLUTIL_INVALID_ARG);
    if (!m_Document) return Fail(XMLUTIL_NO_ELEMENT);
    plat::xml::XmlNode parent;
    if (!FindElement(parentPath, &parent)) return false;
    plat::xml::XmlNode element = m_Document->AppendElement(parent, name);
    if (!element) return Fail(XMLUTIL_OPEN_FAILED);
    if (text && !m_Document->AppendText(element, text)) return Fail(XMLUTIL_CONVERSION);
    // Moves m_Current but not m_Cursor, so an iteration past its first child goes on among the
    // siblings it was walking.
    if (enter) m_Current = element;
    m_ErrorCode = XMLUTIL_OK;
    return true;
}

bool XMLUtil::AddElement(const char* parentPath, const char* name, const char* text) {
    return Append(parentPath, name, text, false);
}

// Entering lets later calls with an empty parentPath nest: after entering A, adding B puts it
// inside A.
bool XMLUtil::AddElementAndEnter(const char* parentPath, const char* name, const char* text) {
    return Append(parentPath, name, text, true);
}
