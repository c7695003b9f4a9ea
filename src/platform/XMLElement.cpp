/*
 * Writes XML into a per-thread buffer that all elements of the thread share. Opening an element
 * appends its indent and name at once, while attributes and text wait in the object until
 * WriteStartTag puts them out. It must therefore run after they are added and before a child is
 * opened. Close looks only at the two shared tag counters to decide how the element ends, which
 * works because elements close in reverse order of opening.
 */
#include "platform/XMLElement.h"

#include "platform/AtomicFile.h"
#include "platform/MarkupEscape.h"

namespace {

struct WriterState {
    std::string buffer;
    int liveElements = 0;
    long tagsBegun = 0;
    long tagsFinished = 0;
};

WriterState& State() {
    thread_local WriterState state;
    return state;
}

void AppendIndent(std::string& out, int level) {
    // Testing the level first also keeps a negative one from turning into a huge count in the
    // cast.
    if (level > 0) out.append(static_cast<std::size_t>(level) * 4, ' ');
}

}  // namespace

bool XMLResetBuffer() {
    WriterState& s = State();
    if (s.liveElements != 0) return false;
    s.buffer.clear();
    s.tagsBegun = 0;
    s.tagsFinished = 0;
    return true;
}

bool XMLBeginDocument() {
    State().buffer = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    return true;
}

bool XMLFlushToFile(const std::string& path, std::string* error) {
    // The buffer is taken before the write, so it is empty afterwards even when the write fails.
    // An empty document leaves the file untouched and counts as success.
    std::string bytes = XMLTakeBuffer();
    if (bytes.empty()) return true;
    return platform::WriteFileAtomically(path, bytes, error);
}

const std::string& XMLGetBuffer() {
    return State().buffer;
}

std::string XMLTakeBuffer() {
    std::string out;
    out.swap(State().buffer);
    return out;
}

std::string XMLEscape(std::string_view text) {
    return platform::EscapeMarkup(text, {.apostrophe = "&apos;", .xmlCharacters = true});
}

bool XMLIsValidName(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool letter =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        // Bytes from 0x80 up pass one by one as letters, so a multibyte character is accepted
        // without being decoded.
        if (i == 0 ? !letter : !(letter || other)) return false;
    }
    return true;
}

CXMLElement::CXMLElement(int level, std::string_view name, bool leaf) {
    Open(level, name, leaf);
}

CXMLElement::~CXMLElement() {
    if (!bClosed) Close();
}

void CXMLElement::Open(int level, std::string_view name, bool leaf) {
    WriterState& s = State();
    // bClosed starts out true, so an element counts as alive once, even if it is opened again
    // before it is closed. XMLResetBuffer depends on this count.
    if (bClosed) ++s.liveElements;
    nLevel = level;
    strName.assign(name);
    bLeaf = leaf;
    bClosed = false;
    AppendIndent(s.buffer, nLevel);
    s.buffer += '<';
    s.buffer += strName;
    ++s.tagsBegun;
    attributes_.clear();
    strText.clear();
}

void CXMLElement::AddAttribute(std::string_view name, std::string_view value) {
    attributes_.emplace_back(std::string(name), std::string(value));
}

void CXMLElement::AddIntAttribute(std::string_view name, int n) {
    AddAttribute(name, std::to_string(n));
}

void CXMLElement::AddUIntAttribute(std::string_view name, unsigned int n) {
    AddAttribute(name, std::to_string(n));
}

void CXMLElement::AddULongAttribute(std::string_view name, unsigned long n) {
    AddAttribute(name, std::to_string(n));
}

void CXMLElement::AddText(std::string_view text) {
    strText.append(text);
}

void CXMLElement::WriteStartTag() {
    WriterState& s = State();
    for (const auto& [name, value] : attributes_) {
        s.buffer += ' ';
        s.buffer += name;
        s.buffer += "=\"";
        s.buffer += XMLEscape(value);
        s.buffer += '"';
    }
    // Text follows the '>' directly, without a line break that would become part of the content. A
    // leaf without text leaves its tag unfinished, which is what Close later recognises.
    if (!strText.empty()) {
        s.buffer += '>';
        ++s.tagsFinished;
        s.buffer += XMLEscape(strText);
    } else if (!bLeaf) {
        s.buffer += ">\n";
        ++s.tagsFinished;
    }
    attributes_.clear();
}

void CXMLElement::Close() {
    WriterState& s = State();
    // Equal counters mean that the start tag has its '>' and an end tag is due; one tag more begun
    // than finished means that it is still open. A leaf "a" without text arrives with 1 begun and
    // 0 finished and gets "/>"; with text it arrives with 1 and 1 and gets "</a>".
    if (s.tagsBegun == s.tagsFinished) {
        // A leaf gets here only with text, and an indent would add blanks to that text.
        if (!bLeaf) AppendIndent(s.buffer, nLevel);
        s.buffer += "</";
        ++s.tagsBegun;
        s.buffer += strName;
        s.buffer += ">\n";
        ++s.tagsFinished;
    } else if (s.tagsBegun == s.tagsFinished + 1) {
        s.buffer += "/>\n";
        ++s.tagsFinished;
    }
    if (!bClosed) --s.liveElements;
    bClosed = true;
}
