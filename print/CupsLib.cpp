/*
 * Fills the table of CUPS functions by looking up each one by name in the CUPS library while the
 * program runs. The first call does the work, and later calls hand back the same pointer. Callers
 * have to test that pointer for null before they use an entry.
 */
#include "CupsLib.h"

#include "SharedLibrary.h"

const CupsApi* cupsApi()
{
    // The static is initialised once, even when several threads arrive together; the others wait
    // for it. A null result is kept as well: a library that could not be loaded at the first call
    // is not tried again before the program ends.
    static const CupsApi* const api = loadEntryPoints<CupsApi>(
        CupsLibraryName, [](const SharedLibrary& library, CupsApi& entries, const char*& missing) {
            // Each line ties an exported name to the field declared with that function's type. The
            // compiler cannot check the name, so a wrong string shows only at run time. A field
            // added to CupsApi needs its own line here, or it keeps its null default.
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
            library.resolve("ippNewRequest", entries.newRequest, missing);
            library.resolve("ippAddString", entries.addString, missing);
            library.resolve("ippAddStrings", entries.addStrings, missing);
            library.resolve("ippAddInteger", entries.addInteger, missing);
            library.resolve("ippAddBoolean", entries.addBoolean, missing);
            library.resolve("cupsDoRequest", entries.doRequest, missing);
            library.resolve("ippDelete", entries.deleteIpp, missing);
            library.resolve("ippFindAttribute", entries.findAttribute, missing);
            library.resolve("ippFirstAttribute", entries.firstAttribute, missing);
            library.resolve("ippNextAttribute", entries.nextAttribute, missing);
            library.resolve("ippGetName", entries.getName, missing);
            library.resolve("ippGetGroupTag", entries.getGroupTag, missing);
            library.resolve("ippGetCount", entries.getCount, missing);
            library.resolve("ippGetInteger", entries.getInteger, missing);
            library.resolve("ippGetBoolean", entries.getBoolean, missing);
            library.resolve("ippGetString", entries.getString, missing);
            library.resolve("cupsUser", entries.user, missing);
            library.resolve("cupsLastError", entries.lastError, missing);
        });
    return api;
}
