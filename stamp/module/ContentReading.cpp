#include "ContentReading.h"

#include "ContentScan.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <string>
#include <system_error>
#include <thread>

namespace vxstamp {

namespace {

// A content stream's bytes as the threads that read them take them: deflated, to be inflated
// there, or already decoded.
struct ContentPart {
    bool deflated = false;
    std::string bytes;
};

// Takes the part's bytes out of the document, which only this thread may touch. False when it
// does not decode.
bool takePart(QPDFObjectHandle stream, ContentPart& part)
{
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    if (parms.isArray() && parms.getArrayNItems() == 1)
        parms = parms.getArrayItem(0);
    const bool plain = parms.isNull() || (parms.isDictionary() && parms.getKeys().empty());
    if (plain
        && (filter.isNull() || filter.isNameAndEquals("/FlateDecode") || filter.isNameAndEquals("/Fl"))) {
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        part.deflated = !filter.isNull();
        part.bytes.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        return true;
    }
    part.deflated = false;
    part.bytes.clear();
    Pl_String out("content", nullptr, part.bytes);
    return stream.pipeStreamData(&out, 0, qpdf_dl_generalized, true, false);
}

// The page's content, its streams joined as readers join them, as text (the caller's, so that its
// memory serves page after page). False when it does not inflate. Safe from any thread.
bool joinParts(const std::vector<ContentPart>& parts, std::string& text)
{
    text.clear();
    try {
        for (const ContentPart& part : parts) {
            if (part.deflated) {
                Pl_String out("content", nullptr, text);
                Pl_Flate inflate("inflate", &out, Pl_Flate::a_inflate);
                inflate.write(reinterpret_cast<const unsigned char*>(part.bytes.data()), part.bytes.size());
                inflate.finish();
            } else {
                text += part.bytes;
            }
            text += '\n';
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> contentsInPlace(const std::vector<std::vector<QPDFObjectHandle>>& pages)
{
    std::vector<uint8_t> out(pages.size(), 1);
    // A batch ends at this many pages or bytes taken out, so that memory stays bounded.
    constexpr size_t BatchPages = 256;
    constexpr size_t BatchBytes = 32 << 20;
    // Below this many bytes in a batch, threads would cost more than they save.
    constexpr size_t ThreadBytes = 64 << 10;
    std::vector<std::vector<ContentPart>> batch(std::min(BatchPages, pages.size()));
    std::vector<uint8_t> taken(batch.size());
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    byteClasses(); // made once, before the threads read it
    for (size_t start = 0; start < pages.size();) {
        size_t count = 0, bytes = 0;
        for (; count < batch.size() && start + count < pages.size() && bytes < BatchBytes; ++count) {
            const std::vector<QPDFObjectHandle>& streams = pages[start + count];
            std::vector<ContentPart>& parts = batch[count];
            parts.resize(streams.size());
            taken[count] = 1;
            for (size_t k = 0; k < streams.size() && taken[count]; ++k) {
                taken[count] = takePart(streams[k], parts[k]);
                bytes += parts[k].bytes.size();
            }
        }
        std::atomic<size_t> next { 0 };
        const auto read = [&] {
            std::string text;
            for (size_t i; (i = next++) < count;)
                out[start + i]
                    = batch[i].empty() || (taken[i] && joinParts(batch[i], text) && drawsInPlace(text));
        };
        std::vector<std::thread> threads;
        for (unsigned w = 1; w < workers && w < count && bytes >= ThreadBytes; ++w) {
            try {
                threads.emplace_back(read);
            } catch (const std::system_error&) {
                break; // fewer threads then
            }
        }
        read();
        for (std::thread& thread : threads)
            thread.join();
        start += count;
    }
    return out;
}

} // namespace vxstamp
