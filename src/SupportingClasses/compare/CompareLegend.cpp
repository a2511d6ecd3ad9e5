/*
 * Builds the legend texts. An empty name or serial number counts as missing, so a sensor reporting
 * an empty serial number is labelled by its port name.
 */
#include "CompareLegend.h"

QString sensor_label(const std::optional<QString>& name, const std::optional<QString>& serial_number,
                     const QString& port_name)
{
    const QString identity = serial_number && !serial_number->isEmpty() ? *serial_number : port_name;
    if (name && !name->isEmpty())
        return *name + QStringLiteral(" \u2014 ") + identity;
    return identity;
}

QString legend_text(const QString& label, std::size_t recorded_rows)
{
    if (recorded_rows == 0)
        return label + QStringLiteral(" (no recording)");
    return label;
}
