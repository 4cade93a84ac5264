#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

// Reports as the console does and keeps the fastest wall time per iteration of each benchmark, for a
// program that compares one benchmark's times over two states of its data, measured one after the
// other. Prints the ratio lines that bench/run.sh checks.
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

    // The fastest wall time per iteration, in the benchmark's unit; 0 when it did not run.
    double fastest(const std::string& name) const {
        const auto found = fastest_.find(name);
        return found == fastest_.end() ? 0 : found->second;
    }

    // Prints "ratio <label>: r (target: at most t)" when both were measured, "ratio <label>: not
    // measured" otherwise.
    static void printRatio(double ours, double baseline, const char* label, double target) {
        if (ours <= 0 || baseline <= 0)
            std::printf("ratio %s: not measured\n", label);
        else
            std::printf("ratio %s: %.2f (target: at most %.2f)\n", label, ours / baseline, target);
        std::fflush(stdout);
    }

  private:
    std::map<std::string, double> fastest_;
};
