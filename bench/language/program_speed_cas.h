// The CAS library's own interpreter on the programs of the program-speed benchmark, behind a
// header free of the library's, so that only program_speed_cas.cpp includes them.
#pragma once

#include <cstdint>

namespace benchcas {

// Defines the benchmark functions in the library's language (once per process).
void DefinePrograms();
// Seconds taken by one call of the function of that name on n; *value gets its result as an
// integer (or −1 when it is none).
double TimeCall(const char* function, int64_t n, int64_t* value);

}  // namespace benchcas
