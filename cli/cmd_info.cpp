// sigilcraft-cli info: what the GIF reader finds in a file, as text or JSON.
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "gif/GifDecoder.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace {

std::string Hex(TColor c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

std::string Version(TGIFFormatVersion v) { return v == fv87a ? "87a" : v == fv89a ? "89a" : "unknown"; }

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // Leads: C2..DF two bytes, E0..EF three, F0..F4 four; C0, C1 and F5..FF
    // begin no valid sequence.
    const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    std::uint32_t cp = n == 2 ? ((c & 0x1F) << 6) | (b(i + 1) & 0x3F)
                     : n == 3 ? ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F)
                              : ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
                                    (b(i + 3) & 0x3F);
    bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return n;
}

// Bytes from the file as printable text: control characters (C0, DEL and
// C1, which an 8-bit terminal also obeys) and bytes that are no valid UTF-8
// become \xNN, so nothing in a file can drive the terminal.
std::string Printable(const std::string& s) {
    std::string out;
    auto hex = [&](std::size_t from, std::size_t count) {
        for (std::size_t k = from; k < from + count; ++k) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(s[k]));
            out += buf;
        }
    };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t n = c >= 0x80 ? Utf8Length(s, i) : 0;
        // U+0080..U+009F are C2 80..C2 9F.
        const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
        if (n == 0 || c1)
            hex(i, n == 0 ? 1 : n);
        else
            out.append(s, i, n);
        i += n == 0 ? 1 : n;
    }
    return out;
}

