/*
 * Decodes AVM1 action bytes into Action values and prints such values as text. ReadActions walks
 * the records, cuts out a body by its length and hands it to ReadBody through a BodyReader, which
 * keeps the reads inside that body. ReadBody spreads the fields over the general members of
 * Action, so what count, flags and strings hold depends on the code. Disassemble switches on the
 * same codes to print those members, so a change to how ReadBody stores a code needs the matching
 * change there.
 */
#include "swf/actionscript/ActionReader.h"

#include <cstdio>
#include <cstring>

namespace swf::actionscript {
namespace {

// Reads the fields of one action body; every read checks the bounds.
class BodyReader {
public:
    // Holds only a view, so the bytes must outlive the reader.
    explicit BodyReader(std::span<const std::uint8_t> body) : body_(body) {}

    bool U8(std::uint8_t& v) {
        if (pos_ + 1 > body_.size()) return false;
        v = body_[pos_++];
        return true;
    }
    // Little-endian: the bytes 34 12 give 0x1234. With fewer than two bytes left it returns false
    // and the position stays where it was.
    bool U16(std::uint16_t& v) {
        if (pos_ + 2 > body_.size()) return false;
        v = static_cast<std::uint16_t>(body_[pos_] | (body_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (pos_ + 4 > body_.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(body_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return true;
    }
    // Takes the bytes up to the next zero and steps past that zero, which is not part of the text.
    // Without a zero before the end of the body it fails and leaves both s and the position alone.
    bool CString(std::string& s) {
        for (std::size_t end = pos_; end < body_.size(); ++end) {
            if (body_[end] == 0) {
                s.assign(reinterpret_cast<const char*>(body_.data() + pos_), end - pos_);
                pos_ = end + 1;
                return true;
            }
        }
        return false;
    }
    // A Push body has no value count, so ReadBody loops on this; ReadActions uses it to find bytes
    // that no field claimed.
    bool AtEnd() const { return pos_ == body_.size(); }

private:
    std::span<const std::uint8_t> body_;
    std::size_t pos_ = 0;
};

// Reads a type byte and then the payload that type calls for. Register, Boolean, Integer and both
// constant kinds share index, Float and Double share number, so v.type has to be checked before
// either is used.
bool ReadPushValue(BodyReader& r, PushValue& v) {
    std::uint8_t type = 0;
    // The range is checked before the cast below, so a type byte above Constant16 makes the body
    // malformed.
    if (!r.U8(type) || type > static_cast<std::uint8_t>(PushType::Constant16)) return false;
    v = PushValue{};
    v.type = static_cast<PushType>(type);
    switch (v.type) {
        case PushType::String:
            return r.CString(v.text);
        case PushType::Float: {
            std::uint32_t bits = 0;
            if (!r.U32(bits)) return false;
            float f = 0;
            // Copies the bit pattern; a cast from the integer would convert its value instead.
            std::memcpy(&f, &bits, sizeof f);
            v.number = f;
            return true;
        }
        case PushType::Null:
        case PushType::Undefined:
            return true;
        case PushType::Register:
        case PushType::Boolean:
        case PushType::Constant8: {
            std::uint8_t b = 0;
            if (!r.U8(b)) return false;
            v.index = b;
            return true;
        }
        // The high word comes first, and each word is little-endian: 1.0 is 0x3FF0000000000000 and
        // is stored as 00 00 F0 3F 00 00 00 00.
        case PushType::Double: {
            std::uint32_t high = 0;
            std::uint32_t low = 0;
            if (!r.U32(high) || !r.U32(low)) return false;
            const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
            std::memcpy(&v.number, &bits, sizeof bits);
            return true;
        }
        case PushType::Integer:
            // Kept as raw unsigned bits. FormatValue turns them back into a signed number, so
            // 0xFFFFFFFF prints as -1.
            return r.U32(v.index);
        case PushType::Constant16: {
            std::uint16_t i = 0;
            if (!r.U16(i)) return false;
            v.index = i;
            return true;
        }
    }
    return false;
}

// Fills the members of a that belong to the code and returns false as soon as a field runs past
// the body. It does not object to bytes left over; ReadActions decides about those.
bool ReadBody(ActionCode code, BodyReader& r, Action& a) {
    switch (code) {
        case ActionCode::Push:
            // The values follow each other until the body ends, so a value cut off in the middle
            // fails the whole record.
            while (!r.AtEnd()) {
                PushValue v;
                if (!ReadPushValue(r, v)) return false;
                a.values.push_back(std::move(v));
            }
            return true;
        case ActionCode::GotoFrame:
            return r.U16(a.count);
        case ActionCode::GetURL: {
            a.strings.resize(2);
            return r.CString(a.strings[0]) && r.CString(a.strings[1]);
        }
        // One byte in these three cases, but with a different sense: a register number, the
        // GetURL2 flags or a skip count.
        case ActionCode::StoreRegister:
        case ActionCode::GetURL2:
        case ActionCode::WaitForFrame2:
            return r.U8(a.flags);
        case ActionCode::ConstantPool: {
            std::uint16_t n = 0;
            if (!r.U16(n)) return false;
            a.strings.resize(n);
            for (auto& s : a.strings) {
                if (!r.CString(s)) return false;
            }
            return true;
        }
        case ActionCode::WaitForFrame:
            return r.U16(a.count) && r.U8(a.flags);
        case ActionCode::SetTarget:
        case ActionCode::GoToLabel:
            a.strings.resize(1);
            return r.CString(a.strings[0]);
        case ActionCode::Jump:
        case ActionCode::If: {
            std::uint16_t bits = 0;
            if (!r.U16(bits)) return false;
            // The field is signed: the bytes FB FF read as 0xFFFB and become -5, a branch
            // backwards.
            a.offset = static_cast<std::int16_t>(bits);
            return true;
        }
        // strings takes the parameter names, and count takes the size in bytes of the function's
        // code, which lies after this record and is not read here.
        case ActionCode::DefineFunction: {
            std::uint16_t n = 0;
            if (!r.CString(a.name) || !r.U16(n)) return false;
            a.strings.resize(n);
            for (auto& s : a.strings) {
                if (!r.CString(s)) return false;
            }
            return r.U16(a.count);
        }
        case ActionCode::GotoFrame2:
            if (!r.U8(a.flags)) return false;
            // The scene bias field exists only when its flag is set; otherwise the body is the
            // flags byte alone.
            return (a.flags & kGotoFrame2SceneBias) ? r.U16(a.count) : true;
        default:
            return true;  // unknown bodies are skipped
    }
}

// Escapes line breaks as well as quotes and backslashes, so a string printed this way can't split
// the one line an action gets.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        switch (c) {
            case '\'':
                out += "\\'";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
                break;
        }
    }
    return out + "'";
}

std::string FormatNumber(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

// The marks keep equal values of different types distinct: 1 is an Integer, 1d a Double, 1f a
// Float, r:1 a register and c:1 a constant of either width.
std::string FormatValue(const PushValue& v) {
    switch (v.type) {
        case PushType::String:
            return Quote(v.text);
        case PushType::Float:
            return FormatNumber(v.number) + "f";
        case PushType::Null:
            return "null";
        case PushType::Undefined:
            return "undefined";
        case PushType::Register:
            return "r:" + std::to_string(v.index);
        case PushType::Boolean:
            return v.index ? "true" : "false";
        case PushType::Double:
            return FormatNumber(v.number) + "d";
        case PushType::Integer:
            return std::to_string(static_cast<std::int32_t>(v.index));
        case PushType::Constant8:
        case PushType::Constant16:
            return "c:" + std::to_string(v.index);
    }
    return "?";
}

}  // namespace

// Appends to actions without clearing it, and on failure the records decoded before the bad one
// stay in it. error is written only on failure.
bool ReadActions(std::span<const std::uint8_t> bytes, std::vector<Action>& actions,
                 std::string* error) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t start = pos;
        Action a;
        a.code = static_cast<ActionCode>(bytes[pos++]);
        // Reports start, the offset of the code byte, because pos has already moved on when a
        // check fails.
        auto fail = [&](const char* what) {
            if (error) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "action 0x%02X at offset %zu: %s",
                              static_cast<unsigned>(a.code), start, what);
                *error = buf;
            }
            return false;
        };
        if (ActionHasBody(a.code)) {
            if (pos + 2 > bytes.size()) return fail("length cut short");
            const std::size_t length = bytes[pos] | (bytes[pos + 1] << 8);
            pos += 2;
            if (pos + length > bytes.size()) return fail("body cut short");
            BodyReader r(bytes.subspan(pos, length));
            if (!ReadBody(a.code, r, a)) return fail("malformed body");
            // Leftover bytes are an error only where the layout is known. An unknown code has
            // minimum version 0 and its body is stepped over by its length; DefineFunction is
            // exempt as well.
            if (!r.AtEnd() && a.code != ActionCode::DefineFunction &&
                ActionMinimumVersion(a.code) != 0) {
                return fail("body longer than its fields");
            }
            pos += length;
        }
        actions.push_back(std::move(a));
        // End itself is kept as the last action, and the bytes after it are not looked at.
        if (actions.back().code == ActionCode::End) break;
    }
    return true;
}

