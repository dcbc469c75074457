#pragma once
// Test doubles of the application's services. TestHooksOf(app) wraps every service of `app` once;
// a wrapped service answers from the matching function when a test set it and otherwise asks
// the service it replaced, so a test fakes exactly the calls it is about.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"

namespace codalith::testing {

struct TestHooks {
  // documents
  std::function<uint32_t(App&)> contextFlags;
  std::function<bool(App&, const std::string& path, int line)> openFile;
  std::function<bool(App&, uint32_t keyCode)> typeKey;
  std::function<bool(App&, const std::string& utf8)> typeText;
  std::function<bool(App&, const std::string& name, const std::vector<std::string>& lines)>
      newDocumentWithLines;
  std::function<std::string(uint32_t key)> openFileCommandName;
  // projects
  std::function<bool(App&)> isProjectOpen;
  std::function<std::string(App&)> projectDirectory;
  std::function<bool(App&, const std::string& name)> openProjectByName;
  std::function<bool(App&, const std::string& name)> createProjectNamed;
  std::function<void(App&, const std::string& oldPath, const std::string& newPath)>
      projectFileRenamed;
  std::function<void(App&, const std::string& path)> projectFileDeleted;
  std::function<void(App&, bool lookForNewFiles)> checkProjectTimeStamps;
  std::function<void(App&, const std::string& symbol)> jumpToSymbol;
  std::function<void(App&, const std::string& name, int line)> openSymbolOrProjectFile;
  // configuration
  std::function<bool(App&, const std::string& path)> loadConfigurationFrom;
  std::function<void(App&)> markConfigChanged;
  std::function<bool(App&)> saveConfigurationAll;
  // session
  std::function<void(App&)> copySystemClipboard;
  std::function<void(App&)> writeCheckpoint;
  std::function<void(App&, bool restoreWindows)> restoreWorkspace;
  std::function<bool(App&, const std::string& path)> loadWorkspace;
  // recorder
  std::function<bool()> isRecording;
  std::function<void(CommandNumber)> record;
  std::function<void()> stopRecording;
  std::function<void()> dropLastRecorded;
  // named commands and help
  std::function<std::vector<std::string>(App&)> namedCommandNames;
  std::function<bool(std::string_view name)> customCommandExists;
  std::function<void(std::string_view topic)> showHelpTopic;
};

// The hooks of `app`, wrapping its services on the first call. The hooks live as long as `app`.
TestHooks& TestHooksOf(App& app);

}  // namespace codalith::testing
