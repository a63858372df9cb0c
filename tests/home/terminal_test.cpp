// The Terminal's line store, as program and CAS output fill it.
#include <gtest/gtest.h>

#include <string>

#include "core/startup/startupservices.h"
#include "home/commandline.h"
#include "home/terminal.h"

namespace {

TEST(Terminal, LinesOfAtMost255UnitsAndClear) {
  CTerminal t(nullptr);
  EXPECT_TRUE(t.Hidden());
  std::u16string units;
  for (int i = 0; i < 600; ++i) units.push_back(static_cast<char16_t>(u'a' + i % 26));
  for (char16_t u : units) t.AppendChar(u);
  EXPECT_FALSE(t.Hidden());
  // A pending line moves into the store only when the next unit would pass 255.
  ASSERT_EQ(t.Lines().size(), 2u);
  EXPECT_EQ(t.Lines()[0], units.substr(0, 255));
  EXPECT_EQ(t.Lines()[1], units.substr(255, 255));
  EXPECT_EQ(t.PendingLine(), units.substr(510));
  EXPECT_EQ(t.LineCount(), 2);
  t.AppendText(u"ok", 1, 1);
  EXPECT_EQ(t.PendingLine(), units.substr(510) + u"ok\n");
  // Clear empties the pending line and resets the scroll state; the store stays.
  t.Clear();
  EXPECT_EQ(t.PendingLine(), u"");
  EXPECT_EQ(t.ScrollWord(0), 1);
  EXPECT_EQ(t.ScrollWord(1), 0);
  EXPECT_EQ(t.Lines().size(), 2u);
}

TEST(Terminal, HomeFillsTheOutputEntries) {
  StartupServices saved = Startup();
  InstallHomeStartup();
  CTerminal t(nullptr);
  const StartupServices& s = Startup();
  ASSERT_NE(s.terminalAppendChar, nullptr);
  ASSERT_NE(s.terminalClear, nullptr);
  s.terminalAppendChar(&t, u'é');
  EXPECT_EQ(t.PendingLine(), u"é");
  s.terminalClear(&t);
  EXPECT_EQ(t.PendingLine(), u"");
  s.terminalAppendChar(nullptr, u'x');  // no terminal yet: nothing happens
  *MutableStartupServices() = saved;
}

}  // namespace
