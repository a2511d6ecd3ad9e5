// Reading a week-long recording at "100ms": the curve of a view at several
// zooms, the nearest row, a range's figures; each against a plain scan of
// the same rows, the floor any way without an index pays.
#include "RangeStatistics.h"
#include "RowLookup.h"
#include "VisibleCurve.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::size_t week_rows = 6'048'000;
constexpr double week_seconds = week_rows * 0.1;
constexpr int pixel_width = 800;
const std::vector<std::size_t> no_gaps;

const RecordedRows& week()
{
    static const RecordedRows rows = [] {
        RecordedRows made;
        std::uint32_t state = 1;
        for (std::size_t i = 0; i < week_rows; ++i) {
            state = state * 1103515245u + 12345u;
            const double seconds = 0.1 * (i + 1) + (state >> 16) % 5 * 1e-4;
            const double celsius = 21.0 + 3.0 * std::sin(seconds / 3600.0) + (state >> 8) % 100 * 0.001;
            made.emplace_back(1'614'945'600'000'000 + static_cast<std::int64_t>(seconds * 1e6), seconds, celsius);
        }
        return made;
    }();
    return rows;
}

const RowPyramid& week_pyramid()
{
    static const RowPyramid pyramid = [] {
        RowPyramid made;
        made.catch_up(week());
        return made;
    }();
    return pyramid;
}

// Views of the given width stepping across the week, so each lands on rows
// not read just before (as a pan does).
ViewSpan next_view(double span, std::size_t& step)
{
    const double room = week_seconds - span;
    const double x0 = room <= 0 ? 0 : std::fmod(++step * 7919.123, room);
    return {x0, x0 + span, pixel_width};
}

void BM_VisibleCurve(benchmark::State& state)
{
    const RecordedRows& rows = week();
    const RowPyramid& pyramid = week_pyramid();
    const double span = static_cast<double>(state.range(0));
    std::size_t step = 0;
    std::size_t points = 0;
    for (auto _ : state) {
        const VisibleCurve curve =
            visible_curve(rows, pyramid, no_gaps, next_view(span, step), TemperatureUnit::Celsius);
        points = curve.x.size();
        benchmark::DoNotOptimize(curve.y.data());
    }
    state.counters["points"] = static_cast<double>(points);
}

// Floor: what reading every row of each view costs, handed to scan.
template <typename Scan> void scan_each_view(benchmark::State& state, Scan scan)
{
    const double span = static_cast<double>(state.range(0));
    std::size_t step = 0;
    for (auto _ : state) {
        const ViewSpan view = next_view(span, step);
        scan(view, rows_within(week(), view.x0, view.x1));
    }
}

// Floor: the same columns by reading every row of the view.
void BM_VisibleCurve_LinearScan(benchmark::State& state)
{
    const RecordedRows& rows = week();
    scan_each_view(state, [&](const ViewSpan& view, const RowSpan& within) {
        std::vector<double> lowest(pixel_width, std::numeric_limits<double>::infinity());
        std::vector<double> highest(pixel_width, -std::numeric_limits<double>::infinity());
        const double column_width = (view.x1 - view.x0) / pixel_width;
        for (std::size_t row = within.first; row < within.last; ++row) {
            const auto column = std::min<std::size_t>(
                static_cast<std::size_t>((rows[row].seconds_since_start() - view.x0) / column_width), pixel_width - 1);
            lowest[column] = std::min(lowest[column], rows[row].celsius());
            highest[column] = std::max(highest[column], rows[row].celsius());
        }
        benchmark::DoNotOptimize(lowest.data());
        benchmark::DoNotOptimize(highest.data());
    });
}

void BM_RangeStatistics(benchmark::State& state)
{
    const RecordedRows& rows = week();
    const RowPyramid& pyramid = week_pyramid();
    const double span = static_cast<double>(state.range(0));
    std::size_t step = 0;
    for (auto _ : state) {
        const ViewSpan view = next_view(span, step);
        benchmark::DoNotOptimize(range_statistics(rows, pyramid, view.x0, view.x1, TemperatureUnit::Fahrenheit));
    }
}

// Floor: the same figures by reading every row of the range.
void BM_RangeStatistics_LinearScan(benchmark::State& state)
{
    const RecordedRows& rows = week();
    scan_each_view(state, [&](const ViewSpan&, const RowSpan& within) {
        RowSummary summary;
        for (std::size_t row = within.first; row < within.last; ++row)
            summary.add_row(row, rows[row].celsius());
        benchmark::DoNotOptimize(summary);
    });
}

void BM_NearestRow(benchmark::State& state)
{
    const RecordedRows& rows = week();
    std::size_t step = 0;
    for (auto _ : state) {
        const double x = std::fmod(++step * 7919.123, week_seconds);
        benchmark::DoNotOptimize(nearest_row(rows, x));
    }
}

// With the readout text the hover shows.
void BM_NearestRowReadout(benchmark::State& state)
{
    const RecordedRows& rows = week();
    std::size_t step = 0;
    for (auto _ : state) {
        const double x = std::fmod(++step * 7919.123, week_seconds);
        benchmark::DoNotOptimize(readout_text(rows[*nearest_row(rows, x)], TemperatureUnit::Celsius));
    }
}

// Once, when a window first reads a recording already a week long; after
// that each view change adds only the blocks of the rows recorded since.
void BM_PyramidCatchUpWeek(benchmark::State& state)
{
    const RecordedRows& rows = week();
    std::size_t bytes = 0;
    for (auto _ : state) {
        RowPyramid pyramid;
        pyramid.catch_up(rows);
        bytes = pyramid.bytes();
    }
    state.counters["bytes_per_row"] = static_cast<double>(bytes) / rows.size();
}

constexpr std::int64_t minute = 60, hour = 3600, day = 86'400, whole_week = 604'800;

BENCHMARK(BM_VisibleCurve)->Arg(minute)->Arg(hour)->Arg(day)->Arg(whole_week)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisibleCurve_LinearScan)->Arg(minute)->Arg(hour)->Arg(day)->Arg(whole_week)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeStatistics)->Arg(minute)->Arg(hour)->Arg(day)->Arg(whole_week)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeStatistics_LinearScan)
    ->Arg(minute)
    ->Arg(hour)
    ->Arg(day)
    ->Arg(whole_week)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestRowReadout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PyramidCatchUpWeek)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
