#pragma once
// What the toolkit asks of the process itself: start another program, end at once. With the file services
// (files.h), the one place outside src/backends that calls the C library's process functions
// (scripts/check-boundary).

#include <string>
#include <vector>

namespace platform {

// A program of that name is on PATH and executable.
bool programOnPath(const char* program);

// Runs program with one argument, no shell in between, in a grandchild: the caller neither waits for it nor
// leaves a zombie behind.
void startDetached(const char* program, const std::string& argument);

// Sets a variable of this program's own in the environment, unless the user set it: called before any
// thread starts, since the C library's getenv on another thread may read the environment while setenv
// moves it. The programs this one starts do not inherit it (childEnvironment).
void setOwnVariable(const char* name, const char* value);
// The environment for a program this one starts: the process's, less the variables of setOwnVariable. The
// pointers stay good while the environment does not change (it does not once threads run).
std::vector<char*> childEnvironment();

// Ends the process with code at once: no destructors, no handlers registered with atexit.
[[noreturn]] void endProcessNow(int code);

}  // namespace platform
