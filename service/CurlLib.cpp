/*
 * Resolves the libcurl functions by name from the shared library on the first call, then runs
 * libcurl's global set-up. Later calls answer the same pointer.
 */
#include "CurlLib.h"

#include "SharedLibrary.h"

const CurlApi* curlApi()
{
    // The static's initialiser runs once, with other threads waiting for it; a null result is kept
    // too, so a failed load is not tried again.
    static const CurlApi* const api = [] {
        decltype(&curl_global_init) globalInit = nullptr;
        const CurlApi* loaded = loadEntryPoints<CurlApi>(
            "libcurl.so.4", [&](const SharedLibrary& library, CurlApi& entries, const char*& missing) {
                library.resolve("curl_global_init", globalInit, missing);
                library.resolve("curl_easy_init", entries.easyInit, missing);
                library.resolve("curl_easy_cleanup", entries.easyCleanup, missing);
                library.resolve("curl_easy_setopt", entries.easySetopt, missing);
                library.resolve("curl_easy_perform", entries.easyPerform, missing);
                library.resolve("curl_easy_getinfo", entries.easyGetinfo, missing);
                library.resolve("curl_easy_strerror", entries.easyStrerror, missing);
                library.resolve("curl_easy_nextheader", entries.easyNextheader, missing);
                library.resolve("curl_slist_append", entries.slistAppend, missing);
                library.resolve("curl_slist_free_all", entries.slistFreeAll, missing);
            });
        // Done inside the initialiser, so no caller holds the table before the set-up has run.
        if (loaded)
            globalInit(CURL_GLOBAL_DEFAULT);
        return loaded;
    }();
    return api;
}
