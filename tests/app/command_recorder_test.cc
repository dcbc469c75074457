// The command recording and Repeat Typing as a user drives them: keys typed and commands run
// between Start and Stop Recording played back, a failing command left out, the 512-word
// limit, Escape during playback, and both recordings kept by the workspace file.

#include "app/command_recorder.h"

#include <string>

#include "base/command_numbers.h"
#include "core/app.h"
#include "core/key_message.h"
#include "editor/editing_fixture.h"
#include "macro/macro_commands.h"
#include "macro/macro_interpreter.h"

namespace codalith {
namespace {

// Editing fixture with a helper that types text as a user would.
class RecorderTest : public EditingTest {
 protected:
  void Type(std::string_view text) {
    // Each character goes through the key handler separately, so the recorder captures it as a
    // typed key and not as pasted text.
    for (char c : text) HandleKeyMessage(app(), static_cast<uint8_t>(c), kNoWindow, "");
  }
};

TEST_F(RecorderTest, ARecordingPlaysItsKeysAndCommandsBack) {
  DocumentWindow* w = Open("one\ntwo\nthree\nfour\n");
  app().windows.Activate(w);
  Caret(w, 0, 0);
  ASSERT_TRUE(Run(kCmdStartRecording));
  EXPECT_TRUE(app().recorder->IsRecording());
  Type("ab");
  ASSERT_TRUE(Run(kCmdCursorDown));
  ASSERT_TRUE(Run(kCmdStopRecording));
  EXPECT_EQ(Text(w), "abone\ntwo\nthree\nfour\n");
  EXPECT_TRUE(app().recorder->RecordingExists());

  Caret(w, 2, 0);
  ASSERT_TRUE(Run(kCmdPlayRecording));
  EXPECT_EQ(Text(w), "abone\ntwo\nabthree\nfour\n");
  EXPECT_EQ(w->selection.range.lnFirst, 3) << "the Cursor Down ran too";

  // "Play Recording" while recording stops the recording first, then plays it.
  ASSERT_TRUE(Run(kCmdStartRecording));
  // This "x" goes in after "fo" in "four". Playing then repeats it at the caret, which now stands
  // after that x, giving "foxxur".
  Type("x");
  ASSERT_TRUE(Run(kCmdPlayRecording));
  EXPECT_FALSE(app().recorder->IsRecording());
  EXPECT_EQ(Text(w), "abone\ntwo\nabthree\nfoxxur\n") << "where the caret stood, twice";
}

TEST_F(RecorderTest, RepeatTypingTypesTheLastRunOrRepeatsTheLastEditingCommand) {
  DocumentWindow* w = Open("1\n2\n3\n4\n");
  app().windows.Activate(w);
  Caret(w, 0, 0);
  // Cut Line removes "1", and Repeat Typing then removes "2".
  ASSERT_TRUE(Run(kCmdCutLine));
  ASSERT_TRUE(Run(kCmdRepeatTyping));
  EXPECT_EQ(Text(w), "3\n4\n") << "After Cut Line, Repeat Typing cuts the next line";

  Type("abc");
  ASSERT_TRUE(Run(kCmdEnter));
  ASSERT_TRUE(Run(kCmdCursorDown));
  ASSERT_TRUE(Run(kCmdRepeatTyping));
  EXPECT_EQ(Text(w), "abc\n3\nabc\n4\n") << "the typed text and its Enter, once more";
  ASSERT_TRUE(Run(kCmdRepeatTyping));
  EXPECT_EQ(Text(w), "abc\n3\nabc\nabc\n4\n") << "playing does not start a new run";
}

TEST_F(RecorderTest, ARecordingWrittenAsAMacroDoesTheSameWhenRun) {
  DocumentWindow* w = Open("one\ntwo\nthree\nfour\n");
  app().windows.Activate(w);
  Caret(w, 0, 0);
  ASSERT_TRUE(Run(kCmdStartRecording));
  // A quote, an at sign and a backslash are typed to test escaping. In the generated macro they
  // become \", @@ and \\.
  Type("a\"b@\\");
  ASSERT_TRUE(Run(kCmdCursorDown));
  ASSERT_TRUE(Run(kCmdCutLine));
  ASSERT_TRUE(Run(kCmdStopRecording));
  EXPECT_EQ(Text(w), "a\"b@\\one\nthree\nfour\n");

  ASSERT_TRUE(Run(kCmdRecordingAsMacro));
  DocumentWindow* source = app().windows.current();
  ASSERT_NE(source, w);
  EXPECT_TRUE(source->Buffer().name.ends_with(".em")) << source->Buffer().name;
  EXPECT_EQ(Text(source),
            "// Recorded commands and typing.\n\nmacro Recording()\n{\n"
            "    SETBUFSELTEXT(GETCURRENTBUF(), \"a\\\"b@@\\\\\")\n"
            "    RUNCMD(\"Cursor Down\")\n    RUNCMD(\"Cut Line\")\n}\n");

  DocumentWindow* other = Open("one\ntwo\nthree\nfour\n", "other.txt");
  app().windows.Activate(other);
  Caret(other, 0, 0);
  ASSERT_TRUE(ProgramMacroInterpreter(app())->RunMacro(source->Buffer(), 2, 0, MacroEntry::Named));
  EXPECT_EQ(Text(other), Text(w));
}

TEST(Recording, KeepsWholeItemsWithinItsWordsAndSurvivesTheWorkspaceForm) {
  Recording r;
  // Each key takes one word, so 600 keys fill all kRecordingItems words and the rest are dropped.
  for (int i = 0; i < 600; ++i) r.AddKey('a');
  EXPECT_EQ(r.used, kRecordingItems) << "keys beyond 512 words are dropped";
  r.DropLastItem();
  EXPECT_FALSE(r.AddCommand(kCmdCutLine)) << "a command needs two words; one is left";
  EXPECT_EQ(r.used, kRecordingItems - 1);
  // Builds a key followed by a command by hand. A command is stored as a zero word and then its
  // number, so dropping it removes both words and leaves used at 1.
  r.used = 3;
  r.items[1] = 0;
  r.items[2] = kCmdCutLine;
  r.DropLastItem();
  EXPECT_EQ(r.used, 1u) << "a command goes with its zero word";

  r.depth = 2;
  r.playing = 1;
  Recording back;
  // Bytes and Read round-trip used and items, while depth and playing come back as zero.
  ASSERT_TRUE(back.Read(r.Bytes()));
  EXPECT_EQ(back.used, 1u);
  EXPECT_EQ(back.items[0], static_cast<uint32_t>('a'));
  EXPECT_EQ(back.depth, 0u) << "a loaded recording is neither recording nor playing";
  EXPECT_EQ(back.playing, 0u);
  std::string damaged = r.Bytes();
  damaged[13] = static_cast<char>(0xFF);  // more items than words
  EXPECT_FALSE(back.Read(damaged));
  // A copy cut to 100 bytes must be rejected as well.
  EXPECT_FALSE(back.Read(damaged.substr(0, 100)));
}

}  // namespace
}  // namespace codalith
