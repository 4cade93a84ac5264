#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

// Reports as the console does and keeps the fastest time per iteration of each benchmark, so that a
// program can print the ratio of its measurement to the baseline measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            auto [entry, added] =
                fastest_.try_emplace(run.run_name.function_name, std::numeric_limits<double>::infinity());
            entry->second = std::min(entry->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "ratio <label>: r (target: at most t)" when both benchmarks ran.
    void printRatio(const std::string& ours, const std::string& baseline, const char* label,
                    double target) const {
        const auto o = fastest_.find(ours), b = fastest_.find(baseline);
        if (o == fastest_.end() || b == fastest_.end() || b->second <= 0)
            return;
        std::printf("ratio %s: %.2f (target: at most %.1f)\n", label, o->second / b->second, target);
    }

  private:
    std::map<std::string, double> fastest_;
};
