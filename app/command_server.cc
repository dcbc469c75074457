#include "app/command_server.h"

#include "app/alerts.h"
#include "app/app.h"
#include "app/command_dispatch.h"
#include "app/command_numbers.h"
#include "app/exec_string.h"
#include "app/main_loop.h"
#include "platform/command_socket.h"
#include "platform/fs_util.h"

namespace codalith {
namespace {

bool HasCurrentFile(App& app) {
  return app.hooks.hasCurrentFile && app.hooks.hasCurrentFile(app);
}
bool HasProject(App& app) {
  return app.hooks.isProjectOpen && app.hooks.isProjectOpen(app);
}

// Runs one item; false when it ends the execute string.
bool RunItem(App& app, const ExecuteItem& item) {
  // File names are taken relative to the folder the instance started in.
  auto path = [&] { return AbsolutePath(item.argument, app.dirs.startup); };
  auto call = [&](const auto& hook, const std::string& arg) {
    return hook ? hook(app, arg) : false;
  };
  switch (LookupDdeCommand(item.name)) {
    case DdeCommand::Open:
      return call(app.hooks.openFileDropped, path());
    case DdeCommand::Print:
      return !HasCurrentFile(app) || RunCommand(app, kCmdPrint);
    case DdeCommand::Close:
      return !HasCurrentFile(app) || RunCommand(app, kCmdClose);
    case DdeCommand::New:
      return call(app.hooks.newFile, item.argument);
    case DdeCommand::Exit:
    case DdeCommand::Quit:
      RunCommand(app, kCmdExit);
      return true;
    case DdeCommand::Insert:
      return !HasCurrentFile(app) || call(app.hooks.insertFile, path());
    case DdeCommand::ProjAddFile:
      return !HasProject(app) || call(app.hooks.projectAddFile, path());
    case DdeCommand::ProjRemoveFile:
      return !HasProject(app) || call(app.hooks.projectRemoveFile, path());
    case DdeCommand::LoadClip:
      return call(app.hooks.loadClip, path());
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
        AlertF(AlertKind::Info, kExecSyntaxErrorFormat, text);
        return 1;
      case ExecuteStringReader::Step::Item:
        if (!RunItem(app, item)) return 0;
        break;
    }
  }
}

void StartCommandServer(App& app) {
  app.loop->executeRunner = RunExecuteString;
  if (!app.firstInstance) return;
  std::string error;
  auto path = CommandSocketPath(app.dirs.program, &error);
  if (!path) return;
  CommandServer::Callbacks callbacks;
  MessageQueue* queue = &app.queue;
  callbacks.onRequest = [queue](uint64_t id, std::string text) {
    CoreMessage m{MessageKind::Execute};
    m.text = std::move(text);
    m.replyId = id;
    queue->Post(std::move(m));
  };
  app.server = CommandServer::Start(*path, std::move(callbacks), &error);
  if (!app.server) return;
  CommandServer* server = app.server.get();
  app.loop->executeReply = [server](uint64_t id, int code) { server->Reply(id, code); };
}

void StopCommandServer(App& app) {
  if (app.loop) app.loop->executeReply = nullptr;
  app.server.reset();
}

}  // namespace codalith
