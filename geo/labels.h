#pragma once
// Place names on a map: which labels to draw so that none overlaps another.  No Qt:
// the painter measures the texts and draws what this keeps.
#include <cstddef>
#include <string>
#include <vector>

// A label's box in pixels (x, y its top left corner).
struct LabelBox {
  double x = 0, y = 0, width = 0, height = 0;
  bool Meets(const LabelBox& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
};

struct LabelCandidate {
  LabelBox box;          // the text and its dot, as drawn
  long long weight = 0;  // the larger place wins (its population, or any rank)
  bool always = false;   // drawn whatever else is there (the station itself)
};

// The labels to draw, as indexes into candidates, in the order they were kept: those
// marked always first, then by weight (larger first; equal weights in the order
// given).  A label is left out when its box meets a kept one or one of the obstacles
// (caption and legend bands), or does not lie wholly inside width x height.
std::vector<std::size_t> ThinLabels(const std::vector<LabelCandidate>& candidates,
                                    const std::vector<LabelBox>& obstacles, double width, double height);
