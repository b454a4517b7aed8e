/*
 * Keeps a process-wide list of format names under one mutex. A name's id is 0xC000 plus its
 * position in the list. Names are never removed, so an id stays valid for the life of the process.
 */
#include "platform/classic/Clipboard.h"

#include <mutex>

namespace {
std::mutex& FormatsLock() { static std::mutex m; return m; }
std::vector<std::string>& Formats() { static std::vector<std::string> f; return f; }
constexpr std::uint32_t FirstFormat = 0xC000;
}  // namespace

std::uint32_t RegisterClipboardFormat(const std::string& name) {
    std::lock_guard lock(FormatsLock());
    auto& f = Formats();
    for (std::size_t i = 0; i < f.size(); ++i)
        if (f[i] == name) return FirstFormat + static_cast<std::uint32_t>(i);
    f.push_back(name);
    return FirstFormat + static_cast<std::uint32_t>(f.size() - 1);
}

std::string ClipboardFormatName(std::uint32_t format) {
    std::lock_guard lock(FormatsLock());
    auto& f = Formats();
    // An id below 0xC000, or one past the last registered name, gives the empty string.
    if (format < FirstFormat || format - FirstFormat >= f.size()) return {};
    return f[format - FirstFormat];
}
