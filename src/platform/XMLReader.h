#pragma once

// Reads one XML file and answers XPath look-ups: one attribute of the first matching node,
// or the text of the first matching node. Load once, then any number of independent look-ups.
//
// A file that is missing or cannot be parsed makes Load fail (LastError says why); the reader
// then behaves as an empty document, so callers that are content with defaults can go on, but
// they can always tell an empty result from an unreadable file.

#include <memory>
#include <string>
#include <vector>

class CXMLReader {
public:
    CXMLReader();
    ~CXMLReader();
    CXMLReader(const CXMLReader&) = delete;
    CXMLReader& operator=(const CXMLReader&) = delete;

    // True when the file was read and parsed. On failure any earlier document is dropped.
    bool Load(const std::string& path);
    bool IsLoaded() const;
    const std::string& GetPath() const { return strPath; }
    const std::string& LastError() const { return error_; }

    // 0 with the value when node and attribute exist; 0 with an empty value when no node
    // matches; -1 with an empty value when the attribute is missing or the XPath is invalid.
    // The value comes back exactly as written (the writer keeps CR and LF as references).
    int GetAttribute(const std::string& xpath, const std::string& name, std::string& value) const;

    // GetAttribute, then the value read as a decimal number into n when it holds one; an empty,
    // non-numeric or out-of-range text leaves n unchanged. Returns GetAttribute's result.
    int GetAttributeInt(const std::string& xpath, const std::string& name, int& n) const;
    int GetAttributeUInt(const std::string& xpath, const std::string& name, unsigned int& n) const;

    // The decimal values of attribute `name` over every matching node, in document order;
    // nodes without it, or whose value is no number in int range, are left out.
    std::vector<int> GetAttributeIntOfAll(const std::string& xpath, const std::string& name) const;

    // 0 with the text of the first matching node (its descendants' text, surrounding white
    // space removed); -1 with `text` unchanged when no node matches.
    int GetNodeText(const std::string& xpath, std::string& text) const;

    // True when at least one node matches.
    bool HasNode(const std::string& xpath) const;

    // One element with its attributes and text, as GetAttribute and GetNodeText give them.
    struct Element {
        std::vector<std::pair<std::string, std::string>> attributes;
        std::string text;
        // The attribute's value; null when the element has none by that name.
        const std::string* Attribute(const std::string& name) const;
        // The attribute read as GetAttributeInt reads it: n unchanged when it is no number.
        void AttributeInt(const std::string& name, int& n) const;
    };
    // Every element that matches, in document order, from a single evaluation: readers of
    // long lists use it instead of one look-up per entry, which would be quadratic.
    std::vector<Element> GetElements(const std::string& xpath) const;

private:
    struct Document;

    std::string strPath;
    std::string error_;
    std::unique_ptr<Document> doc_;
};
