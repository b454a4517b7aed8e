// Test entry: makes the Qt application object the subsystem needs (offscreen,
// so no display is wanted), registers the GIF format where the program links
// it, and runs every GoogleTest case.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(SIGIL_TEST_REGISTERS_GIF)
#include "gif/GifImage.h"
#endif

#if defined(SIGIL_TEST_QT_WIDGETS)
#include <QApplication>
#elif defined(SIGIL_TEST_QT_GUI)
#include <QGuiApplication>
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#if defined(SIGIL_TEST_QT_WIDGETS) || defined(SIGIL_TEST_QT_GUI)
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
#if defined(SIGIL_TEST_QT_WIDGETS)
    QApplication app(argc, argv);
#elif defined(SIGIL_TEST_QT_GUI)
    QGuiApplication app(argc, argv);
#endif
#if defined(SIGIL_TEST_REGISTERS_GIF)
    RegisterGifImage();
#endif
    return RUN_ALL_TESTS();
}
