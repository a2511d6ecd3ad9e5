#pragma once

class AlarmWatch;
class PublishingSink;

// Carries a window's alarms into what it publishes: a limit's alarm is the
// readings' "low" or "high" while it lasts, and an event as it starts and as
// it ends. A lost sensor's alarm is not published: no reading comes while it
// lasts, and the sensor's status already reads "disconnected". Both must
// outlive the window's readings.
void publish_alarms(AlarmWatch& alarms, PublishingSink& sink);
