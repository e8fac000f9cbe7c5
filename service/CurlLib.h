#pragma once

#include <curl/curl.h>

// The libcurl entry points the request client uses, from the library loaded at the first
// request rather than at start-up.
struct CurlApi {
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_nextheader) easyNextheader = nullptr; // libcurl 7.83 or later
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// The entry points, with libcurl's global set-up done; null when libcurl cannot be loaded.
const CurlApi* curlApi();