// A JSON string; bytes that are not valid UTF-8 are taken as Latin-1.
std::string Json(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            if (std::size_t n = Utf8Length(s, i)) {
                out.append(s, i, n);
                i += n;
                continue;
            }
        }
        char buf[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

std::string JsonColor(TColor c) { return c == clNone ? "null" : "\"" + Hex(c) + "\""; }
const char* Bool(bool b) { return b ? "true" : "false"; }

struct FrameInfo {
    int Width, Height, Left, Top;
    bool Interlaced, LocalColors;
    int Colors;
    TColor Transparent;
    int DelayMs, Disposal;
    bool Damaged;
    std::string DecodeError;
    const char* DecodeErrorKind;
    std::vector<std::string> Comment;
};

// One frame decoded for its damage mark; the pixels are dropped again at
// once, so a file of a million frames holds one frame's pixels at a time.
// The transparent colour is the one the file declares, none without it.
// firstDamaged is frame 0's mark, already decoded when the file was read.
FrameInfo Describe(TGifDecoder& decoder, int index, bool firstDamaged) {
    TGifFrameInfo f = decoder.FrameInfo(index);
    FrameInfo fi{f.Width, f.Height, f.Left, f.Top, f.Interlaced, f.LocalColors, f.Colors, f.Transparent,
                 f.DelayMs, f.Disposal, f.CutShort, "", nullptr, std::move(f.Comment)};
    try {
        fi.Damaged = (index == 0 ? firstDamaged : decoder.Frame(index).Damaged) || fi.Damaged;
    } catch (const Exception& e) {
        fi.DecodeError = e.what();
        fi.DecodeErrorKind = ErrorKindName(e.Kind());
    } catch (const std::exception& e) {
        fi.DecodeError = e.what();
        fi.DecodeErrorKind = ErrorKindName(TErrorKind::Other);
    }
    return fi;
}

// Text goes out in pieces as it is made: the description of a large file is
// never held whole.
class Output {
public:
    std::ostringstream& Text() { return text_; }
    void Flush(bool always = false) {
        if (!always && text_.tellp() < (1 << 16)) return;
        std::cout << text_.str();
        text_.str("");
    }

private:
    std::ostringstream text_;
};

void PrintJsonFrame(Output& output, std::size_t i, const FrameInfo& f) {
    std::ostringstream& out = output.Text();
    out << (i ? "," : "") << "\n    {\"index\": " << i << ", \"width\": " << f.Width << ", \"height\": " << f.Height
        << ", \"left\": " << f.Left << ", \"top\": " << f.Top << ", \"interlaced\": " << Bool(f.Interlaced)
        << ", \"localColorTable\": " << Bool(f.LocalColors) << ", \"colors\": " << f.Colors
        << ", \"transparent\": " << JsonColor(f.Transparent) << ", \"delayMs\": " << f.DelayMs
        << ", \"disposal\": " << f.Disposal << ", \"damaged\": " << Bool(f.Damaged) << ", \"comment\": [";
    for (std::size_t k = 0; k < f.Comment.size(); ++k) {
            out << (k ? ", " : "") << Json(f.Comment[k]);
            output.Flush();
        }
    out << "]";
    if (!f.DecodeError.empty())
        out << ", \"error\": " << Json(f.DecodeError) << ", \"errorKind\": \"" << f.DecodeErrorKind << "\"";
    out << "}";
}

void PrintTextFrame(Output& output, std::size_t i, const FrameInfo& f) {
    std::ostringstream& out = output.Text();
    out << "frame " << i << ": " << f.Width << " x " << f.Height << " at (" << f.Left << ", " << f.Top << ")"
        << ", interlaced " << (f.Interlaced ? "yes" : "no") << ", local table " << (f.LocalColors ? "yes" : "no")
        << " (" << f.Colors << " colours)"
        << ", transparent " << (f.Transparent == clNone ? "none" : Hex(f.Transparent)) << ", delay " << f.DelayMs
        << " ms, disposal " << f.Disposal << ", damaged " << (f.Damaged ? "yes" : "no");
    if (!f.DecodeError.empty()) out << ", cannot decode: " << Printable(f.DecodeError);
    out << "\n";
    for (const auto& line : f.Comment) {
            out << "  comment: " << Printable(line) << "\n";
            output.Flush();
        }
}

// A file that cannot be read at all, for --json: the message, the system's
// reason when there is one, and the kind to tell errors apart by.
void PrintJsonFailure(const std::string& file, const std::exception& e) {
    const auto* ours = dynamic_cast<const Exception*>(&e);
    std::cout << "{\n  \"file\": " << Json(file) << ",\n  \"error\": " << Json(e.what()) << ",\n";
    if (ours && !ours->Reason().empty()) std::cout << "  \"reason\": " << Json(ours->Reason()) << ",\n";
    std::cout << "  \"errorKind\": \"" << ErrorKindName(ours ? ours->Kind() : TErrorKind::Other) << "\"\n}\n";
}

struct InfoCall {
    std::vector<std::string> files;
    bool json = false;
};

int Info(const InfoCall& c) {
    if (c.files.size() > 1) throw cli::UsageError("only one file, please");
    if (c.files.empty()) throw cli::UsageError("no GIF file given");
    const std::string& file = c.files[0];
    const bool json = c.json;

    // A file whose first frame does not decode is refused whole, as the
    // designer's load refuses it.
    std::unique_ptr<TGifDecoder> decoder;
    bool firstDamaged = false;
    try {
        decoder = std::make_unique<TGifDecoder>(cli::ReadInput(file));
        if (decoder->FrameCount() > 0) firstDamaged = decoder->Frame(0).Damaged;
    } catch (const std::exception& e) {
        if (json) PrintJsonFailure(file, e);
        throw;
    }
    const TGifInfo& image = decoder->Info();

    Output output;
    std::ostringstream& out = output.Text();
    if (json) {
        out << "{\n  \"file\": " << Json(file) << ",\n  \"version\": \"" << Version(image.Version) << "\",\n"
            << "  \"screen\": {\"width\": " << image.ScreenWidth << ", \"height\": " << image.ScreenHeight << "},\n"
            << "  \"background\": " << JsonColor(image.Background) << ",\n"
            << "  \"looping\": " << Bool(image.Looping) << ",\n  \"repeatCount\": " << image.RepeatCount << ",\n"
            << "  \"comment\": [";
        for (std::size_t i = 0; i < image.Comment.size(); ++i) {
            out << (i ? ", " : "") << Json(image.Comment[i]);
            output.Flush();
        }
        out << "],\n  \"frames\": [";
        for (int i = 0; i < image.FrameCount; ++i) {
            PrintJsonFrame(output, static_cast<std::size_t>(i), Describe(*decoder, i, firstDamaged));
            output.Flush();
        }
        out << (image.FrameCount == 0 ? "" : "\n  ") << "]\n}\n";
    } else {
        out << "file: " << Printable(file) << "\n"
            << "version: " << Version(image.Version) << "\n"
            << "screen: " << image.ScreenWidth << " x " << image.ScreenHeight << "\n"
            << "background: " << (image.Background == clNone ? "none" : Hex(image.Background)) << "\n"
            << "loop: " << (image.Looping ? "yes, repeat count " + std::to_string(image.RepeatCount) : "no") << "\n";
        for (const auto& line : image.Comment) {
            out << "comment: " << Printable(line) << "\n";
            output.Flush();
        }
        out << "frames: " << image.FrameCount << "\n";
        for (int i = 0; i < image.FrameCount; ++i) {
            PrintTextFrame(output, static_cast<std::size_t>(i), Describe(*decoder, i, firstDamaged));
            output.Flush();
        }
    }
    output.Flush(true);
    return 0;
}

cli::Action DefineInfo(CLI::App& parser) {
    auto call = std::make_shared<InfoCall>();
    parser.add_flag("--json", call->json);
    parser.add_option("file", call->files);
    return [call] { return Info(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("info", "info FILE.gif [--json]", "Show what a GIF file holds: screen, loop, comment, frames.",
                  "Options:\n  --json   print the same as JSON\n", DefineInfo, "unknown option {}");
