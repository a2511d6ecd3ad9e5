#pragma once

#include "ListenThread.h"
#include "OpenDescriptors.h"
#include "Platform.h"
#include "PtySensor.h"
#include "WaitUntil.h"

#include <QObject>
#include <QSerialPort>
#include <QStringList>
#include <memory>

// A sensor on a pty and its port opened as a device window opens it; the
// reader's texts are queued to this thread, in order.
class SensorReader {
public:
    SensorReader();
    ~SensorReader();

    // Constructs the reader and connects it, as the owner does.
    void make_reader();
    // make_reader, then start.
    void start();
    // Clears the run flag and waits; false when the thread does not finish.
    bool stop();
    // Runs the event loop until text has come; false after the bound.
    bool wait_for_text(const QString& text);
    // The reader has closed its port (the sensor's own slave descriptor stays).
    bool port_closed_by_reader() const;

    PtySensor sensor;
    std::unique_ptr<QSerialPort> port;
    QStringList texts;
    int links_lost = 0;
    std::unique_ptr<ListenThread> reader;

private:
    SystemClock clock_;
    QObject receiver_;
};

// Collects the Qt warnings given while it lives, from any thread; Qt warns
// when a port is used from a thread it does not belong to.
class QtWarnings {
public:
    QtWarnings();
    ~QtWarnings();
    QStringList taken() const;
};
