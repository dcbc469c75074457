#pragma once
// Prompt boxes: small dialogs that ask for one or two strings, with OK and Cancel. They are
// ordinary dialog tables, so they look and answer like every other dialog (scripts answer them
// as "dialog Codalith" with "set PROMPT = TEXT", or with "prompt TEXT" lines).

#include <string>
#include <string_view>

namespace codalith {

// At most this many characters come back from a prompt box.
inline constexpr size_t kPromptTextLimit = 254;

// True when confirmed; `text` holds the initial text and receives the answer.
bool AskString(std::string_view prompt, std::string& text);
bool AskStringTitled(std::string_view title, std::string_view prompt, std::string& text);
// The same through a given front end.
class Frontend;
bool AskStringTitled(Frontend& frontend, std::string_view title, std::string_view prompt,
                     std::string& text);
bool AskTwoStrings(std::string_view prompt1, std::string& text1, std::string_view prompt2,
                   std::string& text2);

// Whether a running dialog is one of the prompt boxes.
class Dialog;
bool IsPromptBox(const Dialog& dialog);

}  // namespace codalith
