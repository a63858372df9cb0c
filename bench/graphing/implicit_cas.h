// The CAS library's own implicit plotter on a relation and a window, behind a header free of the
// library's, so that only implicit_cas.cpp includes them.
#pragma once

#include <string>

namespace benchcas {

// Seconds taken by one call of the library's plotter on the command (its text, e.g.
// "plotimplicit(x^2+y^2=1,x=-1..1,y=-1..1)"); *pieces gets the size of the answer's outer list
// (0 when it is no list) so that a refused command shows.
double TimePlot(const std::string& command, int* pieces);

}  // namespace benchcas
