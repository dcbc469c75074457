// Window lists are records: a test makes one, uses it and throws it away, and two lists never
// see each other's windows.

#include "view/window_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "buffers/line_store_fixture.h"

namespace codalith {
namespace {

using WindowListTest = LineStoreTest;

TEST_F(WindowListTest, ListsAreIndependentAndStopFollowingEditsWhenGone) {
  FileBuffer* b = Load("0\n1\n2\n3\n");
  WindowList kept;
  DocumentWindow* k = kept.Create(*b);
  k->selection.range.SetCaret(3, 0);
  {
    auto gone = std::make_unique<WindowList>();
    DocumentWindow* g = gone->Create(*b);
    EXPECT_EQ(g->id, k->id) << "ids are the list's own";
    EXPECT_EQ(kept.Find(g->id), k);
    EXPECT_EQ(kept.current(), k);
    EXPECT_EQ(gone->current(), g);
    EXPECT_EQ(kept.OfBuffer(*b), std::vector<DocumentWindow*>{k});
  }
  // The list that went away no longer listens: the edit reaches only the kept window.
  ASSERT_TRUE(InsertLine(*b, 0, "new"));
  EXPECT_EQ(k->selection.range.lnFirst, 4);
}

TEST_F(WindowListTest, ActivationOrderAnchorsAndTheContextWindow) {
  FileBuffer* b = Load("alpha\nbeta\n");
  WindowList list;
  DocumentWindow* a = list.Create(*b);
  DocumentWindow* context = list.Create(*b, WindowRole::Context);
  EXPECT_EQ(list.current(), a) << "the context window never becomes current";
  list.Activate(context);
  EXPECT_EQ(list.current(), a);
  EXPECT_EQ(list.documentCount(), 1);

  DocumentWindow* c = list.Create(*b);
  EXPECT_EQ(list.current(), c);
  a->selection.range.Set(1, 1, 1, 3);
  a->anchor = {0, 0};
  list.Activate(a);
  EXPECT_EQ(list.current(), a);
  EXPECT_EQ(a->anchor.line, 1) << "a window made current extends from its selection's start";
  EXPECT_EQ(a->anchor.index, 1u);
  const WindowId id = a->id;
  list.Destroy(a);
  EXPECT_EQ(list.current(), c);
  EXPECT_EQ(list.Find(id), nullptr);
}

}  // namespace
}  // namespace codalith
