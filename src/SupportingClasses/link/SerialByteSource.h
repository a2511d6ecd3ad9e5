#pragma once

#include "ByteSource.h"

class QSerialPort;

// A sensor's open QSerialPort as a byte source. The port must belong to the
// thread that uses the source.
class SerialByteSource final : public ByteSource {
public:
    explicit SerialByteSource(QSerialPort& port);

    bool is_open() const override;
    Arrival wait_for_bytes(int timeout_ms) override;
    QByteArray read_available() override;
    void close() override;
    void pause(int ms) override;

private:
    QSerialPort& port_;
};
