#pragma once
// What the toolkit asks of the process itself: start another program, end at once. With the file services
// (files.h), the one place outside src/backends that calls the C library's process functions
// (scripts/check-boundary).

#include <string>

namespace platform {

// A program of that name is on PATH and executable.
bool programOnPath(const char* program);

// Runs program with one argument, no shell in between, in a grandchild: the caller neither waits for it nor
// leaves a zombie behind.
void startDetached(const char* program, const std::string& argument);

// Ends the process with code at once: no destructors, no handlers registered with atexit.
[[noreturn]] void endProcessNow(int code);

}  // namespace platform
