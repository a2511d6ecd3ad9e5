#include "JournalBytes.h"
#include "ManualClock.h"
#include "RecordingFunctions.h"

#include <QComboBox>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <gtest/gtest.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>

#include <cmath>
#include <ctime>
#include <random>

namespace {

constexpr std::int64_t second_us = 1'000'000;
// 2021-03-05 12:00:00 UTC; tests state times relative to it.
constexpr std::int64_t start_us = 1'614'945'600 * second_us;

std::int64_t after(double seconds)
{
    return start_us + std::llround(seconds * second_us);
}

// Seconds since start as the store computes them from the clock's microseconds.
double since_start(double seconds)
{
    return static_cast<double>(after(seconds) - start_us) / second_us;
}

class RecordingFunctionsTest : public ::testing::Test {
protected:
    RecordingFunctionsTest()
    {
        units.addItems({QStringLiteral("Celcius"), QStringLiteral("Fahrenheit")});
        clock.set_us(start_us);
        store.start_timer();
    }

    // Offers a measurement text that arrived at a time counted from the
    // recording's start; the clock, which thinning reads, stands there too.
    // A screen frame passes before the next.
    void offer_at(double seconds, const QString& text = QStringLiteral("21.5"),
                  const QString& interval = QStringLiteral("100ms"))
    {
        offer_within_frame(seconds, text, interval);
        store.plot_frame().tick();
    }

    void offer_within_frame(double seconds, const QString& text = QStringLiteral("21.5"),
                            const QString& interval = QStringLiteral("100ms"))
    {
        clock.set_us(after(seconds));
        store.save_data_to_list(text, interval, clock.monotonic_us());
    }

    void restart_recording()
    {
        clock.set_us(start_us);
        store.clear_recording();
        store.start_timer();
    }

    std::vector<double> recorded_seconds() const
    {
        std::vector<double> seconds;
        for (const RecordedRow& row : store.current_recorded_data_list())
            seconds.push_back(row.seconds_since_start());
        return seconds;
    }

    std::vector<double> curve_y() const
    {
        std::vector<double> y;
        for (std::size_t i = 0; i < store.data_line()->dataSize(); ++i)
            y.push_back(store.data_line()->sample(i).y());
        return y;
    }

    QString left_axis_title() const { return plot.axisTitle(QwtPlot::yLeft).text(); }

    // Counts the redraws asked of it.
    class CountingPlot : public QwtPlot {
    public:
        void replot() override
        {
            ++replots;
            QwtPlot::replot();
        }
        int replots = 0;
    };

    ManualClock clock;
    QComboBox units;
    CountingPlot plot;
    RecordingFunctions store{nullptr, &units, &plot, clock};
};

const QString celsius_title = QStringLiteral("<h1 style=\"color:gray;\">°C</h1>");
const QString fahrenheit_title = QStringLiteral("<h1 style=\"color:gray;\">°F</h1>");

TEST_F(RecordingFunctionsTest, RecordsOnlyAfterMoreThanTheIntervalText)
{
    const std::pair<QString, double> intervals[] = {
        {QStringLiteral("100ms"), 0.1}, {QStringLiteral("1s"), 1.0},
        {QStringLiteral("10s"), 10.1},  {QStringLiteral("1m"), 60},
        {QStringLiteral("10m"), 600},   {QStringLiteral("1h"), 3600},
        {QStringLiteral("2h"), 0.1},    {QString(), 0.1},
    };
    for (const auto& [text, interval] : intervals) {
        SCOPED_TRACE(text.toStdString());
        restart_recording();
        offer_at(interval, QStringLiteral("20"), text);
        EXPECT_TRUE(store.current_recorded_data_list().empty());
        offer_at(interval + 1e-6, QStringLiteral("20"), text);
        EXPECT_EQ(recorded_seconds(), std::vector<double>{since_start(interval + 1e-6)});
    }
}

// A sensor's lines as the store gets them: line n arrives at phase + n ×
// period (± jitter), and its stamp is the arrival rounded up to the stamp
// quantum, as a reader that stamps whole batches at their end would give it.
struct SensorLines {
    double period_us;
    double jitter_us;
    double quantum_us;
    double phase_us;
};

struct CadenceRun {
    double mean_spacing_s;
    int lines_from_first_row;
};

// Offers lines until `rows` rows are recorded: the mean spacing of the rows,
// and how many lines came from the first row to the last.
CadenceRun run_cadence(RecordingFunctions& store, ManualClock& clock, const QString& interval,
                       const SensorLines& sensor, std::size_t rows)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-sensor.jitter_us, sensor.jitter_us);
    const QString text = QStringLiteral("21.5");
    const std::int64_t origin_us = clock.monotonic_us();
    const RecordedRows& recorded = store.current_recorded_data_list();
    int lines_from_first_row = 0;
    for (std::int64_t n = 0; recorded.size() < rows; ++n) {
        const double arrival_us =
            sensor.phase_us + static_cast<double>(n) * sensor.period_us + (sensor.jitter_us > 0 ? jitter(random) : 0.0);
        const double stamp_us =
            sensor.quantum_us > 0 ? std::ceil(arrival_us / sensor.quantum_us) * sensor.quantum_us : arrival_us;
        const std::int64_t stamp = origin_us + std::llround(stamp_us);
        clock.advance_us(stamp - clock.monotonic_us());
        store.save_data_to_list(text, interval, stamp);
        if (!recorded.empty())
            ++lines_from_first_row;
    }
    return {(recorded.back().seconds_since_start() - recorded.front().seconds_since_start())
                / static_cast<double>(rows - 1),
            lines_from_first_row};
}

