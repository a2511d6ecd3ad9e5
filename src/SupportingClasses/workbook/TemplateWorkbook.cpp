/*
 * Fills in a template workbook in memory and writes the result as a new archive. Selecting a sheet
 * parses its part once and keeps it in a list; cell edits go straight into that XML, while
 * appended rows are only remembered as pointers. Saving first plans: each edited sheet's rows are
 * cut into pieces that fit, sheets are added for the overflow, and charts are rewritten to cover
 * the first piece. Only then is the archive written, copying untouched entries and replacing
 * planned ones. Row data is streamed when libzip closes the archive, so the plan and the template
 * archive must live until then. The plan works on copies of the package parts, which lets the same
 * workbook be saved again.
 */
#include "TemplateWorkbook.h"

#include "ChartAxis.h"
#include "ChartRanges.h"
#include "ChartStretches.h"
#include "DurableReplace.h"
#include "SheetStream.h"
#include "SheetXml.h"
#include "WorkbookParts.h"
#include "ZipArchive.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <list>
#include <map>
#include <stdexcept>
#include <variant>

namespace {

constexpr const char* chart_content_type = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// Fastest deflate: on a million rows zlib's default level makes the file
// 18 % smaller but the save more than twice as slow.
constexpr zip_uint32_t compression_level = 1;

// One selected sheet with its pending edits. The row sources are borrowed, and their order here is
// their order in the sheet.
struct EditedSheet {
    std::string name;
    std::string part;
    SheetXml xml;
    std::vector<const RowSource*> rows;
};

// The rows in pieces of at most `capacity`, one per sheet; the first piece
// is there even when there are no rows.
std::vector<std::vector<RowSlice>> split_rows(const std::vector<const RowSource*>& sources, std::size_t capacity)
{
    // For example, sources of 7 and 8 rows with a capacity of 10 give a first piece of rows 0 to 7
    // of the first source and 0 to 3 of the second, then a piece of rows 3 to 8 of the second;
    // ends are exclusive.
    std::vector<std::vector<RowSlice>> pieces(1);
    std::size_t room = capacity;
    for (const RowSource* source : sources) {
        const std::size_t count = source->row_count();
        for (std::size_t begin = 0; begin < count;) {
            // Checked only when another row is waiting, so rows that exactly fill a sheet do not
            // open an empty one after it. The capacity must not be 0 when there are rows, or this
            // loop would never advance; plan_sheet throws before that can happen.
            if (room == 0) {
                pieces.emplace_back();
                room = capacity;
            }
            const std::size_t end = begin + std::min(room, count - begin);
            pieces.back().push_back({source, begin, end});
            room -= end - begin;
            begin = end;
        }
    }
    return pieces;
}

std::size_t row_total(const std::vector<RowSlice>& piece)
{
    std::size_t total = 0;
    for (const RowSlice& slice : piece)
        total += slice.end - slice.begin;
    return total;
}

// The sheet rows of a piece that were read first after a disconnection.
std::vector<std::size_t> break_rows(const std::vector<RowSlice>& piece, std::size_t first_row)
{
    std::vector<std::size_t> rows;
    std::size_t row = first_row;
    for (const RowSlice& slice : piece) {
        // Starts are counted within the source, so one outside the slice belongs to another piece.
        // With the slice 3 to 8 placed at sheet row 5, a start at 4 becomes row 5 + 4 - 3 = 6.
        for (const std::size_t start : slice.source->stretch_starts())
            if (start >= slice.begin && start < slice.end)
                rows.push_back(row + start - slice.begin);
        row += slice.end - slice.begin;
    }
    return rows;
}

// A cell no one fills: in the last row, right of every column the sheet
// uses. A chart takes it for the blank point where its line breaks.
std::optional<CellReference> unused_cell(const SheetXml& xml, const std::optional<CellRange>& appended)
{
    std::size_t column = 0;
    for (const std::optional<CellRange>& range : {xml.used_range(), appended})
        if (range)
            column = std::max(column, range->last.column);
    // With the last column in use there is no column to the right, and the caller gets no blank
    // cell.
    if (column >= xlsx_max_columns)
        return std::nullopt;
    return CellReference{xlsx_max_rows, column + 1};
}

// What the rows of a sheet together ask of the value axis: the first title,
// and a range that holds every source's.
std::optional<ValueAxis> rows_value_axis(const std::vector<const RowSource*>& sources)
{
    std::optional<ValueAxis> merged;
    for (const RowSource* source : sources) {
        const std::optional<ValueAxis> axis = source->value_axis();
        if (!axis)
            continue;
        // The first axis found is taken whole; later ones can only widen its range, or supply one
        // if it has none. Ranges 10 to 20 and 5 to 15 merge to 5 to 20.
        if (!merged) {
            merged = axis;
        } else if (axis->range && merged->range) {
            merged->range->lowest = std::min(merged->range->lowest, axis->range->lowest);
            merged->range->highest = std::max(merged->range->highest, axis->range->highest);
        } else if (axis->range) {
            merged->range = axis->range;
        }
    }
    return merged;
}

// New content of a part: whole, or streamed while it is compressed.
using PartContent = std::variant<std::string, SheetStream*>;

// Everything a save will write, gathered before the target is touched. The map points into the
// list of streams, which is a std::list because its elements stay at their addresses as more are
// added.
struct SavePlan {
    std::vector<std::string> taken_parts;
    std::map<std::string, PartContent> replaced;
    std::vector<std::pair<std::string, std::string>> added;  // new part and the part whose timestamp it takes
    std::list<SheetStream> streams;
};

workbook_error save_error(const std::string& path, const std::string& reason)
{
    return workbook_error("Could not save \"" + path + "\": " + reason + ".");
}

// Builds the new archive entry by entry. libzip reads the sources only in close, so the source
// archive, the contents passed to write and the path string, which is held by reference, must all
// outlive that call.
class ArchiveWriter {
public:
    // Writes to a temporary file beside the file that path names (the last
    // target of its symbolic links), which replaces that file only once it
    // is complete and on disk.
    ArchiveWriter(zip_t* source, const std::string& path)
        : source_(source)
        , path_(path)
        , target_file_(write_target(std::filesystem::u8path(path)))
        , temporary_(temporary_beside(target_file_))
    {
        // The error code overload keeps a target that does not exist yet from throwing; a failed
        // query simply counts as no folder.
        std::error_code unknown;
        if (std::filesystem::is_directory(target_file_, unknown))
            throw save_error(path, "it is a folder");
        int code = 0;
        // No archive handle exists when opening fails, so the reason has to come from the error
        // code instead of from zip_get_error as in fail.
        target_.reset(zip_open(temporary_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
        if (!target_) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const std::string reason = zip_error_text(&error);
            zip_error_fini(&error);
            throw save_error(path, reason);
        }
    }

    // Byte for byte as the template holds it, without compressing again.
    void copy(zip_uint64_t index, const char* name)
    {
        add(name, zip_source_zip(target_.get(), source_, index, 0, 0, -1));
    }

    void write(const char* name, const PartContent& content, std::time_t modified)
    {
        zip_source_t* source = nullptr;
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it, so the string in the plan must stay unchanged until close.
        if (const auto* bytes = std::get_if<std::string>(&content))
            source = zip_source_buffer(target_.get(), bytes->data(), bytes->size(), 0);
        else
            source = std::get<SheetStream*>(content)->make_source(target_.get());
        const zip_uint64_t index = add(name, source);
        if (zip_set_file_compression(target_.get(), index, ZIP_CM_DEFLATE, compression_level) != 0
            || zip_file_set_mtime(target_.get(), index, modified, 0) != 0)
            fail();
    }

    // libzip creates the temporary file only when everything was written.
    // Returns the note of a save whose folder could not be flushed.
    std::optional<std::string> close(const std::list<SheetStream>& streams, const FolderFlush& flush_folder)
    {
        if (zip_close(target_.get()) == 0) {
            // A successful zip_close has already freed the archive, so the handle gives it up to
            // avoid disposing of it twice. After a failed one the archive is still there, and fail
            // can read its error.
            target_.release();
            return commit_replacement(temporary_, target_file_, path_, flush_folder);
        }
        // An exception kept by a stream is the actual cause, such as a row source that failed, so
        // it is looked for before falling back on libzip's own message.
        for (const SheetStream& stream : streams) {
            if (!stream.failure())
                continue;
            // Rethrowing is how the message is got out of a stored exception pointer.
            try {
                std::rethrow_exception(stream.failure());
            } catch (const std::exception& failure) {
                throw save_error(path_, failure.what());
            }
        }
        fail();
    }

private:
    // Adds an entry under a name that must be new: without the overwrite flag libzip refuses a
    // duplicate. A null source means that creating it failed, with the reason recorded in the
    // target archive.
    zip_uint64_t add(const char* name, zip_source_t* source)
    {
        if (!source)
            fail();
        const zip_int64_t index = zip_file_add(target_.get(), name, source, 0);
        if (index < 0) {
            // libzip takes ownership of a source only when adding it succeeds, so here it is still
            // ours to free.
            zip_source_free(source);
            fail();
        }
        return static_cast<zip_uint64_t>(index);
    }

    [[noreturn]] void fail() { throw save_error(path_, zip_error_text(zip_get_error(target_.get()))); }

    // The order of the members matters: temporary_ is built from target_file_, and members are
    // initialized in the order they are declared.
    zip_t* source_;
    const std::string& path_;
    const std::filesystem::path target_file_;
    const std::filesystem::path temporary_;
    ZipHandle target_;
};

std::time_t modified_time(zip_t* archive, zip_uint64_t index)
{
    zip_stat_t stat;
    // The time in the stat is meaningful only when its valid flag is set; otherwise the current
    // time stands in.
    if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME))
        return stat.mtime;
    return std::time(nullptr);
}

}  // namespace

