#pragma once

#include <stdexcept>
#include <string>

namespace vxstamp {

// What stops a document from being stamped, with the interface's error code (VXSTAMP_ERR_*).
struct Failure : std::runtime_error {
    Failure(int code, const std::string& what)
        : std::runtime_error(what)
        , code(code)
    {
    }
    int code;
};

} // namespace vxstamp
