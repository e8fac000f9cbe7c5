// The stamp module: the stamp overlay (a small PDF the program draws, with its font subset
// embedded) placed on each page as a form with qpdf, and the QR code encoded with libqrencode. The
// page's content is kept byte for byte, only wrapped in q/Q, so its fonts, vectors and images
// reach the printer as they were; nothing is rendered.
#include "vxstamp.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qrencode.h>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

struct Failure : std::runtime_error {
    Failure(int code, const std::string& what)
        : std::runtime_error(what)
        , code(code)
    {
    }
    int code;
};

// Numbers as content streams take them: no exponent, at most four decimals.
std::string num(double value)
{
    if (std::abs(value) < 0.00005)
        return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string out = text;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    return out;
}

struct Rect {
    double llx = 0, lly = 0, urx = 0, ury = 0;
    double width() const { return urx - llx; }
    double height() const { return ury - lly; }
};

bool rectOf(QPDFObjectHandle h, Rect& out)
{
    if (!h.isRectangle())
        return false;
    const auto r = h.getArrayAsRectangle();
    // Far beyond any paper (the format's own limit is 14400 units): a damaged box.
    for (const double v : { r.llx, r.lly, r.urx, r.ury })
        if (!std::isfinite(v) || std::abs(v) > 1e7)
            return false;
    out = { std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury) };
    return out.width() > 0 && out.height() > 0;
}

// What a page's stamp depends on: the visible box, the turn, the unit and the resource name.
struct Geometry {
    Rect box;
    int rotate = 0;
    double unit = 1;
    std::string form;
    auto key() const { return std::make_tuple(box.llx, box.lly, box.urx, box.ury, rotate, unit, form); }
    // The page as printed, in points.
    std::pair<double, double> printed() const
    {
        const double w = box.width() * unit, h = box.height() * unit;
        return rotate % 180 ? std::make_pair(h, w) : std::make_pair(w, h);
    }
};

Geometry geometryOf(QPDFPageObjectHelper& page, int index)
{
    Geometry g;
    Rect media;
    if (!rectOf(page.getAttribute("/MediaBox", false), media))
        throw Failure(
            VXSTAMP_ERR_PAGE, "page " + std::to_string(index + 1) + " has no valid size (MediaBox)");
    g.box = media;
    Rect crop;
    if (rectOf(page.getAttribute("/CropBox", false), crop)) {
        const Rect both { std::max(media.llx, crop.llx), std::max(media.lly, crop.lly),
            std::min(media.urx, crop.urx), std::min(media.ury, crop.ury) };
        if (both.width() > 0 && both.height() > 0)
            g.box = both;
    }
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    if (rotate.isNumber()) {
        const long long turn = std::llround(rotate.getNumericValue());
        g.rotate = int(((turn % 360) + 360) % 360);
        if (g.rotate % 90 != 0)
            g.rotate = 0;
    }
    QPDFObjectHandle unit = page.getObjectHandle().getKey("/UserUnit");
    if (unit.isNumber() && unit.getNumericValue() >= 0.01 && unit.getNumericValue() <= 1000)
        g.unit = unit.getNumericValue();
    return g;
}

// A resource name for our object that the page does not use yet, in the page's own resources.
std::string resourceName(
    QPDFObjectHandle resources, const char* category, const std::string& stem, QPDFObjectHandle object)
{
    QPDFObjectHandle dict = resources.getKey(category);
    if (!dict.isDictionary())
        dict = QPDFObjectHandle::newDictionary();
    else if (dict.isIndirect())
        dict = dict.shallowCopy(); // shared with other pages: they keep theirs as it is
    resources.replaceKey(category, dict);
    for (int n = 0;; ++n) {
        const std::string name = "/" + stem + (n ? std::to_string(n) : std::string());
        if (!dict.hasKey(name)) {
            dict.replaceKey(name, object);
            return name;
        }
    }
}

