#ifndef BENCH_GUIBENCHMAIN_H
#define BENCH_GUIBENCHMAIN_H

#include <cstdlib>
#include <functional>

#include <benchmark/benchmark.h>

#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QApplication>

// The main of a benchmark that needs an application object: offscreen when there is no
// display, a compatibility-profile context for fixed-function OpenGL views when asked;
// atEnd runs while the application object still exists.
inline int runGuiBenchmarks(int argc, char** argv, bool compatibilityGL = false,
                            const std::function<void()>& atEnd = {})
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (compatibilityGL) {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        QSurfaceFormat::setDefaultFormat(format);
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd) atEnd();
    return 0;
}

#endif
