#include "SteadyRecording.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int million = 1'000'000;

// Made on first use, as it takes a while; main drops it while the
// application object still lives.
std::unique_ptr<SteadyRecording> long_recording;

SteadyRecording& million_row_recording()
{
    if (!long_recording) {
        long_recording = std::make_unique<SteadyRecording>();
        while (long_recording->store.current_recorded_data_list().size() < million)
            long_recording->record_next();
    }
    return *long_recording;
}

// Times each call on its own, so the rare call that thins shows in the tail
// and not in the median.
void time_each_reading(benchmark::State& state, SteadyRecording& recording)
{
    std::vector<double> micros;
    std::size_t most_points = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        recording.record_next();
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
        most_points = std::max(most_points, recording.store.data_line()->dataSize());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.counters["most_plot_points"] = static_cast<double>(most_points);
}

void BM_SaveDataToList_NewRecording(benchmark::State& state)
{
    SteadyRecording recording;
    time_each_reading(state, recording);
}
BENCHMARK(BM_SaveDataToList_NewRecording)->Iterations(20'000);

void BM_SaveDataToList_AfterMillionRows(benchmark::State& state)
{
    time_each_reading(state, million_row_recording());
}
BENCHMARK(BM_SaveDataToList_AfterMillionRows)->Iterations(2'000);

void BM_CompressGraphData_MillionRows(benchmark::State& state)
{
    RecordingFunctions& store = million_row_recording().store;
    for (auto _ : state)
        store.compressGraphData();
    state.counters["rows"] = static_cast<double>(store.current_recorded_data_list().size());
    state.counters["plot_points"] = static_cast<double>(store.graph_x_axis_list().size());
}
BENCHMARK(BM_CompressGraphData_MillionRows)->Unit(benchmark::kMillisecond);

// The paint that a replot asks for runs later in the event loop, once for
// however many readings came in between; timed here on its own, rendering
// the whole plot into an image.
void BM_PlotPaint_301Points(benchmark::State& state)
{
    SteadyRecording recording;
    while (recording.store.data_line()->dataSize() < 301)
        recording.record_next();
    for (auto _ : state) {
        recording.plot.replot();
        benchmark::DoNotOptimize(recording.plot.grab());
    }
}
BENCHMARK(BM_PlotPaint_301Points)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    long_recording.reset();
    return 0;
}
