#include "platform/XMLElement.h"

#include "platform/AtomicFile.h"

#include <cstdint>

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
    if (level > 0) out.append(static_cast<std::size_t>(level) * 4, ' ');
}

// Length of the valid UTF-8 sequence at text[i] that XML may carry, or 0 when the bytes there
// are not one (overlong forms, surrogates, code points above U+10FFFF, U+FFFE and U+FFFF).
std::size_t ValidSequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    std::size_t len;
    std::uint32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    if (cp > 0x10FFFF || cp == 0xFFFE || cp == 0xFFFF) return 0;
    return len;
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
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\'':
                    out += "&apos;";
                    break;
                case '\t':
                    out += "&#9;";
                    break;
                case '\n':
                    out += "&#10;";
                    break;
                case '\r':
                    out += "&#13;";
                    break;
                default:
                    if (c >= 0x20) out += static_cast<char>(c);
                    break;  // other control characters have no XML 1.0 form
            }
            ++i;
            continue;
        }
        std::size_t len = ValidSequenceLength(text, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

bool XMLIsValidName(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool letter =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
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
    if (s.tagsBegun == s.tagsFinished) {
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
