/*
 * Keeps up to two marked rows, each as a source and a row number, and shows each as a vertical
 * line. Changes to a place pass through show, which derives the line's position from the row and
 * the current axis mapping, so place_lines is all that a changed time axis needs. Replotting is
 * left to the caller.
 */
#include "RowMarkers.h"

#include "RowLookup.h"

#include <QPen>
#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

RowMarkers::RowMarkers(QwtPlot* plot, std::function<TimeAxisMapping(const PlotSource&)> time_axis)
    : plot_(plot)
    , time_axis_(std::move(time_axis))
{
    const QString names[] = {QStringLiteral("A"), QStringLiteral("B")};
    for (int which = A; which <= B; ++which) {
        auto* line = new QwtPlotMarker;
        line->setLineStyle(QwtPlotMarker::VLine);
        line->setLabel(QwtText(names[which]));
        line->setLabelAlignment(Qt::AlignTop | Qt::AlignRight);
        line->setVisible(false);
        line->attach(plot_);
        lines_[which] = line;
    }
}

// When the plot goes first, it deletes the lines with its other items.
RowMarkers::~RowMarkers()
{
    if (plot_)
        for (QwtPlotMarker* line : lines_)
            delete line;
}

void RowMarkers::set(Which which, const Place& place)
{
    // The old place is kept even when there was none, so undoing a first marker removes it. After
    // row 5 and then row 9, one undo gives row 5 and a second does nothing.
    before_last_set_ = std::make_pair(which, places_[which]);
    places_[which] = place;
    show(which);
}

void RowMarkers::undo_last_set()
{
    if (!before_last_set_)
        return;
    places_[before_last_set_->first] = before_last_set_->second;
    show(before_last_set_->first);
    before_last_set_.reset();
}

void RowMarkers::drop(const PlotSource* source)
{
    for (int which = A; which <= B; ++which)
        if (places_[which] && (!source || places_[which]->source == source)) {
            places_[which].reset();
            show(static_cast<Which>(which));
        }
    // The saved place may point at the dropped source, and an undo would bring it back.
    before_last_set_.reset();
}

void RowMarkers::place_lines()
{
    show(A);
    show(B);
}

void RowMarkers::set_color(const QColor& color)
{
    for (QwtPlotMarker* line : lines_) {
        line->setLinePen(color, 0, Qt::DashLine);
        // label() returns a copy, so the recoloured text must be set again.
        QwtText label = line->label();
        label.setColor(color);
        line->setLabel(label);
    }
}

void RowMarkers::show(Which which)
{
    const std::optional<Place>& place = places_[which];
    QwtPlotMarker* line = lines_[which];
    // A row number past the end hides the line but keeps the place; reading it would run off the
    // rows.
    if (!place || place->row >= place->source->rows().size()) {
        line->setVisible(false);
        return;
    }
    const RecordedRow& row = place->source->rows()[place->row];
    line->setXValue(time_axis_(*place->source).axis_x(row.seconds_since_start()));
    line->setVisible(true);
}

QString RowMarkers::difference_text() const
{
    if (!places_[A] || !places_[B])
        return {};
    const Place& a = *places_[A];
    const Place& b = *places_[B];
    if (a.row >= a.source->rows().size() || b.row >= b.source->rows().size())
        return {};
    const RecordedRow& from = a.source->rows()[a.row];
    // A stands at 0 s and B at its clock distance: 14:00:10 and 14:00:40 are 30 s apart whatever
    // each recording's own seconds say. Both values are given in A's unit.
    const RecordedRow& to = b.source->rows()[b.row];
    // The two rows may come from different recordings, so time runs by the clock.
    return marker_difference_text(
        RecordedRow(from.time_us(), 0, from.celsius()),
        RecordedRow(to.time_us(), seconds_between_us(from.time_us(), to.time_us()), to.celsius()), a.source->unit());
}
