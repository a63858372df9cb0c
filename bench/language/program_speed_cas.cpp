// The CAS side of the program-speed benchmark: the same loops and recursion written in the CAS
// library's language and run by its interpreter in a context of their own.
#include "program_speed_cas.h"

#include <giac/config.h>
#include <giac/giac.h>

#include <chrono>
#include <string>

namespace benchcas {
namespace {

giac::context* Context() {
  static giac::context* context = new giac::context;
  return context;
}

giac::gen Run(const std::string& text) {
  giac::gen g(text, Context());
  return giac::protecteval(g, 1, Context());
}

}  // namespace

void DefinePrograms() {
  static bool defined = false;
  if (defined) return;
  defined = true;
  Run("bfor(n):={local s,i; s:=0; for(i:=1;i<=n;i++){s:=s+i*i;} return s;}");
  Run("bwhile(n):={local i,s; i:=0; s:=0; while(i<n){i:=i+1; if(irem(i,3)==0){s:=s+i;} else {s:=s-1;}} return s;}");
  Run("bfib(n):={if(n<2) return n; return bfib(n-1)+bfib(n-2);}");
  Run("f(x):={return x^2+1;}");
  Run("bcall(n):={local s,i; s:=0; for(i:=1;i<=n;i++){s:=s+f(i);} return s;}");
  Run("binline(n):={local s,i; s:=0; for(i:=1;i<=n;i++){s:=s+(i^2+1);} return s;}");
}

double TimeCall(const char* function, int64_t n, int64_t* value) {
  giac::gen call(std::string(function) + "(" + std::to_string(n) + ")", Context());
  auto start = std::chrono::steady_clock::now();
  giac::gen result = giac::protecteval(call, 1, Context());
  auto end = std::chrono::steady_clock::now();
  *value = result.type == giac::_INT_ ? result.val : -1;
  if (result.type == giac::_ZINT) *value = static_cast<int64_t>(giac::evalf_double(result, 1, Context())._DOUBLE_val);
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace benchcas
