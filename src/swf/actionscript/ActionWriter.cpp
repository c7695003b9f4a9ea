/*
 * Appends AVM1 action records to one growing byte buffer. The functions for actions with a body
 * work out its size first, because Header writes the length ahead of the fields, and then write
 * exactly that many bytes. openPush_ remembers a Push record at the end of the buffer so that
 * further values can join it; writing another action or binding a label ends that. Branches to
 * labels are written with a zero offset and noted in fixups_, so ResolveLabels has to run after
 * the last Bind and before the bytes are taken.
 */
#include "swf/actionscript/ActionWriter.h"

#include <cassert>
#include <cstring>

namespace swf::actionscript {

void ActionWriter::U16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ActionWriter::U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The zero byte ends the string in the format, so text with a zero inside would be read back
// shortened and shift the fields behind it.
void ActionWriter::CString(std::string_view s) {
    assert(s.find('\0') == std::string_view::npos);
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
}

// bodySize counts only the bytes after this three-byte header and has to match what the caller
// writes next, since a reader finds the following record by it.
void ActionWriter::Header(ActionCode code, std::size_t bodySize) {
    assert(ActionHasBody(code) && bodySize <= kMaxBody);
    // Another record now ends the buffer, so later values must not be added to the earlier push.
    // Push sets openPush_ again after calling this.
    openPush_ = kNoPush;
    U8(static_cast<std::uint8_t>(code));
    U16(static_cast<std::uint16_t>(bodySize));
}

void ActionWriter::Write(ActionCode code) {
    assert(!ActionHasBody(code));
    openPush_ = kNoPush;
    U8(static_cast<std::uint8_t>(code));
}

// Has to agree with EncodeValue byte for byte, because Push puts this size into the length field
// before the value is written. The type byte is included: a String "ab" takes 1 + 2 + 1 = 4 bytes,
// a Double 1 + 8 = 9.
std::size_t ActionWriter::EncodedSize(const PushValue& value) {
    switch (value.type) {
        case PushType::String:
            return 2 + value.text.size();
        case PushType::Float:
            return 5;
        case PushType::Null:
        case PushType::Undefined:
            return 1;
        case PushType::Register:
        case PushType::Boolean:
        case PushType::Constant8:
            return 2;
        case PushType::Double:
            return 9;
        case PushType::Integer:
            return 5;
        case PushType::Constant16:
            return 3;
    }
    return 1;
}

void ActionWriter::EncodeValue(const PushValue& value) {
    U8(static_cast<std::uint8_t>(value.type));
    switch (value.type) {
        case PushType::String:
            CString(value.text);
            break;
        case PushType::Float: {
            // Narrows to single precision, so a number that a float can't hold exactly is rounded
            // here.
            const auto f = static_cast<float>(value.number);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            U32(bits);
            break;
        }
        case PushType::Null:
        case PushType::Undefined:
            break;
        case PushType::Register:
        case PushType::Boolean:
        case PushType::Constant8:
            U8(static_cast<std::uint8_t>(value.index));
            break;
        case PushType::Double: {
            // Stored as two little-endian 32-bit words, the high word first.
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value.number, sizeof bits);
            U32(static_cast<std::uint32_t>(bits >> 32));
            U32(static_cast<std::uint32_t>(bits));
            break;
        }
        case PushType::Integer:
            U32(value.index);
            break;
        case PushType::Constant16:
            U16(static_cast<std::uint16_t>(value.index));
            break;
    }
}

// While a push is open its record is the last one in the buffer, so a value can be appended to it
// and only the length field needs patching. An open push with one Integer has length 5; adding a
// Constant8 makes it 7 and saves a second header. If the sum would pass kMaxBody, a new record is
// started instead.
void ActionWriter::Push(const PushValue& value) {
    const std::size_t size = EncodedSize(value);
    assert(size <= kMaxBody);
    if (openPush_ != kNoPush) {
        const std::size_t length = bytes_[openPush_ + 1] | (bytes_[openPush_ + 2] << 8);
        if (length + size <= kMaxBody) {
            const auto newLength = static_cast<std::uint16_t>(length + size);
            bytes_[openPush_ + 1] = static_cast<std::uint8_t>(newLength & 0xFF);
            bytes_[openPush_ + 2] = static_cast<std::uint8_t>(newLength >> 8);
            EncodeValue(value);
            return;
        }
    }
    Header(ActionCode::Push, size);
    // Header has just written three bytes, so this is the offset of the code byte, with the length
    // at the next two. It must come after Header, which clears openPush_.
    openPush_ = bytes_.size() - 3;
    EncodeValue(value);
}