struct TemplateWorkbook::State {
    State(std::string path, ZipHandle template_archive)
        : template_path(std::move(path))
        , archive(std::move(template_archive))
        , parts(archive.get(), template_path)
    {
    }

    // The declaration order is also the construction order: parts reads from archive and names
    // template_path in its errors, so both must come first.
    std::string template_path;
    ZipHandle archive;
    WorkbookParts parts;
    // A list, because selected points to one of its elements and must stay valid when further
    // sheets are added.
    std::list<EditedSheet> sheets;
    EditedSheet* selected = nullptr;

    void plan_sheet(const EditedSheet& sheet, WorkbookParts& plan_parts, SavePlan& plan, SaveReport& report) const;
    std::vector<std::string> entry_names() const;
    SaveReport save(const std::string& target, const FolderFlush& flush_folder) const;
};

TemplateWorkbook::TemplateWorkbook(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

// Defaulted here and not in the header, since destroying the unique_ptr needs the complete State.
// Moving a workbook leaves the State where it is on the heap, so the pointers inside it remain
// valid.
TemplateWorkbook::TemplateWorkbook(TemplateWorkbook&&) noexcept = default;
TemplateWorkbook& TemplateWorkbook::operator=(TemplateWorkbook&&) noexcept = default;
TemplateWorkbook::~TemplateWorkbook() = default;

TemplateWorkbook TemplateWorkbook::open(const std::string& path)
{
    return TemplateWorkbook(std::make_unique<State>(path, open_zip_for_reading(path)));
}

void TemplateWorkbook::select_sheet(const std::string& name)
{
    State& s = *state_;
    // A sheet selected before is reused with its edits; parsing it again would start over from the
    // template and plan the same part twice.
    for (EditedSheet& sheet : s.sheets) {
        if (sheet.name == name) {
            s.selected = &sheet;
            return;
        }
    }
    const auto part = s.parts.sheet_part(name);
    const auto index = part ? find_zip_entry(s.archive.get(), *part) : std::nullopt;
    // Also reached when the workbook lists the sheet but the archive lacks its part. The earlier
    // selection is kept on this failure.
    if (!index)
        throw workbook_error("The workbook \"" + s.template_path + "\" has no sheet \"" + name + "\".");
    const std::string xml = read_zip_entry(s.archive.get(), *index, s.template_path);
    s.selected = &s.sheets.emplace_back(EditedSheet{name, *part, SheetXml(xml, *part, s.template_path), {}});
}

void TemplateWorkbook::set_cell(const std::string& a1_reference, const CellValue& value)
{
    // A call out of order is a programming error and so no workbook_error, which is meant for
    // reasons a user can read.
    if (!state_->selected)
        throw std::logic_error("set_cell needs a selected sheet");
    const auto cell = parse_cell_reference(a1_reference);
    if (!cell)
        throw workbook_error("\"" + a1_reference + "\" is not a cell of a sheet.");
    state_->selected->xml.set_cell(*cell, value);
}

void TemplateWorkbook::append_rows(const RowSource& rows)
{
    if (!state_->selected)
        throw std::logic_error("append_rows needs a selected sheet");
    state_->selected->rows.push_back(&rows);
}

// Lists names by archive index, so a position in the result can be used as the index of the entry,
// as save does. Raw names are the stored bytes, without conversion.
std::vector<std::string> TemplateWorkbook::State::entry_names() const
{
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.emplace_back(zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW));
    return names;
}