// The stamp's content: the overlay's form, drawn in points of the page as printed, mapped onto
// the page's own space.
std::string stampContent(const Geometry& g)
{
    const Rect& b = g.box;
    std::string cm;
    switch (g.rotate) {
    case 90:
        cm = "0 1 -1 0 " + num(b.urx) + ' ' + num(b.lly);
        break;
    case 180:
        cm = "-1 0 0 -1 " + num(b.urx) + ' ' + num(b.ury);
        break;
    case 270:
        cm = "0 -1 1 0 " + num(b.llx) + ' ' + num(b.ury);
        break;
    default:
        cm = "1 0 0 1 " + num(b.llx) + ' ' + num(b.lly);
    }
    std::string out = "\nQ\nq\n" + cm + " cm\n";
    if (g.unit != 1)
        out += num(1 / g.unit) + " 0 0 " + num(1 / g.unit) + " 0 0 cm\n";
    return out + g.form + " Do\nQ\n";
}

// Every indirect object reachable from object, once: what a form copied from the overlay brought.
void collectIndirect(QPDFObjectHandle object, std::set<QPDFObjGen>& seen, std::vector<QPDFObjectHandle>& out)
{
    if (object.isIndirect()) {
        if (!seen.insert(object.getObjGen()).second)
            return;
        out.push_back(object);
    }
    if (object.isArray()) {
        for (QPDFObjectHandle& item : object.aitems())
            collectIndirect(item, seen, out);
    } else if (object.isDictionary() || object.isStream()) {
        for (auto& [key, value] : (object.isStream() ? object.getDict() : object).ditems())
            collectIndirect(value, seen, out);
    }
}

// Where the document's last cross-reference section starts, and whether it is a stream; none
// when the end of the file does not say.
struct LastXref {
    long long offset = -1;
    bool stream = false;
};

LastXref lastXref(std::string_view file)
{
    const size_t at = file.rfind("startxref", std::string_view::npos);
    if (at == std::string_view::npos || file.size() - at > 4096)
        return {};
    size_t i = at + 9;
    while (i < file.size() && std::isspace(static_cast<unsigned char>(file[i])))
        ++i;
    long long offset = 0;
    const size_t digits = i;
    while (i < file.size() && std::isdigit(static_cast<unsigned char>(file[i])) && offset < (1LL << 40))
        offset = offset * 10 + (file[i++] - '0');
    if (i == digits || offset >= (long long)file.size())
        return {};
    std::string_view there = file.substr(size_t(offset), 64);
    if (there.substr(0, 4) == "xref")
        return { offset, false };
    // "N G obj": a cross-reference stream.
    size_t k = 0;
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

std::string trailerKeys(QPDFObjectHandle trailer)
{
    std::string out;
    for (const char* key : { "/Root", "/Info", "/ID" })
        if (trailer.hasKey(key))
            out += std::string(" ") + key + ' ' + trailer.getKey(key).unparse();
    return out;
}

// The changed and new objects as an update to append to the document: the document's own bytes
// stay as they are and are neither written again nor copied, which is most of the work of a full
// rewrite. Offsets count from the start of the document.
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
        entries[id.getObj()] = { base + (long long)out.size(), id.getGen() };
        highest = std::max(highest, id.getObj());
        out += std::to_string(id.getObj()) + ' ' + std::to_string(id.getGen()) + " obj\n";
        if (object.isStream()) {
            const auto data = object.getRawStreamData();
            QPDFObjectHandle dict = object.getDict().shallowCopy();
            dict.replaceKey("/Length", QPDFObjectHandle::newInteger((long long)data->getSize()));
            out += dict.unparse() + "\nstream\n";
            out.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            out += "\nendstream\nendobj\n";
        } else {
            out += object.unparseResolved() + "\nendobj\n";
        }
    }
    QPDFObjectHandle trailer = pdf.getTrailer();
    long long size = trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValue() : 0;
    size = std::max<long long>(size, highest + 1);
    const long long xrefAt = base + (long long)out.size();
    // Runs of consecutive object numbers, as both forms of the table want them.
    std::vector<std::pair<int, int>> runs;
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
    writer.setCompressStreams(true);
    writer.setObjectStreamMode(qpdf_o_preserve);
    writer.setPreserveEncryption(true);
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

struct Stamped {
    std::string bytes;
    bool appended = false; // bytes follow the original's
};