TEST_F(RecordingFunctionsTest, RowsKeepToTheIntervalWhateverThePaceAndTheStampQuantum)
{
    const std::pair<QString, double> intervals[] = {
        {QStringLiteral("100ms"), 0.1}, {QStringLiteral("1s"), 1.0}, {QStringLiteral("10s"), 10.1}};
    constexpr std::size_t rows = 1000;
    for (const auto& [text, interval_s] : intervals) {
        for (const double quantum_ms : {0.0, 10.1, 10.3}) {
            for (const double period_ms : {0.6, 7.0}) {
                SCOPED_TRACE(text.toStdString() + " quantum " + std::to_string(quantum_ms) + " ms, period "
                             + std::to_string(period_ms) + " ms");
                restart_recording();
                const CadenceRun run =
                    run_cadence(store, clock, text, {period_ms * 1000, 0, quantum_ms * 1000, 300}, rows);
                EXPECT_NEAR(run.mean_spacing_s, interval_s, interval_s * 1e-3);
            }
        }
        // Lines at the interval itself, first right on the due times (the
        // worst phase), then between them: a row for each line.
        for (const double phase : {0.0, 0.37}) {
            SCOPED_TRACE(text.toStdString() + " lines at the interval, phase " + std::to_string(phase));
            restart_recording();
            const double period_us = interval_s * 1e6;
            const CadenceRun run = run_cadence(store, clock, text, {period_us, 1000, 0, phase * period_us}, rows);
            EXPECT_NEAR(run.mean_spacing_s, interval_s, interval_s * 1e-3);
            EXPECT_EQ(run.lines_from_first_row, static_cast<int>(rows));
        }
    }
}

TEST_F(RecordingFunctionsTest, AfterAGapRowsGoOnWithoutABurst)
{
    // A sensor back after 30 s at the full line rate: one row for the first
    // reading, the next half an interval later, then one each interval.
    offer_at(0.15);
    for (int line = 0; line < 800; ++line)
        offer_within_frame(30.0 + line * 0.0006);
    const std::vector<double> expected = {0.15, 30.0, 30.05, 30.15, 30.25, 30.35, 30.45};
    const std::vector<double> seconds = recorded_seconds();
    ASSERT_EQ(seconds.size(), expected.size());
    for (std::size_t i = 0; i < seconds.size(); ++i)
        EXPECT_NEAR(seconds[i], expected[i], 0.0007) << i;
}

