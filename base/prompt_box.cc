/*
 * Asks for one or two strings through modal dialog tables. PromptTemplate lays out a framed prompt
 * and an edit field per string beside OK and Cancel. Run binds copies of the prompts and initial
 * texts to those controls in the same order, runs the dialog and writes the answers back only on
 * OK. The help number kPromptHelp tags each template so IsPromptBox can tell these dialogs apart.
 */
#include "base/prompt_box.h"

#include "base/alerts.h"
#include "base/dialog.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

constexpr int32_t kPromptHelp = -1;  // marks the prompt boxes among dialogs

// One or two framed prompts, each with its edit field, and OK and Cancel on the right.
DialogTemplate PromptTemplate(int prompts) {
  DialogTemplate t;
  t.height = prompts == 1 ? 4 : 6;
  t.width = 57;
  t.helpNumber = kPromptHelp;
  for (int i = 0; i < prompts; ++i) {
    // Pair i starts at row 3 * i; its edit field sits two rows down for a single prompt and one
    // row down when there are two.
    t.controls.push_back({3 * i, 2, 2, 40, "", CT::FramedText});
    t.controls.push_back({3 * i + (prompts == 1 ? 2 : 1), 2, 1, 40, "", CT::Edit, 0, 0, 0, 255});
  }
  t.controls.push_back({0, 45, 1, 10, "OK", CT::PushButton, cf::kOk, kOkId});
  t.controls.push_back({2, 45, 1, 10, "Cancel", CT::PushButton, cf::kCancel, kCancelId});
  t.controls.push_back({0, 0, 0, 0, nullptr, CT::End});
  return t;
}

bool Run(Frontend& frontend, std::string_view title, std::string_view prompt1, std::string& text1,
         std::string_view prompt2, std::string* text2) {
  DialogTemplate t = PromptTemplate(text2 ? 2 : 1);
  std::string caption(title.empty() ? std::string_view("Codalith") : title);
  t.title = caption.c_str();
  // Copies are used, so a cancelled prompt leaves `text1` and `text2` as they were.
  std::string p1(prompt1), p2(prompt2), a1 = text1, a2 = text2 ? *text2 : std::string();
  DialogData data = {&p1, &a1};
  if (text2) {
    data.push_back(&p2);
    data.push_back(&a2);
  }
  if (RunDialog(frontend, t, data) != kOkId) return false;
  // A 300-character answer comes back as its first 254 characters.
  text1 = a1.substr(0, kPromptTextLimit);
  if (text2) *text2 = a2.substr(0, kPromptTextLimit);
  return true;
}

}  // namespace

bool AskString(std::string_view prompt, std::string& text) {
  return Run(CurrentFrontend(), "Codalith", prompt, text, {}, nullptr);
}

bool AskStringTitled(std::string_view title, std::string_view prompt, std::string& text) {
  return Run(CurrentFrontend(), title, prompt, text, {}, nullptr);
}

bool AskStringTitled(Frontend& frontend, std::string_view title, std::string_view prompt,
                     std::string& text) {
  return Run(frontend, title, prompt, text, {}, nullptr);
}

bool AskTwoStrings(std::string_view prompt1, std::string& text1, std::string_view prompt2,
                   std::string& text2) {
  return Run(CurrentFrontend(), "Codalith", prompt1, text1, prompt2, &text2);
}

bool IsPromptBox(const Dialog& dialog) {
  return dialog.dialogTemplate().helpNumber == kPromptHelp;
}

}  // namespace codalith
