/*
 * Checks how ten parameter texts become clamped numbers. A table of cases each replaces one or two
 * texts in a set of valid defaults, runs LUMRAPARAM and compares a single resulting field with the
 * exact value expected. A separate test passes the defaults through untouched and checks the
 * complete result, including the unused material entries.
 */
#include "volume/render_parameters.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrave::volume {
namespace {

// Each default lies within its limits, and 400 is more than ten above -950. An expected clamp in
// the table therefore comes from the text that the case replaced.
ParameterTexts boxDefaults() {
  return {"5", "-10", "30", "30", "0.7", "60", "0.9", "0.3", "-950", "400"};
}

// One row of the table: which boxes to overwrite, and where in the result to look. The outcome is
// found either through a pointer to a float member or, when that is null, through an index into
// the material array.
struct ClampCase {
  const char* name;
  int box;
  const char* text;
  int secondBox;  // -1 when only one box changes
  const char* secondText;
  float ClampedParameters::*field;  // nullptr for the material entries
  int materialEntry;
  float expected;
};

class LumraparamClamps : public ::testing::TestWithParam<ClampCase> {};

TEST_P(LumraparamClamps, GiveTheBoundOrKeepTheValue) {
  const ClampCase& c = GetParam();
  ParameterTexts texts = boxDefaults();
  texts[static_cast<size_t>(c.box)] = c.text;
  // A negative index means that there is no second box, so its text is ignored.
  if (c.secondBox >= 0) texts[static_cast<size_t>(c.secondBox)] = c.secondText;
  ClampedParameters out = LUMRAPARAM(texts);
  float got = c.field != nullptr ? out.*(c.field) : out.material[static_cast<size_t>(c.materialEntry)];
  EXPECT_EQ(got, c.expected);
}

// The upper threshold must stay at least 10 above the lower one, measured after the lower is
// clamped. With 100 and 109 it becomes 110, with 100 and 110 it is left alone, and with 100.5 it
// becomes 110.5. The gap can carry it past 3000, as 3000 + 10 = 3010 shows. In Ct2Below the gap
// asks for just -970, so the result of -500 comes from the fixed lower limit. Text without a
// number reads as 0 before the limits apply, hence 10 for the exponent and 0.2 for the diffuse
// share.
INSTANTIATE_TEST_SUITE_P(
    Table, LumraparamClamps,
    ::testing::Values(ClampCase{"Ct2ReachesCt1Plus10", kCt1, "3000", kCt2, "0", &ClampedParameters::ct2, 0, 3010.0f},
                      ClampCase{"Ct1Above", kCt1, "3500", -1, "", &ClampedParameters::ct1, 0, 3000.0f},
                      ClampCase{"Ct1Below", kCt1, "-2000", -1, "", &ClampedParameters::ct1, 0, -980.0f},
                      ClampCase{"Ct1AtBound", kCt1, "-980", -1, "", &ClampedParameters::ct1, 0, -980.0f},
                      ClampCase{"Ct2Below", kCt2, "-700", kCt1, "-980", &ClampedParameters::ct2, 0, -500.0f},
                      ClampCase{"Ct2ExactlyTenAbove", kCt1, "100", kCt2, "110", &ClampedParameters::ct2, 0, 110.0f},
                      ClampCase{"Ct2NineAbove", kCt1, "100", kCt2, "109", &ClampedParameters::ct2, 0, 110.0f},
                      ClampCase{"Ct2FractionalGap", kCt1, "100.5", kCt2, "110", &ClampedParameters::ct2, 0, 110.5f},
                      ClampCase{"RsAbove", kAmbient, "1.5", -1, "", &ClampedParameters::rs, 0, 1.0f},
                      ClampCase{"RsBelow", kAmbient, "-0.2", -1, "", &ClampedParameters::rs, 0, 0.0f},
                      ClampCase{"AngxAbove", kAngX, "45", -1, "", &ClampedParameters::angx, 0, 40.0f},
                      ClampCase{"AngyBelow", kAngY, "-41", -1, "", &ClampedParameters::angy, 0, -40.0f},
                      ClampCase{"AngxwBelow", kAngXW, "0.5", -1, "", &ClampedParameters::angxw, 0, 1.0f},
                      ClampCase{"AngywAbove", kAngYW, "61", -1, "", &ClampedParameters::angyw, 0, 60.0f},
                      ClampCase{"ExponentBelow", kSpecularExp, "5", -1, "", nullptr, 0, 10.0f},
                      ClampCase{"ExponentAbove", kSpecularExp, "150", -1, "", nullptr, 0, 100.0f},
                      ClampCase{"DiffuseBelow", kDiffuse, "0.1", -1, "", nullptr, 1, 0.2f},
                      ClampCase{"DiffuseAtBound", kDiffuse, "1", -1, "", nullptr, 1, 1.0f},
                      ClampCase{"SpecularBelow", kSpecular, "-1", -1, "", nullptr, 2, 0.0f},
                      ClampCase{"SpecularAbove", kSpecular, "3", -1, "", nullptr, 2, 2.0f},
                      ClampCase{"TextReadsZeroThenClamped", kSpecularExp, "abc", -1, "", nullptr, 0, 10.0f},
                      ClampCase{"TextDiffuse", kDiffuse, "abc", -1, "", nullptr, 1, 0.2f},
                      ClampCase{"LeadingNumberOnly", kAngX, " 12.5deg", -1, "", &ClampedParameters::angx, 0, 12.5f}),
    [](const ::testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

TEST(Lumraparam, PassesTheBoxDefaultsThroughAndLeavesTheRestOfTheMaterialZero) {
  ClampedParameters out = LUMRAPARAM(boxDefaults());
  EXPECT_EQ(out.angx, 5.0f);
  EXPECT_EQ(out.angy, -10.0f);
  EXPECT_EQ(out.angxw, 30.0f);
  EXPECT_EQ(out.angyw, 30.0f);
  EXPECT_EQ(out.rs, 0.7f);
  EXPECT_EQ(out.ct1, -950.0f);
  EXPECT_EQ(out.ct2, 400.0f);
  // Compares the whole array, so a stray value in the last five entries fails too.
  EXPECT_EQ(out.material, (MaterialParams{60.0f, 0.9f, 0.3f, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace kestrave::volume
