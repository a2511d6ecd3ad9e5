/*
 * Ties the mouse tools on one canvas to a plot that either follows live rows or stays on a range
 * the user chose. Tools change the axes and report to view_changed, which fixes the range, refills
 * the curves, texts and marker lines, and replots once; follow_live leads back. New rows enter
 * through rows_changed, which treats the two modes differently. Ranges are turned into seconds
 * since each recording's own start before rows are looked up, and time_axis turns rows back into
 * axis positions, so the same code serves both kinds of time axis.
 */
#include "PlotNavigation.h"

#include "ClickingZoomer.h"
#include "ClockScaleDraw.h"
#include "ClockScaleEngine.h"
#include "PointerMagnifier.h"
#include "RangeStatistics.h"
#include "ReadoutPicker.h"
#include "RowLookup.h"
#include "StretchCurve.h"
#include "VisibleCurve.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_panner.h>
#include <qwt_plot_textlabel.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_map.h>

namespace {

// The label stays hidden until show_text gives it something to say. Attaching it hands it to the
// plot, which deletes it if the plot goes first.
QwtPlotTextLabel* add_label(QwtPlot* plot)
{
    auto* label = new QwtPlotTextLabel;
    label->setMargin(4);
    label->setVisible(false);
    label->attach(plot);
    return label;
}

// Small text on the plot, readable over the curve in the plot's palette.
void show_text(QwtPlotTextLabel* label, const QString& text, Qt::Alignment alignment, const QPalette& palette)
{
    label->setVisible(!text.isEmpty());
    QwtText note(text, QwtText::PlainText);
    note.setRenderFlags(alignment);
    // The note is new on each call, so the reduction never compounds: a 10 point font gives 8
    // points every time.
    QFont font = note.font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    note.setFont(font);
    note.setColor(palette.color(QPalette::Text));
    QColor background = palette.color(QPalette::Base);
    // At 200 of 255 about a fifth of the curve still shows through.
    background.setAlpha(200);
    note.setBackgroundBrush(background);
    // The comparison takes in font, colours and alignment besides the words, so a changed palette
    // still gets through.
    if (label->text() != note)
        label->setText(note);
}

const QString status_zoomed = QStringLiteral("Zoomed: double-click to follow live");

}  // namespace

PlotNavigation::PlotNavigation(QwtPlot* plot)
    : plot_(plot)
    , markers_(plot, [this](const PlotSource& source) { return time_axis(source); })
    , status_(add_label(plot))
    , statistics_(add_label(plot))
    , marker_difference_(add_label(plot))
{
    QWidget* canvas = plot->canvas();
    zoomer_ = new ClickingZoomer(canvas, [this](const QPoint& place) { set_marker(RowMarkers::A, place); });
    zoomer_->setRubberBandPen(plot->palette().color(QPalette::Text));
    connect(zoomer_, &QwtPlotZoomer::zoomed, this, &PlotNavigation::view_changed);

    magnifier_ = new PointerMagnifier(canvas, [this] { view_changed(); });

    middle_panner_ = new QwtPlotPanner(canvas);
    middle_panner_->setMouseButton(Qt::MiddleButton);
    right_panner_ = new QwtPlotPanner(canvas);
    right_panner_->setMouseButton(Qt::RightButton);
    for (QwtPlotPanner* panner : {middle_panner_.data(), right_panner_.data()})
        connect(panner, &QwtPanner::panned, this, &PlotNavigation::view_changed);

    marker_b_picker_ = new QwtPicker(canvas);
    marker_b_picker_->setStateMachine(new QwtPickerClickPointMachine);
    // Qwt matches modifiers exactly, so a Shift+click comes here and a plain left press goes to
    // the zoomer.
    marker_b_picker_->setMousePattern(QwtEventPattern::MouseSelect1, Qt::LeftButton, Qt::ShiftModifier);
    connect(marker_b_picker_, &QwtPicker::selected, this, [this](const QPolygon& places) {
        if (!places.isEmpty())
            set_marker(RowMarkers::B, places.first());
    });

    readout_ = new ReadoutPicker(canvas, [this](const QPoint& position) { return readout_at(position); });
    // Rows that stop coming still get their figures shown.
    statistics_due_.setSingleShot(true);
    connect(&statistics_due_, &QTimer::timeout, this, [this] {
        if (!statistics_stale_)
            return;
        // No row's frame brought a replot, so the timer has to paint the new figures itself.
        show_statistics();
        plot_->replot();
    });
    markers_.set_color(plot->palette().color(QPalette::Highlight));
    // Qt runs the filter installed last first. Installed after the tools, this one sees a
    // double-click before them and can keep it from them.
    canvas->installEventFilter(this);
}

