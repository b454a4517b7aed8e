// The mains of the benchmark programs: the GIF format registered as every
// program registers it, and a Qt application object where one is needed.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gif/GifImage.h"

inline int RunBenchmarks(int argc, char** argv) {
    RegisterGifImage();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// App is QGuiApplication or QApplication; offscreen unless the caller set a platform.
template <class App>
int RunBenchmarksIn(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    App app(argc, argv);
    return RunBenchmarks(argc, argv);
}
