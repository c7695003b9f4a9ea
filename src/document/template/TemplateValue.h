#pragma once

// The tagged value of a template parameter and its conversions to and from the texts that
// profiles, saved values and flash parameters carry. Numbers are always written and read in
// the C locale, whatever the user's locale says.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// No kind yet, text, boolean, 32-bit integer (also colours, COLORREF layout), double.
using TemplateValue = std::variant<std::monostate, std::string, bool, std::int32_t, double>;

enum class TemplateValueType { None, Text, Boolean, Integer, Double, Color };

// The value type that an item category selects.
TemplateValueType TemplateValueTypeOf(std::uint32_t category);

bool IsColorCategory(std::uint32_t category);

// Parses `text` for the category's value type into `value`; false (value unchanged) for a
// category without value type.
bool ParseTemplateValue(std::string_view text, std::uint32_t category, TemplateValue& value);

// The value as text: integers "%ld" (colour categories "0x%08x"), doubles "%f", booleans
// "true"/"false", text unchanged; "*** error ***" for a value of no kind.
std::string FormatTemplateValue(const TemplateValue& value, std::uint32_t category);

// Conversions used by the getters; false (out unchanged) for a value of no kind.
bool VariantToLong(const TemplateValue& value, long& out, int radix = 10);
bool VariantToULong(const TemplateValue& value, unsigned long& out, int radix = 10);
bool VariantToBool(const TemplateValue& value, bool& out);
bool VariantToString(const TemplateValue& value, std::string& out, std::uint32_t category);

// ASCII case-insensitive comparison (names, folders and files compared "ignoring case").
bool EqualsNoCase(std::string_view a, std::string_view b);