PlotNavigation::~PlotNavigation()
{
    // The plot deletes what it still holds when it goes first.
    if (!plot_)
        return;
    // The tools are held by QPointer: one that already went with its canvas is null here, and
    // deleting null does nothing. The labels are plain pointers, still valid because the plot is
    // there to hold them.
    delete zoomer_;
    delete magnifier_;
    delete middle_panner_;
    delete right_panner_;
    delete marker_b_picker_;
    delete readout_;
    delete status_;
    delete statistics_;
    delete marker_difference_;
}

void PlotNavigation::add_curve(PlotSource& source, StretchCurve* curve)
{
    curves_.push_back({&source, curve});
    // While following, the owner fills the curve; otherwise it would stay empty until the next
    // change of view.
    if (!following_)
        draw_visible_curves();
    show_statistics();
}

void PlotNavigation::remove_curve(const PlotSource& source)
{
    curves_.erase(
        std::remove_if(curves_.begin(), curves_.end(), [&](const Curve& curve) { return curve.source == &source; }),
        curves_.end());
    // Markers point at their source, so those on this one must go before the owner destroys it.
    markers_.drop(&source);
    show_marker_text();
    show_statistics();
}

void PlotNavigation::follow_live()
{
    plot_->setAxisAutoScale(QwtPlot::xBottom);
    plot_->setAxisAutoScale(QwtPlot::yLeft);
    show_text(status_, QString(), Qt::AlignTop | Qt::AlignLeft, plot_->palette());
    const bool was_following = following_;
    // Set before show_statistics, because figures_text covers all rows only while following. The
    // signal comes before the replot, so a directly connected owner can put its live curves back
    // in time to be painted.
    following_ = true;
    if (!was_following)
        emit following_changed(true);
    show_statistics();
    markers_.place_lines();
    plot_->replot();
}

TimeAxisMapping PlotNavigation::time_axis(const PlotSource& source) const
{
    const std::optional<std::int64_t> start_us = source.recording_start_us();
    // A recording that has not begun has no clock time to count from, so it gets plain seconds
    // even on a clock axis.
    return clock_time_ && start_us ? TimeAxisMapping::clock_time(*start_us) : TimeAxisMapping::seconds_since_start();
}

void PlotNavigation::set_clock_time(bool clock_time)
{
    if (clock_time == clock_time_)
        return;
    // A zoomed view goes on showing the same stretch of time.
    const auto first_started = std::find_if(curves_.begin(), curves_.end(),
                                            [](const Curve& curve) { return curve.source->recording_start_us(); });
    // The range must be read before clock_time_ changes, since visible_seconds goes by the current
    // mode. One started recording is enough to carry it over: with a start at 14:00:00, a view of
    // 60 to 120 s becomes 14:01:00 to 14:02:00, and the reverse. Without a started recording there
    // is nothing to convert by, and the range is left alone.
    std::optional<std::pair<double, double>> seconds;
    if (!following_ && first_started != curves_.end())
        seconds = visible_seconds(*first_started->source);

    clock_time_ = clock_time;
    if (clock_time) {
        // The plot takes ownership of the scale draw and the engine and deletes those they
        // replace.
        plot_->setAxisScaleDraw(QwtPlot::xBottom, new ClockScaleDraw);
        plot_->setAxisScaleEngine(QwtPlot::xBottom, new ClockScaleEngine);
    } else {
        plot_->setAxisScaleDraw(QwtPlot::xBottom, new QwtScaleDraw);
        plot_->setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine);
    }
    if (seconds) {
        const TimeAxisMapping axis = time_axis(*first_started->source);
        plot_->setAxisScale(QwtPlot::xBottom, axis.axis_x(seconds->first), axis.axis_x(seconds->second));
        // setAxisScale only notes the range; draw_visible_curves reads the scale division, which
        // would still be in the old units without this.
        plot_->updateAxes();
        draw_visible_curves();
    }
    markers_.place_lines();
    plot_->replot();
}

std::pair<double, double> PlotNavigation::visible_seconds(const PlotSource& source) const
{
    const QwtScaleDiv& shown = plot_->axisScaleDiv(QwtPlot::xBottom);
    const TimeAxisMapping axis = time_axis(source);
    const double x0 = axis.seconds(shown.lowerBound());
    const double x1 = axis.seconds(shown.upperBound());
    // The bounds are put in order, so callers get the earlier time first even on an axis that runs
    // backwards.
    return {std::min(x0, x1), std::max(x0, x1)};
}

