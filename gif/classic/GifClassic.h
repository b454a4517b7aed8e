// The classic face of the GIF unit: what the designer window's picture
// framework needs beside the model (the picture registry, the clipboard
// formats, BMP streams in and out of frames). Nothing else depends on it;
// new code reads and writes GIF files through GifDecoder.h and GifEncoder.h.
#pragma once
#include <cstdint>

// Registers "gif" with the picture registry and the "GIF Image" clipboard
// format. Each program's main calls it once before it opens or pastes a
// picture; calling it again does nothing.
void RegisterGifImage();
// The "GIF Image" clipboard format's number (the same before or after
// RegisterGifImage).
std::uint32_t GifClipboardFormat();
