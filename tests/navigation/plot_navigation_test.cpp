/*
 * Drives a real QwtPlot with made-up mouse and wheel events and compares the axis ranges, curve
 * samples and texts that PlotNavigation then gives. The fixture joins a row source, a curve and
 * the navigation, and records the live ranges as live_x and live_y before a test starts. Helpers
 * turn rows into canvas pixels and send events straight to the canvas, so a result can be checked
 * as soon as a helper returns. Pixels and values are tied to the range shown at that moment, so
 * they are worked out before the gesture that changes it. Rows added to the source reach the plot
 * through rows_changed().
 */
#include "PlotNavigation.h"
#include "RangeStatistics.h"
#include "Recordings.h"
#include "RowLookup.h"
#include "StretchCurve.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <qwt_date_scale_draw.h>
#include <qwt_picker.h>
#include <qwt_plot.h>
#include <qwt_plot_textlabel.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

namespace {

// Owns its rows and plays the part of the recording behind one curve. No stretch start is ever
// added, so the rows count as having none.
class RowsSource final : public PlotSource {
public:
    explicit RowsSource(RecordedRows rows)
        : rows_(std::move(rows))
    {
    }

    const RecordedRows& rows() const override { return rows_; }
    const std::vector<std::size_t>& stretch_start_rows() const override { return stretch_starts_; }
    const RowPyramid& caught_up_pyramid() override
    {
        // Catching up at each call means that rows added since the last call are in the pyramid
        // before anyone reads it, so add_row() need not touch it.
        pyramid_.catch_up(rows_);
        return pyramid_;
    }
    TemperatureUnit unit() const override { return TemperatureUnit::Celsius; }
    std::optional<std::int64_t> recording_start_us() const override { return test_recordings::start_us; }

    // The clock time is derived from the seconds, which keeps the two in step: 0.5 s becomes
    // 500,000 us after start_us. Appending may move the rows in memory, so no reference to a row
    // should be held across this call.
    void add_row(double seconds, double celsius)
    {
        rows_.emplace_back(test_recordings::start_us + static_cast<std::int64_t>(seconds * 1e6), seconds, celsius);
    }

private:
    RecordedRows rows_;
    std::vector<std::size_t> stretch_starts_;
    RowPyramid pyramid_;
};

using Range = std::pair<double, double>;

// An hour at "100ms" on a real plot, whose owner draws every 100th row while it follows.
class PlotNavigationTest : public ::testing::Test {
protected:
    PlotNavigationTest()
    {
        plot.resize(640, 320);
        // Tick labels that overhang the ends of an axis would move its ends
        // with every new range; these tests measure in pixels.
        plot.axisWidget(QwtPlot::xBottom)->setMinBorderDist(60, 60);
        plot.axisWidget(QwtPlot::yLeft)->setMinBorderDist(20, 20);
        curve->attach(&plot);
        navigation.add_curve(source, curve);
        // Stands in for the owner of the curve: while zoomed the navigation fills the curve, and
        // once following resumes the owner must put its own samples back.
        QObject::connect(&navigation, &PlotNavigation::following_changed, [this](bool following) {
            if (following)
                draw_live();
        });
        draw_live();
        plot.show();
        plot.replot();
        // Taken after the replot, which brings autoscaled axes up to date with the samples; the
        // tests compare against these two ranges exactly.
        live_x = range(QwtPlot::xBottom);
        live_y = range(QwtPlot::yLeft);
    }

    // Takes rows 0, 100, 200 and so on, so 36,000 rows give 360 points. That count is how a test
    // tells the live curve from one drawn for a zoomed range.
    void draw_live()
    {
        QVector<QPointF> points;
        for (std::size_t i = 0; i < source.rows().size(); i += 100)
            points.append(QPointF(source.rows()[i].seconds_since_start(), source.rows()[i].celsius()));
        curve->setSamples(points);
        curve->set_stretch_starts({});
    }