TEST_F(RecordingFunctionsTest, TimesAReadingByItsArrivalNotByWhenItIsOffered)
{
    // Texts are offered in batches, a while after they arrived.
    const std::int64_t started_us = clock.monotonic_us();
    const auto arrival = [started_us](double seconds) { return started_us + std::llround(seconds * second_us); };
    clock.set_us(after(5));
    store.save_data_to_list(QStringLiteral("20"), QStringLiteral("1s"), arrival(1.4));
    ASSERT_EQ(store.current_recorded_data_list().size(), 1u);
    const RecordedRow& row = store.current_recorded_data_list().front();
    EXPECT_EQ(row.time_us(), after(1.4));
    EXPECT_EQ(row.seconds_since_start(), since_start(1.4));

    // The next row is due one interval after the first's due time, strictly.
    store.save_data_to_list(QStringLiteral("21"), QStringLiteral("1s"), arrival(2.0));
    EXPECT_EQ(store.current_recorded_data_list().size(), 1u);
    store.save_data_to_list(QStringLiteral("22"), QStringLiteral("1s"), arrival(2.000001));
    EXPECT_EQ(recorded_seconds(), (std::vector<double>{since_start(1.4), since_start(2.000001)}));
}

TEST_F(RecordingFunctionsTest, FirstRecordedReadingSetsTheAxisTitleEvenOnCelcius)
{
    plot.setAxisTitle(QwtPlot::yLeft, QStringLiteral("not yet set"));
    offer_at(0.5);
    EXPECT_EQ(left_axis_title(), celsius_title);
    // Equal to the rich-text title only when it is not held as plain text.
    const QwtText title = plot.axisTitle(QwtPlot::yLeft);
    QwtText rich(celsius_title, QwtText::RichText);
    rich.setRenderFlags(title.renderFlags());
    EXPECT_EQ(title, rich);
    EXPECT_EQ(store.last_temperature_unit_selection(), QStringLiteral("Celcius"));
    EXPECT_EQ(store.data_line()->pen().color(), QColor(Qt::blue));
}

TEST_F(RecordingFunctionsTest, UnitSwitchTakesEffectAtTheNextRecordedReading)
{
    offer_at(0.5, QStringLiteral("20"));
    offer_at(1.0, QStringLiteral("25"));
    units.setCurrentIndex(1);
    offer_at(1.05, QStringLiteral("30"));  // too soon: not recorded
    EXPECT_EQ(curve_y(), (std::vector<double>{20, 25}));
    EXPECT_EQ(left_axis_title(), celsius_title);

    offer_at(1.5, QStringLiteral("30"));
    EXPECT_EQ(curve_y(), (std::vector<double>{68, 77, 86}));
    EXPECT_EQ(store.graph_y_axis_list(), store.graph_y_axis_list_fahrenheit());
    EXPECT_EQ(left_axis_title(), fahrenheit_title);
    EXPECT_EQ(store.last_temperature_unit_selection(), QStringLiteral("Fahrenheit"));

    units.setCurrentIndex(0);
    offer_at(2.0, QStringLiteral("35"));
    EXPECT_EQ(curve_y(), (std::vector<double>{20, 25, 30, 35}));
    EXPECT_EQ(left_axis_title(), celsius_title);
}

TEST_F(RecordingFunctionsTest, ThinsTheWorkedExampleAtTwoHundredSeconds)
{
    const std::pair<double, double> rows[] = {{0.25, 20.0}, {0.5, 20.0},  {0.75, 25.0}, {1.0, 21.0},  {1.25, 20.0},
                                              {1.5, 22.5},  {1.75, 25.0}, {2.5, 23.0},  {2.75, 24.0}, {3.25, 24.5},
                                              {5.5, 25.5},  {5.75, 26.0}, {5.9, 26.5}};
    for (const auto& [seconds, celsius] : rows)
        offer_at(seconds, QString::number(celsius));
    ASSERT_EQ(store.current_recorded_data_list().size(), 13u);

    clock.set_us(after(200));
    store.compressGraphData();
    const std::vector<double> x = {0.25, 0.5, 1.5, 3.25, 5.5, 5.75};
    const std::vector<double> celsius = {20.0, 25.0, 20.0, 24.5, 25.5, 26.0};
    const std::vector<double> fahrenheit = {68.0, 77.0, 68.0, 76.1, 77.9, 78.8};
    ASSERT_EQ(store.graph_x_axis_list().size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(store.graph_x_axis_list()[i], x[i]);
        EXPECT_DOUBLE_EQ(store.graph_y_axis_list_celsius()[i], celsius[i]);
        EXPECT_DOUBLE_EQ(store.graph_y_axis_list_fahrenheit()[i], fahrenheit[i]);
    }
    EXPECT_EQ(store.current_recorded_data_list().size(), 13u);
    EXPECT_EQ(store.current_recorded_data_list()[3].celsius(), 21.0);
}

