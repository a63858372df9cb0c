// Saving the feature tree of the exam configuration screen into the edited configuration, the
// saved "testmodes" against the independent builder, and the closing of the screen.
#include <deque>

#include "core/eventloop/corelinks.h"
#include "exammode_fixture.h"
#include "ui/tree/treeitem.h"

namespace coretest {
namespace {

int g_closed = 0;

class ExamTreeSaveTest : public ExamModeTest {
 protected:
  void TearDown() override {
    InstallCoreLinks(CoreLinks{});
    ExamModeTest::TearDown();
  }
  // A tree item linked by hand: the window system's item operations are not part of the core.
  TreeItem* Item(TreeItem* parent, int16_t id, int32_t state) {
    TreeItem& item = items_.emplace_back();
    item.id = id;
    item.flags = TREE_ITEM_COLLAPSED;
    if (state >= 0) item.flags |= static_cast<uint8_t>(TREE_ITEM_HAS_CHECK | (state << TREE_ITEM_CHECK_SHIFT));
    item.parent = parent;
    if (parent) {
      TreeItem** link = &parent->firstChild;
      TreeItem* last = nullptr;
      while (*link) {
        last = *link;
        link = &(*link)->nextSibling;
      }
      *link = &item;
      item.previousSibling = last;
    }
    return &item;
  }
  std::deque<TreeItem> items_;
};

TEST_F(ExamTreeSaveTest, CheckedSetsUncheckedClearsMixedAndGroupsLeaveAlone) {
  ASSERT_NE(AppendExamConfig(core_.get(), MakeConfig(u"Default Exam", u"", 0, 0, {1, 3})), nullptr);
  ASSERT_NE(AppendExamConfig(core_.get(), MakeConfig(u"Klausur", u"pw", 120, 0x05, {0, 3, 5, 40, 100, 200})), nullptr);
  ExamConfigForm form;
  form.configuration = 1;

  TreeItem* root = Item(nullptr, -1, TREE_NO_CHECK_BOX);
  TreeItem* system = Item(root, 0, TREE_NO_CHECK_BOX);  // "System Apps" has no check box: bit 0 kept
  TreeItem* app = Item(system, 40, TREE_UNCHECKED);
  Item(app, 41, TREE_CHECKED);
  Item(root, 1, TREE_CHECKED);
  Item(root, 2, TREE_UNCHECKED);
  Item(root, 3, TREE_UNCHECKED);
  Item(root, 5, TREE_MIXED);  // set, kept
  Item(root, 6, TREE_MIXED);  // clear, kept
  TreeItem* maths = Item(root, -2, TREE_NO_CHECK_BOX);
  maths->flags |= TREE_CHECKED << TREE_ITEM_CHECK_SHIFT;  // a group's recomputed state is not stored
  TreeItem* category = Item(maths, -17, TREE_CHECKED);
  Item(category, 100, TREE_UNCHECKED);
  Item(category, 671, TREE_CHECKED);
  Item(Item(maths, -11, TREE_MIXED), 31, TREE_CHECKED);
  Item(root, 672, TREE_CHECKED);  // beyond the feature bits: nothing to store

  g_closed = 0;
  CoreLinks links;
  links.closeExamConfigTree = [] { ++g_closed; };
  InstallCoreLinks(links);
  ExamConfigSave(&form, root);
  EXPECT_EQ(g_closed, 1);

  ExamConfig expected = MakeConfig(u"Klausur", u"pw", 120, 0x05, {0, 1, 5, 31, 41, 200, 671});
  const ExamConfig* saved = GetExamConfig(core_.get(), 1);
  for (uint32_t n = 0; n < EXAM_FEATURE_BITS; ++n) EXPECT_EQ(ConfigBit(*saved, n), ConfigBit(expected, n)) << n;
  // The other configuration is not the edited one.
  const ExamConfig* other = GetExamConfig(core_.get(), 0);
  for (uint32_t n = 0; n < EXAM_FEATURE_BITS; ++n) EXPECT_EQ(ConfigBit(*other, n), n == 1 || n == 3) << n;

  auto file = Oracle({
      "config Default Exam||0|0|1,3",
      "config Klausur|pw|120|5|0,1,5,31,41,200,671",
      "file",
  });
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(TestModesBytes(), file[0]);
}

TEST_F(ExamTreeSaveTest, WithoutAScreenToCloseOrATreeTheFileIsStillSaved) {
  ASSERT_NE(AppendExamConfig(core_.get(), MakeConfig(u"Default Exam", u"", 30, 0, {7})), nullptr);
  ExamConfigForm form;
  TreeItem* root = Item(nullptr, -1, TREE_NO_CHECK_BOX);
  Item(root, 7, TREE_UNCHECKED);
  Item(root, 8, TREE_CHECKED);
  ExamConfigSave(&form, root);  // no close entry installed
  EXPECT_EQ(TestModesBytes(), Oracle({"config Default Exam||30|0|8", "file"}).at(0));

  // No tree, or a form whose selection is gone: the configurations are saved unchanged.
  ExamConfigSave(&form, nullptr);
  form.configuration = 5;
  ExamConfigSave(&form, root->firstChild);
  EXPECT_EQ(TestModesBytes(), Oracle({"config Default Exam||30|0|8", "file"}).at(0));
}

}  // namespace
}  // namespace coretest
