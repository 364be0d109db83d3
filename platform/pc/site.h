// The call site of a DOS call, for the fixed location of its run-time error line:
// std::source_location where the standard library has it, and clang's own builtins where it
// does not (libc++ 13 of Debian's emscripten), which give the same file and line.
#pragma once

#if __has_include(<source_location>)
#include <source_location>
#else
#include <cstdint>
#endif

namespace platform {

#if __has_include(<source_location>)
using Site = std::source_location;
#else
class Site {
  public:
    // As std::source_location::current: in a default argument, the caller's file and line
    // (constexpr, not consteval: clang 14 refuses a consteval call in a default argument).
    static constexpr Site current(const char* file = __builtin_FILE(),
                                  std::uint_least32_t line = __builtin_LINE()) noexcept {
        Site site;
        site.file_ = file;
        site.line_ = line;
        return site;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }

  private:
    const char* file_ = "";
    std::uint_least32_t line_ = 0;
};
#endif

}  // namespace platform
