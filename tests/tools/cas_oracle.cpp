// The CAS library's own answers for the CAS view's tests, straight from the library: each line of
// standard input is one case, run in a fresh context with calculator mode -38; one answer line each.
//   eval S F TEXT   parse, evaluate at level 25, then as the CAS view's setting S (0-3) or, with
//                   F = 1, the approximation: "input<TAB>result" in the library's text form
//   step NAME TEXT  TEXT evaluated, then NAME (approx, exact, simplify) applied as a call:
//                   "call<TAB>result"
//   parse TEXT      "ok", or "error COLUMN<TAB>TOKEN" as the parser reports them
//   print TEXT      what the evaluation printed, with \n and \f written as those two characters
#include <giac/config.h>
#include <giac/giac.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int CALC_MODE = -38;
constexpr int LEVEL = 25;

giac::context* Fresh() {
  auto* ctx = new giac::context;
  giac::calc_mode(CALC_MODE, ctx);
  return ctx;
}

giac::gen Eval(const giac::gen& g, giac::context* ctx) { return giac::protecteval(g, LEVEL, ctx); }

// The call of the library's function of that name on g.
giac::gen Call(const char* name, const giac::gen& g, giac::context* ctx) {
  giac::gen f(name, ctx);
  return giac::symbolic(*f._FUNCptr, g);
}

giac::gen Apply(const char* name, const giac::gen& g, giac::context* ctx) { return Eval(Call(name, g, ctx), ctx); }

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\f') out += "\\f";
    else out += c;
  }
  return out;
}

}  // namespace

int main() {
  std::ostringstream quiet;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    giac::context* ctx = Fresh();
    giac::logptr(&quiet, ctx);
    if (command == "eval") {
      int simplify = 0, shifted = 0;
      words >> simplify >> shifted;
      std::string text;
      std::getline(words >> std::ws, text);
      giac::gen input(text, ctx);
      giac::gen result = Eval(input, ctx);
      if (shifted) {
        result = Apply("approx", result, ctx);
      } else if (simplify == 1 || simplify == 2) {
        result = Apply("ratnormal", result, ctx);
        if (simplify == 2) result = Apply("simplify", result, ctx);
      }
      std::cout << input.print(ctx) << '\t' << result.print(ctx) << '\n';
    } else if (command == "step") {
      std::string name, text;
      words >> name;
      std::getline(words >> std::ws, text);
      giac::gen entry = Eval(giac::gen(text, ctx), ctx);
      giac::gen call = Call(name.c_str(), entry, ctx);
      std::cout << call.print(ctx) << '\t' << Eval(call, ctx).print(ctx) << '\n';
    } else if (command == "parse") {
      std::string text;
      std::getline(words >> std::ws, text);
      giac::first_error_line(0, ctx);
      giac::gen g(text, ctx);
      if (giac::first_error_line(ctx) == 0)
        std::cout << "ok\n";
      else
        std::cout << "error " << giac::lexer_column_number(ctx) << '\t' << giac::error_token_name(ctx) << '\n';
    } else if (command == "print") {
      std::string text;
      std::getline(words >> std::ws, text);
      std::ostringstream printed;
      giac::logptr(&printed, ctx);
      giac::logptr(&printed, giac::context0);
      Eval(giac::gen(text, ctx), ctx);
      giac::logptr(&quiet, giac::context0);
      std::cout << Escaped(printed.str()) << '\n';
    } else {
      std::cout << "?\n";
    }
    std::cout.flush();
    delete ctx;
  }
  return 0;
}