TEST_F(RecordingFunctionsTest, ThinsBeforeAddingOnceThePlotHolds301Points)
{
    for (int i = 1; i <= 301; ++i)
        offer_at(i * 0.2, QString::number(20 + i % 7));
    EXPECT_EQ(store.graph_x_axis_list().size(), 301u);
    EXPECT_EQ(store.data_line()->dataSize(), 301u);

    offer_at(302 * 0.2, QStringLiteral("30"));
    EXPECT_EQ(store.graph_x_axis_list().size(), 201u);
    EXPECT_EQ(store.graph_x_axis_list().back(), since_start(302 * 0.2));
    EXPECT_EQ(store.data_line()->dataSize(), 201u);
    ASSERT_EQ(store.current_recorded_data_list().size(), 302u);
    EXPECT_EQ(store.current_recorded_data_list()[150].celsius(), 20 + 151 % 7);

    for (int i = 303; i <= 2000; ++i) {
        offer_at(i * 0.2);
        ASSERT_LE(store.data_line()->dataSize(), 301u);
    }
    EXPECT_EQ(store.current_recorded_data_list().size(), 2000u);
}

TEST_F(RecordingFunctionsTest, RedrawsTheCurveOnceAFrameWithEveryReadingRecordedSince)
{
    for (int i = 1; i <= 50; ++i)
        offer_within_frame(i * 0.2, QString::number(i));
    EXPECT_EQ(store.current_recorded_data_list().size(), 50u);
    EXPECT_EQ(plot.replots, 0);
    EXPECT_EQ(store.data_line()->dataSize(), 0u);

    store.plot_frame().tick();
    EXPECT_EQ(plot.replots, 1);
    ASSERT_EQ(curve_y().size(), 50u);
    EXPECT_EQ(curve_y().back(), 50);

    // A frame with nothing new recorded draws nothing, nor does a reading the interval drops.
    store.plot_frame().tick();
    offer_within_frame(10.05);
    store.plot_frame().tick();
    EXPECT_EQ(plot.replots, 1);
    offer_at(10.5, QStringLiteral("7"));
    EXPECT_EQ(plot.replots, 2);
    EXPECT_EQ(curve_y().back(), 7);
}

