#include "geo/labels.h"

#include <algorithm>
#include <numeric>

std::vector<std::size_t> ThinLabels(const std::vector<LabelCandidate>& candidates,
                                    const std::vector<LabelBox>& obstacles, double width, double height) {
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const LabelCandidate& l = candidates[a];
    const LabelCandidate& r = candidates[b];
    if (l.always != r.always) return l.always;
    return l.weight > r.weight;
  });
  std::vector<std::size_t> kept;
  std::vector<LabelBox> taken = obstacles;
  for (std::size_t i : order) {
    const LabelBox& box = candidates[i].box;
    const bool inside = box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
    if (!candidates[i].always) {
      if (!inside) continue;
      if (std::any_of(taken.begin(), taken.end(), [&](const LabelBox& t) { return t.Meets(box); })) continue;
    }
    kept.push_back(i);
    taken.push_back(box);
  }
  return kept;
}
