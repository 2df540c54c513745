// A property that does not hold ends the run with its text, so libFuzzer keeps the input
// that broke it as a crash file.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : ::fuzz_property_failed(#condition, __FILE__, __LINE__))

[[noreturn]] inline void fuzz_property_failed(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::abort();
}