void PlotNavigation::rows_changed()
{
    if (following_) {
        // isValid is false until figures have been shown once, so the first call shows them at
        // once. After that, with figures shown 100 ms ago, the timer is set to 400 ms, which is
        // 500 ms after that showing. A row that comes once 250 ms have passed gets there first,
        // and show_statistics then stops the timer.
        if (statistics_shown_.isValid() && !statistics_shown_.hasExpired(statistics_pace_ms)) {
            statistics_stale_ = true;
            // The next row's frame, past the pace, shows them along with its
            // replot; the timer only catches rows that stop coming, and
            // firing first it would paint the plot once more on its own.
            if (!statistics_due_.isActive())
                statistics_due_.start(static_cast<int>(2 * statistics_pace_ms - statistics_shown_.elapsed()));
            return;
        }
        show_statistics();
        return;
    }
    // Both ends count as in view: with 0 to 60 s shown, a newest row at 60 s brings a redraw and
    // one at 61 s does not.
    const bool new_row_in_view = std::any_of(curves_.begin(), curves_.end(), [this](const Curve& curve) {
        if (curve.source->rows().empty())
            return false;
        const auto [x0, x1] = visible_seconds(*curve.source);
        const double newest = curve.source->rows().back().seconds_since_start();
        return newest >= x0 && newest <= x1;
    });
    if (!new_row_in_view)
        return;
    draw_visible_curves();
    show_statistics();
    plot_->replot();
}

void PlotNavigation::recordings_cleared()
{
    // Dropped first, so that the replot inside follow_live already paints the plot without them.
    markers_.drop();
    show_marker_text();
    follow_live();
}

void PlotNavigation::view_changed()
{
    // An axis that a tool left autoscaled would still follow new rows.
    for (const QwtPlot::Axis axis : {QwtPlot::xBottom, QwtPlot::yLeft})
        if (plot_->axisAutoScale(axis))
            plot_->setAxisScaleDiv(axis, plot_->axisScaleDiv(axis));
    // Ranges set since the last replot reach the scale divisions only here.
    plot_->updateAxes();
    // Cleared before the figures are worked out, or they would still cover all rows. The signal
    // marks the step away from live; further zooms and pans do not repeat it.
    if (following_) {
        following_ = false;
        emit following_changed(false);
    }
    show_text(status_, status_zoomed, Qt::AlignTop | Qt::AlignLeft, plot_->palette());
    draw_visible_curves();
    show_statistics();
    markers_.place_lines();
    plot_->replot();
}

void PlotNavigation::draw_visible_curves()
{
    const int pixel_width = plot_->canvas()->contentsRect().width();
    for (const Curve& curve : curves_) {
        PlotSource& source = *curve.source;
        // The range is worked out for each source, as recordings may start at different times.
        // With 14:10 to 14:11 in view, one begun at 14:00 shows its seconds 600 to 660 and one
        // begun at 14:10 its seconds 0 to 60.
        const auto [x0, x1] = visible_seconds(source);
        const VisibleCurve visible =
            visible_curve(source.rows(), source.caught_up_pyramid(), source.stretch_start_rows(),
                          ViewSpan{x0, x1, pixel_width}, source.unit());
        const TimeAxisMapping axis = time_axis(source);
        QVector<QPointF> points;
        points.reserve(static_cast<int>(visible.x.size()));
        // The thinned points come back in seconds since start and need the source's own mapping to
        // land on the shared axis.
        for (std::size_t i = 0; i < visible.x.size(); ++i)
            points.append(QPointF(axis.axis_x(visible.x[i]), visible.y[i]));
        curve.curve->set_stretch_starts(visible.stretch_starts);
        curve.curve->setSamples(points);
    }
}

// Any call counts as a showing: it clears the stale flag, stops the catch-up timer and starts the
// pace anew. Painting is left to the caller's replot.
void PlotNavigation::show_statistics()
{
    show_text(statistics_, figures_text(), Qt::AlignBottom | Qt::AlignRight, plot_->palette());
    statistics_stale_ = false;
    statistics_due_.stop();
    statistics_shown_.start();
}

QString PlotNavigation::figures_text() const
{
    constexpr double everything = std::numeric_limits<double>::infinity();
    QStringList lines;
    for (const Curve& curve : curves_) {
        PlotSource& source = *curve.source;
        if (source.rows().empty())
            continue;
        // While following, the figures cover the whole recording whatever the axes show, hence the
        // endless range.
        const auto [x0, x1] = following_ ? std::pair(-everything, everything) : visible_seconds(source);
        const RangeStatistics figures =
            range_statistics(source.rows(), source.caught_up_pyramid(), x0, x1, source.unit());
        const QString name = source.name();
        // The leading :: reaches the free function, which the member of the same name would
        // otherwise hide.
        lines << (name.isEmpty() ? QString() : name + QStringLiteral(": ")) + ::statistics_text(figures, source.unit());
    }
    return lines.join(QLatin1Char('\n'));
}

