/*
 * Builds an incremental update as raw bytes. Write copies the original, then appends each marked,
 * body-replaced or newly created object as an obj ... endobj block, a cross-reference section of
 * the same kind as the one the file's last startxref points to, and a startxref line for that
 * section. Object offsets are recorded while the bodies are written. They are then grouped into
 * runs of consecutive numbers, for the table's subsections or the stream's /Index. MarkChanged and
 * SetBody must be called before Write.
 */
#include "pdf/PdfAppend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <qpdf/QUtil.hh>

#include "pdf/PdfError.h"

namespace {

void Append(std::vector<std::uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

// Text of one object's body. A stream keeps its raw, still-encoded data, so its /Filter entries
// still describe it. Any other object is written as its own value rather than as a reference to
// itself.
std::string ObjectText(QPDFObjectHandle h) {
    if (h.isStream()) {
        auto data = h.getRawStreamData();
        // The dictionary's own /Length may be indirect or stale; the data
        // we write is the measure.
        QPDFObjectHandle dict = h.getDict().shallowCopy();
        dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data->getSize())));
        std::string s = dict.unparse() + "\nstream\n";
        s.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        // The newline before endstream is not counted in /Length.
        s += "\nendstream";
        return s;
    }
    return h.unparseResolved();
}

// Contiguous runs of object numbers, for /Index and table subsections.
std::vector<std::pair<int, int>> Runs(const std::map<int, std::size_t>& entries) {
    std::vector<std::pair<int, int>> runs;
    // entries is ordered by object number, so one pass is enough: a number extends the last run
    // when it equals that run's start plus its count. For 3, 4, 5 and 9 the runs are (3, 3) and
    // (9, 1).
    for (const auto& [id, at] : entries) {
        if (!runs.empty() && runs.back().first + runs.back().second == id)
            ++runs.back().second;
        else
            runs.push_back({id, 1});
    }
    return runs;
}

// The second /ID changes with every revision; random, as nothing needs to
// recompute it.
std::string NewFileId() {
    // Sixteen random bytes, used as a binary string.
    unsigned char id[16];
    QUtil::initializeWithRandomBytes(id, sizeof id);
    return std::string(reinterpret_cast<char*>(id), sizeof id);
}

}  // namespace

TLastXref FindLastXref(const std::vector<std::uint8_t>& bytes) {
    TLastXref x;
    static const char key[] = "startxref";
    const std::size_t from = bytes.size() > 1024 ? bytes.size() - 1024 : 0;
    // Only the last kilobyte is searched, and find_end takes the last occurrence of the keyword
    // there.
    auto it = std::find_end(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), key, key + 9);
    if (it == bytes.end()) return x;
    std::size_t i = static_cast<std::size_t>(it - bytes.begin()) + 9;
    while (i < bytes.size() && std::isspace(bytes[i])) ++i;
    long long v = 0;
    bool any = false;
    while (i < bytes.size() && std::isdigit(bytes[i]) && v < (1LL << 50)) v = v * 10 + (bytes[i++] - '0'), any = true;
    if (!any || v >= static_cast<long long>(bytes.size())) return x;
    x.offset = v;
    std::size_t j = static_cast<std::size_t>(v);
    while (j < bytes.size() && std::isspace(bytes[j])) ++j;
    // After whitespace at the offset is skipped, the section is a table only if it begins with the
    // keyword xref; anything else, such as 12 0 obj, is taken for a stream. A hybrid file's
    // startxref points at its table, so it is treated as a table.
    x.isStream = !(bytes.size() - j >= 4 && std::memcmp(&bytes[j], "xref", 4) == 0);
    return x;
}

// firstNew_ is one past the object count at construction, so objects created later through pdf_
// take numbers from it upward and Write finds them without being told.
TPdfAppender::TPdfAppender(QPDF& pdf, const std::vector<std::uint8_t>& original)
    : pdf_(pdf), original_(original), firstNew_(static_cast<int>(pdf.getObjectCount()) + 1) {}

void TPdfAppender::MarkChanged(QPDFObjectHandle object) {
    // A direct object is written as part of the indirect object that holds it, so only an indirect
    // one needs an entry of its own.
    if (!object.isIndirect()) return;
    changed_.insert(object.getObjGen());
}

void TPdfAppender::SetBody(QPDFObjectHandle object, std::string body) {
    changed_.insert(object.getObjGen());
    // A later SetBody for the same object replaces the earlier body. Write uses this text instead
    // of the object's current contents.
    bodies_[object.getObjGen()] = std::move(body);
}

