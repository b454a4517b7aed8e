// The classic face's clipboard: named formats registered process-wide and a
// store of byte blocks per format. The designer window maps it to the
// system clipboard; tests use the in-memory store.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Same name, same id, for the life of the process. Ids start at 0xC000.
std::uint32_t RegisterClipboardFormat(const std::string& name);
std::string ClipboardFormatName(std::uint32_t format);

class TClipboardStore {
public:
    virtual ~TClipboardStore() = default;
    virtual void SetData(std::uint32_t format, const std::vector<std::uint8_t>& bytes) = 0;
    virtual std::optional<std::vector<std::uint8_t>> GetData(std::uint32_t format) = 0;
    virtual bool HasFormat(std::uint32_t format) = 0;
};

class TMemoryClipboard : public TClipboardStore {
public:
    void SetData(std::uint32_t format, const std::vector<std::uint8_t>& bytes) override { blocks_[format] = bytes; }
    std::optional<std::vector<std::uint8_t>> GetData(std::uint32_t format) override {
        auto it = blocks_.find(format);
        if (it == blocks_.end()) return std::nullopt;
        return it->second;
    }
    bool HasFormat(std::uint32_t format) override { return blocks_.count(format) != 0; }

private:
    std::map<std::uint32_t, std::vector<std::uint8_t>> blocks_;
};
