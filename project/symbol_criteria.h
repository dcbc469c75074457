#pragma once
// The Criteria check boxes of the project report and the symbol browsers: which symbol kinds
// to list. Stored as a 32-bit mask, bit t for SymbolType t and bit 31 for All.

#include <array>
#include <cstdint>

#include "parse/symbol_type.h"

namespace codalith {

inline constexpr uint32_t kCriteriaAll = 1u << 31;

// One check box and the kind it stands for (-1: All).
struct Criterion {
  const char* label;
  int type;
};

constexpr int CriterionType(SymbolType type) {
  return static_cast<int>(type);
}

// The boxes in the dialogs' order.
inline constexpr std::array<Criterion, 17> kCriteria = {{
    {"All", -1},
    {"Function", CriterionType(SymbolType::Function)},
    {"Method", CriterionType(SymbolType::Method)},
    {"Macro", CriterionType(SymbolType::Macro)},
    {"Class", CriterionType(SymbolType::Class)},
    {"Struct", CriterionType(SymbolType::Struct)},
    {"Union", CriterionType(SymbolType::Union)},
    {"Typedef", CriterionType(SymbolType::Typedef)},
    {"Variable", CriterionType(SymbolType::Variable)},
    {"Enum Const", CriterionType(SymbolType::EnumConstant)},
    {"Constant", CriterionType(SymbolType::Constant)},
    {"Enum", CriterionType(SymbolType::Enum)},
    {"Edit Macro", CriterionType(SymbolType::EditorMacro)},
    {"Prototype", CriterionType(SymbolType::Prototype)},
    {"Custom Tag", CriterionType(SymbolType::CustomTag)},
    {"OLE Interface", CriterionType(SymbolType::Interface)},
    {"#-Directives", CriterionType(SymbolType::Directive)},
}};

constexpr uint32_t CriterionBit(const Criterion& c) {
  return c.type < 0 ? kCriteriaAll : 1u << c.type;
}

// Whether a mask shows symbols of `type`: every kind with All, else the kind's own bit.
constexpr bool CriteriaShow(uint32_t mask, uint8_t type) {
  return (mask & kCriteriaAll) != 0 || (type < 31 && (mask & (1u << type)) != 0);
}

}  // namespace codalith
