/*
 * Queues the parts in a libzip archive and lets zip_close compress and write them. The buffers are
 * not copied, so the caller's parts must stay alive until the close.
 */
#include "PackageWriter.h"

#include <zip.h>

#include <stdexcept>

namespace {

// 1980-01-01 00:00, the earliest time a zip entry can hold.
constexpr zip_uint16_t fixed_dos_date = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t fixed_dos_time = 0;

}  // namespace

void write_package(const std::string& path, const PackageParts& parts)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("cannot create " + path);
    const auto fail = [&] {
        // The message belongs to the archive, so it is copied before the discard.
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        return std::runtime_error("cannot write " + path + ": " + reason);
    };
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, 0) : -1;
        if (index < 0) {
            // The archive takes over the source only when the add succeeds; after a failure it
            // must be freed here.
            zip_source_free(source);
            throw fail();
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, 9) != 0
            || zip_file_set_dostime(archive, entry, fixed_dos_time, fixed_dos_date, 0) != 0)
            throw fail();
    }
    // A failed close leaves the archive open, so fail can still read its error and discard it.
    if (zip_close(archive) != 0)
        throw fail();
}
