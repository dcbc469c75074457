/*
 * Keeps two recordings of the user's actions and replays them. The command recording fills only
 * between Start and Stop Recording. The typing recording holds the current typing run, which is
 * restarted whenever the run is ended, or else the last editing command alone. Each recording
 * serializes to a fixed block, and the workspace stores both blocks back to back. Playing sets a
 * recording's playing flag, so replayed keys and commands are not recorded again. Any recording
 * can also be written out as macro source in a new ".em" file.
 */
#include "app/command_recorder.h"

#include <algorithm>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/key_code.h"
#include "base/status_bar.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/command_dispatch.h"
#include "core/main_loop.h"
#include "core/services.h"
#include "editor/file_commands.h"
#include "platform/byte_order.h"

namespace codalith {

bool Recording::AddKey(uint32_t keyCode) {
  // Zero is refused because a zero word marks a command. With used 511, a key still fits but a
  // command does not.
  if (keyCode == 0 || used + 1 > kRecordingItems) return false;
  items[used++] = keyCode;
  return true;
}

bool Recording::AddCommand(CommandNumber command) {
  if (used + 2 > kRecordingItems) return false;
  items[used++] = 0;
  items[used++] = command;
  return true;
}

void Recording::DropLastItem() {
  if (used == 0) return;
  --used;
  // The zero check also removes a command's marker: items [k, 0, 58] with used 3 become used 1.
  if (used > 0 && items[used - 1] == 0) --used;
}

std::string Recording::Bytes() const {
  std::string out(kRecordingBytes, '\0');
  // Depth and playing are written, but Read ignores them. All 512 item words are written,
  // including the ones past used.
  const uint32_t header[5] = {kind, depth, playing, used, 0};
  for (int i = 0; i < 5; ++i) StoreU32(out.data() + i * 4, header[i]);
  for (uint32_t i = 0; i < kRecordingItems; ++i) StoreU32(out.data() + 20 + i * 4, items[i]);
  return out;
}

bool Recording::Read(std::string_view bytes) {
  if (bytes.size() < kRecordingBytes) return false;
  // Parsed into a copy, so on failure this recording stays unchanged.
  Recording r;
  r.kind = LoadU32(bytes.data());
  r.used = LoadU32(bytes.data() + 12);
  if (r.used > kRecordingItems) return false;
  for (uint32_t i = 0; i < kRecordingItems; ++i) r.items[i] = LoadU32(bytes.data() + 20 + i * 4);
  *this = r;  // depth and playing start cleared
  return true;
}

namespace {

// The commands whose last run Repeat Typing runs again.
bool IsEditingCommand(CommandNumber c) {
  switch (c) {
    case kCmdCutLine:
    case kCmdCutWord:
    case kCmdCutLineLeft:
    case kCmdCutLineRight:
    case kCmdBlankLineUp:
    case kCmdBlankLineDown:
    case kCmdPasteFromClip:
    case kCmdReformParagraph:
    case kCmdCut:
    case kCmdCopy:
    case kCmdPaste:
    case kCmdCutWordLeft:
    case kCmdInsertLine:
    case kCmdInsertLineBeforeNext:
    case kCmdJoinLines:
    case kCmdIndentLeft:
    case kCmdIndentRight:
    case kCmdPasteLine:
    case kCmdCopyLine:
    case kCmdCutSelectionOrPaste:
    case kCmdInsertNewLine:
    case kCmdRestoreLines:
    case kCmdDuplicate:
    case kCmdCopyLineRight:
      return true;
    default:
      return false;
  }
}

class CommandRecorder final : public RecorderService {
 public:
  explicit CommandRecorder(App& app) : app_(app) {}

  // --- the command recording ---
  bool IsRecording() override { return commands_.depth > 0 && !commands_.playing; }
  bool RecordingExists() override { return commands_.used > 0; }
  void Record(CommandNumber command) override {
    // Nothing is added while the recording plays, so commands run during playback are not recorded
    // again.
    if (IsRecording()) commands_.AddCommand(command);
  }
  void DropLastRecorded() override { commands_.DropLastItem(); }
  // Depth drops to zero at any nesting level, so one stop always ends recording.
  void StopRecording() override {
    commands_.depth = 0;
    ShowStatusProgress("Recording stopped.");
  }

