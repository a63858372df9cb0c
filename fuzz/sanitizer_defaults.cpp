// Linked into every fuzz program, so that a bare run (libFuzzer or the smoke runner) knows the
// CAS library's known reports without any environment set: its tables allocated at load and never
// freed, and a read of a freed lexer buffer inside its syntax-error message.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgiac.so\n"; }
// The module form holds without symbolization too (symbolize=0), where a function name is unknown.
extern "C" const char* __asan_default_suppressions() {
  return "interceptor_via_fun:giac_yyerror\ninterceptor_via_lib:libgiac.so\n";
}
