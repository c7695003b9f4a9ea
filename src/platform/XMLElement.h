#pragma once

// The one small XML writer of the system. A document is built in memory, element by element
// in document order, and written once as UTF-8. Elements are made on the stack in nesting
// order; the writer keeps only counters, so the caller opens, fills and closes them in order.
//
// One document per thread: the buffer and counters are thread-local, so a worker writing a
// slide-show configuration never mixes with a document of the window thread.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Empties the buffer and both tag counters; false (nothing changed) while elements are alive.
bool XMLResetBuffer();

// Replaces the buffer by the XML declaration.
bool XMLBeginDocument();

// Writes the buffer to `path` atomically (the old file stays when the write fails) and
// empties the buffer. False, with `error` saying why, when the file could not be written.
bool XMLFlushToFile(const std::string& path, std::string* error = nullptr);

// The document written so far (for callers that do not write a file of their own).
const std::string& XMLGetBuffer();

// Hands the document over and empties the buffer.
std::string XMLTakeBuffer();

// Escapes text for an attribute value or element content: the five markup characters become
// entity references; tab, line feed and carriage return become character references so they
// survive attribute-value normalisation; other control characters (which XML 1.0 cannot carry)
// are dropped, and bytes that are not valid UTF-8 become U+FFFD.
std::string XMLEscape(std::string_view text);

// True for a name that may stand as an element or attribute name (letters, digits, '_', '-',
// '.', ':' and non-ASCII; not starting with a digit, '-' or '.').
bool XMLIsValidName(std::string_view name);

class CXMLElement {
public:
    CXMLElement(int level, std::string_view name, bool leaf);
    ~CXMLElement();
    CXMLElement(const CXMLElement&) = delete;
    CXMLElement& operator=(const CXMLElement&) = delete;

    // Starts the element: indent, "<" and the name. Called by the constructor.
    void Open(int level, std::string_view name, bool leaf);

    void AddAttribute(std::string_view name, std::string_view value);
    void AddIntAttribute(std::string_view name, int n);
    void AddUIntAttribute(std::string_view name, unsigned int n);
    void AddULongAttribute(std::string_view name, unsigned long n);
    void AddText(std::string_view text);

    // Writes the attributes and ends the start tag (a leaf without text stays open for "/>").
    void WriteStartTag();

    // Writes the end tag; the destructor calls it when the element is still open.
    void Close();

    int nLevel = 0;
    std::string strName;
    bool bLeaf = true;
    std::string strText;
    bool bClosed = true;

private:
    std::vector<std::pair<std::string, std::string>> attributes_;
};