  void BeginRecording() {
    if (commands_.depth++ == 0) {
      commands_.kind = kRecordingSequence;
      commands_.used = 0;
    }
  }

  // --- the typing recording ---
  void TypedKey(uint32_t keyCode) override {
    // A key goes to the command recording only while it records, but it goes to the typing run
    // unless the typing recording itself is playing.
    if (IsRecording()) commands_.AddKey(keyCode);
    if (typing_.playing) return;
    BeginTypingRun();
    typing_.AddKey(keyCode);
  }
  void TypingCommand(CommandNumber command) override {
    if (typing_.playing) return;
    BeginTypingRun();
    typing_.AddCommand(command);
  }
  void EndTypingRun() override {
    // With depth zero, the next typed key or typing command starts a fresh run.
    if (!typing_.playing) typing_.depth = 0;
  }
  void CommandDone(CommandNumber command) override {
    if (typing_.playing || commands_.playing || !IsEditingCommand(command)) return;
    // A recording whose kind is the command itself, without items.
    typing_.kind = command;
    typing_.used = 0;
    typing_.depth = 0;
  }

  std::string SavedRecordings() override { return commands_.Bytes() + typing_.Bytes(); }
  void LoadRecordings(std::string_view bytes) override {
    Recording commands, typing;
    // Both blocks are taken or neither; a short or bad save leaves both recordings empty.
    if (bytes.size() >= 2 * kRecordingBytes && commands.Read(bytes) &&
        typing.Read(bytes.substr(kRecordingBytes))) {
      commands_ = commands;
      typing_ = typing;
    } else {
      commands_ = Recording();
      typing_ = Recording();
    }
  }

  Recording& commands() { return commands_; }

  // Plays a recording: its items (a failing command or Escape stops), or its one command.
  bool Play(Recording& r) {
    r.playing = 1;
    bool ok = true;
    if (r.kind == kRecordingSequence) {
      // A snapshot: playing a command may end the typing run that is being played.
      const Recording items = r;
      // A trailing zero word with no command after it ends the playback.
      for (uint32_t i = 0; ok && i < items.used; ++i) {
        if (items.items[i] == 0) {
          if (++i >= items.used) break;
          ok = RunCommand(app_, items.items[i], 0);
        } else {
          ok = app_.documents->TypeKey(app_, items.items[i]);
        }
        // Checked after each item, so one item always runs before a break stops the playback.
        if (app_.loop && app_.loop->UserBreakPressed()) break;
      }
    } else {
      ok = RunCommand(app_, r.kind, 0);
    }
    r.playing = 0;
    // Clearing depth ends any recording or typing run of this recording that was open.
    r.depth = 0;
    app_.frontend.RefreshWindows();
    return ok;
  }

  Recording& typing() { return typing_; }

 private:
  void BeginTypingRun() {
    if (typing_.depth++ == 0) {
      typing_.kind = kRecordingSequence;
      typing_.used = 0;
    }
  }

