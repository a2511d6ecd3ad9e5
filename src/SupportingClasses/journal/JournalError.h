#pragma once

#include <stdexcept>

// A journal that cannot be made or opened; what() is a reason a user can read.
class journal_error : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
