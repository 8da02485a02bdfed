// XMLUtil: the source's small helper over an XML document whose root is
// `Capabilities`: walking the root's child elements, reading element texts
// by path, appending elements with texts and saving. Paths are element names
// separated by backslashes; a leading backslash starts at the root, any other
// path at the current element, and each name matches the first descendant of
// that name. Operations return false on failure with the reason in
// GetErrorCode (the XMLUtil error codes below).
#pragma once

#include "platform/xml/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum XMLUTIL_ERROR : int {
    XMLUTIL_OK = 0,
    XMLUTIL_INVALID_ARG = 1,    // missing/empty path or name, white space, bad first character
    XMLUTIL_OPEN_FAILED = 2,    // the document could not be created or loaded, or the library failed
    XMLUTIL_NO_DOCUMENT = 3,    // save without a document
    XMLUTIL_NO_ELEMENT = 4,     // a path component matched nothing, no current element, end of iteration
    XMLUTIL_NO_TEXT = 5,        // the element has no text, or there is no child element to select
    XMLUTIL_CONVERSION = 6,     // a text could not be converted (out of memory)
    XMLUTIL_EMPTY_TEXT = 8,     // the element's text is empty
};

class XMLUtil {
public:
    XMLUtil();
    virtual ~XMLUtil();
    XMLUtil(const XMLUtil&) = delete;
    XMLUtil& operator=(const XMLUtil&) = delete;

    // Loads the file (a file that cannot be loaded, or that is larger or
    // deeper than documents from outside may be, gives an empty document)
    // and makes its root current; without a root, `Capabilities` is created.
    // 0 (S_OK), E_INVALIDARG for an empty path, E_FAIL on a library failure.
    int32_t Open(const char* path);
    // Saves the whole document to path (the old file stays on failure).
    bool Save(const char* path);
    bool GetErrorCode(int* code) const;
    // The element at path; the empty path is the current element.
    bool FindElement(const char* path, plat::xml::XmlNode* element);
    // Makes the first child element of the element at path current.
    bool SelectChildren(const char* path);
    // Stands on the selected first child, then on each following sibling element.
    bool NextElement();
    // The current element's local name.
    bool GetElementName(char* buffer, size_t size);
    // The value of the first child of the element at path; the pointer stays
    // valid until the next read or the destruction of this object.
    bool GetText(const char* path, const char** text);
    bool GetValueLength(const char* path, size_t* length);
    // Copies a non-empty text into buffer (size counts the terminator).
    bool GetValue(const char* path, char* buffer, size_t size);
    // Appends an element named name, with text when not null, as the last
    // child of the element at parentPath; ...AndEnter makes it current.
    bool AddElement(const char* parentPath, const char* name, const char* text);
    bool AddElementAndEnter(const char* parentPath, const char* name, const char* text);

    // Bounds of documents read from outside.
    static constexpr size_t kMaxDocumentBytes = 4u << 20;
    static constexpr int kMaxDocumentDepth = 32;

private:
    bool Fail(int code);
    bool Append(const char* parentPath, const char* name, const char* text, bool enter);

    std::string m_Text;
    std::unique_ptr<plat::xml::XmlDocument> m_Document;
    plat::xml::XmlNode m_Current;
    plat::xml::XmlNode m_Cursor;
    int m_Pending = 0;
    int m_ErrorCode = XMLUTIL_OK;
};
