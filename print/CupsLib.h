/*
 * Declares a table of pointers to CUPS functions, typed from the CUPS headers, and the function
 * that hands the table out. The headers are needed to build, while the functions themselves are
 * found in the library at run time. Callers get the table through a const pointer, so they share
 * it and cannot change its entries.
 */
#pragma once

#include <cups/cups.h>

// The CUPS entry points the document printer uses, from the library loaded when a print first
// asks for a queue rather than at start-up.
struct CupsApi {
    // decltype does not evaluate its operand, so naming the function here takes its exact
    // signature without making the program refer to the symbol. The field is null until the lookup
    // fills it.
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
    // The text belongs to the library and is kept per thread, so it has to be read on the thread
    // that made the failing call.
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::httpClose) closeHttp = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&::httpConnect2) connectHttp = nullptr;
    decltype(&cupsServer) server = nullptr;
    decltype(&ippPort) port = nullptr;
    decltype(&cupsEncryption) encryption = nullptr;
    decltype(&pwgMediaForSize) mediaForSize = nullptr;
    // Asking the scheduler about queues and jobs.
    decltype(&ippNewRequest) newRequest = nullptr;
    decltype(&ippAddString) addString = nullptr;
    decltype(&ippAddStrings) addStrings = nullptr;
    decltype(&ippAddInteger) addInteger = nullptr;
    decltype(&ippAddBoolean) addBoolean = nullptr;
    decltype(&cupsDoRequest) doRequest = nullptr;
    decltype(&ippDelete) deleteIpp = nullptr;
    decltype(&ippFindAttribute) findAttribute = nullptr;
    decltype(&ippFirstAttribute) firstAttribute = nullptr;
    decltype(&ippNextAttribute) nextAttribute = nullptr;
    decltype(&ippGetName) getName = nullptr;
    decltype(&ippGetGroupTag) getGroupTag = nullptr;
    decltype(&ippGetCount) getCount = nullptr;
    decltype(&ippGetInteger) getInteger = nullptr;
    decltype(&ippGetBoolean) getBoolean = nullptr;
    decltype(&ippGetString) getString = nullptr;
    decltype(&cupsUser) user = nullptr;
    decltype(&cupsLastError) lastError = nullptr;
};

inline constexpr char CupsLibraryName[] = "libcups.so.2";

// The entry points; null when the CUPS library cannot be loaded.
const CupsApi* cupsApi();
