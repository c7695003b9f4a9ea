/*
 * Loads an XML file into a libxml2 tree and answers XPath queries about attributes, text and whole
 * elements. Load replaces the document; the queries are const and copy what they find into
 * standard strings and numbers, so results do not depend on the tree. Single-node queries go
 * through Document::First, which remembers its last answer, while the queries for all matches run
 * their own evaluation. Numeric getters leave the caller's variable alone when there is no usable
 * number, so it can be preset with a default.
 */
#include "platform/XMLReader.h"

#include "platform/AtomicFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace {

std::string TrimBlanks(const std::string& s) {
    const char* blanks = " \t\r\n";
    std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// Takes the leading number and ignores what follows: "12px" gives 12, while "" and "px" fail
// because no digit was read. errno is cleared first because strtoll sets it only on failure. `out`
// changes only on success.
bool ParseLong(const std::string& text, long long& out) {
    const char* p = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    out = v;
    return true;
}

const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// Copies a string that libxml2 allocated for the caller and releases it with xmlFree. Null becomes
// an empty string, so a caller that must tell missing from empty has to check beforehand.
std::string Take(xmlChar* s) {
    if (!s) return {};
    std::string out(reinterpret_cast<const char*>(s));
    xmlFree(s);
    return out;
}

}  // namespace

// Owns the tree together with a cache of one query. lastNode points into the tree, so both have to
// go at the same time. Const lookups write the cache, so one reader must not be queried from two
// threads at once.
struct CXMLReader::Document {
    xmlDocPtr doc = nullptr;
    mutable std::string lastXPath;
    mutable xmlNodePtr lastNode = nullptr;
    mutable bool lastOk = false;
    mutable bool haveLast = false;
    ~Document() {
        if (doc) xmlFreeDoc(doc);
    }

    // Evaluates the expression; *first is the first matching node (or null). False when the
    // expression itself is invalid.
    bool First(const std::string& xpath, xmlNodePtr* first) const {
        // Readers ask several attributes of one node in a row: keep the last answer.
        if (haveLast && xpath == lastXPath) {
            *first = lastNode;
            return lastOk;
        }
        // Failures are kept too, so repeating an invalid expression does not evaluate it again.
        // Evaluate nulls *first before anything else, which makes it fit to store in either case.
        lastOk = Evaluate(xpath, first);
        lastNode = *first;
        lastXPath = xpath;
        haveLast = true;
        return lastOk;
    }

    bool Evaluate(const std::string& xpath, xmlNodePtr* first) const {
        *first = nullptr;
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        if (!ctx) return false;
        ctx->error = [](void*, xmlErrorPtr) {
        };  // an invalid expression is our result, not stderr's
        xmlXPathObjectPtr result = xmlXPathEvalExpression(X(xpath), ctx);
        // Success means only that the expression could be evaluated. One that yields a number,
        // such as count(//a), or an empty set returns true with *first null.
        bool ok = result != nullptr;
        if (result && result->type == XPATH_NODESET && result->nodesetval &&
            result->nodesetval->nodeNr > 0) {
            *first = result->nodesetval->nodeTab[0];
        }
        // Frees the set of pointers, not the elements in it; those belong to the document and stay
        // usable.
        if (result) xmlXPathFreeObject(result);
        xmlXPathFreeContext(ctx);
        return ok;
    }
};

CXMLReader::CXMLReader() = default;
CXMLReader::~CXMLReader() = default;

bool CXMLReader::Load(const std::string& path) {
    strPath = path;
    error_.clear();
    // Dropping the old document first means that a failed load leaves the reader empty, and the
    // cached node goes with its tree.
    doc_.reset();

    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes, &error_, platform::kProjectFileLimit)) return false;
    // The parser takes the length as an int, so a larger size must not reach the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error_ = path + ": file too large";
        return false;
    }

    // libxml2 sets up its globals on first use; do that once, whichever thread comes first.
    static std::once_flag init;
    std::call_once(init, [] { xmlInitParser(); });
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        error_ = path + ": out of memory";
        return false;
    }
    // No network, no entity expansion beyond the predefined ones, no messages on stderr.
    xmlDocPtr doc =
        xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), path.c_str(), nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc || !xmlDocGetRootElement(doc)) {
        // The error record belongs to the parser context, so its message is copied before the
        // context is freed.
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        error_ = path + ": not a readable XML file";
        if (err && err->message) {
            error_ += " (line " + std::to_string(err->line) + ": " + TrimBlanks(err->message) + ")";
        }
        if (doc) xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        return false;
    }
    xmlFreeParserCtxt(ctxt);
    doc_ = std::make_unique<Document>();
    doc_->doc = doc;
    return true;
}

bool CXMLReader::IsLoaded() const {
    return doc_ != nullptr;
}

