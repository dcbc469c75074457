/*
 * Gives the document, project, configuration and session service operations a default body that
 * shows an information alert saying the command is not implemented and reports failure by
 * returning false.
 */
#include "core/services.h"

#include "base/alerts.h"
#include "base/command_context.h"

namespace codalith {

// Every default below calls this, so each shows the same alert and returns its false.
bool ReportNotImplemented() {
  Alert(AlertKind::Info, "Command not implemented.");
  return false;
}

bool DocumentService::OpenFile(App&, const std::string&, int) {
  return ReportNotImplemented();
}
bool DocumentService::OpenFileDropped(App&, const std::string&) {
  return ReportNotImplemented();
}
bool DocumentService::NewFile(App&, const std::string&) {
  return ReportNotImplemented();
}
bool DocumentService::InsertFile(App&, const std::string&) {
  return ReportNotImplemented();
}
bool DocumentService::NewDocumentWithLines(App&, const std::string&,
                                           const std::vector<std::string>&) {
  return ReportNotImplemented();
}
// Returns kContextNoFile alone, without an alert, unlike the other defaults here.
uint32_t DocumentService::ContextFlags(App&) {
  return kContextNoFile;
}

bool ProjectService::OpenByName(App&, const std::string&) {
  return ReportNotImplemented();
}
bool ProjectService::CreateNamed(App&, const std::string&) {
  return ReportNotImplemented();
}
bool ProjectService::AddFile(App&, const std::string&) {
  return ReportNotImplemented();
}
bool ProjectService::RemoveFile(App&, const std::string&) {
  return ReportNotImplemented();
}
// The false result is dropped because this operation returns nothing.
void ProjectService::JumpToSymbol(App&, const std::string&) {
  ReportNotImplemented();
}

bool ConfigurationService::OpenFile(App&, const std::string&) {
  return ReportNotImplemented();
}

bool SessionService::LoadClip(App&, const std::string&) {
  return ReportNotImplemented();
}
bool SessionService::LoadWorkspace(App&, const std::string&) {
  return ReportNotImplemented();
}

}  // namespace codalith
