#pragma once

#include <cups/cups.h>

// The CUPS entry points the document printer uses, from the library loaded when a print first
// asks for a queue rather than at start-up.
struct CupsApi {
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsConnectDest) connectDest = nullptr;
    decltype(&cupsCopyDestInfo) copyDestInfo = nullptr;
    decltype(&cupsFreeDestInfo) freeDestInfo = nullptr;
    decltype(&cupsAddOption) addOption = nullptr;
    decltype(&cupsFreeOptions) freeOptions = nullptr;
    decltype(&cupsCreateDestJob) createDestJob = nullptr;
    decltype(&cupsStartDestDocument) startDestDocument = nullptr;
    decltype(&cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&cupsFinishDestDocument) finishDestDocument = nullptr;
    decltype(&cupsCancelDestJob) cancelDestJob = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::httpClose) closeHttp = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&::httpConnect2) connectHttp = nullptr;
    decltype(&cupsServer) server = nullptr;
    decltype(&ippPort) port = nullptr;
    decltype(&cupsEncryption) encryption = nullptr;
    decltype(&pwgMediaForSize) mediaForSize = nullptr;
};

inline constexpr char CupsLibraryName[] = "libcups.so.2";

// The entry points; null when the CUPS library cannot be loaded.
const CupsApi* cupsApi();
