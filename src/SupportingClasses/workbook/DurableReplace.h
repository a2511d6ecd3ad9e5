#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Replacing a file so that a crash or power cut at any moment leaves either
// the old file or the complete new one, never an empty or partial one.

// The file a save to path really changes: the last target of a chain of
// symbolic links (relative links resolved from their own folder), so the
// links stay links. Throws workbook_error for a loop.
std::filesystem::path write_target(const std::filesystem::path& path);

// A name beside target that no other save uses.
std::filesystem::path temporary_beside(const std::filesystem::path& target);

// Makes a folder's entries last through a power cut; throws std::system_error.
using FolderFlush = std::function<void(const std::filesystem::path& folder)>;
void flush_folder_to_disk(const std::filesystem::path& folder);

// Flushes temporary to disk, gives it the mode of an existing target,
// renames it over target and flushes the folder with flush_folder. Throws
// workbook_error naming shown_path when the rename did not happen; temporary
// is then removed and target untouched. Once renamed, the save stands: a
// failed folder flush comes back as a short note, as the file is in place.
std::optional<std::string> commit_replacement(const std::filesystem::path& temporary,
                                              const std::filesystem::path& target, const std::string& shown_path,
                                              const FolderFlush& flush_folder = flush_folder_to_disk);
