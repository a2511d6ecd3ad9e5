#pragma once

#include <zip.h>

#include <memory>
#include <optional>
#include <string>

// Thin ownership and error wording around libzip.

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

// Opens read-only; throws workbook_error naming the file.
ZipHandle open_zip_for_reading(const std::string& path);

std::optional<zip_uint64_t> find_zip_entry(zip_t* archive, const std::string& name);

// The entry's uncompressed bytes; throws workbook_error naming the file.
std::string read_zip_entry(zip_t* archive, zip_uint64_t index, const std::string& archive_path);

std::string zip_error_text(zip_error_t* error);
