// The file choosers' defaults: the extension added to a bare name, the file type passed in and
// out, and the prompt that stands in for a chooser in batch runs.

#include "base/file_chooser.h"

#include <gtest/gtest.h>

#include "app/batch_frontend.h"

namespace codalith {
namespace {

TEST(FileChooser, DefaultExtensionOnlyForNamesWithoutOne) {
  const struct {
    const char* name;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"GLOBAL", "CF", "GLOBAL.CF"},
      {"GLOBAL.TXT", "CF", "GLOBAL.TXT"},
      {"/a.b/GLOBAL", "CF", "/a.b/GLOBAL.CF"},  // a dot in a folder is no extension
      {"GLOBAL", "", "GLOBAL"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithDefaultExtension(c.name, c.extension), c.expected);
}

// A front end whose chooser answers with a fixed name and file type.
class ChoosingFrontend : public BatchFrontend {
 public:
  ChoosingFrontend() : BatchFrontend(Output::Record) {}
  std::optional<FileChooserAnswer> ChooseFile(const FileChooserRequest& request) override {
    seen = request;
    return answer;
  }
  FileChooserRequest seen;
  std::optional<FileChooserAnswer> answer;
};

TEST(FileChooser, SaveAsPassesTheFileTypeInAndOut) {
  ChoosingFrontend frontend;
  frontend.answer = FileChooserAnswer{"/tmp/out", 2};
  std::string path = "/tmp/start.c";
  int type = 1;
  ASSERT_TRUE(ChooseSaveFile(frontend, "", {"A (*)", "B (*)", "C (*)"}, "txt", path, type));
  EXPECT_EQ(frontend.seen.title, "Save As");
  EXPECT_EQ(frontend.seen.filterIndex, 1);
  EXPECT_EQ(frontend.seen.path, "/tmp/start.c");
  EXPECT_EQ(path, "/tmp/out.txt");
  EXPECT_EQ(type, 2);

  frontend.answer.reset();  // cancelled: the caller's values stay
  EXPECT_FALSE(ChooseOpenFile(frontend, "", {}, "", path, true));
  EXPECT_EQ(frontend.seen.title, "Open");
  EXPECT_EQ(frontend.seen.filters, std::vector<std::string>{"All Files (*)"});
  EXPECT_EQ(path, "/tmp/out.txt");
}

TEST(FileChooser, WithoutAChooserAPromptAsksForTheName) {
  BatchFrontend frontend(BatchFrontend::Output::Record);
  frontend.promptAnswers = {"main.c"};
  std::string path;
  ASSERT_TRUE(ChooseOpenFile(frontend, "Insert File", {}, "", path, true));
  EXPECT_EQ(path, "main.c");
  EXPECT_EQ(frontend.lines, std::vector<std::string>{"prompt: Insert File: File name:"});
}

}  // namespace
}  // namespace codalith