void TemplateWorkbook::State::plan_sheet(const EditedSheet& sheet, WorkbookParts& plan_parts, SavePlan& plan,
                                         SaveReport& report) const
{
    // With a last used row of 4, rows start at 5 and xlsx_max_rows - 4 of them fit. When the last
    // used row is xlsx_max_rows the capacity is exactly 0; adding 1 before subtracting keeps the
    // unsigned value from wrapping.
    const std::size_t first_row = sheet.xml.last_used_row() + 1;
    const std::size_t capacity = xlsx_max_rows + 1 - first_row;
    const bool has_rows =
        std::any_of(sheet.rows.begin(), sheet.rows.end(), [](const RowSource* rows) { return rows->row_count() > 0; });
    if (capacity == 0 && has_rows)
        throw workbook_error("The sheet \"" + sheet.name + "\" of \"" + template_path
                             + "\" has no row left for the recording.");
    // A sheet without rows still yields one empty piece, and that is how cells set on it get into
    // the save.
    const auto pieces = split_rows(sheet.rows, capacity);

    const CellXmlWriter writer(sheet.xml.column_styles());
    const SheetXml continuation = sheet.xml.continuation();
    std::optional<CellRange> charted_cells;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string part = sheet.part;
        if (i > 0) {
            const AddedSheet added = plan_parts.add_sheet_like(sheet.name, plan.taken_parts);
            // Recorded at once, so the next added sheet cannot be given the same part name.
            plan.taken_parts.push_back(added.part);
            report.added_sheets.push_back(added.name);
            plan.added.emplace_back(added.part, sheet.part);
            part = added.part;
        }
        // The continuation keeps the sheet's own rows, so its piece starts at the same first_row.
        const SheetXml& xml = i == 0 ? sheet.xml : continuation;
        const std::optional<CellRange> cells = measure_rows(pieces[i], first_row);
        if (i == 0)
            charted_cells = cells;
        SheetStream& stream = plan.streams.emplace_back(xml.frame(cells), pieces[i], first_row, writer);
        plan.replaced[part] = &stream;
        report.rows_written += row_total(pieces[i]);
    }

    const std::size_t charted = row_total(pieces.front());
    // Without rows the last row would come out before the first, and there is nothing for a chart
    // to cover. Charts follow the first piece only, as their ranges refer to the original sheet.
    if (charted == 0)
        return;
    const std::optional<ValueAxis> axis = rows_value_axis(sheet.rows);
    const ChartStretches stretches{first_row, first_row + charted - 1, break_rows(pieces.front(), first_row),
                                   unused_cell(sheet.xml, charted_cells)};
    for (const std::string& chart : plan_parts.parts_of_type(chart_content_type)) {
        const auto index = find_zip_entry(archive.get(), chart);
        if (!index)
            continue;
        // A chart may plot several edited sheets. Starting from the text already planned for it
        // keeps what an earlier sheet changed; reading the template again would lose that.
        const auto earlier = plan.replaced.find(chart);
        const std::string xml = earlier != plan.replaced.end() ? std::get<std::string>(earlier->second)
                                                               : read_zip_entry(archive.get(), *index, template_path);
        // Breaks and axis are applied only to a chart whose ranges were extended, each step
        // working on the result of the one before. Other charts are left out of the plan, or keep
        // what is already planned.
        if (auto extended = extend_chart_ranges(xml, sheet.name, stretches.first_row, stretches.last_row)) {
            if (breaks_or_lone_point(stretches))
                *extended = with_stretches(*extended, sheet.name, stretches, chart, template_path);
            if (axis)
                *extended = with_value_axis(*extended, *axis, chart, template_path);
            plan.replaced[chart] = std::move(*extended);
        }
    }
}