void ActionWriter::GotoFrame(std::uint16_t frame) {
    Header(ActionCode::GotoFrame, 2);
    U16(frame);
}

void ActionWriter::GetUrl(std::string_view url, std::string_view target) {
    // The 2 stands for the terminating zeros of the two strings.
    Header(ActionCode::GetURL, url.size() + target.size() + 2);
    CString(url);
    CString(target);
}

void ActionWriter::StoreRegister(std::uint8_t reg) {
    Header(ActionCode::StoreRegister, 1);
    U8(reg);
}

void ActionWriter::ConstantPool(std::span<const std::string> pool) {
    // Starts at 2 for the count field, then adds a terminator per string: the pool "a", "bc" has
    // the size 2 + 2 + 3 = 7.
    std::size_t size = 2;
    for (const auto& s : pool) size += s.size() + 1;
    Header(ActionCode::ConstantPool, size);
    U16(static_cast<std::uint16_t>(pool.size()));
    for (const auto& s : pool) CString(s);
}

void ActionWriter::WaitForFrame(std::uint16_t frame, std::uint8_t skipCount) {
    Header(ActionCode::WaitForFrame, 3);
    U16(frame);
    U8(skipCount);
}

void ActionWriter::SetTarget(std::string_view target) {
    Header(ActionCode::SetTarget, target.size() + 1);
    CString(target);
}

void ActionWriter::GoToLabel(std::string_view label) {
    Header(ActionCode::GoToLabel, label.size() + 1);
    CString(label);
}

void ActionWriter::WaitForFrame2(std::uint8_t skipCount) {
    Header(ActionCode::WaitForFrame2, 1);
    U8(skipCount);
}

void ActionWriter::Jump(std::int16_t offset) {
    Header(ActionCode::Jump, 2);
    U16(static_cast<std::uint16_t>(offset));
}

void ActionWriter::If(std::int16_t offset) {
    Header(ActionCode::If, 2);
    U16(static_cast<std::uint16_t>(offset));
}

void ActionWriter::GetUrl2(std::uint8_t flags) {
    Header(ActionCode::GetURL2, 1);
    U8(flags);
}

// The code goes in as finished bytes after the header record. Its branches must already be
// resolved; being relative, they stay right at the new place.
void ActionWriter::DefineFunction(std::string_view name, std::span<const std::string> params,
                                  std::span<const std::uint8_t> body) {
    assert(body.size() <= kMaxBody);
    FunctionHeader(name, params, static_cast<std::uint16_t>(body.size()));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
}

void ActionWriter::FunctionHeader(std::string_view name, std::span<const std::string> params,
                                  std::uint16_t codeSize) {
    // Name with terminator, parameter count and code size. For f(a, b) that is 2 + 2 + 2, and the
    // two parameters add 4, giving 10. The code itself is left out because it follows the record
    // and is measured by codeSize alone.
    std::size_t size = name.size() + 1 + 2 + 2;
    for (const auto& p : params) size += p.size() + 1;
    Header(ActionCode::DefineFunction, size);
    CString(name);
    U16(static_cast<std::uint16_t>(params.size()));
    for (const auto& p : params) CString(p);
    U16(codeSize);
}

void ActionWriter::GotoFrame2(bool play, std::optional<std::uint16_t> sceneBias) {
    // The bias field is written only together with its flag, which is how the reader knows whether
    // to expect it: three bytes of body with it, one without.
    Header(ActionCode::GotoFrame2, sceneBias ? 3 : 1);
    U8(static_cast<std::uint8_t>((play ? kGotoFrame2Play : 0) |
                                 (sceneBias ? kGotoFrame2SceneBias : 0)));
    if (sceneBias) U16(*sceneBias);
}

