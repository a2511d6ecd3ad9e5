/*
 * Runs a ListenThread against a pty and gathers its results on the test's own thread. The thread's
 * signals are handled through receiver_, so texts and links_lost change only while this thread
 * runs its event loop. stop() clears the flag, joins the thread and then delivers what is still
 * queued. Qt warnings take a separate path: a process-wide handler adds them to a mutex-guarded
 * list and passes them on.
 */
#include "SensorReader.h"

#include "COMportConnection.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QMutex warnings_mutex;
QStringList collected_warnings;
QtMessageHandler previous_handler = nullptr;

void collect_warning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        // Warnings may come from the reader's thread too. The lock ends with this block, so it is
        // not held while the earlier handler runs.
        const QMutexLocker lock(&warnings_mutex);
        collected_warnings << message;
    }
    previous_handler(type, context, message);
}

}  // namespace

// The sensor member is declared before port, so the pty exists by the time its path is opened.
SensorReader::SensorReader()
    : port(COMportConnection::open_connection(sensor.slave_path()))
{
}

SensorReader::~SensorReader()
{
    if (reader && reader->isRunning()) {
        EXPECT_TRUE(stop()) << "the reader did not finish";
    }
}

void SensorReader::make_reader()
{
    reader = std::make_unique<ListenThread>(port.get(), clock_);
    // One signal can stand for several texts, so the whole waiting batch is taken each time.
    QObject::connect(reader.get(), &ListenThread::obtained_measurement_signal, &receiver_, [this] {
        for (const ArrivedMeasurement& measurement : reader->take_measurements())
            texts << measurement.text;
    });
    QObject::connect(reader.get(), &ListenThread::link_lost_signal, &receiver_, [this] { ++links_lost; });
}

void SensorReader::start()
{
    make_reader();
    reader->start();
}

bool SensorReader::stop()
{
    // The flag must go down before the wait, or the thread would read on until the bound ran out.
    reader->com_port_connected = false;
    if (!reader->wait(wait_bound_ms))
        return false;
    EXPECT_EQ(port->thread(), QThread::currentThread()) << "the port was not handed back";
    // Texts emitted before the end are delivered now.
    QCoreApplication::processEvents();
    return true;
}

bool SensorReader::wait_for_text(const QString& text)
{
    return wait_until([this, &text] { return texts.contains(text); });
}

bool SensorReader::port_closed_by_reader() const
{
    // Counts descriptors instead of asking the port object, which may still belong to the reader's
    // thread.
    return descriptors_open_on(sensor.slave_path()) == 1;
}

QtWarnings::QtWarnings()
{
    previous_handler = qInstallMessageHandler(collect_warning);
}

QtWarnings::~QtWarnings()
{
    // Put back before the list is cleared, so warnings given from here on go to the earlier
    // handler alone.
    qInstallMessageHandler(previous_handler);
    const QMutexLocker lock(&warnings_mutex);
    collected_warnings.clear();
}

QStringList QtWarnings::taken() const
{
    const QMutexLocker lock(&warnings_mutex);
    return collected_warnings;
}
