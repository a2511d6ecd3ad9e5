/*
 * Words alarms for people: the kind's name, a temperature with its unit, and the summary and body
 * of a notification built from these two. The kind names also go into the events CSV unquoted, so
 * they must stay free of commas, quotes and line breaks.
 */
#include "AlarmText.h"

QString alarm_kind_text(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::Low:
        return QStringLiteral("LOW");
    case AlarmKind::High:
        return QStringLiteral("HIGH");
    case AlarmKind::Lost:
        return QStringLiteral("sensor lost");
    }
    return {};
}

QString temperature_text(double celsius, TemperatureUnit unit)
{
    return QString::asprintf("%.2f ", temperature_in_unit(celsius, unit)) + QString::fromUtf8(unit_suffix(unit));
}

NotificationText notification_text(const QString& sensor_name, const AlarmEvent& event, TemperatureUnit unit)
{
    const bool starts = event.edge == AlarmEdge::Start;
    const QString summary = sensor_name + QStringLiteral(": ") + alarm_kind_text(event.kind)
        + (starts ? QString() : QStringLiteral(" ended"));
    // Handled first, because a lost event carries neither reading nor limit, and the limit is
    // dereferenced below.
    if (event.kind == AlarmKind::Lost)
        return {summary,
                starts ? QStringLiteral("The sensor is disconnected.") : QStringLiteral("The sensor is back.")};
    const QString reading = event.reading_c ? temperature_text(*event.reading_c, unit) : QStringLiteral("?");
    const QString limit = temperature_text(*event.limit_c, unit);
    if (!starts)
        return {summary, reading + QStringLiteral(", the limit is ") + limit + QLatin1Char('.')};
    const QString side = event.kind == AlarmKind::High ? QStringLiteral(" is above the limit of ")
                                                       : QStringLiteral(" is below the limit of ");
    // A high alarm at 31.2 with a limit of 30 reads "31.20 °C is above the limit of 30.00 °C."
    return {summary, reading + side + limit + QLatin1Char('.')};
}
