#include "PlotThinning.h"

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
        m_sum = value;
        m_min = value;
        m_max = value;
    }

    void add(double value)
    {
        m_sum += value;
        if (value < m_min)
            m_min = value;
        if (value > m_max)
            m_max = value;
    }

    double farther_extreme(double count) const
    {
        const double average = m_sum / count;
        return m_max - average > average - m_min ? m_max : m_min;
    }

private:
    double m_sum = 0;
    double m_min = 0;
    double m_max = 0;
};

// What a bucket's representative needs, gathered row by row so the thinning
// reads the recording only once.
class BucketSummary {
public:
    void add(const RecordedRow& row)
    {
        if (m_count++ == 0) {
            m_seconds_sum = row.seconds_since_start();
            m_celsius.start(row.celsius());
            m_fahrenheit.start(row.fahrenheit());
            return;
        }
        m_seconds_sum += row.seconds_since_start();
        m_celsius.add(row.celsius());
        m_fahrenheit.add(row.fahrenheit());
    }

    long count() const { return m_count; }
    void clear() { m_count = 0; }

    PlotPoint representative() const
    {
        const auto count = static_cast<double>(m_count);
        return {m_seconds_sum / count, m_celsius.farther_extreme(count), m_fahrenheit.farther_extreme(count)};
    }

private:
    long m_count = 0;
    double m_seconds_sum = 0;
    Spread m_celsius;
    Spread m_fahrenheit;
};

} // namespace

void PlotLists::append(const PlotPoint& point)
{
    x.push_back(point.seconds_since_start);
    celsius.push_back(point.celsius);
    fahrenheit.push_back(point.fahrenheit);
}

PlotPoint compress_selected_points(const std::vector<RecordedRow>& bucket)
{
    BucketSummary summary;
    for (const RecordedRow& row : bucket)
        summary.add(row);
    return summary.representative();
}

PlotLists thin_plot_lists(const RecordedRows& recording, double time_division)
{
    PlotLists thinned;
    if (recording.empty())
        return thinned;
    thinned.append(point_of(recording.front()));
    double step = time_division;
    BucketSummary bucket;
    for (const RecordedRow& row : recording) {
        if (row.seconds_since_start() < step) {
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
