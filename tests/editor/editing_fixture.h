#pragma once
// A line store, an application record with editing registered, and helpers to open a window
// on a text, set its selection and read the text back.

#include <memory>
#include <string>

#include "base/command_numbers.h"
#include "buffers/line_store_fixture.h"
#include "core/app_fixture.h"
#include "core/command_dispatch.h"
#include "editor/editing_commands.h"
#include "editor/typing.h"
#include "platform/file_io.h"
#include "test_support.h"
#include "view/document_window.h"
#include "view/edit_options.h"

namespace codalith {

class EditingTest : public LineStoreTest {
 protected:
  void SetUp() override {
    LineStoreTest::SetUp();
    fx_ = std::make_unique<testing::AppFixture>();
    fx_->app.specialBuffers = special_;
    RegisterEditing(fx_->app);
    SetOptions(kDocAutoIndent | kDocEnterNewLine, 4);
  }
  void TearDown() override {
    EndTyping(app().typing);  // closes the run's edit before the line store goes
    fx_.reset();
    LineStoreTest::TearDown();
  }

  void SetOptions(uint32_t flags, int32_t tabWidth, int32_t margin = 80) {
    app().windows.SetOptionsProvider([=](const FileBuffer&) {
      DocumentOptions o;
      o.flags = flags;
      o.tabWidth = tabWidth;
      o.marginWidth = margin;
      return o;
    });
  }
  DocumentWindow* Open(const std::string& text, const std::string& name = "f.txt") {
    FileBuffer* b = Load(text, name);
    return app().windows.Create(*b);
  }
  // A file of the test's folder holding `bytes` (its full path), and a file's bytes.
  std::string Write(const std::string& name, const std::string& bytes) {
    testing::WriteFileBytes(dir_.File(name), bytes);
    return dir_.File(name);
  }
  std::string Read(const std::string& name) {
    std::string bytes;
    EXPECT_EQ(ReadFileContents(dir_.File(name), &bytes), 0);
    return bytes;
  }
  static void Sel(DocumentWindow* w, int32_t l1, uint32_t i1, int32_t l2, uint32_t i2) {
    w->selection.flags &= ~kSelColumn;
    w->selection.range.Set(l1, i1, l2, i2);
    w->anchor = {l1, i1};
  }
  static void Caret(DocumentWindow* w, int32_t l, uint32_t i) { Sel(w, l, i, l, i); }
  static std::string Text(DocumentWindow* w) { return Saved(w->Buffer()); }
  bool Run(CommandNumber command) { return RunCommand(fx_->app, command); }
  int Beeps() const {
    int n = 0;
    for (const auto& l : fx_->frontend.lines)
      if (l.rfind("beep: 3", 0) == 0) ++n;
    return n;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& l : fx_->frontend.lines)
      if (l.rfind("error: ", 0) == 0) out.push_back(l.substr(7));
    return out;
  }
  App& app() { return fx_->app; }
  testing::TestFrontend& frontend() { return fx_->frontend; }

  std::unique_ptr<testing::AppFixture> fx_;
};

}  // namespace codalith
