// The stamp module: the stamp overlay (a small PDF the program draws, with its font subset
// embedded) placed on each page as a form with qpdf, and the QR code encoded with libqrencode. The
// page's content is kept as it is (in place between q and Q, or, where it does not close what it
// opens, moved into a form of its own), so its fonts, vectors and images reach the printer as they
// were; nothing is rendered.
#include "vxstamp.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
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
#include <system_error>
#include <thread>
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

// What a page's stamp depends on: the visible box, the turn and the unit.
struct Geometry {
    Rect media;
    Rect box;
    int rotate = 0;
    double unit = 1;
    auto key() const { return std::make_tuple(box.llx, box.lly, box.urx, box.ury, rotate, unit); }
    // The page as printed, in points.
    std::pair<double, double> printed() const
    {
        const double w = box.width() * unit, h = box.height() * unit;
        return rotate % 180 ? std::make_pair(h, w) : std::make_pair(w, h);
    }
};

// What readers show a page without a usable size as.
constexpr Rect UsLetter { 0, 0, 612, 792 };

QPDFObjectHandle rectangleOf(const Rect& r)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(r.llx, r.lly, r.urx, r.ury));
}

bool beyondPaper(QPDFObjectHandle h)
{
    if (!h.isRectangle())
        return false;
    const auto r = h.getArrayAsRectangle();
    for (const double v : { r.llx, r.lly, r.urx, r.ury })
        if (!std::isfinite(v) || std::abs(v) > 1e7)
            return true;
    return false;
}

