/*
 * Builds the points to plot for a view. The rows in view are found first, widened by a neighbour
 * at each edge, then walked stretch by stretch. Each stretch gives either all its rows or, when
 * there are too many for the pixels, two extremes per column taken from the pyramid. CurveBuilder
 * collects the points, converting units and noting where stretches begin.
 */
#include "VisibleCurve.h"

#include "RowLookup.h"

#include <algorithm>
#include <cmath>

namespace {

class CurveBuilder {
public:
    CurveBuilder(const RecordedRows& rows, TemperatureUnit unit)
        : rows_(rows)
        , unit_(unit)
    {
    }

    void add_row(std::size_t row)
    {
        const double value = in_unit(rows_[row].celsius(), unit_);
        if (!std::isfinite(value))
            return;
        // The start is noted only when a row is really drawn, so a stretch without finite values
        // leaves no index, and the first stretch, at 0, is not listed.
        if (stretch_pending_ && !curve_.x.empty())
            curve_.stretch_starts.push_back(static_cast<int>(curve_.x.size()));
        stretch_pending_ = false;
        curve_.x.push_back(rows_[row].seconds_since_start());
        curve_.y.push_back(value);
    }

    void begin_stretch() { stretch_pending_ = true; }
    VisibleCurve& curve() { return curve_; }

private:
    const RecordedRows& rows_;
    const TemperatureUnit unit_;
    VisibleCurve curve_;
    bool stretch_pending_ = false;
};

// Rows [first, last), all within the view, as each column's lowest and
// highest row in recorded order; only columns that hold rows are visited.
void add_columns(CurveBuilder& builder, const RecordedRows& rows, const RowPyramid& pyramid, const ViewSpan& view,
                 std::size_t first, std::size_t last)
{
    const double column_width = (view.x1 - view.x0) / view.pixel_width;
    for (std::size_t row = first; row < last;) {
        const double column = std::floor((rows[row].seconds_since_start() - view.x0) / column_width);
        // With a view of 0 to 100 s over 50 pixels, a row at 7 s is in column 3, which ends at the
        // first row from 8 s. The last column takes all that remains, including a row exactly at
        // x1, which would compute as column 50. Searching from row + 1 makes every pass advance.
        const std::size_t end = column + 1 >= view.pixel_width
            ? last
            : first_row_from(rows, view.x0 + (column + 1) * column_width, row + 1, last);
        const RowSummary summary = pyramid.summarize(rows, row, end);
        if (summary.finite_rows > 0) {
            builder.add_row(std::min(summary.lowest_row, summary.highest_row));
            // One row is both extremes when it is the only finite one or all values are equal; it
            // is drawn once.
            if (summary.lowest_row != summary.highest_row)
                builder.add_row(std::max(summary.lowest_row, summary.highest_row));
        }
        row = end;
    }
}

}  // namespace

VisibleCurve visible_curve(const RecordedRows& rows, const RowPyramid& pyramid,
                           const std::vector<std::size_t>& stretch_start_rows, const ViewSpan& view,
                           TemperatureUnit unit)
{
    CurveBuilder builder(rows, unit);
    // Written as !(x1 > x0) so that a NaN bound is refused too.
    if (rows.empty() || view.pixel_width <= 0 || !(view.x1 > view.x0))
        return std::move(builder.curve());

    const auto starts_stretch = [&](std::size_t row) {
        return std::binary_search(stretch_start_rows.begin(), stretch_start_rows.end(), row);
    };
    const RowSpan visible = rows_within(rows, view.x0, view.x1);
    // A view lying between two rows of one stretch holds no row, yet both neighbours are added and
    // the line crosses it.
    const bool reach_back = visible.first > 0 && visible.first < rows.size() && !starts_stretch(visible.first);
    const bool reach_on = visible.last > 0 && visible.last < rows.size() && !starts_stretch(visible.last);
    const std::size_t first = visible.first - (reach_back ? 1 : 0);
    const std::size_t last = visible.last + (reach_on ? 1 : 0);
    // At 800 pixels, 1600 rows are all drawn and 1601 are thinned.
    const bool thinned = visible.size() > 2 * static_cast<std::size_t>(view.pixel_width);
    builder.curve().thinned = thinned;

    // Stretch by stretch, so no column's extremes join rows across a gap.
    auto next_start = std::upper_bound(stretch_start_rows.begin(), stretch_start_rows.end(), first);
    for (std::size_t stretch_first = first; stretch_first < last;) {
        const std::size_t stretch_last =
            next_start != stretch_start_rows.end() && *next_start < last ? *next_start++ : last;
        builder.begin_stretch();
        if (!thinned) {
            for (std::size_t row = stretch_first; row < stretch_last; ++row)
                builder.add_row(row);
        } else {
            // The neighbours outside the view are added singly: add_columns expects rows in view,
            // and one left of x0 would get a negative column.
            const std::size_t inside_first = std::max(stretch_first, visible.first);
            const std::size_t inside_last = std::max(inside_first, std::min(stretch_last, visible.last));
            for (std::size_t row = stretch_first; row < inside_first; ++row)
                builder.add_row(row);
            add_columns(builder, rows, pyramid, view, inside_first, inside_last);
            for (std::size_t row = inside_last; row < stretch_last; ++row)
                builder.add_row(row);
        }
        stretch_first = stretch_last;
    }
    return std::move(builder.curve());
}
