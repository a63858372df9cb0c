#include "implicit_cas.h"

#include <giac/config.h>
#include <giac/giac.h>

#include <chrono>
#include <sstream>

namespace benchcas {

double TimePlot(const std::string& command, int* pieces) {
  static giac::context* context = [] {
    auto* c = new giac::context;
    // The library tells what it recognised ("Hyperbola of center …") on its log: kept out of the report.
    static std::ostringstream log;
    giac::logptr(&log, c);
    return c;
  }();
  giac::gen call(command, context);
  const auto start = std::chrono::steady_clock::now();
  giac::gen result = giac::protecteval(call, 1, context);
  const auto end = std::chrono::steady_clock::now();
  *pieces = result.type == giac::_VECT ? int(result._VECTptr->size()) : result.is_symb_of_sommet(giac::at_pnt) ? 1 : 0;
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace benchcas