// A page without a usable MediaBox gets the size readers show it at, written into the page so
// that every reader of the job agrees.
Geometry geometryOf(QPDFPageObjectHelper& page, int index)
{
    Geometry g;
    const QPDFObjectHandle mediaBox = page.getAttribute("/MediaBox", false);
    if (beyondPaper(mediaBox))
        throw Failure(
            VXSTAMP_ERR_PAGE, "page " + std::to_string(index + 1) + " has no valid size (MediaBox)");
    if (!rectOf(mediaBox, g.media)) {
        g.media = UsLetter;
        page.getObjectHandle().replaceKey("/MediaBox", rectangleOf(g.media));
    }
    g.box = g.media;
    Rect crop;
    if (rectOf(page.getAttribute("/CropBox", false), crop)) {
        const Rect both { std::max(g.media.llx, crop.llx), std::max(g.media.lly, crop.lly),
            std::min(g.media.urx, crop.urx), std::min(g.media.ury, crop.ury) };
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

// The stamp's content: the overlay's form, drawn in points of the page as printed, mapped onto
// the page's own space.
std::string stampContent(const Geometry& g, const std::string& form)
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
    std::string out = "q\n" + cm + " cm\n";
    if (g.unit != 1)
        out += num(1 / g.unit) + " 0 0 " + num(1 / g.unit) + " 0 0 cm\n";
    return out + form + " Do\nQ\n";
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

// Whether a value holds what no reader needs and some reject: a number written with more digits
// than any real carries, or a name beyond the length readers take.
bool suspicious(QPDFObjectHandle value, int depth = 0)
{
    if (value.isIndirect() && depth > 0)
        return false;
    if (depth > 32)
        return true;
    if (value.isNumber())
        return value.unparse().size() > 40;
    if (value.isName())
        return value.getName().size() > 128;
    if (value.isArray()) {
        for (QPDFObjectHandle& item : value.aitems())
            if (suspicious(item, depth + 1))
                return true;
    } else if (value.isDictionary()) {
        for (auto& [key, item] : value.ditems())
            if (key.size() > 128 || suspicious(item, depth + 1))
                return true;
    }
    return false;
}

// The resources a page's own content is drawn with (its own or inherited; given as a stream, the
// stream's dictionary, as readers take it), rebuilt as a dictionary of the job's own: the
// resource categories alone, each kept as it is or, when it holds a value a reader may reject,
// as an object apart, so that such a value takes at most its own category with it and never the
// stamp. Its /XObject holds the page's forms and images, and the stamp's are added to a copy.
class PageResources {
public:
    explicit PageResources(QPDF& pdf, std::vector<QPDFObjectHandle>& changed)
        : m_pdf(pdf)
        , m_changed(changed)
    {
    }

    // A dictionary with an /XObject dictionary, both direct and the caller's to change.
    QPDFObjectHandle of(QPDFPageObjectHelper& page)
    {
        QPDFObjectHandle holder = page.getObjectHandle();
        std::set<QPDFObjGen> seen;
        while (holder.isDictionary() && !holder.hasKey("/Resources")) {
            if (!holder.isIndirect() || !seen.insert(holder.getObjGen()).second)
                return empty();
            holder = holder.getKey("/Parent");
        }
        if (!holder.isDictionary())
            return empty();
        QPDFObjectHandle resources = holder.getKey("/Resources");
        if (resources.isStream())
            resources = resources.getDict();
        else if (!resources.isDictionary())
            return empty();
        const QPDFObjGen key = resources.isIndirect() ? resources.getObjGen() : holder.getObjGen();
        auto found = m_categories.find(key);
        if (found == m_categories.end())
            found = m_categories.emplace(key, categoriesOf(resources)).first;
        QPDFObjectHandle copy = found->second.shallowCopy();
        copy.replaceKey("/XObject", copy.getKey("/XObject").shallowCopy());
        return copy;
    }

    // The same as an object, for a form: shared by pages with the same resources.
    QPDFObjectHandle shared(QPDFObjectHandle resources)
    {
        const std::string text = resources.unparse();
        auto found = m_shared.find(text);
        if (found == m_shared.end()) {
            found = m_shared.emplace(text, m_pdf.makeIndirectObject(resources)).first;
            m_changed.push_back(found->second);
        }
        return found->second;
    }

private:
    static QPDFObjectHandle empty()
    {
        QPDFObjectHandle none = QPDFObjectHandle::newDictionary();
        none.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        return none;
    }

    QPDFObjectHandle categoriesOf(QPDFObjectHandle resources)
    {
        QPDFObjectHandle out = empty();
        for (auto& [name, value] : resources.ditems()) {
            if (name == "/XObject") {
                // Forms and images are streams, so always objects of their own.
                QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
                if (value.isDictionary())
                    for (auto& [key, item] : value.ditems())
                        if (item.isIndirect() && key.size() <= 128)
                            xobjects.replaceKey(key, item);
                out.replaceKey(name, xobjects);
            } else if (name.size() > 128 || !(value.isDictionary() || value.isArray())) {
                continue;
            } else if (!value.isIndirect() && suspicious(value)) {
                QPDFObjectHandle apart = m_pdf.makeIndirectObject(value.shallowCopy());
                m_changed.push_back(apart);
                out.replaceKey(name, apart);
            } else {
                out.replaceKey(name, value);
            }
        }
        return out;
    }

    QPDF& m_pdf;
    std::vector<QPDFObjectHandle>& m_changed;
    std::map<QPDFObjGen, QPDFObjectHandle> m_categories;
    std::map<std::string, QPDFObjectHandle> m_shared;
};

std::string streamText(QPDFObjectHandle stream)
{
    Pl_Buffer buffer("content");
    // What cannot be decoded is kept as far as it was: a reader draws that much of it too.
    stream.pipeStreamData(&buffer, 0, qpdf_dl_generalized, true, false);
    const std::shared_ptr<Buffer> data = buffer.getBufferSharedPointer();
    if (!data)
        return {};
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// An operator of up to four letters as a number, to switch on.
constexpr uint32_t opKey(std::string_view op)
{
    uint32_t v = 0;
    for (const char c : op)
        v = v << 8 | uint8_t(c);
    return v;
}

// Operators that need a fixed number of operands: given fewer, a reader drops the rest of the
// content after them.
int operandsOf(std::string_view op)
{
    if (op.size() > 3)
        return 0;
    constexpr auto k = [](std::string_view text) { return opKey(text); };
    switch (opKey(op)) {
    case k("c"):
    case k("cm"):
    case k("d1"):
    case k("Tm"):
        return 6;
    case k("K"):
    case k("k"):
    case k("re"):
    case k("v"):
    case k("y"):
        return 4;
    case k("RG"):
    case k("rg"):
    case k("\""):
        return 3;
    case k("BDC"):
    case k("d"):
    case k("d0"):
    case k("DP"):
    case k("l"):
    case k("m"):
    case k("Td"):
    case k("TD"):
    case k("Tf"):
        return 2;
    case k("BMC"):
    case k("CS"):
    case k("cs"):
    case k("Do"):
    case k("G"):
    case k("g"):
    case k("gs"):
    case k("i"):
    case k("j"):
    case k("J"):
    case k("M"):
    case k("MP"):
    case k("ri"):
    case k("sh"):
    case k("Tc"):
    case k("Tj"):
    case k("TJ"):
    case k("TL"):
    case k("Tr"):
    case k("Ts"):
    case k("Tw"):
    case k("Tz"):
    case k("w"):
    case k("'"):
        return 1;
    default:
        return 0;
    }
}

// How the content's lexer sees a byte: part of a word or number, a blank, or a delimiter.
enum ByteClass : uint8_t { Regular, Blank, Delimiter };

const std::array<ByteClass, 256>& byteClasses()
{
    static const std::array<ByteClass, 256> classes = [] {
        std::array<ByteClass, 256> c {};
        for (const char b : std::string_view(" \n\r\t\f\0", 6))
            c[uint8_t(b)] = Blank;
        for (const char b : std::string_view("()<>[]{}/%"))
            c[uint8_t(b)] = Delimiter;
        return c;
    }();
    return classes;
}

// Whether decoded content can be drawn in place: every operator has its operands, and it closes
// every q and text object it opens and no more. Content that does not is drawn as a form
// instead, which confines it. A scan of its own, as every page of every job is read: a general
// tokenizer takes several times as long. Safe from any thread.
bool drawsInPlace(const std::string& joined)
{
    const std::array<ByteClass, 256>& cls = byteClasses();
    const char* p = joined.data();
    const char* const end = p + joined.size();
    int depth = 0, nesting = 0, operands = 0;
    bool inText = false;
    while (p < end) {
        const char c = *p;
        const ByteClass k = cls[uint8_t(c)];
        if (k == Blank) {
            ++p;
            continue;
        }
        if (k == Regular) {
            const char* start = p;
            while (p < end && cls[uint8_t(*p)] == Regular)
                ++p;
            if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
                operands += nesting == 0;
                continue;
            }
            const size_t length = size_t(p - start);
            const uint32_t op = length <= 4 ? opKey(std::string_view(start, length)) : 0;
            if (op == opKey("true") || (length == 4 && std::string_view(start, 4) == "null")
                || (length == 5 && std::string_view(start, 5) == "false")) {
                operands += nesting == 0;
                continue;
            }
            if (nesting > 0 || (length <= 3 && operands < operandsOf(std::string_view(start, length))))
                return false;
            operands = 0;
            switch (op) {
            case opKey("q"):
                ++depth;
                break;
            case opKey("Q"):
                if (--depth < 0)
                    return false;
                break;
            case opKey("BT"):
                if (inText)
                    return false;
                inText = true;
                break;
            case opKey("ET"):
                if (!inText)
                    return false;
                inText = false;
                break;
            case opKey("ID"): {
                // The image's bytes run to an EI between blanks.
                const std::string_view rest(p, size_t(end - p));
                for (size_t at = 1;; ++at) {
                    at = rest.find("EI", at);
                    if (at == std::string_view::npos)
                        return false;
                    if (cls[uint8_t(rest[at - 1])] == Blank
                        && (at + 2 == rest.size() || cls[uint8_t(rest[at + 2])] != Regular)) {
                        p += at + 2;
                        break;
                    }
                }
                break;
            }
            default:
                break;
            }
            continue;
        }
        switch (c) {
        case '%':
            while (p < end && *p != '\n' && *p != '\r')
                ++p;
            break;
        case '(': {
            int open = 0;
            for (; p < end; ++p) {
                if (*p == '\\')
                    ++p;
                else if (*p == '(')
                    ++open;
                else if (*p == ')' && --open == 0)
                    break;
            }
            if (p >= end)
                return false;
            ++p;
            operands += nesting == 0;
            break;
        }
        case '<':
            if (p + 1 < end && p[1] == '<') {
                p += 2;
                ++nesting;
            } else {
                p = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
                if (!p)
                    return false;
                ++p;
                operands += nesting == 0;
            }
            break;
        case '>':
            if (p + 1 >= end || p[1] != '>' || --nesting < 0)
                return false;
            p += 2;
            operands += nesting == 0;
            break;
        case '[':
            ++p;
            ++nesting;
            break;
        case ']':
            if (--nesting < 0)
                return false;
            ++p;
            operands += nesting == 0;
            break;
        case '/':
            ++p;
            while (p < end && cls[uint8_t(*p)] == Regular)
                ++p;
            operands += nesting == 0;
            break;
        default: // ) { }
            return false;
        }
    }
    return depth == 0 && nesting == 0 && !inText;
}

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

// For each page (its content streams), whether its content draws in place. The pages' bytes are
// taken out in batches, and inflated and read by a few threads at once: a long document of text
// has megabytes of content, read on every print.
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

// The page's own content as a form: drawn with Do, it runs in a graphics state of its own that
// it cannot pop or leave changed, and a broken operator in it ends the form, not the page. A
// single content stream is copied with its filters (its bytes not decoded); several are joined.
class PageForms {
public:
    PageForms(QPDF& pdf, std::vector<QPDFObjectHandle>& changed)
        : m_pdf(pdf)
        , m_changed(changed)
    {
    }

    QPDFObjectHandle of(std::vector<QPDFObjectHandle>& parts, QPDFObjectHandle resources, const Rect& media)
    {
        std::string key = resources.isIndirect() ? resources.getObjGen().unparse(' ') : std::string("-");
        key += ' ' + num(media.llx) + ' ' + num(media.lly) + ' ' + num(media.urx) + ' ' + num(media.ury);
        for (QPDFObjectHandle& part : parts)
            key += ' ' + part.getObjGen().unparse(' ');
        auto found = m_forms.find(key);
        if (found != m_forms.end())
            return found->second;

        QPDFObjectHandle form;
        if (parts.size() == 1) {
            form = parts.front().copyStream();
        } else {
            std::string joined;
            for (QPDFObjectHandle& part : parts)
                joined += streamText(part) + '\n';
            form = QPDFObjectHandle::newStream(&m_pdf, joined);
            deflate(form);
        }
        QPDFObjectHandle dict = form.getDict();
        for (const char* drop :
            { "/Matrix", "/Group", "/Ref", "/Metadata", "/PieceInfo", "/OC", "/StructParents" })
            dict.removeKey(drop);
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        dict.replaceKey("/BBox", rectangleOf(media));
        if (resources.isNull())
            dict.removeKey("/Resources");
        else
            dict.replaceKey("/Resources", resources);
        m_changed.push_back(form);
        return m_forms.emplace(key, form).first->second;
    }

private:
    QPDF& m_pdf;
    std::vector<QPDFObjectHandle>& m_changed;
    std::map<std::string, QPDFObjectHandle> m_forms;
};

// A name for an object of ours that the dictionary does not use yet.
std::string freeName(QPDFObjectHandle dict, const char* stem)
{
    for (int n = 0;; ++n) {
        const std::string name = "/" + std::string(stem) + (n ? std::to_string(n) : std::string());
        if (!dict.hasKey(name))
            return name;
    }
}

// The page's printable annotations drawn into the page for the job, as they look, and taken off
// it, so that the stamp drawn after them lies over them. Annotations without an appearance stay.
// Adds the appearances to xobjects under names of their own; answers their content and whether a
// form field was among them.
std::string flattenAnnotations(
    QPDFPageObjectHelper& page, int rotate, QPDFObjectHandle xobjects, bool& widgets)
{
    QPDFObjectHandle pageObject = page.getObjectHandle();
    QPDFObjectHandle annots = pageObject.getKey("/Annots");
    if (!annots.isArray())
        return {};
    std::string content;
    std::vector<QPDFObjectHandle> kept;
    for (QPDFObjectHandle& annot : annots.aitems()) {
        if (!annot.isDictionary()) {
            kept.push_back(annot);
            continue;
        }
        QPDFAnnotationObjectHelper helper(annot);
        const std::string name = freeName(xobjects, "VxAnnot");
        const std::string drawn
            = helper.getPageContentForAppearance(name, rotate, an_print, an_invisible | an_hidden);
        if (drawn.empty()) {
            kept.push_back(annot);
            continue;
        }
        xobjects.replaceKey(name, helper.getAppearanceStream("/N"));
        content += drawn;
        if (annot.getKey("/Subtype").isNameAndEquals("/Widget"))
            widgets = true;
    }
    if (content.empty())
        return {};
    if (kept.empty())
        pageObject.removeKey("/Annots");
    else
        pageObject.replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
    return content;
}

// Whether any object of the file lies in an object stream: a reader that takes those from the
// original table may not apply an update over them.
bool usesObjectStreams(QPDF& pdf)
{
    for (const auto& [id, entry] : pdf.getXRefTable())
        if (entry.getType() == 2)
            return true;
    return false;
}

// The pages as readers find them where qpdf's walk of the page tree finds none: a page tree whose
// top is itself a page, or nodes whose kids are pages whatever their /Type says. The tree is
// then written anew with these pages under one node.
std::vector<QPDFPageObjectHelper> pagesOfBrokenTree(QPDF& pdf)
{
    std::vector<QPDFObjectHandle> found;
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> pending { pdf.getRoot().getKey("/Pages") };
    while (!pending.empty() && found.size() < 1000000) {
        QPDFObjectHandle node = pending.back();
        pending.pop_back();
        if (!node.isDictionary() || !node.isIndirect() || !seen.insert(node.getObjGen()).second)
            continue;
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (kids.isArray()) {
            std::vector<QPDFObjectHandle> items = kids.getArrayAsVector();
            pending.insert(pending.end(), items.rbegin(), items.rend());
        } else if (kids.isDictionary()) {
            pending.push_back(kids); // a single kid not in an array
        } else if (node.getKey("/Type").isNameAndEquals("/Page") || node.hasKey("/Contents")
            || node.hasKey("/MediaBox")) {
            found.push_back(node);
        }
    }
    if (found.empty())
        return {};
    QPDFObjectHandle tree = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
    tree.replaceKey("/Kids", QPDFObjectHandle::newArray(found));
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger((long long)found.size()));
    for (QPDFObjectHandle& page : found) {
        // What the page inherited from the broken tree it keeps.
        for (const char* key : { "/MediaBox", "/CropBox", "/Resources", "/Rotate" }) {
            if (page.hasKey(key))
                continue;
            QPDFObjectHandle up = page.getKey("/Parent");
            for (int depth = 0; depth < 64 && up.isDictionary(); ++depth, up = up.getKey("/Parent"))
                if (up.hasKey(key)) {
                    page.replaceKey(key, up.getKey(key));
                    break;
                }
        }
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/Parent", tree);
    }
    pdf.getRoot().replaceKey("/Pages", tree);
    pdf.updateAllPagesCache();
    return QPDFPageDocumentHelper(pdf).getAllPages();
}

Stamped stampDocument(std::string_view original, QPDF& pdf, vxstamp_overlay_fn overlay, void* context)
{
    QPDFPageDocumentHelper document(pdf);
    std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
    bool rebuiltTree = false;
    if (pages.empty()) {
        pages = pagesOfBrokenTree(pdf);
        rebuiltTree = !pages.empty();
    }
    if (pages.empty())
        throw Failure(VXSTAMP_ERR_FORMAT, "the document's page tree is broken: no page can be found in it");
    // Form fields whose look is left to the reader: made here, so that they print as they show.
    bool madeAppearances = false;
    QPDFAcroFormDocumentHelper forms(pdf);
    if (forms.hasAcroForm() && forms.getNeedAppearances()) {
        madeAppearances = true;
        try {
            forms.generateAppearancesIfNeeded();
        } catch (const std::exception&) {
            // The fields then print as their reader draws them; the stamp is there all the same.
        }
    }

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
    std::vector<QPDFObjectHandle> stampForms;
    for (QPDFPageObjectHelper& page : drawnPages) {
        stampForms.push_back(pdf.copyForeignObject(page.getFormXObjectForPage()));
        deflate(stampForms.back());
    }

    const QPDFObjectHandle open = QPDFObjectHandle::newStream(&pdf, "q\n");
    std::vector<QPDFObjectHandle> changed { open };
    std::set<QPDFObjGen> seen;
    for (QPDFObjectHandle& form : stampForms)
        collectIndirect(form, seen, changed);
    tagSubsetFonts(changed);
    PageResources resourcesOf(pdf, changed);
    PageForms formOf(pdf, changed);
    // Pages that draw the same share one content stream: a 100-page job grows by a few streams.
    std::map<std::string, QPDFObjectHandle> streams;
    bool flattenedWidgets = false;

    std::vector<std::vector<QPDFObjectHandle>> contentParts(pages.size());
    for (size_t index = 0; index < pages.size(); ++index) {
        QPDFObjectHandle contents = pages[index].getObjectHandle().getKey("/Contents");
        if (contents.isStream())
            contentParts[index].push_back(contents);
        else if (contents.isArray())
            for (QPDFObjectHandle& part : contents.aitems())
                if (part.isStream())
                    contentParts[index].push_back(part);
    }
    const std::vector<uint8_t> soundContent = contentsInPlace(contentParts);

    for (size_t index = 0; index < pages.size(); ++index) {
        QPDFPageObjectHelper& page = pages[index];
        const Geometry& g = geometries[index];
        std::vector<QPDFObjectHandle>& parts = contentParts[index];
        QPDFObjectHandle own = resourcesOf.of(page);
        // Sound content stays where it is, between q and Q. Other content becomes a form, and
        // the page's resources then name only forms: the page's content, its annotations as
        // they print, and the stamp, drawn in that order.
        const bool inPlace = soundContent[index] != 0;
        QPDFObjectHandle resources = inPlace ? own : QPDFObjectHandle::newDictionary();
        QPDFObjectHandle xobjects = inPlace ? own.getKey("/XObject") : QPDFObjectHandle::newDictionary();
        std::string content;
        if (!inPlace) {
            const std::string name = freeName(xobjects, "VxPage");
            xobjects.replaceKey(name, formOf.of(parts, resourcesOf.shared(own), g.media));
            content += "q\n" + name + " Do\nQ\n";
        } else {
            content += "\nQ\n";
        }
        content += flattenAnnotations(page, g.rotate, xobjects, flattenedWidgets);
        const std::string stampName = freeName(xobjects, "VxStamp");
        xobjects.replaceKey(stampName, stampForms[size_t(sizeIndex.at(g.printed()))]);
        content += stampContent(g, stampName);
        resources.replaceKey("/XObject", xobjects);
        // Pages whose resources come out the same share one object: an update a few hundred
        // bytes smaller per page where the document repeats them page by page.
        page.getObjectHandle().replaceKey("/Resources", resourcesOf.shared(resources));

        auto found = streams.find(content);
        if (found == streams.end()) {
            found = streams.emplace(content, QPDFObjectHandle::newStream(&pdf, content)).first;
            changed.push_back(found->second);
        }
        if (inPlace) {
            std::vector<QPDFObjectHandle> drawn { open };
            drawn.insert(drawn.end(), parts.begin(), parts.end());
            drawn.push_back(found->second);
            page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newArray(drawn));
        } else {
            page.getObjectHandle().replaceKey("/Contents", found->second);
        }
        changed.push_back(page.getObjectHandle());
    }
    // The fields now drawn into their pages are no longer fields of the job.
    if (flattenedWidgets && pdf.getRoot().hasKey("/AcroForm")) {
        pdf.getRoot().removeKey("/AcroForm");
        changed.push_back(pdf.getRoot());
    }

    // An update appended to the document needs its cross-reference data to be sound, its objects
    // outside object streams, and new objects that need no encryption; otherwise (and where qpdf
    // repaired or changed more than the pages) the whole document is written anew.
    const LastXref last = lastXref(original);
    const bool hybrid = pdf.getTrailer().hasKey("/XRefStm");
    if (last.offset >= 0 && !hybrid && !pdf.isEncrypted() && !rebuiltTree && !madeAppearances
        && !pdf.anyWarnings() && !usesObjectStreams(pdf) && original.size() < (1ULL << 31))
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
