/*
 * Collects the port names in the dictionary's iteration order, leaving duplicates and blanks as
 * they come.
 */
#pragma once

#include "DeviceDictionary.h"

#include <QStringList>

inline QStringList ports_in_order(const DeviceDictionary& devices)
{
    QStringList ports;
    for (const DeviceEntry& entry : devices)
        ports << entry.com_port;
    return ports;
}
