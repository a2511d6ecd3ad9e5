#include "CompareLegend.h"

QString sensor_label(const std::optional<QString>& serial_number, const QString& port_name)
{
    if (serial_number && !serial_number->isEmpty())
        return *serial_number;
    return port_name;
}

QString legend_text(const QString& label, std::size_t recorded_rows)
{
    if (recorded_rows == 0)
        return label + QStringLiteral(" (no recording)");
    return label;
}
