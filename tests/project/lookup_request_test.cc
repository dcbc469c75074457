// Lookup requests built from the text around the cursor: which word, which kinds, which case.

#include "project/lookup_request.h"

#include <gtest/gtest.h>

#include "lookup_fixture.h"

namespace codalith {
namespace {

// A name is case sensitive once it has any capital letter, even a single "X"; lowercase names,
// with or without underscores, are not.
TEST(LookupRequest, NamesAskForTheirOwnCaseWhenMixedOrAllCapitals) {
  const struct {
    const char* name;
    bool caseSensitive;
  } cases[] = {
      {"foo", false}, {"x", false},     {"foo_bar", false}, {"Foo", true},
      {"FOO", true},  {"fooBar", true}, {"MAX_PATH", true}, {"X", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCaseSensitiveName(c.name), c.caseSensitive) << c.name;
}

class LookupRequestTest : public LookupTest {};

TEST_F(LookupRequestTest, TheTextAfterTheWordChoosesTheKinds) {
  const struct {
    const char* line;
    uint32_t column;
    const char* name;
    uint32_t search;
    uint32_t preferred;
    const char* qualifier;  // nullptr: none
  } cases[] = {
      {"  count = 1;", 4, "count", kAllTypesMask, kAllTypesMask, nullptr},
      {"  run(1);", 3, "run", kCallMask, kCallPreferred, nullptr},
      {"  run  (1);", 2, "run", kCallMask, kCallPreferred, nullptr},
      {"  s.x = 1;", 2, "s", kCallMask, kMemberAccessPreferred, nullptr},
      {"  p->x = 1;", 2, "p", kCallMask, kMemberAccessPreferred, nullptr},
      {"  p->x = 1;", 5, "x", kAllTypesMask, kAllTypesMask, "p"},
      {"  Shape::Area();", 4, "Shape", kClassMask, kClassMask, nullptr},
      {"  Shape::Area();", 9, "Area", kCallMask, kCallPreferred, "Shape"},
      {"  total ", 7, "total", kAllTypesMask, kAllTypesMask, nullptr},  // just after the word
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case uses a file of its own, and its windows are destroyed at the end of the loop.
    DocumentWindow* w = Open(std::string(c.line) + "\n", "req" + std::to_string(++n) + ".c");
    Caret(w, 0, c.column);
    LookupRequest r;
    ASSERT_TRUE(BuildLookupRequest(*w, false, &r));
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.searchMask, c.search);
    EXPECT_EQ(r.preferredMask, c.preferred);
    EXPECT_TRUE(r.wholeName);
    EXPECT_FALSE(r.includeFile);
    if (c.qualifier) {
      ASSERT_TRUE(r.qualifier);
      EXPECT_EQ(r.qualifier->name, c.qualifier);
    } else {
      EXPECT_FALSE(r.qualifier);
    }
    app().windows.DestroyAll();
  }
}

TEST_F(LookupRequestTest, SelectionIncludeLinesAndBlankText) {
  DocumentWindow* w = Open("  #include \"sys/Types.h\"\nint alpha, beta;\n   \n", "sel.c");
  LookupRequest r;
  Caret(w, 0, 5);
  ASSERT_TRUE(BuildLookupRequest(*w, false, &r));
  // The caret is on an include line, so the request asks for a file.
  EXPECT_TRUE(r.includeFile);
  EXPECT_EQ(r.name, "Types.h");  // the file's own name, its folders left out
  // "Types.h" has a capital letter but does not ask for case, so include names follow another rule
  // than symbol names.
  EXPECT_FALSE(r.caseSensitive);

  Sel(w, 1, 4, 1, 7);  // "alp" of alpha: the selection is the name, not the word
  ASSERT_TRUE(BuildLookupRequest(*w, true, &r));
  EXPECT_EQ(r.name, "alp");

  // beta spans columns 11 to 15 of "int alpha, beta;".
  Caret(w, 1, 12);  // inside beta; with select the word becomes the selection
  ASSERT_TRUE(BuildLookupRequest(*w, true, &r));
  EXPECT_EQ(r.name, "beta");
  EXPECT_EQ(w->selection.range.ichFirst, 11u);
  EXPECT_EQ(w->selection.range.ichLim, 15u);

  Caret(w, 2, 1);
  // A line of spaces gives no word, so no request is built.
  EXPECT_FALSE(BuildLookupRequest(*w, false, &r));
}

}  // namespace
}  // namespace codalith