// A form made from an overlay page holds its content uncompressed; it goes into the job deflated.
void deflate(QPDFObjectHandle stream)
{
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    Pl_Buffer out("deflated");
    Pl_Flate flate("deflate", &out, Pl_Flate::a_deflate);
    flate.write(data->getBuffer(), data->getSize());
    flate.finish();
    const std::shared_ptr<Buffer> packed = out.getBufferSharedPointer();
    stream.replaceStreamData(
        std::string(reinterpret_cast<const char*>(packed->getBuffer()), packed->getSize()),
        QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
}

// The overlay's font is a subset, and its descriptor says so with a tag ("ABCDEF+"), but the font
// itself is named as the whole font; it gets the same tag, since a reader that takes it for the
// whole font may look there for letters it lacks.
void tagSubsetFonts(std::vector<QPDFObjectHandle>& objects)
{
    std::string tag = "VXSTMP+";
    for (QPDFObjectHandle& object : objects) {
        QPDFObjectHandle name = object.isDictionary() ? object.getKey("/FontName") : QPDFObjectHandle();
        if (name.isName() && name.getName().size() > 8 && name.getName()[7] == '+')
            tag = name.getName().substr(1, 7);
    }
    for (QPDFObjectHandle& object : objects) {
        if (!object.isDictionary())
            continue;
        for (const char* key : { "/BaseFont", "/FontName" }) {
            QPDFObjectHandle name = object.getKey(key);
            if (name.isName() && name.getName().find('+') == std::string::npos)
                object.replaceKey(key, QPDFObjectHandle::newName("/" + tag + name.getName().substr(1)));
        }
    }
}

Stamped stampDocument(std::string_view original, QPDF& pdf, vxstamp_overlay_fn overlay, void* context)
{
    QPDFPageDocumentHelper document(pdf);
    std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
    if (pages.empty())
        throw Failure(VXSTAMP_ERR_FORMAT, "the document has no pages");
    std::vector<Geometry> geometries;
    std::map<std::pair<double, double>, int> sizeIndex; // printed size: page of the overlay
    std::vector<double> sizes;
    for (size_t i = 0; i < pages.size(); ++i) {
        geometries.push_back(geometryOf(pages[i], int(i)));
        if (sizeIndex.emplace(geometries.back().printed(), int(sizeIndex.size())).second) {
            sizes.push_back(geometries.back().printed().first);
            sizes.push_back(geometries.back().printed().second);
        }
    }

    // The overlay, one page per size, drawn by the program; its forms are copied in, with the
    // font subset they share.
    const void* overlayBytes = nullptr;
    size_t overlaySize = 0;
    if (overlay(context, sizes.data(), int(sizeIndex.size()), &overlayBytes, &overlaySize) != 0
        || !overlayBytes)
        throw Failure(VXSTAMP_ERR_OTHER, "the stamp could not be drawn");
    QPDF drawn;
    drawn.setSuppressWarnings(true);
    drawn.processMemoryFile("stamp", static_cast<const char*>(overlayBytes), overlaySize, "");
    std::vector<QPDFPageObjectHelper> drawnPages = QPDFPageDocumentHelper(drawn).getAllPages();
    if (drawnPages.size() != sizeIndex.size())
        throw Failure(VXSTAMP_ERR_OTHER, "the stamp was drawn on the wrong number of pages");
    std::vector<QPDFObjectHandle> forms;
    for (QPDFPageObjectHelper& page : drawnPages) {
        forms.push_back(pdf.copyForeignObject(page.getFormXObjectForPage()));
        deflate(forms.back());
    }

    const QPDFObjectHandle open = QPDFObjectHandle::newStream(&pdf, "q\n");
    std::vector<QPDFObjectHandle> changed { open };
    std::set<QPDFObjGen> seen;
    for (QPDFObjectHandle& form : forms)
        collectIndirect(form, seen, changed);
    tagSubsetFonts(changed);
    // Pages of one size and turn share one stamp stream: a 100-page job grows by one stream.
    std::map<decltype(Geometry().key()), QPDFObjectHandle> streams;
    std::map<std::string, QPDFObjectHandle> sharedResources;

    for (size_t index = 0; index < pages.size(); ++index) {
        QPDFPageObjectHelper& page = pages[index];
        Geometry& g = geometries[index];
        // A copy of the page's resources (which may be shared or inherited), so that no object
        // of the document changes but the page.
        QPDFObjectHandle resources = page.getAttribute("/Resources", true);
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            page.getObjectHandle().replaceKey("/Resources", resources);
        }
        g.form = resourceName(resources, "/XObject", "VxStamp", forms[size_t(sizeIndex.at(g.printed()))]);
        // Pages whose resources come out the same share one object: an update a few hundred
        // bytes smaller per page where the document repeats them page by page.
        const std::string text = resources.unparse();
        auto same = sharedResources.find(text);
        if (same == sharedResources.end()) {
            same = sharedResources.emplace(text, pdf.makeIndirectObject(resources)).first;
            changed.push_back(same->second);
        }
        page.getObjectHandle().replaceKey("/Resources", same->second);
        auto found = streams.find(g.key());
        if (found == streams.end()) {
            found = streams.emplace(g.key(), QPDFObjectHandle::newStream(&pdf, stampContent(g))).first;
            changed.push_back(found->second);
        }

        std::vector<QPDFObjectHandle> contents { open };
        for (QPDFObjectHandle& part : page.getPageContents())
            contents.push_back(part);
        contents.push_back(found->second);
        page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newArray(contents));
        changed.push_back(page.getObjectHandle());
    }

    // An update appended to the document needs its cross-reference data to be sound, and new
    // objects that need no encryption; otherwise the whole document is written anew.
    const LastXref last = lastXref(original);
    const bool hybrid = pdf.getTrailer().hasKey("/XRefStm");
    if (last.offset >= 0 && !hybrid && !pdf.isEncrypted() && !pdf.anyWarnings()
        && original.size() < (1ULL << 31))
        return { appendedUpdate(original, last, pdf, changed), true };
    return { rewrite(pdf), false };
}

