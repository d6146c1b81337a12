// What the fuzz targets share: a failed expectation is a finding, reported
// with its reason and the stack (abort), like the sanitizers' own.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ZQ_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