TPdfAppender::TResult TPdfAppender::Write() const {
    const TLastXref last = FindLastXref(original_);
    if (last.offset < 0)
        throw EPdfError(TErrorKind::DamagedFile, "the file has no usable startxref to append an update after");

    std::set<QPDFObjGen> ids = changed_;
    const int next = static_cast<int>(pdf_.getObjectCount()) + 1;
    // Every number from firstNew_ up to the current count is taken as new with generation 0. The
    // set merges these with objects also marked changed and orders the output by number.
    for (int id = firstNew_; id < next; ++id) ids.insert(QPDFObjGen(id, 0));

    TResult r;
    r.bytes.reserve(original_.size() + 64 * 1024);
    r.bytes = original_;
    // The update starts on a line of its own.
    if (!r.bytes.empty() && r.bytes.back() != '\n' && r.bytes.back() != '\r') r.bytes.push_back('\n');

    // Keyed by object number and so sorted, as Runs needs, with one generation per number.
    std::map<int, std::size_t> offsets;
    std::map<int, int> generations;
    for (const QPDFObjGen& og : ids) {
        offsets[og.getObj()] = r.bytes.size();
        generations[og.getObj()] = og.getGen();
        std::string head = std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n";
        Append(r.bytes, head);
        if (auto b = bodies_.find(og); b != bodies_.end()) {
            // bodyAt records the offset just past the obj header, where the given body begins, so
            // positions inside that body map to positions in the file.
            r.bodyAt[og] = r.bytes.size();
            Append(r.bytes, b->second);
        } else {
            Append(r.bytes, ObjectText(pdf_.getObjectByObjGen(og)));
        }
        Append(r.bytes, "\nendobj\n");
    }

    // The trailer of the update: the document's root, info and first
    // /ID carried over, a fresh second /ID, and the way back.
    QPDFObjectHandle old = pdf_.getTrailer();
    long long size = 0;
    if (old.getKey("/Size").isInteger()) size = old.getKey("/Size").getIntValue();
    int maxId = ids.empty() ? 0 : ids.rbegin()->getObj();
    // /Size must exceed the highest object number, old or new: an old /Size of 20 with a new
    // object 23 gives 24.
    size = std::max<long long>(size, maxId + 1);
    std::string firstId;
    QPDFObjectHandle oldId = old.getKey("/ID");
    if (oldId.isArray() && oldId.getArrayNItems() == 2 && oldId.getArrayItem(0).isString())
        firstId = oldId.getArrayItem(0).getStringValue();
    std::string secondId = NewFileId();
    // Without a usable old /ID, both entries get the same new bytes.
    if (firstId.empty()) firstId = secondId;
    std::string trailerKeys = " /Root " + old.getKey("/Root").unparse();
    if (old.hasKey("/Info") && old.getKey("/Info").isIndirect()) trailerKeys += " /Info " + old.getKey("/Info").unparse();
    trailerKeys += " /ID [" + QPDFObjectHandle::newString(firstId).unparseBinary() + " " +
                   QPDFObjectHandle::newString(secondId).unparseBinary() + "]";
    // /Prev links to the previous cross-reference section, so readers still find every object not
    // in the update.
    trailerKeys += " /Prev " + std::to_string(last.offset);

    // Taken before the section is appended, this is the offset the final startxref gives.
    const std::size_t xrefAt = r.bytes.size();
    if (!last.isStream) {
        std::string t = "xref\n";
        char line[32];
        for (auto [first, count] : Runs(offsets)) {
            t += std::to_string(first) + " " + std::to_string(count) + "\n";
            for (int id = first; id < first + count; ++id) {
                // Each entry is exactly 20 bytes: a ten-digit offset, a space, a five-digit
                // generation, a space, n, then CR LF.
                std::snprintf(line, sizeof line, "%010llu %05d n\r\n",
                              static_cast<unsigned long long>(offsets[id]), generations[id]);
                t += line;
            }
        }
        t += "trailer\n<< /Size " + std::to_string(size) + trailerKeys + " >>\n";
        Append(r.bytes, t);
    } else {
        // The stream lists itself too.
        const int self = static_cast<int>(std::max<long long>(size, maxId + 1));
        // The stream takes the first unused number, the computed /Size. Its own offset joins the
        // entries before they are grouped into runs.
        offsets[self] = xrefAt;
        generations[self] = 0;
        size = self + 1;
        int width = 1;
        while (width < 8 && (xrefAt >> (8 * width)) != 0) ++width;
        std::string data, index;
        for (auto [first, count] : Runs(offsets)) {
            index += (index.empty() ? "" : " ") + std::to_string(first) + " " + std::to_string(count);
            for (int id = first; id < first + count; ++id) {
                // Each entry is type 1 (an uncompressed object), then its offset big-endian in
                // width bytes, then its generation in two bytes.
                data += '\x01';
                for (int k = width - 1; k >= 0; --k) data += static_cast<char>((offsets[id] >> (8 * k)) & 0xff);
                data += static_cast<char>((generations[id] >> 8) & 0xff);
                data += static_cast<char>(generations[id] & 0xff);
            }
        }
        // The stream is written unfiltered, so /Length is the plain data size.
        std::string t = std::to_string(self) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) + " /W [1 " +
                        std::to_string(width) + " 2] /Index [" + index + "]" + trailerKeys + " /Length " +
                        std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
        Append(r.bytes, t);
    }
    Append(r.bytes, "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n");
    return r;
}
