/*
 * Checks how functions of a shared library are found by name at run time and then called like
 * ordinary ones. A library object is built on a folder; bind resolves one export ahead of use and
 * explains a failure in a string, while a call on an unbound member resolves it first and throws
 * if it can't.
 */
#include "frame/library_binding.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/library_exports.h"
#include "temp_folder.h"

namespace kestrave::frame {
namespace {

using testing::TempFolder;

TEST(LibraryBinding, BindsAnExportByNameOnceAndCallsIt) {
  LumraLibrary lumra(testing::programFolder());
  std::string failure;
  ASSERT_TRUE(lumra.vr3dtst.bind(&failure)) << failure;
  void* first = lumra.library().exportAddress("vr3dtst", nullptr);
  EXPECT_EQ(lumra.library().exportAddress("vr3dtst", nullptr), first);
  int32_t destination = 0;
  // The value does not fit in 16 bits, so a correct copy also shows that the arguments pass at
  // full 32-bit width.
  const int32_t source = -123456;
  lumra.vr3dtst(&destination, &source);
  EXPECT_EQ(destination, -123456);
}

TEST(LibraryBinding, MissingLibraryIsNamed) {
  TempFolder empty;
  TessikLibrary tessik(empty.folder());
  std::string failure;
  EXPECT_FALSE(tessik.var2trn.bind(&failure));
  EXPECT_NE(failure.find("libtessik.so"), std::string::npos) << failure;
}

TEST(LibraryBinding, MissingExportIsNamedAndReportedBeforeAnyCall) {
  // liblumra.so standing in for tessik: it loads, but has none of tessik's exports.
  TempFolder folder;
  std::filesystem::copy_file(testing::programFolder() + "liblumra.so", folder.file("libtessik.so"));
  TessikLibrary tessik(folder.folder());
  std::string reported;
  tessik.library().setFailureHandler([&reported](const std::string& message) { reported = message; });
  int16_t destination = 0;
  const int16_t source = 1;
  // No bind comes first, so the call itself has to look up the export. The failure handler
  // receives the message before the exception reaches the caller.
  EXPECT_THROW(tessik.var2trn(&destination, &source, 1), MissingExportError);
  EXPECT_NE(reported.find("var2trn"), std::string::npos) << reported;
  EXPECT_NE(reported.find("libtessik.so"), std::string::npos) << reported;
  // A call that had gone through could have changed the destination; it still holds its starting
  // value.
  EXPECT_EQ(destination, 0);
}

}  // namespace
}  // namespace kestrave::frame
