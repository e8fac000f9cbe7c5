/*
 * Turns the stamped document into bytes in one of two ways. For an update, lastXref finds the
 * table the file ends with, and appendedUpdate writes the given objects, notes where each one
 * starts and closes with a table of the same kind that points back to the old one through /Prev.
 * It returns only the bytes to add, which must follow the original directly or every offset is
 * wrong. usesObjectStreams tells the caller when an update is out of the question, and rewrite
 * then has qpdf write everything.
 */
#include "IncrementalUpdate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <qpdf/QPDFWriter.hh>
#include <utility>

namespace vxstamp {

namespace {

// Indirect values come out as references such as "5 0 R", so the objects behind them are not
// repeated. Each key brings its own leading space, and absent keys add nothing.
std::string trailerKeys(QPDFObjectHandle trailer)
{
    std::string out;
    for (const char* key : { "/Root", "/Info", "/ID" })
        if (trailer.hasKey(key))
            out += std::string(" ") + key + ' ' + trailer.getKey(key).unparse();
    return out;
}

} // namespace

LastXref lastXref(std::string_view file)
{
    // The last one counts, as every earlier update leaves its own in the file. It must begin
    // within the final 4096 bytes.
    const size_t at = file.rfind("startxref", std::string_view::npos);
    if (at == std::string_view::npos || file.size() - at > 4096)
        return {};
    size_t i = at + 9;
    while (i < file.size() && std::isspace(static_cast<unsigned char>(file[i])))
        ++i;
    long long offset = 0;
    const size_t digits = i;
    // The bound stops the number before it can overflow, however many digits the file holds.
    while (i < file.size() && std::isdigit(static_cast<unsigned char>(file[i])) && offset < (1LL << 40))
        offset = offset * 10 + (file[i++] - '0');
    if (i == digits || offset >= (long long)file.size())
        return {};
    std::string_view there = file.substr(size_t(offset), 64);
    if (there.substr(0, 4) == "xref")
        return { offset, false };
    // "N G obj": a cross-reference stream.
    size_t k = 0;
    // Each round takes one number and the blanks after it: for "12 0 obj" k ends at 5, where "obj"
    // must follow.
    for (int part = 0; part < 2; ++part) {
        const size_t start = k;
        while (k < there.size() && std::isdigit(static_cast<unsigned char>(there[k])))
            ++k;
        if (k == start || k >= there.size() || !std::isspace(static_cast<unsigned char>(there[k])))
            return {};
        while (k < there.size() && std::isspace(static_cast<unsigned char>(there[k])))
            ++k;
    }
    if (there.substr(k, 3) == "obj")
        return { offset, true };
    return {};
}

bool usesObjectStreams(QPDF& pdf)
{
    // Type 2 marks an entry whose object is held inside an object stream.
    for (const auto& [id, entry] : pdf.getXRefTable())
        if (entry.getType() == 2)
            return true;
    return false;
}

// The original must not be empty, since its last byte is looked at, and the objects must be
// indirect, since the table lists them by number. An object given twice is written twice, and its
// entry points to the later copy.
std::string appendedUpdate(
    std::string_view original, const LastXref& last, QPDF& pdf, std::vector<QPDFObjectHandle> objects)
{
    std::string out;
    if (original.back() != '\n' && original.back() != '\r')
        out += '\n';
    const long long base = (long long)original.size();
    std::map<int, std::pair<long long, int>> entries; // object: offset, generation
    int highest = 0;
    for (QPDFObjectHandle& object : objects) {
        const QPDFObjGen id = object.getObjGen();
        // Taken before the header is written, so that it points at the object number. With an
        // original of 1000 bytes that lacks a final line end, the first object is at 1001.
        entries[id.getObj()] = { base + (long long)out.size(), id.getGen() };
        highest = std::max(highest, id.getObj());
        out += std::to_string(id.getObj()) + ' ' + std::to_string(id.getGen()) + " obj\n";
        if (object.isStream()) {
            const auto data = object.getRawStreamData();
            // The data is still encoded, so the dictionary keeps its filters. It is a copy so that
            // setting /Length leaves the document's own object alone.
            QPDFObjectHandle dict = object.getDict().shallowCopy();
            dict.replaceKey("/Length", QPDFObjectHandle::newInteger((long long)data->getSize()));
            out += dict.unparse() + "\nstream\n";
            out.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            out += "\nendstream\nendobj\n";
        } else {
            // A plain unparse of an indirect object would give only its reference, not its
            // content.
            out += object.unparseResolved() + "\nendobj\n";
        }
    }
    QPDFObjectHandle trailer = pdf.getTrailer();
    long long size = trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValue() : 0;
    // /Size is one above the highest number in use: with 50 in the trailer and a new object 53 it
    // becomes 54.
    size = std::max<long long>(size, highest + 1);
    const long long xrefAt = base + (long long)out.size();
    // Runs of consecutive object numbers, as both forms of the table want them.
    std::vector<std::pair<int, int>> runs;
    // The map is in ascending order, so objects 3, 4 and 9 give the runs (3, 2) and (9, 1).
    for (const auto& [number, entry] : entries)
        if (!runs.empty() && runs.back().first + runs.back().second == number)
            ++runs.back().second;
        else
            runs.push_back({ number, 1 });

    if (!last.stream) {
        out += "xref\n";
        auto entry = entries.begin();
        for (const auto& [first, count] : runs) {
            out += std::to_string(first) + ' ' + std::to_string(count) + '\n';
            for (int i = 0; i < count; ++i, ++entry) {
                char line[32];
                // Each entry must be exactly 20 bytes, line end included, because readers find
                // entries by multiplying.
                std::snprintf(
                    line, sizeof line, "%010lld %05d n \n", entry->second.first, entry->second.second);
                out += line;
            }
        }
        out += "trailer\n<< /Size " + std::to_string(size) + trailerKeys(trailer) + " /Prev "
            + std::to_string(last.offset) + " >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
        return out;
    }

    // The document keeps its table in a stream: the update's table is one too, as the next
    // object, listing itself.
    const int self = int(size);
    // Nothing was added to out since xrefAt was taken, so the table's own object starts there.
    entries[self] = { xrefAt, 0 };
    if (!runs.empty() && runs.back().first + runs.back().second == self)
        ++runs.back().second;
    else
        runs.push_back({ self, 1 });
    std::string index, data;
    for (const auto& [first, count] : runs)
        index += (index.empty() ? "" : " ") + std::to_string(first) + ' ' + std::to_string(count);
    for (const auto& [number, entry] : entries) {
        const unsigned long long offset = (unsigned long long)entry.first;
        // A row is 7 bytes, matching /W [1 4 2] below: type 1 (in use), the offset with its high
        // byte first, the generation. Offset 1001 is stored as 00 00 03 E9. Changing one side
        // without the other makes the table unreadable.
        data += char(1);
        for (int shift = 24; shift >= 0; shift -= 8)
            data += char((offset >> shift) & 0xFF);
        data += char((entry.second >> 8) & 0xFF);
        data += char(entry.second & 0xFF);
    }
    out += std::to_string(self) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(self + 1)
        + " /W [1 4 2] /Index [" + index + "]" + trailerKeys(trailer) + " /Prev "
        + std::to_string(last.offset) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data
        + "\nendstream\nendobj\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    return out;
}

std::string rewrite(QPDF& pdf)
{
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The document's own streams are copied as they are: faster, and nothing of it changes.
    writer.setDecodeLevel(qpdf_dl_none);
    // Only streams without a filter are affected, such as the new page contents.
    writer.setCompressStreams(true);
    writer.setObjectStreamMode(qpdf_o_preserve);
    writer.setPreserveEncryption(true);
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

} // namespace vxstamp
