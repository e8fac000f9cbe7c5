/* A module with every entry point of the PDF engine but vxpdf_text_free, for the loader's
   test. The stubs are never called. */
#define STUB(name)                                                                                           \
    __attribute__((visibility("default"))) int name(void)                                                    \
    {                                                                                                        \
        return 1;                                                                                            \
    }

STUB(vxpdf_open)
STUB(vxpdf_close)
STUB(vxpdf_page_count)
STUB(vxpdf_page_size)
STUB(vxpdf_render)
STUB(vxpdf_render_part)
STUB(vxpdf_bitmap_free)
STUB(vxpdf_text_between)
STUB(vxpdf_text_range)
STUB(vxpdf_text_page)
