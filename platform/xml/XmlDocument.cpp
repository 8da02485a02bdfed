// The XML document layer over pugixml.
#include "platform/xml/XmlDocument.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/FileStore.h"

#include <pugixml.hpp>

#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

namespace plat::xml {

namespace {

pugi::xml_node N(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

// Deepest element nesting of a document, counted without recursion; stops
// counting once limit is passed.
int ElementDepth(const pugi::xml_document& doc, int limit) {
    int depth = 0, deepest = 0;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.type() == pugi::node_element && depth + 1 > deepest) deepest = depth + 1;
        if (deepest > limit) return deepest;
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
            if (n == doc) return deepest;
        }
        if (n) n = n.next_sibling();
    }
    return deepest;
}

}  // namespace

XmlNodeKind XmlNode::Kind() const {
    switch (N(node_).type()) {
    case pugi::node_null: return XmlNodeKind::None;
    case pugi::node_element: return XmlNodeKind::Element;
    case pugi::node_pcdata:
    case pugi::node_cdata: return XmlNodeKind::Text;
    default: return XmlNodeKind::Other;
    }
}

std::string XmlNode::LocalName() const {
    const pugi::xml_node n = N(node_);
    if (n.type() != pugi::node_element) return {};
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string(colon + 1) : std::string(name);
}

const char* XmlNode::Value() const {
    const pugi::xml_node n = N(node_);
    if (n.type() != pugi::node_pcdata && n.type() != pugi::node_cdata) return nullptr;
    return n.value();
}

XmlNode XmlNode::FirstChild() const { return XmlNode(N(node_).first_child().internal_object()); }
XmlNode XmlNode::NextSibling() const { return XmlNode(N(node_).next_sibling().internal_object()); }

XmlNode XmlNode::FirstChildElement() const {
    pugi::xml_node c = N(node_).first_child();
    while (c && c.type() != pugi::node_element) c = c.next_sibling();
    return XmlNode(c.internal_object());
}

XmlNode XmlNode::NextSiblingElement() const {
    pugi::xml_node c = N(node_).next_sibling();
    while (c && c.type() != pugi::node_element) c = c.next_sibling();
    return XmlNode(c.internal_object());
}

XmlNode XmlNode::FindDescendant(const char* name) const {
    const pugi::xml_node top = N(node_);
    if (!top || !name) return {};
    pugi::xml_node n = top.first_child();
    while (n) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0) return XmlNode(n.internal_object());
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != top && !n.next_sibling()) n = n.parent();
        if (!n || n == top) break;
        n = n.next_sibling();
    }
    return {};
}

struct XmlDocument::Impl {
    pugi::xml_document doc;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;

XmlStatus XmlDocument::LoadFile(const std::string& path, const XmlLimits& limits) {
    impl_->doc.reset();
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileExists(path) ? XmlStatus::ReadFailed : XmlStatus::FileNotFound;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return XmlStatus::ReadFailed;
    if (static_cast<size_t>(size) > limits.maxBytes) return XmlStatus::TooLarge;
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(bytes.data(), size)) return XmlStatus::ReadFailed;

    const pugi::xml_parse_result r = impl_->doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
    if (!r) {
        impl_->doc.reset();
        return r.status == pugi::status_out_of_memory ? XmlStatus::NoMemory : XmlStatus::Malformed;
    }
    if (ElementDepth(impl_->doc, limits.maxDepth) > limits.maxDepth) {
        impl_->doc.reset();
        return XmlStatus::TooDeep;
    }
    return XmlStatus::Ok;
}

XmlStatus XmlDocument::SaveFile(const std::string& path) const {
    std::ostringstream out;
    impl_->doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    if (!out) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return XmlStatus::WriteFailed;
    }
    const DWORD e = config::ReplaceFileAtomically(path, out.str());
    if (e != ERROR_SUCCESS) {
        SetLastError(e);
        return XmlStatus::WriteFailed;
    }
    return XmlStatus::Ok;
}

XmlNode XmlDocument::Root() const { return XmlNode(impl_->doc.document_element().internal_object()); }

XmlNode XmlDocument::AppendElement(XmlNode parent, const char* name) {
    pugi::xml_node p = parent ? N(parent.node_) : static_cast<pugi::xml_node>(impl_->doc);
    if (!name) return {};
    return XmlNode(p.append_child(name).internal_object());
}

bool XmlDocument::AppendText(XmlNode element, const char* text) {
    if (!element || element.Kind() != XmlNodeKind::Element || !text) return false;
    pugi::xml_node t = N(element.node_).append_child(pugi::node_pcdata);
    return t && t.set_value(text);
}

}  // namespace plat::xml
