/*
 * Splits UTF-8 source text into identifiers, numbers, strings and punctuators in one forward pass,
 * decoding escapes and numeric values on the way. The main loop skips blanks and comments, picks a
 * reader by the next byte and appends one token. The readers share a cursor with its line and
 * column, which have to move together for error positions to stay right. Each token notes whether
 * a line break came before it, which the parser uses to end statements without a semicolon.
 * Malformed input stops the pass with an exception.
 */
#include "swf/actionscript/Lexer.h"

#include "platform/Utf8.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace swf::actionscript {
namespace {

// Tried from first to last, so a punctuator must stand before its own prefixes. With ">>" ahead of
// ">>>=", the text >>>= would split into >> and >=.
constexpr std::array kPunctuators{
    ">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||",
    "++",   "--",  "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<<", ">>",
    "{",    "}",   "(",   ")",   "[",   "]",   ";",  ",",  "<",  ">",  "+",  "-",
    "*",    "/",   "%",   "&",   "|",   "^",   "!",  "~",  "?",  ":",  "=",  ".",
};

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters, so non-ASCII
// names pass without being decoded. The parameter is unsigned because such a byte may be negative
// as a plain char and would then fail the comparison.
bool IsIdentStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Needs a byte that IsHex accepts; 'b' gives 1 + 10 = 11.
int HexValue(unsigned char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

class Lexer {
public:
    Lexer(std::string_view src, int file) : src_(src), file_(file) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        bool newline = true;
        while (true) {
            // SkipSpace stands on the left because it must run even when newline is already true.
            // Swapped, the || would skip the call and leave the blanks at the start of the file in
            // place.
            newline = SkipSpace() || newline;
            Token t;
            t.pos = SourcePosition{file_, line_, column_};
            const std::size_t begin = pos_;
            t.newlineBefore = newline;
            newline = false;
            // End is pushed for an empty file too, so the result holds at least one token.
            if (pos_ >= src_.size()) {
                t.kind = TokenKind::End;
                tokens.push_back(std::move(t));
                return tokens;
            }
            const auto c = static_cast<unsigned char>(src_[pos_]);
            if (IsIdentStart(c)) {
                t.kind = TokenKind::Identifier;
                while (pos_ < src_.size() &&
                       (IsIdentStart(static_cast<unsigned char>(src_[pos_])) ||
                        IsDigit(static_cast<unsigned char>(src_[pos_])))) {
                    Advance();
                }
                t.text = std::string(src_.substr(begin, pos_ - begin));
            } else if (IsDigit(c) || (c == '.' && pos_ + 1 < src_.size() &&
                                      IsDigit(static_cast<unsigned char>(src_[pos_ + 1])))) {
                // A point starts a number only when a digit follows: .5 is a number, while the
                // point in a.b is a punctuator.
                t.kind = TokenKind::Number;
                t.number = ReadNumber(t.pos);
            } else if (c == '"' || c == '\'') {
                t.kind = TokenKind::String;
                t.text = ReadString(t.pos);
            } else {
                t.kind = TokenKind::Punctuator;
                for (std::string_view p : kPunctuators) {
                    if (src_.substr(pos_, p.size()) == p) {
                        t.text = std::string(p);
                        for (std::size_t i = 0; i < p.size(); ++i) Advance();
                        break;
                    }
                }
                // The text is still empty only when no table entry matched.
                if (t.text.empty()) {
                    throw CompileFailure{t.pos, "unexpected character '" +
                                                    std::string(1, static_cast<char>(c)) + "'"};
                }
            }
            tokens.push_back(std::move(t));
        }
    }

private:
    // Needs pos_ to be inside the text. Line breaks must be crossed through here, or line_ and
    // column_ fall behind pos_.
    void Advance() {
        const auto c = static_cast<unsigned char>(src_[pos_++]);
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column_;  // columns count characters, not UTF-8 continuation bytes
        }
    }