// Returns 0 with an empty value when no document is loaded or no node matches, and -1 for an
// invalid expression, a first match that is not an element, or a missing attribute. HasNode tells
// an absent node from an empty attribute.
int CXMLReader::GetAttribute(const std::string& xpath, const std::string& name,
                             std::string& value) const {
    value.clear();
    if (!doc_) return 0;  // an empty document: no node matches
    xmlNodePtr node = nullptr;
    if (!doc_->First(xpath, &node)) return -1;
    if (!node) return 0;
    if (node->type != XML_ELEMENT_NODE) return -1;
    // Take turns null into "", so presence is tested separately: a="" returns 0, a missing
    // attribute -1.
    xmlAttrPtr attr = xmlHasProp(node, X(name));
    if (!attr) return -1;
    value = Take(xmlGetProp(node, X(name)));
    return 0;
}

// The return code is that of the text lookup alone: "abc" or a number outside int gives 0 and
// leaves n as it was.
int CXMLReader::GetAttributeInt(const std::string& xpath, const std::string& name, int& n) const {
    std::string text;
    int rc = GetAttribute(xpath, name, text);
    long long v = 0;
    if (rc == 0 && ParseLong(text, v) && v >= INT_MIN && v <= INT_MAX) n = static_cast<int>(v);
    return rc;
}

// Elements without the attribute or with an unusable number are left out, so a position in the
// result need not match the element's position among the matches.
std::vector<int> CXMLReader::GetAttributeIntOfAll(const std::string& xpath,
                                                  const std::string& name) const {
    std::vector<int> values;
    if (!doc_) return values;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc_->doc);
    if (!ctx) return values;
    ctx->error = [](void*, xmlErrorPtr) {};
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(xpath), ctx);
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            if (node->type != XML_ELEMENT_NODE || !xmlHasProp(node, X(name))) continue;
            long long v = 0;
            if (ParseLong(Take(xmlGetProp(node, X(name))), v) && v >= INT_MIN && v <= INT_MAX)
                values.push_back(static_cast<int>(v));
        }
    }
    if (result) xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    return values;
}

int CXMLReader::GetAttributeUInt(const std::string& xpath, const std::string& name,
                                 unsigned int& n) const {
    std::string text;
    int rc = GetAttribute(xpath, name, text);
    long long v = 0;
    // The value is parsed as long long so that the range can be tested before the cast: 4294967295
    // is accepted, -1 is refused instead of wrapping round.
    if (rc == 0 && ParseLong(text, v) && v >= 0 && v <= UINT_MAX) n = static_cast<unsigned>(v);
    return rc;
}

// Unlike GetAttribute, a missing document or node gives -1 here, and `text` then keeps its old
// value. The content includes the text of nested elements.
int CXMLReader::GetNodeText(const std::string& xpath, std::string& text) const {
    if (!doc_) return -1;
    xmlNodePtr node = nullptr;
    if (!doc_->First(xpath, &node) || !node) return -1;
    text = TrimBlanks(Take(xmlNodeGetContent(node)));
    return 0;
}

bool CXMLReader::HasNode(const std::string& xpath) const {
    if (!doc_) return false;
    xmlNodePtr node = nullptr;
    // The answer stays in the cache, so reading an attribute with the same expression next costs
    // no second evaluation.
    return doc_->First(xpath, &node) && node != nullptr;
}

// The pointer leads into this element's own list and lasts only as long as that list is unchanged.
const std::string* CXMLReader::Element::Attribute(const std::string& name) const {
    for (const auto& [key, value] : attributes)
        if (key == name) return &value;
    return nullptr;
}

void CXMLReader::Element::AttributeInt(const std::string& name, int& n) const {
    const std::string* value = Attribute(name);
    long long v = 0;
    if (value && ParseLong(*value, v) && v >= INT_MIN && v <= INT_MAX) n = static_cast<int>(v);
}

// Evaluates the expression once and copies each matching element, so the result outlives a later
// Load or the reader itself. Matches that are not elements are skipped, which makes the reserved
// size an upper bound.
std::vector<CXMLReader::Element> CXMLReader::GetElements(const std::string& xpath) const {
    std::vector<Element> elements;
    if (!doc_) return elements;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc_->doc);
    if (!ctx) return elements;
    ctx->error = [](void*, xmlErrorPtr) {};
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(xpath), ctx);
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        elements.reserve(static_cast<std::size_t>(result->nodesetval->nodeNr));
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            if (node->type != XML_ELEMENT_NODE) continue;
            Element e;
            for (xmlAttrPtr a = node->properties; a; a = a->next) {
                if (!a->name) continue;
                e.attributes.emplace_back(reinterpret_cast<const char*>(a->name),
                                          Take(xmlGetProp(node, a->name)));
            }
            e.text = TrimBlanks(Take(xmlNodeGetContent(node)));
            elements.push_back(std::move(e));
        }
    }
    if (result) xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    return elements;
}
