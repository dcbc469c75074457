// Save All and Save All Quietly over a mix of buffers: which are saved, which are asked about
// and in what order, which window ends in front; and the idle step that saves quietly while
// the program is in the background.

#include <optional>
#include <string>
#include <vector>

#include "base/options.h"
#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "editor/editing_fixture.h"
#include "editor/file_commands.h"

namespace codalith {
namespace {

enum Buf { kNamed, kClip, kDiscard, kFresh };

class SaveAllTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    app().dirs.startup = dir_.path();
    w_[kNamed] = Window(Opened("named.txt"));
    w_[kClip] = Window(Opened("clip.txt"), kBufHasSource);
    w_[kDiscard] = Window(Opened("discard.txt"), kBufDiscard);
    w_[kFresh] = Window(NewFile(dir_.File("New0001.txt")));
  }
  // A file opened as the program opens files.
  FileBuffer* Opened(const std::string& name) {
    testing::WriteFileBytes(dir_.File(name), "text\n");
    return OpenFileBuffer(dir_.File(name), CurrentFileOptions(app()), MissingFile::Report).buffer;
  }
  DocumentWindow* Window(FileBuffer* b, uint32_t flags = 0) {
    b->flags |= kBufDirty | flags;
    return app().windows.Create(*b);
  }
  bool Saved(Buf b) const { return !(w_[b]->Buffer().flags & kBufDirty); }
  std::string Asked(Buf b) const {
    return "question: Save changes to " + w_[b]->Buffer().name + "?";
  }
  std::vector<std::string> Questions() const {
    std::vector<std::string> out;
    for (const std::string& l : fx_->frontend.lines)
      if (l.rfind("question: ", 0) == 0 || l.rfind("prompt: ", 0) == 0) out.push_back(l);
    return out;
  }

  DocumentWindow* w_[4] = {};
};

TEST_F(SaveAllTest, SavesOrAsksAsTheCommandAndTheOptionSay) {
  const std::string saveAs = "prompt: Save As: File name:";
  const struct {
    const char* what;
    CommandNumber command;
    bool withoutQuery;  // "Save All command will query on each file" off
    Buf current;
    std::vector<AlertButton> buttons;
    std::vector<std::string> asked;  // "named", "fresh" (the questions) and "save as", in order
    bool namedSaved, freshSaved, ok;
    Buf front;  // the current window afterwards
  } cases[] = {
      {"quietly: files with a name only, without a word",
       kCmdSaveAllQuietly,
       false,
       kClip,
       {},
       {},
       true,
       false,
       true,
       kClip},
      {"asks about each, from the current one on",
       kCmdSaveAll,
       false,
       kClip,
       {AlertButton::No, AlertButton::Yes},
       {"named", "fresh", "save as"},
       false,
       true,
       true,
       kFresh},
      {"starts at the current buffer",
       kCmdSaveAll,
       false,
       kFresh,
       {AlertButton::Yes, AlertButton::No},
       {"fresh", "save as", "named"},
       false,
       true,
       true,
       kNamed},
      {"without the query only new files are asked about; Cancel stops",
       kCmdSaveAll,
       true,
       kClip,
       {AlertButton::Cancel},
       {"fresh"},
       true,
       false,
       false,
       kFresh},
  };
  int saved = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (DocumentWindow* w : w_) w->Buffer().flags |= kBufDirty;
    const std::string newName = dir_.File("saved" + std::to_string(saved) + ".txt");
    fx_->frontend.lines.clear();
    fx_->frontend.answers.assign(c.buttons.begin(), c.buttons.end());
    fx_->frontend.promptAnswers = {std::optional<std::string>(newName)};
    app().options.word &= ~(1u << 3);
    if (c.withoutQuery) app().options.word |= 1u << 3;
    app().windows.Activate(w_[c.current]);
    std::vector<std::string> asked;
    for (const std::string& a : c.asked)
      asked.push_back(a == "named" ? Asked(kNamed) : a == "fresh" ? Asked(kFresh) : saveAs);

    EXPECT_EQ(Run(c.command), c.ok);
    EXPECT_EQ(Questions(), asked);
    EXPECT_EQ(Saved(kNamed), c.namedSaved);
    EXPECT_EQ(Saved(kFresh), c.freshSaved);
    EXPECT_FALSE(Saved(kClip) || Saved(kDiscard)) << "clips and discarded buffers are left alone";
    EXPECT_EQ(app().windows.current(), w_[c.front]);
    if (Saved(kFresh)) {
      // It became the file it was saved as; the next case gets a new file again.
      EXPECT_EQ(w_[kFresh]->Buffer().name, newName);
      ++saved;
      CloseFileBuffer(w_[kFresh]->Buffer(), CloseQuestion::DontAsk, CurrentFileOptions(app()),
                      MakeFileCloseHooks(app()));
      w_[kFresh] = Window(NewFile(dir_.File("New0001.txt")));
    }
  }
}

