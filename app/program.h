#pragma once
// The composition root: the one place that knows every feature. InstallProgram hands the
// dispatcher its command table, installs the services of the features into the application
// record and registers what each feature listens to; RemoveProgram drops the listeners that
// point at the record. Every App the program (or a test of the whole program) makes goes
// through them.

namespace codalith {

struct App;

void InstallProgram(App& app);
void RemoveProgram(App& app);

// Installs and removes the program for the lifetime of one scope.
class ProgramScope {
 public:
  explicit ProgramScope(App& app) : app_(app) { InstallProgram(app_); }
  ~ProgramScope() { RemoveProgram(app_); }
  ProgramScope(const ProgramScope&) = delete;
  ProgramScope& operator=(const ProgramScope&) = delete;

 private:
  App& app_;
};

}  // namespace codalith
