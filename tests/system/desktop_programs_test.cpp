// The desktop's programs under the system driver: the chooser's arguments.
#include "system/desktop_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DesktopProgramsTest, FiltersBecomeZenityFileFilters) {
  // Semicolons split the filters, a colon separates the name from the extensions, and commas
  // separate the extensions: "Images:png,jpg" becomes "Images | *.png *.jpg", while "*" stays as
  // it is.
  auto args = ChooserArguments(u"Open", "Images:png,jpg;All:*", 1, "/tmp/x.png", false);
  std::vector<std::string> expected = {"zenity",
                                       "--file-selection",
                                       "--title=Open",
                                       "--save",
                                       "--confirm-overwrite",
                                       "--filename=/tmp/x.png",
                                       "--file-filter=Images | *.png *.jpg",
                                       "--file-filter=All | *"};
  EXPECT_EQ(args, expected);
  // A filter with no name and no colon becomes just its pattern.
  EXPECT_EQ(ChooserArguments(u"T", "txt", 0, "", false).back(), "--file-filter=*.txt");
  // With the last argument true, "--directory" comes last instead.
  EXPECT_EQ(ChooserArguments(u"T", "txt", 0, "", true).back(), "--directory");
}

}  // namespace
