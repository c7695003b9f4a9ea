#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "swf/actionscript/Action.h"

namespace swf::actionscript {

// Encodes AVM1 action records into a byte buffer. Actions without a body go through
// Write(code); every action with a body has its own function. Consecutive pushes are merged
// into one ActionPush. Branches go to labels that are resolved by ResolveLabels().
class ActionWriter {
public:
    struct Label {
        std::size_t id = 0;
    };

    // An action without a body (code < 0x80).
    void Write(ActionCode code);

    // Appends one value to the open ActionPush, or starts a new one.
    void Push(const PushValue& value);
    void GotoFrame(std::uint16_t frame);
    void GetUrl(std::string_view url, std::string_view target);
    void StoreRegister(std::uint8_t reg);
    void ConstantPool(std::span<const std::string> pool);
    void WaitForFrame(std::uint16_t frame, std::uint8_t skipCount);
    void SetTarget(std::string_view target);
    void GoToLabel(std::string_view label);
    void WaitForFrame2(std::uint8_t skipCount);
    void Jump(std::int16_t offset);
    void If(std::int16_t offset);
    void GetUrl2(std::uint8_t flags);
    // The header of a function; `body` (already encoded) follows it directly.
    void DefineFunction(std::string_view name, std::span<const std::string> params,
                        std::span<const std::uint8_t> body);
    void GotoFrame2(bool play, std::optional<std::uint16_t> sceneBias);

    // Writes any decoded action (the body of a DefineFunction is not part of it: count
    // gives its size and the body's actions follow as separate records).
    void WriteAction(const Action& action);

    Label NewLabel();
    void Bind(Label label);
    void Jump(Label label);
    void If(Label label);
    // Fills in the offsets of branches to labels; returns the id of the first label whose
    // branch does not fit 16 bits (or that was never bound), nothing when all are fine.
    std::optional<std::size_t> ResolveLabels();

    // Ends the open push so the next one starts a new record.
    void ClosePush() { openPush_ = kNoPush; }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }
    std::size_t size() const { return bytes_.size(); }

    // The encoded size of one push value.
    static std::size_t EncodedSize(const PushValue& value);
    // The largest body an action's 16-bit length field can describe.
    static constexpr std::size_t kMaxBody = 0xFFFF;

private:
    static constexpr std::size_t kNoPush = static_cast<std::size_t>(-1);

    void Header(ActionCode code, std::size_t bodySize);
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void CString(std::string_view s);
    void EncodeValue(const PushValue& value);
    void Branch(ActionCode code, Label label);
    void FunctionHeader(std::string_view name, std::span<const std::string> params,
                        std::uint16_t codeSize);

    struct Fixup {
        std::size_t field;  // offset of the 16-bit branch field
        std::size_t label;
    };

    std::vector<std::uint8_t> bytes_;
    std::size_t openPush_ = kNoPush;
    std::vector<std::optional<std::size_t>> labels_;
    std::vector<Fixup> fixups_;
};

}  // namespace swf::actionscript
