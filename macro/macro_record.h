#pragma once
// Records: strings of fields `name1="value1";name2="value2"`. Field names compare without
// regard to letter case; a double quote inside a value is written as a backslash and a quote.

#include <optional>
#include <string>
#include <string_view>

namespace codalith {

// The value of the field, unescaped; nullopt when the record has no such field.
std::optional<std::string> RecordField(std::string_view record, std::string_view name);

// The field's value as a leading decimal number; nullopt when the field is missing.
std::optional<int32_t> RecordIntField(std::string_view record, std::string_view name);

// The record with the field set: its value replaced where the field exists, otherwise the
// field appended (after a `;` when the record is not empty).
std::string WithRecordField(std::string_view record, std::string_view name, std::string_view value);

// One field as written: name="value" with the quotes in the value escaped.
std::string RecordFieldText(std::string_view name, std::string_view value);

}  // namespace codalith
