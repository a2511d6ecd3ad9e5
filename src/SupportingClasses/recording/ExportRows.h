#pragma once

#include "MeasurementText.h"
#include "Platform.h"
#include "TemplateWorkbook.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The rows of a saved workbook, made from the recording as it stood when
// Save was pressed, in the unit chosen at that moment. Rows are made one at
// a time while the workbook is written, so a long recording is not copied.
// The recording only grows while the save dialog is open (the dialog is
// modal, so it cannot be cleared or restarted), so its first row_count()
// rows stay as they were. stretch_starts are the rows read first after the
// sensor was away, ascending.
template <typename Recording> class ExportRows final : public RowSource {
public:
    ExportRows(const Recording& recording, const QString& unit_selector_text,
               const std::vector<std::size_t>& stretch_starts = {})
        : recording_(recording)
        , count_(recording.size())
        , fahrenheit_(is_fahrenheit_text(unit_selector_text))
        , stretch_starts_(stretch_starts.begin(),
                          std::lower_bound(stretch_starts.begin(), stretch_starts.end(), count_))
    {
    }

    std::size_t row_count() const override { return count_; }

    std::vector<std::size_t> stretch_starts() const override { return stretch_starts_; }

    void fill_row(std::size_t index, std::vector<CellValue>& cells) const override
    {
        const auto& row = recording_[index];
        cells.clear();
        cells.emplace_back(row.time_text().toStdString());
        cells.emplace_back(row.seconds_since_start());
        cells.emplace_back(fahrenheit_ ? row.fahrenheit() : row.celsius());
        cells.emplace_back(unit_text());
    }

    // The temperatures' range, leaving out what is no finite number (its
    // cell holds the text inf or nan).
    std::optional<ValueAxis> value_axis() const override
    {
        std::optional<ValueRange> range;
        for (std::size_t i = 0; i < count_; ++i) {
            const double value = fahrenheit_ ? recording_[i].fahrenheit() : recording_[i].celsius();
            if (!std::isfinite(value))
                continue;
            if (!range)
                range = ValueRange{value, value};
            range->lowest = std::min(range->lowest, value);
            range->highest = std::max(range->highest, value);
        }
        return ValueAxis{range, "Temperature (" + unit_text() + ")"};
    }

private:
    std::string unit_text() const { return fahrenheit_ ? "\u00b0F" : "\u00b0C"; }

    const Recording& recording_;
    const std::size_t count_;
    const bool fahrenheit_;
    const std::vector<std::size_t> stretch_starts_;
};

// Where the save dialog starts: the desktop folder as the system names it
// (it follows the user's settings and language) when that folder exists,
// else the home folder; written with the system's separators.
QString default_save_folder(OsKind os, const QString& desktop_location, const QString& home_directory);

// "Temp-Recording--" and the local time, English month, no extension.
QString default_file_name(std::int64_t now_us);