void ActionWriter::WriteAction(const Action& a) {
    switch (a.code) {
        case ActionCode::Push:
            // Closed before and after, so that two Push records decoded one after the other stay
            // two records and the byte offsets around them do not shift.
            ClosePush();
            for (const auto& v : a.values) Push(v);
            ClosePush();
            break;
        case ActionCode::GotoFrame:
            GotoFrame(a.count);
            break;
        case ActionCode::GetURL:
            // Strings that are absent from the action are written as empty ones, so the record
            // still has both fields.
            GetUrl(a.strings.size() > 0 ? a.strings[0] : "",
                   a.strings.size() > 1 ? a.strings[1] : "");
            break;
        case ActionCode::StoreRegister:
            StoreRegister(a.flags);
            break;
        case ActionCode::ConstantPool:
            ConstantPool(a.strings);
            break;
        case ActionCode::WaitForFrame:
            WaitForFrame(a.count, a.flags);
            break;
        case ActionCode::SetTarget:
            SetTarget(a.strings.empty() ? "" : a.strings[0]);
            break;
        case ActionCode::GoToLabel:
            GoToLabel(a.strings.empty() ? "" : a.strings[0]);
            break;
        case ActionCode::WaitForFrame2:
            WaitForFrame2(a.flags);
            break;
        case ActionCode::Jump:
            Jump(a.offset);
            break;
        case ActionCode::If:
            If(a.offset);
            break;
        case ActionCode::GetURL2:
            GetUrl2(a.flags);
            break;
        case ActionCode::DefineFunction:
            // Writes the header only. The function's actions have to follow in later calls and
            // must add up to a.count bytes.
            FunctionHeader(a.name, a.strings, a.count);
            break;
        case ActionCode::GotoFrame2:
            GotoFrame2((a.flags & kGotoFrame2Play) != 0, (a.flags & kGotoFrame2SceneBias)
                                                             ? std::optional<std::uint16_t>(a.count)
                                                             : std::nullopt);
            break;
        default:
            Write(a.code);
            break;
    }
}

// The id is an index into labels_, so a label has meaning only for the writer that made it. The
// entry stays empty until Bind.
ActionWriter::Label ActionWriter::NewLabel() {
    labels_.emplace_back();
    return Label{labels_.size() - 1};
}

void ActionWriter::Bind(Label label) {
    assert(label.id < labels_.size() && !labels_[label.id]);
    // A label must fall on a record boundary. Without this, the next push would join the record
    // before the label, and a branch to the label would skip that value.
    openPush_ = kNoPush;
    labels_[label.id] = bytes_.size();
}

// Taken after Header, bytes_.size() is the offset of the branch field itself. The zero written
// there holds the place until ResolveLabels knows the target.
void ActionWriter::Branch(ActionCode code, Label label) {
    Header(code, 2);
    fixups_.push_back({bytes_.size(), label.id});
    U16(0);
}

void ActionWriter::Jump(Label label) {
    Branch(ActionCode::Jump, label);
}
void ActionWriter::If(Label label) {
    Branch(ActionCode::If, label);
}

// Stops at the first label it can't resolve, with the earlier fields already patched and the
// fixups kept. Success clears the fixups.
std::optional<std::size_t> ActionWriter::ResolveLabels() {
    for (const auto& fixup : fixups_) {
        const auto& target = labels_[fixup.label];
        if (!target) return fixup.label;
        // Offsets count from the end of the branch record, which is field + 2. A Jump at offset 10
        // has its field at 13 and ends at 15, so a label bound at 10 gives -5. The signed type
        // keeps backward branches from wrapping around.
        const auto delta =
            static_cast<long long>(*target) - static_cast<long long>(fixup.field + 2);
        if (delta < -32768 || delta > 32767) return fixup.label;
        const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(delta));
        bytes_[fixup.field] = static_cast<std::uint8_t>(bits & 0xFF);
        bytes_[fixup.field + 1] = static_cast<std::uint8_t>(bits >> 8);
    }
    fixups_.clear();
    return std::nullopt;
}

}  // namespace swf::actionscript