void setMessage(char* message, size_t size, const std::string& text)
{
    if (!message || size == 0)
        return;
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
}

} // namespace

extern "C" int vxstamp_apply(const void* pdf, size_t size, vxstamp_overlay_fn overlay, void* context,
    void** out, size_t* out_size, int* appended, char* message, size_t message_size)
{
    *out = nullptr;
    *out_size = 0;
    *appended = 0;
    setMessage(message, message_size, std::string());
    bool reading = true;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("document", static_cast<const char*>(pdf), size, "");
        reading = false;
        const Stamped stamped = stampDocument(
            std::string_view(static_cast<const char*>(pdf), size), document, overlay, context);
        void* copy = std::malloc(stamped.bytes.size());
        if (!copy)
            throw Failure(VXSTAMP_ERR_OTHER, "out of memory");
        std::memcpy(copy, stamped.bytes.data(), stamped.bytes.size());
        *out = copy;
        *out_size = stamped.bytes.size();
        *appended = stamped.appended;
        return VXSTAMP_OK;
    } catch (const Failure& e) {
        setMessage(message, message_size, e.what());
        return e.code;
    } catch (const QPDFExc& e) {
        setMessage(message, message_size, e.getMessageDetail());
        if (e.getErrorCode() == qpdf_e_password)
            return VXSTAMP_ERR_PASSWORD;
        return reading ? VXSTAMP_ERR_FORMAT : VXSTAMP_ERR_OTHER;
    } catch (const std::exception& e) {
        setMessage(message, message_size, e.what());
        return reading ? VXSTAMP_ERR_FORMAT : VXSTAMP_ERR_OTHER;
    } catch (...) {
        setMessage(message, message_size, "unknown error");
        return VXSTAMP_ERR_OTHER;
    }
}

extern "C" int vxstamp_qr(
    const char* text, int max_version, void** modules, int* width, char* message, size_t message_size)
{
    *modules = nullptr;
    *width = 0;
    setMessage(message, message_size, std::string());
    errno = 0;
    QRcode* code = QRcode_encodeString8bit(text ? text : "", 0, QR_ECLEVEL_M);
    if (!code) {
        setMessage(message, message_size, errno == ERANGE ? "too long" : std::strerror(errno));
        return errno == ERANGE ? VXSTAMP_ERR_TOO_LONG : VXSTAMP_ERR_OTHER;
    }
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> owned(code, QRcode_free);
    if (code->version > max_version) {
        setMessage(message, message_size, "too long");
        return VXSTAMP_ERR_TOO_LONG;
    }
    const size_t count = size_t(code->width) * size_t(code->width);
    unsigned char* dark = static_cast<unsigned char*>(std::malloc(count));
    if (!dark) {
        setMessage(message, message_size, "out of memory");
        return VXSTAMP_ERR_OTHER;
    }
    for (size_t i = 0; i < count; ++i)
        dark[i] = code->data[i] & 1;
    *modules = dark;
    *width = code->width;
    return VXSTAMP_OK;
}

extern "C" void vxstamp_free(void* data)
{
    std::free(data);
}
