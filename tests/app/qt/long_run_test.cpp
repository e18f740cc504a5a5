// A long run of the whole program against the sample-data server, timers driven
// here: resident memory and open descriptors must stop growing after a warm-up.
// SKY_LONG_RUN_CYCLES sets the number of cycles (for runs under valgrind or longer
// soaks); bench_long_run_qt runs 10,000.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/qt/long_run_driver.h"

namespace {

using hostile::kMemoryFiguresMeaningful;

// Under the address sanitizer every cycle is slow and memory figures are not
// compared, so fewer cycles do (leaks are the leak checker's job there).
constexpr int kDefaultCycles = kMemoryFiguresMeaningful ? 800 : 200;

TEST(LongRun, MemoryAndDescriptorsStopGrowingAfterAWarmUp) {
  const int cycles = longrun::Cycles(kDefaultCycles);
  const int warmup = cycles / 2;  // caches and pools fill during the first few hundred
  longrun::Program program;
  ASSERT_EQ(program.Start(), "");
  std::vector<longrun::Sample> samples;
  std::string failure;
  ASSERT_TRUE(program.Run(cycles, std::max(1, cycles / 20), 20, samples, failure)) << failure;
  longrun::Print(samples);

  const longrun::Growth growth = longrun::GrowthAfter(samples, warmup);
  std::printf("  cycles %d..%d: highest VmRSS %ld kB then %ld kB, fewest descriptors %d then %d\n",
              growth.warmStart.cycle, growth.end.cycle, growth.firstHalfPeakKb,
              growth.secondHalfPeakKb, growth.firstHalfFds, growth.secondHalfFds);
  EXPECT_LE(growth.fds(), 2);
  // A shortened run (under valgrind, say) is for the leak checker: its own bookkeeping
  // moves the figures, and the warm-up may not be over.
  if (kMemoryFiguresMeaningful && cycles >= kDefaultCycles) {
    // 1 MB plus 4 kB a cycle: a page or a picture kept per cycle passes it (smaller
    // leaks are the full-length benchmark's to find).
    EXPECT_LT(growth.rssKb(), 1024 + 4L * (growth.end.cycle - growth.warmStart.cycle));
  }
  // Every fifth cycle asks for the guidance; a hostile cycle may take one away.
  EXPECT_GE(program.guidance(), cycles / 5 - cycles / 20 - 1);
  EXPECT_TRUE(program.messages().empty()) << program.messages().front();
}

}  // namespace
