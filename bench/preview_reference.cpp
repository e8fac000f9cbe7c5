// The reference engines for the preview benchmark, never part of the program: the first page of
// FILE rendered whole at WIDTH pixels by poppler's C++ library and by MuPDF's library. Each
// library is loaded once; each run opens the bytes, already in memory, afresh.
//   preview_reference FILE WIDTH RUNS
// prints poppler_ms=<median> mupdf_ms=<median>.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One run of poppler: open, lay out the first page, render it; false when something fails.
bool runPoppler(const std::vector<char>& bytes, int width)
{
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), int(bytes.size())));
    if (!document)
        return false;
    std::unique_ptr<poppler::page> page(document->create_page(0));
    if (!page)
        return false;
    const double dpi = width * 72.0 / page->page_rect().width();
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    return image.is_valid() && image.width() == width;
}

bool runMupdf(fz_context* ctx, const std::vector<char>& bytes, int width)
{
    volatile bool done = false;
    fz_stream* stream = nullptr;
    fz_document* document = nullptr;
    fz_page* page = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_var(stream);
    fz_var(document);
    fz_var(page);
    fz_var(pixmap);
    fz_try(ctx)
    {
        stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        document = fz_open_document_with_stream(ctx, "application/pdf", stream);
        page = fz_load_page(ctx, document, 0);
        const fz_rect bounds = fz_bound_page(ctx, page);
        const float scale = float(width) / (bounds.x1 - bounds.x0);
        pixmap = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
        done = fz_pixmap_width(ctx, pixmap) >= width - 1;
    }
    fz_always(ctx)
    {
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_page(ctx, page);
        fz_drop_document(ctx, document);
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx)
    {
        done = false;
    }
    return done;
}

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: preview_reference FILE WIDTH RUNS\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int width = std::atoi(argv[2]);
    const int runs = std::max(1, std::atoi(argv[3]));
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx || bytes.empty())
        return 1;
    fz_register_document_handlers(ctx);

    std::vector<double> popplerMs;
    std::vector<double> mupdfMs;
    // A run of each first, untimed, so that both start warm.
    if (!runPoppler(bytes, width) || !runMupdf(ctx, bytes, width))
        return 1;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        if (!runPoppler(bytes, width))
            return 1;
        popplerMs.push_back(msSince(start));
        start = Clock::now();
        if (!runMupdf(ctx, bytes, width))
            return 1;
        mupdfMs.push_back(msSince(start));
    }
    fz_drop_context(ctx);
    std::printf("poppler_ms=%.1f mupdf_ms=%.1f\n", median(popplerMs), median(mupdfMs));
    return 0;
}
