// Writing to a file descriptor of the machine underneath, for every layer of the platform.
#pragma once

#include <string_view>

namespace platform {

// Writes all bytes to the descriptor, retrying after interruptions; false on failure.
bool write_all(int fd, std::string_view bytes);

}  // namespace platform
