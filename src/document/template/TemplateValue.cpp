/*
 * Converts template parameter values between text and a tagged variant, with the item category
 * choosing the type. ParseTemplateValue asks TemplateValueTypeOf for the type and passes numbers
 * to helpers that read as far as the text is numeric instead of rejecting it. FormatTemplateValue
 * goes the other way by the kind actually held and needs the category only to print colours in
 * hexadecimal. The Variant functions convert a stored value to the type a caller wants. No state
 * is kept between calls.
 */
#include "document/template/TemplateValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

// 99 is above every radix up to 36, so the callers' comparison with the radix also ends the number
// at a character that is no digit at all.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// The number at the start of the text in the radix (blanks skipped, optional sign, the first
// other character ends it; no digits give 0), saturated to [lo, hi].
long long LeadingNumber(std::string_view text, int radix, long long lo, long long hi) {
    text = TrimLeft(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The prefix counts only in radix 16 and comes after the sign: "-0x1F" gives -31, while radix
    // 10 reads "0x1F" as 0.
    if (radix == 16 && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // Accumulate unsigned up to a cap well inside long long, then clamp to the range.
    const unsigned long long cap = 1ULL << 62;
    unsigned long long u = 0;
    for (char c : text) {
        int d = DigitValue(c);
        if (d >= radix) break;
        // Tests before multiplying whether the next digit would pass the cap, because the product
        // itself could wrap around. At the cap the remaining digits no longer matter, and 2^62 can
        // be negated as a long long without overflow.
        if (u > (cap - static_cast<unsigned>(d)) / static_cast<unsigned>(radix)) {
            u = cap;
            break;
        }
        u = u * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
    }
    long long v = static_cast<long long>(u);
    if (negative) v = -v;
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

double LeadingDouble(std::string_view text) {
    text = TrimLeft(TrimRight(text));
    if (text.empty()) return 0.0;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
        // from_chars accepts a minus of its own but no plus, so the sign is taken off by hand.
        // Without this test "+-5" would be read as -5 and "--5" as 5.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0.0;
    }
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Nothing numeric at the start, as in "abc", gives 0. Text after a number is ignored, so
    // "1.5px" gives 1.5.
    if (ptr == text.data()) return 0.0;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone on overflow; the C library gives HUGE_VAL or 0.
        v = std::abs(v) < 1 ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -v : v;
}

std::string FormatFixed6(double v) {
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters, so the buffer holds any value.
    char buf[400];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (ec != std::errc()) return "0.000000";
    return std::string(buf, ptr);
}

// Bytes outside A to Z pass unchanged, so EqualsNoCase is independent of the locale and treats
// accented UTF-8 letters that differ in case as different.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// The range test after the switch leaves out 9008 to 9011 because the cases give them other types.
// A category found in neither place gives None, which ParseTemplateValue refuses. A new colour
// category has to go into IsColorCategory as well, or FormatTemplateValue would print it in
// decimal.
TemplateValueType TemplateValueTypeOf(std::uint32_t c) {
    switch (c) {
        case 0:
        case 10:
        case 30:
        case 50:
        case 51:
        case 52:
        case 53:
        case 60:
        case 70:
        case 80:
        case 1000:
        case 1001:
        case 1002:
        case 5000:
        case 5001:
        case 5003:
        case 5004:
        case 5005:
        case 9008:
        case 9010:
            return TemplateValueType::Text;
        case 1:
        case 2:
        case 9009:
            return TemplateValueType::Boolean;
        case 11:
        case 12:
        case 20:
        case 31:
            return TemplateValueType::Integer;
        case 13:
        case 32:
            return TemplateValueType::Double;
        case 40:
        case 9011:
            return TemplateValueType::Color;
        default:
            break;
    }
    if ((c >= 9000 && c <= 9007) || (c >= 9012 && c <= 9017)) return TemplateValueType::Integer;
    return TemplateValueType::None;
}

bool IsColorCategory(std::uint32_t category) {
    return category == 40 || category == 9011;
}

bool ParseTemplateValue(std::string_view text, std::uint32_t category, TemplateValue& value) {
    switch (TemplateValueTypeOf(category)) {
        case TemplateValueType::None:
            return false;
        case TemplateValueType::Text:
            value = std::string(text);
            return true;
        case TemplateValueType::Boolean: {
            // Only blanks at the end are forgiven. Any text other than "true" or "1" is false and
            // still counts as parsed.
            std::string_view t = TrimRight(text);
            value = EqualsNoCase(t, "true") || t == "1";
            return true;
        }
        case TemplateValueType::Integer:
            // Text outside the 32-bit range is clamped, not wrapped: "3000000000" gives
            // 2147483647. "12px" gives 12, and text without digits gives 0.
            value = static_cast<std::int32_t>(
                LeadingNumber(text, 10, std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max()));
            return true;
        case TemplateValueType::Double:
            value = LeadingDouble(text);
            return true;
        case TemplateValueType::Color: {
            std::string_view t = text;
            // Both prefixes are optional, so "0x00ff8040", "#00ff8040" and "00ff8040" give the
            // same value. A bare "0x" is left in place and reads as 0, since the 'x' ends the
            // digits.
            if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
            if (!t.empty() && t.front() == '#') t.remove_prefix(1);
            // Only plain hex digits after the prefix; a second "0x" is not a prefix any more.
            t = TrimLeft(t);
            std::uint32_t v = 0;
            bool saturated = false;
            for (char c : t) {
                int d = DigitValue(c);
                if (d >= 16) break;
                // Once one of the top four bits is set, another shift would push it out. Leading
                // zeros do no harm: "000000012" gives 0x12, but "123456789" ends as 0xFFFFFFFF.
                if (v > 0x0FFFFFFFu) saturated = true;
                v = (v << 4) | static_cast<std::uint32_t>(d);
            }
            if (saturated) v = 0xFFFFFFFFu;
            // Colours are held in the signed integer kind, so 0xFFFFFFFF is stored as -1.
            value = static_cast<std::int32_t>(v);
            return true;
        }
    }
    return false;
}

std::string FormatTemplateValue(const TemplateValue& value, std::uint32_t category) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* n = std::get_if<std::int32_t>(&value)) {
        if (IsColorCategory(category)) {
            char buf[16];
            // The unsigned cast brings back the bit pattern: a stored -1 prints as "0xffffffff".
            std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(*n));
            return buf;
        }
        return std::to_string(*n);
    }
    if (const auto* d = std::get_if<double>(&value)) return FormatFixed6(*d);
    return "*** error ***";
}

