/*
 * Turns alarm starts and ends into shaded spans on the plot. alarm_changed opens or closes a zone,
 * row_recorded stretches the open ones to the newest row, and both place them through put, which
 * converts recording seconds to the axis in use. lasting_ refers to zones by their index in
 * zones_, so a zone may be appended but not removed singly; clear resets both together.
 */
#include "AlarmZones.h"

#include "AlarmText.h"
#include "RecordingFunctions.h"

#include <QPen>
#include <qwt_plot.h>
#include <qwt_plot_zoneitem.h>

namespace {

QwtPlotZoneItem* zone_item(QwtPlot* plot, AlarmKind kind)
{
    auto* item = new QwtPlotZoneItem();
    item->setTitle(alarm_kind_text(kind));
    item->setOrientation(Qt::Vertical);
    // The limit lines' red, faint enough to read the curve through; a lost sensor in grey.
    item->setBrush(kind == AlarmKind::Lost ? QColor(0x80, 0x80, 0x80, 48) : QColor(0xb0, 0, 0, 40));
    item->setPen(QPen(Qt::NoPen));
    item->attach(plot);
    return item;
}

}  // namespace

AlarmZones::AlarmZones(QwtPlot* plot, RecordingFunctions& store, const bool& recording)
    : plot_(plot)
    , store_(store)
    , recording_(recording)
{
    connect(&store_, &RecordingFunctions::row_recorded_signal, this, &AlarmZones::row_recorded);
    connect(&store_, &RecordingFunctions::recording_cleared, this, &AlarmZones::clear);
}

void AlarmZones::alarm_changed(const AlarmEvent& event)
{
    std::optional<std::size_t> changed;
    if (event.edge == AlarmEdge::Start) {
        if (recording_) {
            const double now_seconds = store_.returnCurrentTimer();
            zones_.push_back({zone_item(plot_, event.kind), now_seconds, now_seconds});
            changed = zones_.size() - 1;
        }
        // Without a recording this stores an empty index: the alarm is still remembered, and
        // row_recorded opens its zone at the first row.
        lasting_[event.kind] = changed;
    } else {
        const auto found = lasting_.find(event.kind);
        if (found == lasting_.end())
            return;
        // A zone whose recording has stopped ends at its last row.
        if (recording_ && found->second) {
            changed = found->second;
            zones_[*changed].to_seconds = store_.returnCurrentTimer();
        }
        lasting_.erase(found);
    }
    if (!changed)
        return;
    put(zones_[*changed]);
    plot_->replot();
}

void AlarmZones::row_recorded()
{
    // back() needs a non-empty list, so the row must be in the store before its signal arrives.
    const double row_seconds = store_.current_recorded_data_list().back().seconds_since_start();
    for (auto& [kind, open] : lasting_) {
        if (!open) {
            zones_.push_back({zone_item(plot_, kind), row_seconds, row_seconds});
            open = zones_.size() - 1;
        }
        zones_[*open].to_seconds = row_seconds;
        put(zones_[*open]);
    }
}

void AlarmZones::clear()
{
    for (const Zone& zone : zones_) {
        zone.item->detach();
        delete zone.item;
    }
    zones_.clear();
    // The alarms themselves go on; only their indices are dropped, and the next row opens a fresh
    // zone for each.
    for (auto& entry : lasting_)
        entry.second.reset();
}

void AlarmZones::place()
{
    // Zones keep seconds, not axis values, so ended ones can be converted again too.
    for (Zone& zone : zones_)
        put(zone);
    plot_->replot();
}

void AlarmZones::put(Zone& zone)
{
    const TimeAxisMapping axis = store_.plot_view().time_axis();
    zone.item->setInterval(axis.axis_x(zone.from_seconds), axis.axis_x(zone.to_seconds));
}
