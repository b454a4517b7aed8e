// The main of a benchmark program that needs a Qt application object.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>

// App is QGuiApplication or QApplication; offscreen unless the caller set a platform.
template <class App>
int RunBenchmarksIn(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
