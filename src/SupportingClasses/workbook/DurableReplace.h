#pragma once

#include <filesystem>
#include <string>

// Replacing a file so that a crash or power cut at any moment leaves either
// the old file or the complete new one, never an empty or partial one.

// The file a save to path really changes: the last target of a chain of
// symbolic links (relative links resolved from their own folder), so the
// links stay links. Throws workbook_error for a loop.
std::filesystem::path write_target(const std::filesystem::path& path);

// A name beside target that no other save uses.
std::filesystem::path temporary_beside(const std::filesystem::path& target);

// Flushes temporary to disk, gives it the mode of an existing target,
// renames it over target and flushes the folder. Throws workbook_error
// naming shown_path; temporary is then removed.
void commit_replacement(const std::filesystem::path& temporary, const std::filesystem::path& target,
                        const std::string& shown_path);
