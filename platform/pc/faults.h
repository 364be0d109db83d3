// Fault injection for tests: ZANTO_FAIL=CALL:N makes the N-th call of one kind fail.
//
// The calls counted, and what their injected failure reports:
//   open    File::Open and File::Create: DOS error 5 (access denied)
//   read    File::Read: the stop with 100; File::ReadSome: nothing read (a count of 0)
//   write   File::Write and dos::StdoutWrite: the stop with 101 (disk full)
//   close   File::Close: the stop with 101 (the file's data could not be written out)
//   rename  dos::Rename and a Replacement's rename: DOS error 5
//   link    the hard link of a Replacement's backup: as on a file system without hard
//           links, the backup is a copy
//   alloc   dos::GetMem: the stop with 203 (heap exhausted)
// The counters belong to the process and start at 1 with its first call of each kind.
//
// For tests of what happens while a program is busy (a second editor saving the same
// level, a signal), ZANTO_STOP=CALL:N stops the process (SIGSTOP) just before the N-th call
// of CALL, or with CALL "refresh" when the retrace count reaches N (after that refresh's
// keys and shots), until it is continued (SIGCONT).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace faults {

enum class Call { Open, Read, Write, Close, Rename, Alloc, Link };

// Reads the setting (the value of ZANTO_FAIL, or nullptr when unset) and starts the counts
// afresh: an error text when it is malformed, and then no call fails.
std::optional<std::string> configure(const char* setting);

// Reads the setting of ZANTO_STOP (nullptr when unset): an error text when it is malformed,
// and then the process never stops itself.
std::optional<std::string> configure_stop(const char* setting);

// Counts one call of the kind; true when it is the one to fail. Reads ZANTO_FAIL at the
// first call when configure has not been called. Stops first when it is the one to stop at.
bool should_fail(Call call);

// The host, at each new retrace count: stops when it is the one to stop at.
void reached_refresh(std::uint64_t count);

}  // namespace faults
