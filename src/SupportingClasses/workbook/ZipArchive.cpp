/*
 * Opens archives read-only, finds entries by name and reads them whole, turning failures to open
 * or read into workbook_error. The index that find_zip_entry returns is what read_zip_entry takes,
 * for the same open archive. A name that is not found is no error here: the caller gets an empty
 * optional and decides.
 */
#include "ZipArchive.h"

#include "WorkbookError.h"

#include <system_error>

namespace {

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

ZipHandle open_zip_for_reading(const std::string& path)
{
    int code = 0;
    ZipHandle archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        // Without an archive to ask, the reason comes from the code alone. Its text is copied into
        // reason before zip_error_fini releases the error.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = code == ZIP_ER_NOZIP ? "it is not a workbook" : zip_error_text(&error);
        zip_error_fini(&error);
        throw workbook_error("Could not open \"" + path + "\": " + reason + ".");
    }
    return archive;
}

std::optional<zip_uint64_t> find_zip_entry(zip_t* archive, const std::string& name)
{
    const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return std::nullopt;
    return static_cast<zip_uint64_t>(index);
}

std::string read_zip_entry(zip_t* archive, zip_uint64_t index, const std::string& archive_path)
{
    const auto fail = [&](const std::string& reason) {
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        return workbook_error("Could not read \"" + std::string(name ? name : "?") + "\" in \"" + archive_path
                              + "\": " + reason + ".");
    };
    zip_stat_t stat;
    // The call can succeed without knowing the size, so the valid bits are tested too.
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw fail(zip_error_text(zip_get_error(archive)));
    std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(archive, index, 0));
    if (!file)
        throw fail(zip_error_text(zip_get_error(archive)));
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file.get(), bytes.data(), stat.size);
    // A short read fails as well; otherwise the rest of the string would be zero bytes that look
    // like content.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
        throw fail(zip_error_text(zip_file_get_error(file.get())));
    return bytes;
}

std::string zip_error_text(zip_error_t* error)
{
    // The system's reason ("Permission denied") says more than libzip's step ("Read error").
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        return std::generic_category().message(zip_error_code_system(error));
    return zip_error_strerror(error);
}
