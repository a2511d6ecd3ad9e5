#pragma once

#include <string>
#include <variant>

// One spreadsheet cell: empty, text (UTF-8) or number.
using CellValue = std::variant<std::monostate, std::string, double>;