bool VariantToLong(const TemplateValue& value, long& out, int radix) {
    // The radix matters only for text. LeadingNumber divides by it, so 0 must not get through.
    if (radix < 2 || radix > 36) radix = 10;
    if (const auto* n = std::get_if<std::int32_t>(&value)) {
        out = *n;
    } else if (const auto* d = std::get_if<double>(&value)) {
        // Cuts towards zero, so -2.7 gives -2. NaN would slip past both range tests, and
        // converting it or a value too large for long is undefined, hence the steps before the
        // cast.
        double t = std::trunc(*d);
        if (std::isnan(t)) t = 0;
        if (t > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
            t = std::numeric_limits<std::int32_t>::max();
        }
        if (t < static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
            t = std::numeric_limits<std::int32_t>::min();
        }
        out = static_cast<long>(t);
    } else if (const auto* b = std::get_if<bool>(&value)) {
        out = *b ? 1 : 0;
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        // The words come first, since in radix 10 "true" has no digits and would be read as 0.
        if (EqualsNoCase(*s, "true")) {
            out = 1;
        } else if (EqualsNoCase(*s, "false")) {
            out = 0;
        } else {
            out = static_cast<long>(LeadingNumber(*s, radix, std::numeric_limits<long>::min(),
                                                  std::numeric_limits<long>::max()));
        }
    } else {
        return false;
    }
    return true;
}

bool VariantToULong(const TemplateValue& value, unsigned long& out, int radix) {
    if (radix < 2 || radix > 36) radix = 10;
    if (const auto* n = std::get_if<std::int32_t>(&value)) {
        // An integer keeps its 32 bits instead of being clamped: -1 gives 4294967295. Negative
        // text and negative doubles give 0 instead.
        out = static_cast<std::uint32_t>(*n);
        return true;
    }
    if (const auto* s = std::get_if<std::string>(&value)) {
        if (EqualsNoCase(*s, "true")) {
            out = 1;
        } else if (EqualsNoCase(*s, "false")) {
            out = 0;
        } else {
            out = static_cast<unsigned long>(
                LeadingNumber(*s, radix, 0, std::numeric_limits<std::uint32_t>::max()));
        }
        return true;
    }
    long v = 0;
    if (!VariantToLong(value, v, radix)) return false;
    out = static_cast<unsigned long>(v < 0 ? 0 : v);
    return true;
}

bool VariantToBool(const TemplateValue& value, bool& out) {
    if (const auto* b = std::get_if<bool>(&value)) {
        out = *b;
    } else if (const auto* n = std::get_if<std::int32_t>(&value)) {
        out = *n != 0;
    } else if (const auto* d = std::get_if<double>(&value)) {
        out = *d != 0.0;
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        if (EqualsNoCase(*s, "true")) {
            out = true;
        } else if (EqualsNoCase(*s, "false")) {
            out = false;
        } else {
            // Text is judged by its leading number, so "2" and "-1" are true and "no" is false;
            // ParseTemplateValue is stricter and takes only "true" and "1". The limits are wide
            // enough that clamping never turns a nonzero number into 0.
            out = LeadingNumber(*s, 10, std::numeric_limits<long long>::min() / 2,
                                std::numeric_limits<long long>::max() / 2) != 0;
        }
    } else {
        return false;
    }
    return true;
}

bool VariantToString(const TemplateValue& value, std::string& out, std::uint32_t category) {
    out = FormatTemplateValue(value, category);
    return true;
}
