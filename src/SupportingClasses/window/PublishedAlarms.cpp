/*
 * Forwards low and high alarm changes to the publishing sink. The connection lasts as long as the
 * alarm watch and holds the sink by reference, so the sink must outlive it.
 */
#include "PublishedAlarms.h"

#include "AlarmWatch.h"
#include "PublishingSink.h"

void publish_alarms(AlarmWatch& alarms, PublishingSink& sink)
{
    QObject::connect(&alarms, &AlarmWatch::alarm_changed_signal, &alarms, [&sink](const AlarmEvent& event) {
        if (!event.reading_c)  // a lost sensor's alarm, the one without a reading
            return;
        sink.alarm_changed(event.edge == AlarmEdge::Start ? AlarmChange::Started : AlarmChange::Ended,
                           event.kind == AlarmKind::Low ? Alarm::Low : Alarm::High, event.time_us / 1000,
                           *event.reading_c);
    });
}