TEST_F(RecordingFunctionsTest, AWallClockSetBackAnHourShowsInTheTimeTextAndRowsGoOn)
{
    offer_at(10.0);
    clock.step_wall_us(-3600 * second_us);
    offer_at(10.5 - 3600);  // half a second later, by the clock set back
    offer_at(11.0 - 3600);
    EXPECT_EQ(recorded_seconds(), (std::vector<double>{10.0, 10.5, 11.0}));
    const RecordedRows& rows = store.current_recorded_data_list();
    EXPECT_EQ(rows[0].time_us(), after(10.0));
    EXPECT_EQ(rows[1].time_us(), after(10.5 - 3600));
    EXPECT_EQ(rows[2].time_text(), local_time_text(after(11.0 - 3600)));
    EXPECT_DOUBLE_EQ(store.returnCurrentTimer(), 11.0);

    // Recovered from its journal, the recording has the same seconds.
    const std::int64_t started_us = *store.recording_start_us();
    QByteArray journal = journal_opening(JournalHeader{started_us, std::nullopt, QString(), {}}, QString());
    for (std::size_t i = 0; i < rows.size(); ++i)
        journal += row_record(started_us, i, rows[i]);
    const auto recovered = read_journal_bytes(journal);
    ASSERT_TRUE(recovered);
    ASSERT_EQ(recovered->rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(recovered->rows[i].seconds_since_start(), rows[i].seconds_since_start()) << i;
}

TEST_F(RecordingFunctionsTest, NonNumbersChangeNothing)
{
    for (const QString& text : {QString(), QStringLiteral("abc"), QStringLiteral("23,5"), QStringLiteral("0x10")})
        offer_at(0.5, text);
    EXPECT_TRUE(store.current_recorded_data_list().empty());
    EXPECT_TRUE(store.graph_x_axis_list().empty());
    EXPECT_EQ(store.last_temperature_unit_selection(), QStringLiteral("Celsius"));
    // The reference is still the start: a number right after is recorded.
    offer_at(0.5);
    EXPECT_EQ(recorded_seconds(), std::vector<double>{0.5});
}

TEST_F(RecordingFunctionsTest, KeepsNonFiniteReadingsButNeverDrawsThem)
{
    units.setCurrentIndex(1);
    const QString texts[] = {QStringLiteral("20"), QStringLiteral("inf"), QStringLiteral("nan"),
                             QStringLiteral("-1e400"), QStringLiteral("22")};
    for (int i = 0; i < 5; ++i)
        offer_at(0.5 * (i + 1), texts[i]);
    ASSERT_EQ(store.current_recorded_data_list().size(), 5u);
    EXPECT_TRUE(std::isinf(store.current_recorded_data_list()[1].fahrenheit()));
    EXPECT_TRUE(std::isnan(store.current_recorded_data_list()[2].celsius()));
    EXPECT_EQ(store.graph_y_axis_list().size(), 5u);
    EXPECT_EQ(curve_y(), (std::vector<double>{68.0, 22 * 1.8 + 32}));
    const QwtScaleDiv& scale = plot.axisScaleDiv(QwtPlot::yLeft);
    EXPECT_GE(scale.lowerBound(), 60);
    EXPECT_LE(scale.upperBound(), 80);
}

TEST_F(RecordingFunctionsTest, ClearedRecordingKeepsTheCurveUntilTheNextRecordedReading)
{
    offer_at(0.5, QStringLiteral("20"));
    offer_within_frame(1.0, QStringLiteral("21"));
    store.clear_recording();
    EXPECT_TRUE(store.current_recorded_data_list().empty());
    EXPECT_TRUE(store.graph_x_axis_list().empty());
    EXPECT_TRUE(store.graph_y_axis_list_celsius().empty());
    EXPECT_TRUE(store.graph_y_axis_list_fahrenheit().empty());
    EXPECT_EQ(curve_y(), (std::vector<double>{20, 21}));

    clock.set_us(after(100));
    store.start_timer();
    offer_at(100.5, QStringLiteral("30"));
    EXPECT_EQ(curve_y(), std::vector<double>{30});
    EXPECT_EQ(recorded_seconds(), std::vector<double>{0.5});
}

TEST_F(RecordingFunctionsTest, AGapInTheReadingsBreaksThePlotAndRecordsNothing)
{
    store.link_lost();  // before the first row: nothing to break
    offer_at(0.5, QStringLiteral("20"));
    offer_at(1.0, QStringLiteral("21"));
    store.link_lost();
    store.link_lost();  // one gap, however often it is told
    offer_at(60.0, QStringLiteral("22"));
    offer_at(60.5, QStringLiteral("nan"));
    offer_at(61.0, QStringLiteral("23"));
    store.link_lost();
    offer_at(90.0, QStringLiteral("24"));

    EXPECT_EQ(recorded_seconds(), (std::vector<double>{0.5, 1.0, 60.0, 60.5, 61.0, 90.0}));
    EXPECT_EQ(store.stretch_start_rows(), (std::vector<std::size_t>{2, 5}));
    // The nan is not drawn, so the stretches start at other sample indices.
    EXPECT_EQ(curve_y(), (std::vector<double>{20, 21, 22, 23, 24}));
    EXPECT_EQ(store.data_line()->stretch_starts(), (std::vector<int>{2, 4}));

    // Thinning keeps the breaks. At 100 s the division is 0.5 s: the first
    // row lies on its first step and comes in twice, as it always does then.
    clock.set_us(after(100));
    store.compressGraphData();
    offer_at(100.5, QStringLiteral("25"));
    EXPECT_EQ(store.graph_x_axis_list(), (std::vector<double>{0.5, 0.5, 1.0, 60.0, 60.5, 61.0, 90.0, 100.5}));
    EXPECT_EQ(store.data_line()->stretch_starts(), (std::vector<int>{3, 5}));

    store.clear_recording();
    clock.set_us(after(200));
    store.start_timer();
    offer_at(200.5);
    EXPECT_TRUE(store.stretch_start_rows().empty());
    EXPECT_TRUE(store.data_line()->stretch_starts().empty());
}

// Draws points at y = 5 across x = 0..10 onto a 100 x 20 image and tells
// whether anything was painted at x = 5, in the middle of the points.
bool painted_between(const std::vector<int>& stretch_starts,
                     const QVector<QPointF>& samples = {{0, 5}, {2, 5}, {8, 5}, {9, 5}, {10, 5}})
{
    StretchCurve curve;
    curve.setPen(QColor(Qt::black));
    curve.setSamples(samples);
    curve.set_stretch_starts(stretch_starts);
    QImage image(100, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QwtScaleMap x_map;
    x_map.setScaleInterval(0, 10);
    x_map.setPaintInterval(0, 99);
    QwtScaleMap y_map;
    y_map.setScaleInterval(0, 10);
    y_map.setPaintInterval(19, 0);
    QPainter painter(&image);
    curve.draw(&painter, x_map, y_map, QRectF(image.rect()));
    painter.end();
    const auto column_painted = [&image](int x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(column_painted(10)) << "the first stretch is drawn";
    EXPECT_TRUE(column_painted(90)) << "the last stretch is drawn";
    return column_painted(50);
}

TEST(StretchCurve, DrawsNoLineAcrossAGap)
{
    EXPECT_TRUE(painted_between({}));
    EXPECT_FALSE(painted_between({2}));
    EXPECT_TRUE(painted_between({3}));  // the gap falls elsewhere
}

TEST(StretchCurve, DrawsALoneReadingAsADot)
{
    EXPECT_TRUE(painted_between({1, 2}, {{1, 5}, {5, 5}, {9, 5}}));   // alone between two gaps
    EXPECT_FALSE(painted_between({1, 2}, {{1, 5}, {3, 5}, {9, 5}}));  // the dot stays at its reading
}

TEST(RecordingFunctions, IgnoresReadingsBeforeItsClockStarts)
{
    ManualClock clock;
    QComboBox units;
    QwtPlot plot;
    RecordingFunctions store(nullptr, &units, &plot, clock);
    clock.set_us(start_us);
    store.save_data_to_list(QStringLiteral("20"), QStringLiteral("100ms"), clock.monotonic_us());
    EXPECT_TRUE(store.current_recorded_data_list().empty());
    EXPECT_EQ(store.data_line()->dataSize(), 0u);
}

TEST(RecordedRow, TimeTextHasTheEnglishMonthWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime local(QDate(2021, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
    const RecordedRow row(local.toMSecsSinceEpoch() * 1000 + 999'999, 1.5, 20.0);
    EXPECT_EQ(row.time_text(), QStringLiteral("Mar-05-2021 14:07:09"));
    QLocale::setDefault(previous);
}

// The recording counts wall-clock time, not the local clock's reading: when
// the local clock falls back an hour at the end of daylight saving, readings
// go on being recorded, and their time texts show the local time.
TEST(RecordingAcrossDaylightSaving, GoesOnWhenTheLocalClockFallsBack)
{
    const QByteArray saved_zone = qgetenv("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");  // a rule, so no zone files are needed
    tzset();
    ManualClock clock;
    QComboBox units;
    units.addItem(QStringLiteral("Celcius"));
    QwtPlot plot;
    RecordingFunctions store{nullptr, &units, &plot, clock};

    constexpr std::int64_t before_fall_back = 1'635'641'998 * second_us;  // 02:59:58 CEST
    clock.set_us(before_fall_back);
    store.start_timer();
    store.save_data_to_list(QStringLiteral("20.0"), QStringLiteral("1s"), clock.monotonic_us() + 1'500'000);
    store.save_data_to_list(QStringLiteral("20.5"), QStringLiteral("1s"), clock.monotonic_us() + 3'000'000);

    const RecordedRows& rows = store.current_recorded_data_list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].time_text(), QStringLiteral("Oct-31-2021 02:59:59"));
    EXPECT_EQ(rows[1].time_text(), QStringLiteral("Oct-31-2021 02:00:01"));
    EXPECT_DOUBLE_EQ(rows[1].seconds_since_start(), 3.0);

    if (saved_zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved_zone);
    tzset();
}

}  // namespace
