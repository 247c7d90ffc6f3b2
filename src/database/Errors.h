#pragma once
// Failures of the database module. Each carries a kind (shown by the start-up
// error report), a UTF-8 message and the code address that raised it.
#include <stdexcept>
#include <string>

namespace zindra {

class Error : public std::runtime_error {
public:
    // Not inline on purpose: the return address of this constructor is the
    // place in the caller that raised the error.
    Error(const char* kind, const std::string& message);
    const char* kind() const noexcept { return kind_; }
    const void* address() const noexcept { return address_; }

protected:
    // For the kinds below, whose own out-of-line constructor takes the address
    // of the place that raised them.
    Error(const char* kind, const std::string& message, const void* address);

private:
    const char* kind_;
    const void* address_;
};

// "Cannot open file <full path>"
class FileOpenError : public Error {
public:
    explicit FileOpenError(const std::string& path);
};

// "Failed to Load Stream": the content could be read neither as rich text nor as plain text.
class LoadStreamError : public Error {
public:
    LoadStreamError();
};

// "Cannot create file <full path>"
class FileCreateError : public Error {
public:
    explicit FileCreateError(const std::string& path);
};

// "Stream write error": writing stopped short.
class StreamWriteError : public Error {
public:
    StreamWriteError();
};

// An entry that would not read back as it is (a body line holding "-!-",
// bytes that are no text). The message names the entry and the line.
class InvalidEntryError : public Error {
public:
    explicit InvalidEntryError(const std::string& message);
};

// The collection on disk is no longer the one that was read for this update
// (changed, replaced, touched or removed since): saving would throw away what
// was done to it elsewhere. Nothing was written.
class CollectionChangedError : public Error {
public:
    explicit CollectionChangedError(const std::string& path);
};

// Another update holds the collection (see CollectionLock).
class CollectionBusyError : public Error {
public:
    explicit CollectionBusyError(const std::string& path);
};

} // namespace zindra
