#pragma once

#include <stdexcept>

// A failure of opening or saving a workbook; what() is a reason a user can
// read, naming the file.
class workbook_error : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
