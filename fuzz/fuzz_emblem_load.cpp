// Fuzz target: an emblem file's bytes read as the studio and make read
// them, as an SVG picture's vector areas when the input starts with '<'
// (or is gzip data), else as a PNG or any other picture. Refusals of our
// own kinds are the expected end of bad input; a crash, a sanitizer report
// or any other exception is a finding.
#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/Errors.h"
#include "seal/render/EmblemFile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The SVG renderer's fonts need an application; no screen is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int count = 1;
    static char* args[] = {(*argv)[0], nullptr};
    (void)argc;
    static QGuiApplication app(count, args);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool svg = bytes.startsWith('<') || bytes.startsWith("\x1f\x8b");
    try {
        const auto picture = EmblemPictureFromData(bytes, svg ? "emblem.svg" : "emblem.png");
        (void)picture->Size();
    } catch (const Exception&) {
    }
    return 0;
}