SaveReport TemplateWorkbook::save(const std::string& path, const FolderFlush& flush_folder)
{
    try {
        // The first handler lets workbook errors pass unchanged; it must precede the general one,
        // which would otherwise catch them as well and wrap their text a second time.
        return state_->save(path, flush_folder);
    } catch (const workbook_error&) {
        throw;
    } catch (const std::exception& failure) {
        // A row source that failed, or memory that ran out.
        throw save_error(path, failure.what());
    }
}

SaveReport TemplateWorkbook::State::save(const std::string& target, const FolderFlush& flush_folder) const
{
    const State& s = *this;
    // Sheets added for overflowing rows belong to this save only.
    WorkbookParts plan_parts(s.parts);
    SavePlan plan;
    plan.taken_parts = s.entry_names();
    SaveReport report;
    for (const EditedSheet& sheet : s.sheets)
        s.plan_sheet(sheet, plan_parts, plan, report);
    // These package parts change only when sheets are added. Otherwise they stay out of the plan
    // and are copied like other untouched entries.
    if (!report.added_sheets.empty())
        for (auto& [part, xml] : plan_parts.serialized())
            plan.replaced[part] = std::move(xml);

    // Created after planning, so a sheet that is full or a part that cannot be read fails the save
    // before any target is opened.
    ArchiveWriter writer(s.archive.get(), target);
    const std::vector<std::string> names = s.entry_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto replacement = plan.replaced.find(names[i]);
        if (replacement == plan.replaced.end())
            writer.copy(i, names[i].c_str());
        else
            writer.write(names[i].c_str(), replacement->second, modified_time(s.archive.get(), i));
    }
    // Added parts are not among the template's entries, so the loop above has not written them.
    // Each takes the time of the sheet it continues.
    for (const auto& [part, timestamp_from] : plan.added) {
        const auto model = find_zip_entry(s.archive.get(), timestamp_from);
        writer.write(part.c_str(), plan.replaced.at(part), modified_time(s.archive.get(), model.value_or(0)));
    }
    // The streams are read during this call, so failing rows surface here, and the report is
    // returned only once the file is in place.
    report.folder_flush_note = writer.close(plan.streams, flush_folder);
    return report;
}