TEST_F(SaveAllTest, IdleWorkSavesQuietlyWhileInTheBackgroundAndStillSleeps) {
  app().state = AppState::Running;
  app().windows.Activate(w_[kNamed]);
  const struct {
    bool active, option, saved;
  } cases[] = {{true, true, false}, {false, false, false}, {false, true, true}};
  for (const auto& c : cases) {
    w_[kNamed]->Buffer().flags |= kBufDirty;
    frontend().active = c.active;
    app().options.word &= ~opt::kSaveAllOnDeactivate;
    if (c.option) app().options.word |= opt::kSaveAllOnDeactivate;
    fx_->clock.Advance(2000);
    app().loop->RunIdleWork();
    EXPECT_EQ(Saved(kNamed), c.saved) << "active " << c.active << ", option " << c.option;
  }
  EXPECT_TRUE(Questions().empty()) << "the new file is skipped without a word";

  // The save is idle work, not input: after a second of quiet the loop sleeps on its timer.
  w_[kNamed]->Buffer().flags |= kBufDirty;
  app().lastInputMs = app().lastActionMs = fx_->clock.NowMs();
  for (int pass = 0; pass < 50 && frontend().lastWaitMs != MainLoop::kTimerMs; ++pass)
    ASSERT_TRUE(app().loop->Pass());
  EXPECT_TRUE(Saved(kNamed));
  EXPECT_EQ(frontend().lastWaitMs, MainLoop::kTimerMs);
}

// Exit asks to save; when the save the user said Yes to fails, the exit stops there: nothing is
// closed, the buffer stays modified, and the message says why.
TEST_F(SaveAllTest, ExitStopsWhenTheSaveItAskedForFails) {
  for (Buf other : {kClip, kDiscard, kFresh}) w_[other]->Buffer().flags &= ~kBufDirty;
  FaultyFileSystem faulty;
  faulty.DiskFullAfter(0);
  SetFileSystem(&faulty);
  fx_->frontend.answers.push_back(AlertButton::Yes);
  const size_t buffers = AllFileBuffers().size();
  const std::string path = w_[kNamed]->Buffer().name;
  EXPECT_FALSE(CloseSession(app()));
  SetFileSystem(nullptr);
  EXPECT_EQ(AllFileBuffers().size(), buffers);
  ASSERT_EQ(app().windows.byCreation().size(), 4u);
  EXPECT_FALSE(Saved(kNamed));
  EXPECT_EQ(Questions(), std::vector<std::string>{Asked(kNamed)});
  EXPECT_EQ(fx_->frontend.lines.back(),
            "error: " + Format(kMsgSaveError, path, "No space left on the disk"));
  // Healed, the same exit questions save the file and close everything.
  fx_->frontend.answers = {AlertButton::Yes};
  EXPECT_TRUE(CloseSession(app()));
  EXPECT_EQ(testing::ReadFileBytes(path), "text\n");
  EXPECT_TRUE(app().windows.byCreation().empty());
}

}  // namespace
}  // namespace codalith
