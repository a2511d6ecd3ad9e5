// The chooser searches every 2 s on the GUI thread; how long one search takes
// with the real port list, and how much of it is Qt's own listing.
#include "COMportConnection.h"

#include <QCoreApplication>
#include <QSerialPortInfo>
#include <benchmark/benchmark.h>

static void BM_SearchForConnectedDevices(benchmark::State& state)
{
    const QtSerialPortFacility facility;
    const COMportConnection connection(facility);
    for (auto _ : state)
        benchmark::DoNotOptimize(connection.search_for_connected_devices());
}
BENCHMARK(BM_SearchForConnectedDevices)->Unit(benchmark::kMicrosecond);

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