  App& app_;
  Recording commands_;
  Recording typing_;
};

CommandRecorder* Recorder(App& app) {
  // Null when the app's recorder is of another kind, which makes every recorder command fail.
  return dynamic_cast<CommandRecorder*>(app.recorder.get());
}

}  // namespace

std::unique_ptr<RecorderService> MakeCommandRecorder(App& app) {
  return std::make_unique<CommandRecorder>(app);
}

std::string RecordingMacroSource(App& app, const Recording& recording, std::string_view name) {
  std::string body;
  std::string text;  // typed characters not yet written
  // Typed characters gather until a command or the end, so each run becomes one SETBUFSELTEXT
  // call, in the right order.
  auto flushText = [&] {
    if (text.empty()) return;
    body += "    SETBUFSELTEXT(GETCURRENTBUF(), \"" + text + "\")\n";
    text.clear();
  };
  auto runCommand = [&](CommandNumber command) {
    flushText();
    std::string commandName = app.dispatcher.CommandName(command);
    std::erase(commandName, '"');
    body += "    RUNCMD(\"" + commandName + "\")\n";
  };
  if (recording.kind != kRecordingSequence) {
    runCommand(recording.kind);
  } else {
    for (uint32_t i = 0; i < recording.used; ++i) {
      const uint32_t item = recording.items[i];
      if (item == 0) {
        if (++i < recording.used) runCommand(recording.items[i]);
        continue;
      }
      // Keys that type nothing, such as arrows, are left out of the macro.
      if (!IsTypeableKey(item)) continue;
      // A string literal keeps a character as it is, except the quote, the backslash and @.
      const char c = static_cast<char>(item & kKeyMask);
      // Typing a"b gives the literal "a\"b", and typing @ gives "@@".
      if (c == '"' || c == '\\') text += '\\';
      text += c;
      if (c == '@') text += '@';
    }
  }
  flushText();
  return "// Recorded commands and typing.\n\nmacro " + std::string(name) + "()\n{\n" + body +
         "}\n";
}

CommandStatus HandleRecorderCommand(App& app, CommandNumber command) {
  CommandRecorder* recorder = Recorder(app);
  if (!recorder) return CommandStatus::Failed;
  switch (command) {
    case kCmdStartRecording:
      // Starting again while already recording changes nothing and still counts as done.
      if (recorder->IsRecording()) return CommandStatus::Done;
      recorder->BeginRecording();
      // The progress box keeps saying so while the caret moves about.
      ShowStatusProgress("Recording commands...");
      return CommandStatus::Done;
    case kCmdStopRecording:
      if (!recorder->IsRecording()) {
        PlaySound(kSoundError);
        return CommandStatus::Failed;
      }
      recorder->StopRecording();
      return CommandStatus::Done;
    case kCmdPlayRecording: {
      // Clearing depth first keeps the playback from recording into the recording being played.
      recorder->commands().depth = 0;
      ShowStatusProgress("Playing Recording...");
      const bool ok = recorder->Play(recorder->commands());
      ShowStatusProgress("");
      return ok ? CommandStatus::Done : CommandStatus::Failed;
    }
    case kCmdRecordingAsMacro: {
      FileBuffer* current = app.windows.currentBuffer();
      // A new file of the macro language's type: "New0001.em".
      std::string name = NextNewFileName(current ? current->name : std::string());
      const std::size_t slash = name.rfind('/');
      const std::size_t dot = name.rfind('.');
      // Only a dot after the last slash counts as an extension: "New0001.c" becomes "New0001.em",
      // while a dotted folder keeps its name.
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
      name += ".em";
      FileBuffer* b = NewFile(name);
      if (!b) return CommandStatus::Failed;
      const std::string source = RecordingMacroSource(app, recorder->commands(), "Recording");
      bool ok = true;
      {
        EditBracket edit(*b);
        ok = edit.ok();
        int32_t line = 0;
        for (std::size_t at = 0; ok && at < source.size(); ++line) {
          const std::size_t end = source.find('\n', at);
          const std::string_view text = std::string_view(source).substr(at, end - at);
          ok = line == 0 ? ReplaceLine(*b, 0, text) : InsertLine(*b, line, text);
          at = end + 1;
        }
        // End runs even after a failed line, and either failure fails the command.
        ok = edit.End() && ok;
      }
      if (!ok || !ShowBuffer(app, *b, 0)) return CommandStatus::Failed;
      return CommandStatus::Done;
    }
    // Rows not handled above (Repeat Typing) replay the typing recording.
    default:  // Repeat Typing
      return recorder->Play(recorder->typing()) ? CommandStatus::Done : CommandStatus::Failed;
  }
}

}  // namespace codalith
