// The Geometry app installed and current over a fresh flash folder, with the language's, the app
// variables' and the CAS bridge's services; each test starts on an empty figure and ends with its
// CAS variables purged and every 16- and 64-byte block given back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geometryapp.h"
#include "apps/geometry/geometrystate.h"
#include "appvars_fixture.h"
#include "core/stringutil.h"
#include "language/cas/casbridge.h"
#include "language/cas/casgeometry.h"

namespace geotest {

using geometry::CasRef;
using geometry::GeometryState;

class GeoTest : public appvarstest::AppVarsTest {
 protected:
  void SetUp() override {
    InstallAppsStartup();
    geometry::InstallGeometryApp();
    AppVarsTest::SetUp();
    if (HasFatalFailure()) return;
    CasClaimCurrentThread();
    InstallCasBridge();
    app_ = MakeCurrent(u"Geometry");
    ASSERT_NE(app_, nullptr);
    s_ = geometry::StateOf(app_);
    ASSERT_NE(s_, nullptr);
    start_ = GetValuePoolCounts();
  }
  void TearDown() override {
    CasPurgeVariables();
    AppVarsTest::TearDown();
  }


 public:
  // CAS text parsed and evaluated (a new copy); the test fails when it does not parse.
  static void* Cas(const std::u16string& text) {
    uint8_t code = 0;
    void* v = CasEvaluateToCopy(text.c_str(), nullptr, &code);
    EXPECT_NE(v, nullptr) << Narrow(text) << " code " << int(code);
    return v;
  }
  // The unevaluated sto(expression, name) of CAS text for the expression.
  static void* Sto(const std::u16string& expression, const char* name) {
    uint8_t code = 0;
    std::u16string quoted = u"quote(" + expression + u")";
    CasRef e(CasEvaluateToCopy(quoted.c_str(), nullptr, &code));
    CasRef n(CasGeoIdentifier(name));
    return CasGeoMakeSto(e.get(), n.get());
  }

 protected:
  void Add(const std::u16string& expression, const char* name) {
    CasRef d(Sto(expression, name));
    ASSERT_TRUE(d) << name;
    geometry::GeoAppendDefinition(s_, d.get(), true);
  }

 public:
  // The printout of a CAS copy (its own copy released when owned).
  static std::string Text(const void* cas) {
    char16_t* t = CasValueText(cas);
    std::string out = t ? Narrow(t) : "(null)";
    MemFree(t);
    return out;
  }
  static std::string TextOwned(void* cas) {
    CasRef held(cas);
    return Text(held.get());
  }

 protected:
  std::string ValueText(const char* name) { return TextOwned(geometry::GeoValueByName(s_, name)); }
  // The names the definitions assign, in order.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int32_t i = 0, n = geometry::GeoCount(s_->definitions); i < n; ++i) {
      CasRef d(CasVectorElement(s_->definitions, i));
      CasRef name(CasGeoPart(d.get(), 1));
      char buffer[64];
      out.push_back(CasGeoNameOf(name.get(), buffer, sizeof buffer) >= 0 ? buffer : "?");
    }
    return out;
  }
  static std::string Narrow(const std::u16string& s) { return appvarstest::Narrow(s); }

  CAppInstance* app_ = nullptr;
  GeometryState* s_ = nullptr;
};

}  // namespace geotest
