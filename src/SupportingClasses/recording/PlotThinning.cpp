#include "PlotThinning.h"

#include <algorithm>
#include <cmath>

namespace {

PlotPoint point_of(const RecordedRow& row)
{
    return {row.seconds_since_start(), row.celsius(), row.fahrenheit()};
}

// Sum and extremes of one value over a bucket; min and max keep the first of
// equal values, as a plain scan does.
class Spread {
public:
    void start(double value)
    {
        sum_ = value;
        min_ = value;
        max_ = value;
    }

    void add(double value)
    {
        sum_ += value;
        if (value < min_)
            min_ = value;
        if (value > max_)
            max_ = value;
    }

    double farther_extreme(double count) const
    {
        const double average = sum_ / count;
        return max_ - average > average - min_ ? max_ : min_;
    }

private:
    double sum_ = 0;
    double min_ = 0;
    double max_ = 0;
};

// What a bucket's representative needs, gathered row by row so the thinning
// reads the recording only once.
class BucketSummary {
public:
    void add(const RecordedRow& row)
    {
        if (count_++ == 0) {
            seconds_sum_ = row.seconds_since_start();
            celsius_.start(row.celsius());
            fahrenheit_.start(row.fahrenheit());
            return;
        }
        seconds_sum_ += row.seconds_since_start();
        celsius_.add(row.celsius());
        fahrenheit_.add(row.fahrenheit());
    }

    long count() const { return count_; }
    void clear() { count_ = 0; }

    PlotPoint representative() const
    {
        const auto count = static_cast<double>(count_);
        return {seconds_sum_ / count, celsius_.farther_extreme(count), fahrenheit_.farther_extreme(count)};
    }

private:
    long count_ = 0;
    double seconds_sum_ = 0;
    Spread celsius_;
    Spread fahrenheit_;
};

}  // namespace

void PlotLists::append(const PlotPoint& point)
{
    x.push_back(point.seconds_since_start);
    celsius.push_back(point.celsius);
    fahrenheit.push_back(point.fahrenheit);
}

void PlotLists::begin_stretch()
{
    if (!x.empty() && (stretch_starts.empty() || stretch_starts.back() != x.size()))
        stretch_starts.push_back(x.size());
}

PlotPoint compress_selected_points(const std::vector<RecordedRow>& bucket)
{
    BucketSummary summary;
    for (const RecordedRow& row : bucket)
        summary.add(row);
    return summary.representative();
}

PlotLists thin_plot_lists(const RecordedRows& recording, double time_division,
                          const std::vector<std::size_t>& stretch_start_rows)
{
    PlotLists thinned;
    if (recording.empty())
        return thinned;
    thinned.append(point_of(recording.front()));
    double step = time_division;
    BucketSummary bucket;
    const RecordedRow* bucket_row = nullptr;  // the last row the bucket took
    const RecordedRow* stretch_first = &recording.front();
    // The first row starts the first stretch anyway.
    auto next_stretch = std::upper_bound(stretch_start_rows.begin(), stretch_start_rows.end(), std::size_t{0});
    std::size_t index = 0;
    for (const RecordedRow& row : recording) {
        if (next_stretch != stretch_start_rows.end() && *next_stretch == index) {
            ++next_stretch;
            // Nothing closes this bucket, so even a lone row stands for itself,
            // unless it is the stretch's first, which is drawn already.
            if (bucket.count() > 1)
                thinned.append(bucket.representative());
            else if (bucket.count() == 1 && bucket_row != stretch_first)
                thinned.append(point_of(*bucket_row));
            bucket.clear();
            thinned.begin_stretch();
            thinned.append(point_of(row));
            stretch_first = &row;
            step = time_division * (std::floor(row.seconds_since_start() / time_division) + 1);
        }
        ++index;
        if (row.seconds_since_start() < step) {
            bucket_row = &row;
            bucket.add(row);
            continue;
        }
        // A bucket of one row is dropped in favour of the row that closes it.
        thinned.append(bucket.count() > 1 ? bucket.representative() : point_of(row));
        step += time_division;
        bucket.clear();
    }
    return thinned;
}
