#pragma once

#include <QByteArray>

// What the reader reads from: a sensor's port, or a script in tests. Used
// from the reader's thread only.
class ByteSource {
public:
    enum class Arrival { Bytes, Silence, Failure };

    virtual ~ByteSource() = default;

    // False once the source is closed; a closed source is never waited on.
    virtual bool is_open() const = 0;
    // Waits at most timeout_ms for bytes. Silence is a wait that saw none;
    // Failure is a source that can no longer be read (hung up, read error).
    virtual Arrival wait_for_bytes(int timeout_ms) = 0;
    // Everything that has arrived and not been read yet.
    virtual QByteArray read_available() = 0;
    // Drops what is buffered and closes; a closed source is left alone.
    virtual void close() = 0;
    // Lets time pass on the reader's thread.
    virtual void pause(int ms) = 0;
};
