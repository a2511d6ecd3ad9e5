#pragma once

#include "Payloads.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The bytes of one sensor's outbox, framed as the recording journals are
// (Framing.h); a reader keeps every whole record before a torn or damaged one.
//
// The header names the sensor, the seq of the first reading that follows and
// a base time. A reading's seq is the one before plus one, so it is not
// stored; its kind says its alarm, its time is a zigzag varint step from the
// reading before and its °C is the exact double: 16 bytes at 100 ms. An
// acknowledgement record moves the cursor: every reading up to its seq has
// reached the broker, or was dropped, and is not sent again.

struct OutboxEntry {
    std::int64_t t_ms = 0;
    double celsius = 0;
    Alarm alarm = Alarm::None;
    std::uint8_t bytes = 0;  // its record's size on disk
};

struct OutboxContents {
    QString serial;
    QString name;
    std::uint64_t first_seq = 1;
    std::int64_t base_t_ms = 0;
    std::vector<OutboxEntry> readings;  // from first_seq on
    std::uint64_t acknowledged_through = 0;
    bool torn_tail = false;
};

QByteArray outbox_opening(const QString& serial, std::uint64_t first_seq, std::int64_t base_t_ms);
QByteArray outbox_name_record(const QString& name);
// previous_t_ms: the time of the reading before, or the base time for the first.
QByteArray outbox_reading_record(std::int64_t previous_t_ms, std::int64_t t_ms, double celsius, Alarm alarm);
QByteArray outbox_acknowledgement_record(std::uint64_t through_seq);

// Nothing when the bytes do not begin with the magic and a whole header.
std::optional<OutboxContents> read_outbox(const QByteArray& bytes);
