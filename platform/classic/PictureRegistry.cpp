/*
 * Holds two process-wide registries under one mutex: file formats keyed by lower-case extension
 * and seeded with BMP, and clipboard formats. Both tie each entry to a class name, so
 * UnregisterGraphicClass drops a class from both lists at once. LoadFromFile looks up the file's
 * extension, creates a graphic through that entry's factory and keeps it only once it has loaded.
 */
#include "platform/classic/PictureRegistry.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/Errors.h"
#include "platform/PictureFormats.h"

namespace {
struct ClipFormat {
    std::uint32_t Format;
    std::string ClassName;
    TGraphicFactory Create;
};
std::mutex& RegistryLock() { static std::mutex m; return m; }
std::vector<TFileFormat>& FileFormatList() {
    static std::vector<TFileFormat> list{
        {BmpPictureFormat.Extension, BmpPictureFormat.Description, "TBitmap",
         [] { return std::unique_ptr<TGraphic>(new TBitmap()); }}};
    return list;
}
std::vector<ClipFormat>& ClipFormatList() { static std::vector<ClipFormat> list; return list; }

// Takes the text after the last dot, in lower case. It returns empty when there is no dot or the
// dot lies in a directory name: "Pic.GIF" gives "gif", "a.b/c" gives "".
std::string LowerExtension(const std::string& fileName) {
    auto dot = fileName.find_last_of('.');
    auto slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = fileName.substr(dot + 1);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  const std::string& className, TGraphicFactory factory) {
    std::lock_guard lock(RegistryLock());
    auto& list = FileFormatList();
    std::string ext = extension;
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Registering an extension again replaces its earlier entry, so each extension appears at most
    // once.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TFileFormat& f) { return f.Extension == ext; }),
               list.end());
    list.push_back({ext, description, className, std::move(factory)});
}

void TPicture::UnregisterGraphicClass(const std::string& className) {
    std::lock_guard lock(RegistryLock());
    auto& list = FileFormatList();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TFileFormat& f) { return f.ClassName == className; }),
               list.end());
    auto& clips = ClipFormatList();
    clips.erase(std::remove_if(clips.begin(), clips.end(), [&](const ClipFormat& f) { return f.ClassName == className; }),
                clips.end());
}

// The result points into the shared list, so it stays valid only until the list next changes.
const TFileFormat* TPicture::FindFileFormat(const std::string& extension) {
    std::lock_guard lock(RegistryLock());
    std::string ext = extension;
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& f : FileFormatList())
        if (f.Extension == ext) return &f;
    return nullptr;
}

// Returns a copy, so callers can walk the list without holding the lock.
std::vector<TFileFormat> TPicture::FileFormats() {
    std::lock_guard lock(RegistryLock());
    return FileFormatList();
}

// Entries are appended with no duplicate check, unlike file formats.
void TPicture::RegisterClipboardFormat(std::uint32_t format, const std::string& className, TGraphicFactory factory) {
    std::lock_guard lock(RegistryLock());
    ClipFormatList().push_back({format, className, std::move(factory)});
}

void TPicture::LoadFromFile(const std::string& fileName) {
    std::string ext = LowerExtension(fileName);
    const TFileFormat* f = FindFileFormat(ext);
    // With no format for ".png" registered, "photo.PNG" raises "Unknown picture file extension
    // (.png)".
    if (!f) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    auto g = f->Create();
    g->LoadFromFile(fileName);
    // graphic_ is replaced only after the load returns, so a failed load keeps the previous
    // graphic.
    graphic_ = std::move(g);
}

void TPicture::SaveToFile(const std::string& fileName) {
    // Nothing is written while the picture holds no graphic.
    if (graphic_) graphic_->SaveToFile(fileName);
}
