#pragma once
// Running one case of a test in a child process with a watchdog and a cap on
// its memory, so that a crash, a hang or a runaway use of memory fails that
// case alone, and says which.
#include <QString>
#include <functional>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// What a case returns: empty when all went as expected, else what went wrong.
using Check = std::function<QString()>;

// Runs check in a child process: at most `seconds` of time and, outside
// sanitizer builds (their shadow memory reserves terabytes), 2 GB of written
// memory beyond what the test already has. Returns what check returned, or
// what became of the child.
QString isolated(const Check& check, unsigned seconds = 120);
