// The classic face's picture registry: the designer window's picture
// framework opens files and pastes through it. BMP is known from the start;
// the GIF unit adds itself (RegisterGifImage). Nothing else depends on it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

// File extension (lower case, no dot) to a graphic class, with its
// description ("CompuServe GIF Image").
using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct TFileFormat {
    std::string Extension;
    std::string Description;
    std::string ClassName;
    TGraphicFactory Create;
};

class TPicture {
public:
    static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                   const std::string& className, TGraphicFactory factory);
    static void UnregisterGraphicClass(const std::string& className);
    static const TFileFormat* FindFileFormat(const std::string& extension);
    static std::vector<TFileFormat> FileFormats();
    static void RegisterClipboardFormat(std::uint32_t format, const std::string& className,
                                        TGraphicFactory factory);

    // Loads a file through the format registered for its extension; raises
    // EInvalidGraphic "Unknown picture file extension (.%s)" otherwise.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);
    TGraphic* Graphic() { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> g) { graphic_ = std::move(g); }

private:
    std::unique_ptr<TGraphic> graphic_;
};
