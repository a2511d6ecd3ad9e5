/*
 * Turns a recording into CSV text piece by piece and saves such text to a file.
 * RecordingCsv::write builds the records and passes each full piece to a receiver, which either
 * gathers it in memory (text) or writes it to a file descriptor (write_text_file). The receiver's
 * answer flows back to stop the work early. A file is written under a temporary name first and
 * replaces the target only after every write and the close succeeded.
 */
#include "RecordingCsv.h"

#include "DurableReplace.h"
#include "LocalOffsets.h"
#include "WorkbookError.h"
#include "XlsxText.h"

#include <QDateTime>
#include <QLocale>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr std::size_t piece_bytes = 1 << 20;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view header = "Time,Time (ISO 8601),Seconds since start,Temperature,Unit,Serial Number,Note\r\n";

// The workbook's time text and the ISO 8601 local time of one second, made
// again only when the second changes.
class TimeTexts {
public:
    const std::string& texts_of(std::int64_t time_us)
    {
        const std::int64_t seconds = whole_seconds(time_us);
        // The check for empty text covers the first call, where a reading in second 0 would
        // otherwise match the initial seconds_. The returned reference holds its text only until a
        // call for another second.
        if (seconds != seconds_ || texts_.empty()) {
            seconds_ = seconds;
            // The offset is given explicitly because Qt::ISODate writes it out (as in +02:00) for
            // such a time, but leaves it off for a Qt::LocalTime one.
            const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, offsets_.at(seconds));
            texts_ = QLocale::c().toString(local, QStringLiteral("MMM-dd-yyyy HH:mm:ss")).toStdString() + ','
                + local.toString(Qt::ISODate).toStdString();
        }
        return texts_;
    }

private:
    LocalOffsets offsets_;
    std::int64_t seconds_ = 0;
    std::string texts_;
};

}  // namespace

void append_csv_text(std::string& out, const std::string& text)
{
    const bool formula_like = !text.empty() && std::strchr("=+-@\t\r", text.front()) != nullptr;
    const bool quoted = text.find_first_of(",\"\r\n") != std::string::npos;
    if (quoted)
        out += '"';
    // The single quote goes inside the double quotes, as part of the field's content: =1,2 becomes
    // "'=1,2".
    if (formula_like)
        out += '\'';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    if (quoted)
        out += '"';
}

// Keeps a reference to the recording, which must outlive this object, but fixes the row count now,
// so rows appended later are left out.
RecordingCsv::RecordingCsv(const RecordedRows& recording, TemperatureUnit unit, const QString& serial_number,
                           const QString& note)
    : recording_(recording)
    , row_count_(recording.size())
    , unit_(unit)
    , serial_number_(serial_number.toStdString())
    , note_(note.toStdString())
{
}

void RecordingCsv::write(const std::function<bool(std::string& piece)>& receive) const
{
    const std::string unit = unit_symbol(unit_).toStdString();
    TimeTexts time_texts;
    std::string piece;
    // The room beyond piece_bytes lets the row that crosses the limit fit without a reallocation,
    // as the size is checked only after a whole row.
    piece.reserve(piece_bytes + 4096);
    piece += byte_order_mark;
    piece += header;
    const auto add_serial_and_note = [&] {
        append_csv_text(piece, serial_number_);
        piece += ',';
        append_csv_text(piece, note_);
    };
    if (row_count_ == 0) {
        // Five commas leave the five columns before the serial number empty, so this record has
        // seven fields like the others.
        piece += ",,,,,";
        add_serial_and_note();
        piece += "\r\n";
    }
    for (std::size_t index = 0; index < row_count_; ++index) {
        const RecordedRow& row = recording_[index];
        piece += time_texts.texts_of(row.time_us());
        piece += ',';
        append_number(piece, row.seconds_since_start());
        piece += ',';
        append_number(piece, in_unit(row.celsius(), unit_));
        piece += ',';
        piece += unit;
        piece += ',';
        if (index == 0)
            add_serial_and_note();
        else
            piece += ',';
        piece += "\r\n";
        if (piece.size() >= piece_bytes) {
            if (!receive(piece))
                return;
            // The receiver may have moved the contents out, so the piece is cleared to a known
            // state before it is used again.
            piece.clear();
        }
    }
    // Hands out what is left after the last full piece; the answer no longer matters here.
    receive(piece);
}

std::string RecordingCsv::text() const
{
    std::string whole;
    write([&](std::string& piece) {
        whole += piece;
        return true;
    });
    return whole;
}

void write_csv_file(const std::string& path, const RecordingCsv& csv)
{
    write_text_file(path, [&](const auto& receive) { csv.write(receive); });
}

void write_text_file(const std::string& path, const TextPieces& text)
{
    const std::filesystem::path target = write_target(std::filesystem::u8path(path));
    const std::filesystem::path temporary = temporary_beside(target);
    // Returns the exception for the caller to throw. The error number comes in by value, so
    // removing the temporary file cannot change it, and a removal that fails does not hide the
    // first error.
    const auto fail = [&](int error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return workbook_error("Could not save \"" + path + "\": " + std::strerror(error) + ".");
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw fail(errno);
    int error = 0;
    text([&](std::string& piece) {
        // A write may take only part of the piece, so the loop goes on from where it stopped, and
        // an interrupted call is tried again. After an error the loop no longer runs, so further
        // pieces are dropped.
        for (std::size_t done = 0; error == 0 && done < piece.size();) {
            const ssize_t written = ::write(fd, piece.data() + done, piece.size() - done);
            if (written >= 0)
                done += static_cast<std::size_t>(written);
            else if (errno != EINTR)
                error = errno;
        }
        return error == 0;
    });
    // Closing can report a write error that came late, so it counts as a failure too, but an
    // earlier error is kept as the cause.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw fail(error);
    commit_replacement(temporary, target, path);
}