    // Skips blanks and comments; true when a line break was crossed.
    bool SkipSpace() {
        bool newline = false;
        while (pos_ < src_.size()) {
            const char c = src_[pos_];
            if (c == '\n' || c == '\r') {
                newline = true;
                Advance();
            } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                Advance();
            } else if (src_.substr(pos_, 3) == "\xEF\xBB\xBF") {
                // Moved without Advance so that the mark takes up no column.
                pos_ += 3;  // byte-order mark
            } else if (src_.substr(pos_, 2) == "//") {
                while (pos_ < src_.size() && src_[pos_] != '\n' && src_[pos_] != '\r') Advance();
            } else if (src_.substr(pos_, 2) == "/*") {
                // Kept so that an unterminated comment is reported where it opens, not at the end
                // of the text.
                const SourcePosition open{file_, line_, column_};
                Advance();
                Advance();
                while (true) {
                    if (pos_ >= src_.size()) throw CompileFailure{open, "unterminated comment"};
                    if (src_.substr(pos_, 2) == "*/") {
                        Advance();
                        Advance();
                        break;
                    }
                    // A comment that spans lines separates the tokens around it like a plain line
                    // break.
                    if (src_[pos_] == '\n') newline = true;
                    Advance();
                }
            } else {
                break;
            }
        }
        return newline;
    }

    // Reads a hexadecimal or decimal literal at the cursor. A sign is not part of it: -5 arrives
    // as two tokens. A leading zero does not mean octal, so 010 is 10.
    double ReadNumber(const SourcePosition& at) {
        const std::size_t begin = pos_;
        // Setting bit 0x20 turns 'X' into 'x', so one comparison covers both cases; the exponent
        // test below does the same for 'E'.
        if (src_[pos_] == '0' && pos_ + 1 < src_.size() && (src_[pos_ + 1] | 0x20) == 'x') {
            Advance();
            Advance();
            double value = 0;
            bool any = false;
            while (pos_ < src_.size() && IsHex(static_cast<unsigned char>(src_[pos_]))) {
                // Summed as a double, so a very long literal loses precision instead of wrapping
                // around. 0x1F gives 1, then 1 * 16 + 15 = 31.
                value = value * 16 + HexValue(static_cast<unsigned char>(src_[pos_]));
                any = true;
                Advance();
            }
            if (!any) throw CompileFailure{at, "malformed hexadecimal number"};
            CheckNumberEnd(at);
            return value;
        }
        auto digits = [&] {
            while (pos_ < src_.size() && IsDigit(static_cast<unsigned char>(src_[pos_]))) Advance();
        };
        digits();
        if (pos_ < src_.size() && src_[pos_] == '.') {
            Advance();
            digits();
        }
        if (pos_ < src_.size() && (src_[pos_] | 0x20) == 'e') {
            Advance();
            if (pos_ < src_.size() && (src_[pos_] == '+' || src_[pos_] == '-')) Advance();
            // The exponent needs a digit of its own: 1e and 1e+ are refused, 1e+5 passes.
            if (pos_ >= src_.size() || !IsDigit(static_cast<unsigned char>(src_[pos_]))) {
                throw CompileFailure{at, "malformed number"};
            }
            digits();
        }
        CheckNumberEnd(at);
        // strtod needs a terminating NUL, which a view into the source does not provide, hence the
        // copy.
        const std::string text(src_.substr(begin, pos_ - begin));
        return std::strtod(text.c_str(), nullptr);
    }

    // Refuses a name glued to a number. Without this, 12px would become the number 12 followed by
    // the name px.
    void CheckNumberEnd(const SourcePosition& at) {
        if (pos_ < src_.size() && IsIdentStart(static_cast<unsigned char>(src_[pos_]))) {
            throw CompileFailure{at, "malformed number"};
        }
    }

    // Returns the decoded value without its quotes. The string ends at the kind of quote that
    // opened it; the other kind is plain text inside it.
    std::string ReadString(const SourcePosition& at) {
        const char quote = src_[pos_];
        Advance();
        std::string out;
        while (true) {
            // Line breaks inside a string are kept: generated statements carry multi-line
            // text (photo descriptions) that way.
            if (pos_ >= src_.size()) throw CompileFailure{at, "unterminated string"};
            const char c = src_[pos_];
            if (c == quote) {
                Advance();
                return out;
            }
            if (c == '\0') throw CompileFailure{at, "a string cannot contain a NUL character"};
            if (c != '\\') {
                out += c;
                Advance();
                continue;
            }
            const SourcePosition escape{file_, line_, column_};
            Advance();
            if (pos_ >= src_.size()) throw CompileFailure{at, "unterminated string"};
            const char e = src_[pos_];
            Advance();
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case '0':
                    out += '\0';
                    break;
                case 'x':
                    // The digits name a code point, not a raw byte: \xE9 is appended as the two
                    // UTF-8 bytes C3 A9.
                    platform::AppendUtf8(out, ReadHex(2, escape));
                    break;
                case 'u': {
                    std::uint32_t cp = ReadHex(4, escape);
                    if (cp >= 0xD800 && cp <= 0xDBFF && src_.substr(pos_, 2) == "\\u") {
                        const std::size_t save = pos_;
                        const int saveColumn = column_;
                        Advance();
                        Advance();
                        const std::uint32_t low = ReadHex(4, escape);
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            pos_ = save;
                            column_ = saveColumn;
                        }
                    }
                    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // lone surrogate
                    platform::AppendUtf8(out, cp);
                    break;
                }
                case '\r':
                    // a backslash before a line break continues the string on the next line
                    if (pos_ < src_.size() && src_[pos_] == '\n') Advance();
                    break;
                case '\n':
                    break;
                default:
                    out += e;
                    break;  // \" \' \\ and any other character stand for themselves
            }
            if (!out.empty() && out.back() == '\0') {
                throw CompileFailure{escape, "a string cannot contain a NUL character"};
            }
        }
    }

    // Takes exactly count digits and fails on fewer. Callers ask for at most four, so the value
    // fits easily.
    std::uint32_t ReadHex(int count, const SourcePosition& escape) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i) {
            if (pos_ >= src_.size() || !IsHex(static_cast<unsigned char>(src_[pos_]))) {
                throw CompileFailure{escape, "malformed escape sequence"};
            }
            v = v * 16 +
                static_cast<std::uint32_t>(HexValue(static_cast<unsigned char>(src_[pos_])));
            Advance();
        }
        return v;
    }

    // A view, so the source text must outlive the lexer; the tokens hold their own copies.
    std::string_view src_;
    int file_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view source, int file) {
    return Lexer(source, file).Run();
}

}  // namespace swf::actionscript