void PlotNavigation::show_marker_text()
{
    show_text(marker_difference_, markers_.difference_text(), Qt::AlignTop | Qt::AlignRight, plot_->palette());
}

void PlotNavigation::set_marker(RowMarkers::Which which, const QPoint& canvas_position)
{
    // With no rows to mark, the click changes nothing and an earlier marker stays.
    const std::optional<RowMarkers::Place> place = nearest_row_at(canvas_position);
    if (!place)
        return;
    markers_.set(which, *place);
    show_marker_text();
    plot_->replot();
}

// Finds the nearest row in two steps: each curve offers its row nearest in time, and the offers
// then compete by distance in pixels, where time and temperature can be compared. With offers 3
// across and 4 down (5 pixels) and 1 across and 30 down (about 30), the first wins, although the
// second is nearer in time.
std::optional<RowMarkers::Place> PlotNavigation::nearest_row_at(const QPoint& canvas_position) const
{
    const QwtScaleMap x_map = plot_->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap y_map = plot_->canvasMap(QwtPlot::yLeft);
    const double pointer_x = x_map.invTransform(canvas_position.x());
    std::optional<RowMarkers::Place> nearest;
    double nearest_distance = std::numeric_limits<double>::infinity();
    for (const Curve& curve : curves_) {
        const PlotSource& source = *curve.source;
        const TimeAxisMapping axis = time_axis(source);
        const std::optional<std::size_t> row = nearest_row(source.rows(), axis.seconds(pointer_x));
        if (!row)
            continue;
        const RecordedRow& found = source.rows()[*row];
        const double dx = x_map.transform(axis.axis_x(found.seconds_since_start())) - canvas_position.x();
        const double dy = y_map.transform(in_unit(found.celsius(), source.unit())) - canvas_position.y();
        // A row without a finite value is told apart by its time alone.
        const double distance = std::isfinite(dy) ? std::hypot(dx, dy) : std::abs(dx);
        // The first offer is taken whatever its distance; on a tie the curve added earlier keeps
        // its place.
        if (!nearest || distance < nearest_distance) {
            nearest = RowMarkers::Place{curve.source, *row};
            nearest_distance = distance;
        }
    }
    return nearest;
}

QString PlotNavigation::readout_at(const QPoint& canvas_position) const
{
    const std::optional<RowMarkers::Place> place = nearest_row_at(canvas_position);
    if (!place)
        return {};
    const QString name = place->source->name();
    return (name.isEmpty() ? QString() : name + QStringLiteral(": "))
        + readout_text(place->source->rows()[place->row], place->source->unit());
}

QString PlotNavigation::status_text() const
{
    return status_->isVisible() ? status_->text().text() : QString();
}

QString PlotNavigation::statistics_text() const
{
    // The label lags behind the rows here, so the text is worked out afresh without touching the
    // plot.
    if (statistics_stale_)
        return figures_text();
    return statistics_->isVisible() ? statistics_->text().text() : QString();
}

QString PlotNavigation::marker_text() const
{
    return marker_difference_->isVisible() ? marker_difference_->text().text() : QString();
}

QwtPicker* PlotNavigation::readout_picker() const
{
    return readout_;
}

// Returning false passes an event on to the tools; returning true ends it here. Presses and
// releases are only watched, so that a right drag still reaches its panner.
bool PlotNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != plot_->canvas())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // Its first click set marker A on the way.
        markers_.undo_last_set();
        // The difference text has to follow the restored marker before follow_live replots.
        show_marker_text();
        follow_live();
        return true;
    case QEvent::ContextMenu:
        // A right press starts a pan; the menu opens on a right click, below.
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton)
            right_press_ = press->pos();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto* release = static_cast<QMouseEvent*>(event);
        // A release close to its press is a click, a longer way a pan. With a drag distance of 10,
        // moving 4 across and 5 down (9) opens the menu, and 5 and 5 (10) does not.
        if (release->button() == Qt::RightButton && right_press_
            && (release->pos() - *right_press_).manhattanLength() < QApplication::startDragDistance())
            emit menu_requested(release->globalPos());
        // Forgotten after each right release, so a later release cannot be measured against an old
        // press.
        if (release->button() == Qt::RightButton)
            right_press_.reset();
        return false;
    }
    default:
        return false;
    }
}
