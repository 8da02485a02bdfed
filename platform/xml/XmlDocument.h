// XML documents over pugixml: load a file within limits, walk and build the
// element tree, save it whole or not at all. Texts are UTF-8; nodes are light
// handles into their document and are valid while the document lives and the
// node is not removed.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <memory>
#include <string>

namespace plat::xml {

// Outcome of loading or saving a document.
enum class XmlStatus {
    Ok = 0,
    FileNotFound,  // no such file
    ReadFailed,    // the file could not be read
    TooLarge,      // the file is larger than the limit
    Malformed,     // not well-formed XML (truncated, bad syntax)
    TooDeep,       // elements nested deeper than the limit
    NoMemory,      // memory ran out
    WriteFailed,   // the file could not be written
};

// Bounds applied when a document comes from outside: a file larger than
// maxBytes or elements nested deeper than maxDepth are refused.
struct XmlLimits {
    size_t maxBytes = 4u << 20;
    int maxDepth = 64;
};

enum class XmlNodeKind { None, Element, Text, Other };

// A node of a document (element, text, comment, ...), or none.
class PLAT_API XmlNode {
public:
    XmlNode() = default;
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const XmlNode& other) const { return node_ == other.node_; }

    XmlNodeKind Kind() const;
    // The element's name with its prefix cut off; "" for other nodes.
    std::string LocalName() const;
    // The node's value: the text of a text or CDATA node, null for elements
    // and for no node.
    const char* Value() const;
    XmlNode FirstChild() const;
    XmlNode NextSibling() const;
    // The first child / next sibling that is an element; none when there is none.
    XmlNode FirstChildElement() const;
    XmlNode NextSiblingElement() const;
    // The first element below this one, in document order, whose full name is
    // name (at any depth); none when there is none.
    XmlNode FindDescendant(const char* name) const;

private:
    friend class XmlDocument;
    explicit XmlNode(void* node) : node_(node) {}
    void* node_ = nullptr;
};

// One document; empty when constructed.
class PLAT_API XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the content by the file's; on any failure the document is
    // left empty.
    XmlStatus LoadFile(const std::string& path, const XmlLimits& limits = XmlLimits{});
    // Writes the document (no declaration, no indentation) to path through a
    // temporary file renamed over it: path holds the old or the new content,
    // never a part. WriteFailed (with the thread's last error set) otherwise.
    XmlStatus SaveFile(const std::string& path) const;

    // The root element; none for an empty document.
    XmlNode Root() const;
    // Appends a new element to parent (or, for a parent of none, to the
    // document itself); none when memory runs out or parent cannot hold it.
    XmlNode AppendElement(XmlNode parent, const char* name);
    // Appends a text node to an element; false when that fails.
    bool AppendText(XmlNode element, const char* text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat::xml
