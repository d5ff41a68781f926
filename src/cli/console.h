// SPDX-License-Identifier: MIT
// Standard output and error for a command whose exit status must never lie:
// every write is checked, and a failed one turns success into failure.
#ifndef DDS_CLI_CONSOLE_H_
#define DDS_CLI_CONSOLE_H_

#include <optional>
#include <string>
#include <string_view>

namespace console {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later can take their place. Standard output and
// error are opened read-only, so that writing to them still fails. Call first.
void OpenMissingStandardStreams();

// Whether standard output or error can be written at all: open, not
// read-only (as OpenMissingStandardStreams leaves a closed one), and not a
// pipe whose reader has gone. A run that must tell what it did asks before
// it does anything.
bool OutWritable();
bool ErrWritable();

// Writes all of `text` to standard output or standard error, unbuffered.
// A failure is remembered for Finish; it never throws.
void Out(std::string_view text);
void Err(std::string_view text);

// The system's text of the first write that failed since the start or the
// last Failure, and forgets it, so that Finish does not tell it again; none
// while no write has failed.
std::optional<std::string> TakeFailure();

// Whether a write has failed, and not been taken by TakeFailure.
bool Failed();

// The status to exit with: `status`, unless a write failed, in which case
// "<program>: error: cannot write the output: <system text>" goes to
// standard error if it can, and the status is 1.
int Finish(std::string_view program, int status);

}  // namespace console

#endif  // DDS_CLI_CONSOLE_H_