std::string Disassemble(std::span<const Action> actions) {
    std::string out;
    for (const auto& a : actions) {
        std::string_view name = ActionName(a.code);
        if (name.empty()) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(a.code));
            out += buf;
        } else {
            out += name;
        }
        switch (a.code) {
            case ActionCode::Push:
                for (const auto& v : a.values) out += " " + FormatValue(v);
                break;
            case ActionCode::ConstantPool:
            case ActionCode::GetURL:
            case ActionCode::SetTarget:
            case ActionCode::GoToLabel:
                for (const auto& s : a.strings) out += " " + Quote(s);
                break;
            case ActionCode::GotoFrame:
                out += " " + std::to_string(a.count);
                break;
            case ActionCode::WaitForFrame:
                out += " " + std::to_string(a.count) + " " + std::to_string(a.flags);
                break;
            case ActionCode::StoreRegister:
            case ActionCode::GetURL2:
            case ActionCode::WaitForFrame2:
                out += " " + std::to_string(a.flags);
                break;
            case ActionCode::Jump:
            case ActionCode::If:
                // to_string already writes a minus sign, so only the plus has to be added: +12 or
                // -5.
                out += (a.offset >= 0 ? " +" : " ") + std::to_string(a.offset);
                break;
            case ActionCode::DefineFunction: {
                out += " " + Quote(a.name) + " (";
                for (std::size_t i = 0; i < a.strings.size(); ++i) {
                    out += (i ? ", " : "") + a.strings[i];
                }
                out += ") " + std::to_string(a.count);
                break;
            }
            case ActionCode::GotoFrame2:
                out += " " + std::to_string(a.flags);
                if (a.flags & kGotoFrame2SceneBias) out += " " + std::to_string(a.count);
                break;
            default:
                break;
        }
        out += '\n';
    }
    return out;
}

}  // namespace swf::actionscript
