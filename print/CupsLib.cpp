#include "CupsLib.h"

#include "SharedLibrary.h"

const CupsApi* cupsApi()
{
    static const CupsApi* const api = loadEntryPoints<CupsApi>(
        CupsLibraryName, [](const SharedLibrary& library, CupsApi& entries, const char*& missing) {
            library.resolve("cupsGetNamedDest", entries.getNamedDest, missing);
            library.resolve("cupsFreeDests", entries.freeDests, missing);
            library.resolve("cupsConnectDest", entries.connectDest, missing);
            library.resolve("cupsCopyDestInfo", entries.copyDestInfo, missing);
            library.resolve("cupsFreeDestInfo", entries.freeDestInfo, missing);
            library.resolve("cupsAddOption", entries.addOption, missing);
            library.resolve("cupsFreeOptions", entries.freeOptions, missing);
            library.resolve("cupsCreateDestJob", entries.createDestJob, missing);
            library.resolve("cupsStartDestDocument", entries.startDestDocument, missing);
            library.resolve("cupsWriteRequestData", entries.writeRequestData, missing);
            library.resolve("cupsFinishDestDocument", entries.finishDestDocument, missing);
            library.resolve("cupsCancelDestJob", entries.cancelDestJob, missing);
            library.resolve("cupsLastErrorString", entries.lastErrorString, missing);
            library.resolve("httpClose", entries.closeHttp, missing);
            library.resolve("cupsGetOption", entries.getOption, missing);
            library.resolve("httpConnect2", entries.connectHttp, missing);
            library.resolve("cupsServer", entries.server, missing);
            library.resolve("ippPort", entries.port, missing);
            library.resolve("cupsEncryption", entries.encryption, missing);
            library.resolve("pwgMediaForSize", entries.mediaForSize, missing);
        });
    return api;
}
