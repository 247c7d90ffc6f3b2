/*
 * Builds the module's exceptions so that each one knows where it was raised. Every derived class
 * fixes its own kind, completes its message and reads its own return address, then hands all three
 * to the protected constructor of Error, which alone stores them.
 */
#include "database/Errors.h"

// Every constructor that records an address is kept out of line, so that its
// return address is the place that raised the error, not a place in this file.
#define ZINDRA_RAISED_AT __builtin_extract_return_addr(__builtin_return_address(0))

namespace zindra {

// The address is read here, before delegating: read inside the other constructor, it would point
// back into this one.
__attribute__((noinline)) Error::Error(const char* kind, const std::string& message)
    : Error(kind, message, ZINDRA_RAISED_AT)
{
}

// The address comes in as an argument, so inlining this constructor does no harm. The kind is kept
// as a bare pointer and has to outlive the exception and its copies, as a string literal does; the
// message is copied.
Error::Error(const char* kind, const std::string& message, const void* address)
    : std::runtime_error(message)
    , kind_(kind)
    , address_(address)
{
}

__attribute__((noinline)) FileOpenError::FileOpenError(const std::string& path)
    : Error("FileOpenError", "Cannot open file " + path, ZINDRA_RAISED_AT) {}

__attribute__((noinline)) LoadStreamError::LoadStreamError()
    : Error("LoadStreamError", "Failed to Load Stream", ZINDRA_RAISED_AT) {}

__attribute__((noinline)) FileCreateError::FileCreateError(const std::string& path)
    : Error("FileCreateError", "Cannot create file " + path, ZINDRA_RAISED_AT) {}

__attribute__((noinline)) StreamWriteError::StreamWriteError()
    : Error("StreamWriteError", "Stream write error", ZINDRA_RAISED_AT) {}

__attribute__((noinline)) InvalidEntryError::InvalidEntryError(const std::string& message)
    : Error("InvalidEntryError", message, ZINDRA_RAISED_AT) {}

__attribute__((noinline)) CollectionChangedError::CollectionChangedError(const std::string& path)
    : Error("CollectionChangedError",
            "Impossibile salvare: la raccolta " + path + " è stata cambiata altrove (modificata, sostituita o "
            "cancellata) da quando questa finestra di aggiornamento l'ha letta, e salvare cancellerebbe quei "
            "cambiamenti. Non è stato scritto nulla: premere Cancel e riaprire l'aggiornamento per ripartire dalla "
            "raccolta com'è ora.",
            ZINDRA_RAISED_AT) {}

// CollectionLock::throwIfHeldElsewhere raises this with the absolute path, so the address recorded
// then lies in that function, not in its caller.
__attribute__((noinline)) CollectionBusyError::CollectionBusyError(const std::string& path)
    : Error("CollectionBusyError",
            "La raccolta " + path + " è in aggiornamento altrove: un'altra finestra di aggiornamento, forse di "
            "un'altra copia di Zindra, la tiene aperta. Chiudere quella finestra prima di aprirne un'altra.",
            ZINDRA_RAISED_AT) {}

} // namespace zindra
