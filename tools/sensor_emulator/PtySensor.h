#pragma once

#include <QByteArray>
#include <QString>

// Plays a sensor on the master side of a pseudo-terminal; a reader opens
// slave_path() as its serial port. The slave stays open here too, so bytes
// sent before the reader opens are buffered as on a real port.
class PtySensor {
public:
    // Throws std::runtime_error when no pty can be had.
    PtySensor();
    ~PtySensor();
    PtySensor(const PtySensor&) = delete;
    PtySensor& operator=(const PtySensor&) = delete;

    const QString& slave_path() const { return slave_path_; }

    // Blocks until every byte is written. Throws std::runtime_error after hang_up.
    void send(const QByteArray& bytes);

    // Bytes sent that the reader has not taken off the port yet; before hang_up only.
    int unread_bytes() const;

    // Closes the master: the reader sees the sensor unplugged.
    void hang_up();

private:
    int master_ = -1;
    int slave_ = -1;
    QString slave_path_;
};
