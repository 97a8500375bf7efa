#pragma once

#include <cstddef>

namespace testsupport {

// Heap allocations (operator new calls) made by the test binary so far; tests compare two readings.
size_t Allocations();

}  // namespace testsupport
