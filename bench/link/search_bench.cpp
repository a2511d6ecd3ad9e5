// The chooser searches every 2 s on the GUI thread; how long one search takes
// with the program's port list (sysfs on Linux) and with Qt's full listing,
// next to Qt's listing alone.
#include "COMportConnection.h"
#include "SysfsPortFacility.h"

#include <QCoreApplication>
#include <QSerialPortInfo>
#include <benchmark/benchmark.h>

namespace {

void search_with(benchmark::State& state, const SerialPortFacility& facility)
{
    const COMportConnection connection(facility);
    for (auto _ : state)
        benchmark::DoNotOptimize(connection.search_for_connected_devices());
}

}  // namespace

static void BM_SearchForConnectedDevices(benchmark::State& state)
{
    const std::unique_ptr<SerialPortFacility> facility =
        system_port_facility(COMportConnection::sensor_vid, COMportConnection::sensor_pid);
    search_with(state, *facility);
}
BENCHMARK(BM_SearchForConnectedDevices)->Unit(benchmark::kMicrosecond);

static void BM_SearchThroughQtListing(benchmark::State& state)
{
    search_with(state, QtSerialPortFacility());
}
BENCHMARK(BM_SearchThroughQtListing)->Unit(benchmark::kMicrosecond);

static void BM_QtAvailablePortsAlone(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QSerialPortInfo::availablePorts());
    state.counters["ports"] = static_cast<double>(QSerialPortInfo::availablePorts().size());
}
BENCHMARK(BM_QtAvailablePortsAlone)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
