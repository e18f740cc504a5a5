#include "geo/labels.h"

#include <gtest/gtest.h>

namespace {

LabelCandidate At(double x, double y, long long weight, bool always = false) {
  return LabelCandidate{LabelBox{x, y, 40, 10}, weight, always};
}

TEST(ThinLabels, LargerPlacesWinAndNoTwoKeptLabelsOverlap) {
  const std::vector<LabelBox> band{{0, 0, 200, 20}};  // the caption along the top
  const struct {
    const char* name;
    std::vector<LabelCandidate> candidates;
    std::vector<std::size_t> kept;
  } cases[] = {
      {"apart: all, largest first", {At(10, 50, 100), At(100, 50, 900), At(10, 100, 500)}, {1, 2, 0}},
      {"overlapping: the larger", {At(10, 50, 100), At(30, 55, 900)}, {1}},
      {"touching edges do not overlap", {At(10, 50, 100), At(50, 50, 90), At(10, 60, 80)}, {0, 1, 2}},
      {"a chain: the middle one takes out both", {At(10, 50, 10), At(40, 50, 99), At(70, 50, 10)}, {1}},
      {"equal weights: the first given", {At(10, 50, 5), At(20, 50, 5)}, {0}},
      {"the station whatever its size", {At(10, 50, 900), At(20, 52, 1, true)}, {1}},
      {"over the caption band", {At(10, 15, 900), At(10, 40, 1)}, {1}},
      {"not wholly inside", {At(170, 50, 900), At(-1, 80, 900), At(10, 191, 900), At(100, 100, 1)}, {3}},
      {"the station even at the edge", {At(170, 50, 1, true)}, {0}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::size_t> kept = ThinLabels(c.candidates, band, 200, 200);
    EXPECT_EQ(kept, c.kept);
    for (std::size_t a = 0; a < kept.size(); ++a) {
      for (std::size_t b = a + 1; b < kept.size(); ++b) {
        EXPECT_FALSE(c.candidates[kept[a]].box.Meets(c.candidates[kept[b]].box)) << kept[a] << " " << kept[b];
      }
    }
  }
}

}  // namespace
