// Colours as text and the colour prompt of a front end without a chooser.

#include "base/color_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "app/batch_frontend.h"

namespace codalith {
namespace {

TEST(ColorText, ParsedAndAskedByPromptWithoutAChooser) {
  BatchFrontend frontend(BatchFrontend::Output::Record);
  for (auto [text, rgb] :
       std::vector<std::pair<const char*, std::optional<uint32_t>>>{{"#FF8000", 0xFF8000},
                                                                    {" 00ff7f ", 0x00FF7F},
                                                                    {"#12345", std::nullopt},
                                                                    {"#GG0000", std::nullopt},
                                                                    {"", std::nullopt}})
    EXPECT_EQ(ParseColorText(text), rgb) << text;
  EXPECT_EQ(ColorText(0x0A0B0C), "#0A0B0C");

  // Batch answers by prompt: a colour is taken, a wrong one asked again, cancel is nullopt.
  frontend.promptAnswers = {"#102030"};
  EXPECT_EQ(frontend.ChooseColor("Keyword", 0xFFFFFF), 0x102030u);
  frontend.promptAnswers = {"red", "#FF0000"};
  EXPECT_EQ(frontend.ChooseColor("Keyword", 0xFFFFFF), 0xFF0000u);
  frontend.promptAnswers = {std::nullopt};
  EXPECT_EQ(frontend.ChooseColor("Keyword", 0xFFFFFF), std::nullopt);
  EXPECT_EQ(frontend.ChooseColor("Keyword", 0x00FF00), std::nullopt) << "unanswered: cancelled";
}

}  // namespace
}  // namespace codalith
