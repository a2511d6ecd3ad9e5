/*
 * Reduces a recording to fewer plot points by walking its rows once in time order. Rows between
 * two steps form a bucket, and Spread keeps the sum, minimum and maximum of its values, so that a
 * bucket of several rows becomes one point at its mean time with its most outlying temperatures.
 * Short peaks therefore stay visible.
 */
#include "PlotThinning.h"

#include <iterator>

namespace {

PlotPoint point_of(const RecordedRow& row)
{
    return {row.seconds_since_start(), row.celsius(), row.fahrenheit()};
}

// Running figures of one value over a bucket; min and max keep the first of
// equal values, as a plain scan does.
class Spread {
public:
    explicit Spread(double first) : m_sum(first), m_min(first), m_max(first) {}

    void add(double value)
    {
        m_sum += value;
        if (value < m_min)
            m_min = value;
        if (value > m_max)
            m_max = value;
    }

    double mean(double count) const { return m_sum / count; }

    // For 20, 21 and 25 the mean is 22; the maximum lies 3 away and the minimum 2, so 25 is
    // returned.
    double farther_extreme(double count) const
    {
        const double average = mean(count);
        return m_max - average > average - m_min ? m_max : m_min;
    }

private:
    double m_sum;
    double m_min;
    double m_max;
};

} // namespace

void PlotLists::append(const PlotPoint& point)
{
    x.push_back(point.seconds_since_start);
    celsius.push_back(point.celsius);
    fahrenheit.push_back(point.fahrenheit);
}

// The bucket must hold at least one row, since its first row is read before the loop.
PlotPoint compress_selected_points(const RowBucket& bucket)
{
    const RecordedRow& first = *bucket.first;
    Spread seconds(first.seconds_since_start());
    Spread celsius(first.celsius());
    Spread fahrenheit(first.fahrenheit());
    for (auto row = std::next(bucket.first); row != bucket.last; ++row) {
        seconds.add(row->seconds_since_start());
        celsius.add(row->celsius());
        fahrenheit.add(row->fahrenheit());
    }
    const auto count = static_cast<double>(std::distance(bucket.first, bucket.last));
    return {seconds.mean(count), celsius.farther_extreme(count), fahrenheit.farther_extreme(count)};
}

PlotLists thin_plot_lists(const RecordedRows& recording, double time_division)
{
    PlotLists thinned;
    if (recording.empty())
        return thinned;
    thinned.append(point_of(recording.front()));
    // With rows at 0, 1, 2, 3, 4 and 5 s and a division of 2, the row at 2 closes the bucket 0, 1
    // (point at 0.5) and the row at 4 closes the bucket 3 (point at 4); the row at 5 reaches no
    // step and adds no point.
    double step = time_division;
    auto bucket_first = recording.begin();
    for (auto row = recording.begin(); row != recording.end(); ++row) {
        if (row->seconds_since_start() < step)
            continue;
        // A bucket of one row is dropped in favour of the row that closes it.
        const bool several = std::distance(bucket_first, row) > 1;
        thinned.append(several ? compress_selected_points({bucket_first, row}) : point_of(*row));
        step += time_division;
        bucket_first = std::next(row);
    }
    return thinned;
}