    Range range(QwtPlot::Axis axis) const
    {
        const QwtScaleDiv& shown = plot.axisScaleDiv(axis);
        return {shown.lowerBound(), shown.upperBound()};
    }
    // The seconds that one pixel of the time axis spans.
    double pixel_width() const
    {
        // Holds only for the range shown now: after a zoom the same pixel spans fewer seconds, so
        // tests choose whether to measure before or after a gesture.
        const QwtScaleMap map = plot.canvasMap(QwtPlot::xBottom);
        return (map.s2() - map.s1()) / (map.p2() - map.p1());
    }
    double value_at(QwtPlot::Axis axis, int pixel) const { return plot.canvasMap(axis).invTransform(pixel); }
    // Goes through the navigation's time axis, so it works for seconds and for clock time alike.
    // The result is rounded to whole pixels, up to half a pixel off in each direction, and lies
    // outside the canvas for a row out of view.
    QPoint place_of(std::size_t row) const
    {
        const RecordedRow& recorded = source.rows()[row];
        const double x = navigation.time_axis(source).axis_x(recorded.seconds_since_start());
        return QPoint(qRound(plot.transform(QwtPlot::xBottom, x)),
                      qRound(plot.transform(QwtPlot::yLeft, recorded.celsius())));
    }

    // sendEvent delivers at once instead of queueing, so the temporary event outlives its
    // handling.
    void send(QEvent&& event) { QApplication::sendEvent(plot.canvas(), &event); }
    void wheel(const QPoint& at, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The angle goes into the vertical angle delta, where Qt counts 120 for one notch of a
        // common wheel; the pixel delta stays empty.
        send(QWheelEvent(at, plot.canvas()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                         Qt::NoScrollPhase, false));
    }
    // Qt tells the button that caused an event from the buttons held after it: a press has both, a
    // move has no causing button, and a release no longer counts its button as held.
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QMouseEvent(type, at, plot.canvas()->mapToGlobal(at), button, held, modifiers));
    }
    void drag(const QPoint& from, const QPoint& to, Qt::MouseButton button)
    {
        mouse(QEvent::MouseButtonPress, from, button, button);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
        mouse(QEvent::MouseMove, to, Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    void click(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // Follows Qt's own order, in which a full single click comes before the double-click event.
    // Handlers of single clicks therefore see the first click too.
    void double_click(const QPoint& at)
    {
        click(at);
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // Left drags over the rows from..to until they lie some pixels apart.
    void zoom_to_rows(std::size_t from, std::size_t to)
    {
        // One drag may not be enough: over the whole hour, rows 1000 to 1020 span 2 s, less than
        // one pixel of a 640-pixel plot. Both places are worked out again in each round, from the
        // range the last drag left. The loop ends only because each drag narrows the view.
        while (place_of(to).x() - place_of(from).x() < 200)
            drag(QPoint(place_of(from).x(), 10), QPoint(place_of(to).x(), plot.canvas()->height() - 10),
                 Qt::LeftButton);
    }

    QwtPlot plot;
    RowsSource source{test_recordings::wandering(36'000)};
    StretchCurve* curve = new StretchCurve;  // the plot's
    // Declared after the plot and the source, so it is destroyed before them and never outlives
    // what it points to.
    PlotNavigation navigation{&plot};
    Range live_x;
    Range live_y;
};

void expect_range_near(const Range& actual, const Range& expected, double tolerance)
{
    EXPECT_NEAR(actual.first, expected.first, tolerance);
    EXPECT_NEAR(actual.second, expected.second, tolerance);
}

TEST_F(PlotNavigationTest, WheelZoomsAroundThePointerAndDoubleClickFollowsLiveAgain)
{
    ASSERT_TRUE(navigation.following());
    EXPECT_EQ(navigation.status_text(), QString());
    const QPoint pointer(150, 120);
    const double time_under_pointer = value_at(QwtPlot::xBottom, pointer.x());

    wheel(pointer, 120);
    const Range zoomed_x = range(QwtPlot::xBottom);
    // One notch inwards keeps 0.9 of the width, so an hour becomes 54 minutes.
    EXPECT_NEAR(zoomed_x.second - zoomed_x.first, 0.9 * (live_x.second - live_x.first), 1e-6);
    EXPECT_NEAR(value_at(QwtPlot::xBottom, pointer.x()), time_under_pointer, 1e-6 * live_x.second);
    EXPECT_EQ(range(QwtPlot::yLeft), live_y);
    // The live curve starts at row 0, far left of the zoomed range, so this fails if the old
    // samples are still there. The one second leaves room for a sample just outside the left edge.
    EXPECT_GT(curve->sample(0).x(), zoomed_x.first - 1);  // drawn for the new range
    EXPECT_FALSE(navigation.following());
    EXPECT_EQ(navigation.status_text(), QStringLiteral("Zoomed: double-click to follow live"));

    const double temperature_under_pointer = value_at(QwtPlot::yLeft, pointer.y());
    wheel(pointer, -240, Qt::ShiftModifier);
    const Range zoomed_y = range(QwtPlot::yLeft);
    // Two notches outwards divide the height by 0.9 twice, hence 0.81. Shift turns the wheel to
    // the temperature axis, and the time range must stay exactly as it was.
    EXPECT_NEAR(zoomed_y.second - zoomed_y.first, (live_y.second - live_y.first) / 0.81, 1e-6);
    EXPECT_NEAR(value_at(QwtPlot::yLeft, pointer.y()), temperature_under_pointer, 1e-6);
    EXPECT_EQ(range(QwtPlot::xBottom), zoomed_x);

    double_click(pointer);
    EXPECT_TRUE(navigation.following());
    EXPECT_EQ(navigation.status_text(), QString());
    EXPECT_EQ(range(QwtPlot::xBottom), live_x);
    EXPECT_EQ(range(QwtPlot::yLeft), live_y);
    EXPECT_EQ(curve->dataSize(), 360u);  // the owner's live curve again
}

TEST_F(PlotNavigationTest, LeftDragZoomsToItsRectangleWithEveryRowInView)
{
    const QPoint from(200, 40);
    const QPoint to(212, 250);
    const Range expected_x{value_at(QwtPlot::xBottom, from.x()), value_at(QwtPlot::xBottom, to.x())};
    // Pixel rows grow downwards while temperatures grow upwards, so the lower bound comes from the
    // end of the drag at y 250 and the upper one from y 40.
    const Range expected_y{value_at(QwtPlot::yLeft, to.y()), value_at(QwtPlot::yLeft, from.y())};
    drag(from, to, Qt::LeftButton);
    // Measured after the zoom, so the tolerance is one pixel of the new, narrow range and not one
    // of the whole hour.
    const double pixel = pixel_width();
    expect_range_near(range(QwtPlot::xBottom), expected_x, pixel);
    expect_range_near(range(QwtPlot::yLeft), expected_y, 0.1);
    EXPECT_FALSE(navigation.following());

    // About 90 s in view: every row of it is drawn, not every 100th.
    const Range shown = range(QwtPlot::xBottom);
    const RowSpan in_view = rows_within(source.rows(), shown.first, shown.second);
    // Keeps the check below from passing on an empty or tiny span: 90 s at 100 ms are about 900
    // rows, where the live curve would have about 9.
    ASSERT_GT(in_view.size(), 300u);
    std::vector<double> drawn;
    for (std::size_t i = 0; i < curve->dataSize(); ++i)
        drawn.push_back(curve->sample(i).x());
    // The binary search needs the samples in time order and compares doubles exactly, so a sample
    // must carry its row's own seconds. The span's last row is exclusive.
    for (std::size_t row = in_view.first; row < in_view.last; ++row)
        ASSERT_TRUE(std::binary_search(drawn.begin(), drawn.end(), source.rows()[row].seconds_since_start()))
            << "row " << row;
}

TEST_F(PlotNavigationTest, MiddleAndRightDragPanWhileARightClickAsksForTheMenu)
{
    std::vector<QPoint> menu_requests;
    QObject::connect(&navigation, &PlotNavigation::menu_requested,
                     [&](const QPoint& at) { menu_requests.push_back(at); });
    const double pixel = pixel_width();
    for (Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton}) {
        const Range before = range(QwtPlot::xBottom);
        // Dragging 100 pixels to the left pulls later times into view, so both ends grow by 100
        // pixels' worth. The pixel width measured before the loop serves both buttons because
        // panning keeps the range's width.
        drag(QPoint(300, 100), QPoint(200, 100), button);
        const Range after = range(QwtPlot::xBottom);
        EXPECT_NEAR(after.first - before.first, 100 * pixel, pixel) << button;
        EXPECT_NEAR(after.second - after.first, before.second - before.first, 1e-6) << button;
        EXPECT_EQ(range(QwtPlot::yLeft), live_y) << button;
        EXPECT_FALSE(navigation.following());
    }
    EXPECT_TRUE(menu_requests.empty());

    const Range before = range(QwtPlot::xBottom);
    mouse(QEvent::MouseButtonPress, QPoint(50, 60), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, QPoint(50, 60), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(menu_requests, std::vector<QPoint>{plot.canvas()->mapToGlobal(QPoint(50, 60))});
    EXPECT_EQ(range(QwtPlot::xBottom), before);
}

TEST_F(PlotNavigationTest, NewRowsLeaveAZoomedViewWhereItIs)
{
    // Twenty notches leave 0.9 to the power of 20, about 0.12 of the hour, or some seven minutes.
    // Zooming around the newest row keeps it in view.
    wheel(place_of(source.rows().size() - 1), 120 * 20);  // the last minutes, with the newest row in view
    const Range zoomed_x = range(QwtPlot::xBottom);
    const Range zoomed_y = range(QwtPlot::yLeft);
    const double last = source.rows().back().seconds_since_start();
    ASSERT_LE(last, zoomed_x.second);
    // Halfway between the last row and the right edge, so the new row falls inside the view and
    // could be drawn without moving it.
    const double next = last + 0.5 * (zoomed_x.second - last);
    source.add_row(next, 99.0);  // a spike, so it is drawn however thinly
    navigation.rows_changed();
    EXPECT_EQ(range(QwtPlot::xBottom), zoomed_x);
    EXPECT_EQ(range(QwtPlot::yLeft), zoomed_y);
    EXPECT_FALSE(navigation.following());
    EXPECT_EQ(curve->sample(curve->dataSize() - 1), QPointF(next, 99.0));  // drawn where it lies
}

TEST_F(PlotNavigationTest, ReadoutMarkersAndFiguresOfTheVisibleRange)
{
    // Works out the expected text from the rows at each call. Bounds of -1e300 and 1e300 take in
    // every row, which is what the figures cover while following.
    const auto figures = [&](double x0, double x1) {
        return statistics_text(
            range_statistics(source.rows(), source.caught_up_pyramid(), x0, x1, TemperatureUnit::Celsius),
            TemperatureUnit::Celsius);
    };
    EXPECT_EQ(navigation.statistics_text(), figures(-1e300, 1e300));
    EXPECT_TRUE(navigation.statistics_text().endsWith(QStringLiteral("36000 rows")));

    zoom_to_rows(1000, 1020);
    const Range shown = range(QwtPlot::xBottom);
    EXPECT_EQ(navigation.statistics_text(), figures(shown.first, shown.second));

    QwtPicker* readout = navigation.readout_picker();
    // At least 200 pixels for 20 rows make about 10 pixels a row, so a pointer 3 pixels off is
    // still nearest to row 1007.
    EXPECT_EQ(readout->trackerText(place_of(1007) + QPoint(3, -2)).text(),
              readout_text(source.rows()[1007], TemperatureUnit::Celsius));

    click(place_of(1004) + QPoint(-2, 1));
    EXPECT_EQ(navigation.marker_text(), QString());  // A only
    click(place_of(1012), Qt::ShiftModifier);
    const QString a_to_b = marker_difference_text(source.rows()[1004], source.rows()[1012], TemperatureUnit::Celsius);
    EXPECT_EQ(navigation.marker_text(), a_to_b);
    EXPECT_EQ(range(QwtPlot::xBottom), shown);  // clicks do not zoom

    // A double-click's first click leaves marker A where it was.
    double_click(place_of(1016));
    EXPECT_EQ(navigation.marker_text(), a_to_b);
    EXPECT_TRUE(navigation.following());
    EXPECT_EQ(navigation.statistics_text(), figures(-1e300, 1e300));

    // The source still has its rows here, so it is this call alone that must drop the markers.
    navigation.recordings_cleared();
    EXPECT_EQ(navigation.marker_text(), QString());
}

// Rows that come faster than the figures' pace get their text on the plot
// a little later; what the figures say is always of every row.
TEST_F(PlotNavigationTest, FiguresWhileFollowingCatchUpWithRowsThatCameFast)
{
    const auto figures_of_all = [&] {
        return statistics_text(
            range_statistics(source.rows(), source.caught_up_pyramid(), -1e300, 1e300, TemperatureUnit::Celsius),
            TemperatureUnit::Celsius);
    };
    const auto text_on_plot = [&] {
        QStringList texts;
        // The item list is filtered by type, which is what makes the static_cast below valid.
        // Hidden labels are left out, as nobody can read them.
        for (QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotTextLabel))
            if (item->isVisible())
                texts << static_cast<QwtPlotTextLabel*>(item)->text().text();
        return texts;
    };
    // No events are processed between these rows, so a text update put off to a timer cannot run
    // until the wait at the end.
    for (int i = 1; i <= 3; ++i) {
        source.add_row(source.rows().back().seconds_since_start() + 0.1, 40.0 + i);
        navigation.rows_changed();
    }
    EXPECT_TRUE(navigation.statistics_text().endsWith(QStringLiteral("36003 rows")));
    EXPECT_EQ(navigation.statistics_text(), figures_of_all());
    // The expected text is worked out anew at each poll, and the label may be any of the visible
    // ones.
    EXPECT_TRUE(wait_until([&] { return text_on_plot().contains(figures_of_all()); }));
}

TEST_F(PlotNavigationTest, ClockTimeAxisKeepsTheZoomedTime)
{
    zoom_to_rows(2000, 2100);
    const Range seconds = range(QwtPlot::xBottom);
    navigation.set_clock_time(true);
    EXPECT_NE(dynamic_cast<const QwtDateScaleDraw*>(plot.axisScaleDraw(QwtPlot::xBottom)), nullptr);
    // Qwt's date scales count milliseconds since the epoch, so second 200 of the recording lies at
    // start_ms + 200,000.
    const double start_ms = test_recordings::start_us / 1000.0;
    expect_range_near(range(QwtPlot::xBottom), {start_ms + seconds.first * 1000, start_ms + seconds.second * 1000},
                      0.01);
    // The first row in view is expected as sample 1, not 0, because the curve begins with a sample
    // before the left edge so that its line enters from there.
    EXPECT_NEAR(
        curve->sample(1).x(),
        start_ms
            + source.rows()[rows_within(source.rows(), seconds.first, seconds.second).first].seconds_since_start()
                * 1000,
        0.01);
    EXPECT_EQ(navigation.readout_at(place_of(2050)), readout_text(source.rows()[2050], TemperatureUnit::Celsius));

    navigation.set_clock_time(false);
    EXPECT_EQ(dynamic_cast<const QwtDateScaleDraw*>(plot.axisScaleDraw(QwtPlot::xBottom)), nullptr);
    expect_range_near(range(QwtPlot::xBottom), seconds, 1e-6);
}

}  // namespace
