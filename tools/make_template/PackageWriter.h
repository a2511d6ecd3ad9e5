#pragma once

#include <string>
#include <utility>
#include <vector>

// Part name and its bytes, in the order they are stored.
using PackageParts = std::vector<std::pair<std::string, std::string>>;

// Writes the parts as a zip package. Every entry carries the same fixed
// timestamp, so writing the same parts again gives the same file. Throws
// std::runtime_error.
void write_package(const std::string& path, const PackageParts& parts);
