#include "app/command_server.h"

#include <cstdio>

#include "app/exec_string.h"
#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/format.h"
#include "core/app.h"
#include "core/command_dispatch.h"
#include "core/main_loop.h"
#include "platform/command_socket.h"
#include "platform/fs_util.h"

namespace codalith {
namespace {

bool HasCurrentFile(App& app) {
  return app.documents->HasCurrentFile(app);
}
bool HasProject(App& app) {
  return app.projects->IsOpen(app);
}

// Runs one item; false when it ends the execute string.
bool RunItem(App& app, const ExecuteItem& item) {
  // File names are taken relative to the folder the instance started in.
  auto path = [&] { return AbsolutePath(item.argument, app.dirs.startup); };
  switch (LookupDdeCommand(item.name)) {
    case DdeCommand::Open:
      return app.documents->OpenFileDropped(app, path());
    case DdeCommand::Print:
      return !HasCurrentFile(app) || RunCommand(app, kCmdPrint);
    case DdeCommand::Close:
      return !HasCurrentFile(app) || RunCommand(app, kCmdClose);
    case DdeCommand::New:
      return app.documents->NewFile(app, item.argument);
    case DdeCommand::Exit:
    case DdeCommand::Quit:
      RunCommand(app, kCmdExit);
      return true;
    case DdeCommand::Insert:
      return !HasCurrentFile(app) || app.documents->InsertFile(app, path());
    case DdeCommand::ProjAddFile:
      return !HasProject(app) || app.projects->AddFile(app, path());
    case DdeCommand::ProjRemoveFile:
      return !HasProject(app) || app.projects->RemoveFile(app, path());
    case DdeCommand::LoadClip:
      return app.session->LoadClip(app, path());
    case DdeCommand::RunCmd: {
      CommandNumber n = app.dispatcher.CommandFromName(item.argument);
      // An unknown name runs as a custom command or macro by name.
      if (n == 0) n = app.dispatcher.userCommands.ForName(item.argument);
      return RunCommand(app, n);
    }
    case DdeCommand::Unknown:
      return true;  // skipped without error
  }
  return true;
}

}  // namespace

int RunExecuteString(App& app, const std::string& text) {
  ExecuteStringReader reader(text);
  ExecuteItem item;
  for (;;) {
    switch (reader.Next(item)) {
      case ExecuteStringReader::Step::End:
        return 0;
      case ExecuteStringReader::Step::SyntaxError:
        AlertF(AlertKind::Info, kExecSyntaxErrorFormat, SyntaxErrorText(text));
        return 1;
      case ExecuteStringReader::Step::Item:
        if (!RunItem(app, item)) return 0;
        break;
    }
  }
}

namespace {

// A program that runs without its server must say so: scripts that drive it would otherwise
// wait or fail without a hint. Told on stderr and in the status bar.
void ReportNoServer(const std::string& error) {
  const std::string text = Format(kMsgNoCommandServer, error);
  std::fprintf(stderr, "codalith: %s\n", text.c_str());
  ShowStatus(text);
}

}  // namespace

void StartCommandServer(App& app) {
  app.loop->executeRunner = RunExecuteString;
  if (!app.firstInstance) return;
  std::string error;
  auto path = CommandSocketPath(app.dirs.program, &error);
  if (!path) {
    ReportNoServer(error);
    return;
  }
  CommandServer::Callbacks callbacks;
  MessageQueue* queue = &app.queue;
  callbacks.onRequest = [queue](uint64_t id, std::string text) {
    CoreMessage m{MessageKind::Execute};
    m.text = std::move(text);
    m.replyId = id;
    queue->Post(std::move(m));
  };
  CommandServer::StartFailure failure = CommandServer::StartFailure::None;
  app.server = CommandServer::Start(*path, std::move(callbacks), &error, &failure);
  if (!app.server) {
    // Another live instance serving this program directory is no fault of this one.
    if (failure != CommandServer::StartFailure::AlreadyServed) ReportNoServer(error);
    return;
  }
  CommandServer* server = app.server.get();
  app.loop->executeReply = [server](uint64_t id, int code) { server->Reply(id, code); };
}

void StopCommandServer(App& app) {
  if (app.loop) app.loop->executeReply = nullptr;
  app.server.reset();
}

}  // namespace codalith
