#include "database/Errors.h"

namespace zindra {

__attribute__((noinline)) Error::Error(const char* kind, const std::string& message)
    : std::runtime_error(message)
    , kind_(kind)
    , address_(__builtin_extract_return_addr(__builtin_return_address(0)))
{
}

FileOpenError::FileOpenError(const std::string& path)
    : Error("FileOpenError", "Cannot open file " + path) {}

LoadStreamError::LoadStreamError()
    : Error("LoadStreamError", "Failed to Load Stream") {}

FileCreateError::FileCreateError(const std::string& path)
    : Error("FileCreateError", "Cannot create file " + path) {}

StreamWriteError::StreamWriteError()
    : Error("StreamWriteError", "Stream write error") {}

InvalidEntryError::InvalidEntryError(const std::string& message)
    : Error("InvalidEntryError", message) {}

} // namespace zindra
