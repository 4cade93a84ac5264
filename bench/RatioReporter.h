#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

// Reports as the console does and keeps the fastest wall and CPU time per iteration of each
// benchmark, so that a program can print the ratio of its measurement to the baseline measured in the
// same run. CPU time is the benchmark thread's own: the client's work, without the server's.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    enum class Clock { Wall, Cpu };

    void ReportRuns(const std::vector<Run>& runs) override {
        constexpr double kNone = std::numeric_limits<double>::infinity();
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            auto [entry, added] = fastest_.try_emplace(run.run_name.function_name, Times{kNone, kNone});
            entry->second.wall = std::min(entry->second.wall, run.GetAdjustedRealTime());
            entry->second.cpu = std::min(entry->second.cpu, run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The fastest time per iteration, in the benchmark's unit; 0 when it did not run.
    double fastest(const std::string& name, Clock clock = Clock::Wall) const {
        const auto found = fastest_.find(name);
        if (found == fastest_.end())
            return 0;
        return clock == Clock::Wall ? found->second.wall : found->second.cpu;
    }

    // Prints "ratio <label>: r (target: at most t)" when both benchmarks ran, "ratio <label>: not
    // measured" otherwise.
    void printRatio(const std::string& ours, const std::string& baseline, const char* label, double target,
                    Clock clock = Clock::Wall) const {
        printRatio(fastest(ours, clock), fastest(baseline, clock), label, target);
    }

    static void printRatio(double ours, double baseline, const char* label, double target) {
        if (ours <= 0 || baseline <= 0)
            std::printf("ratio %s: not measured\n", label);
        else
            std::printf("ratio %s: %.2f (target: at most %.2f)\n", label, ours / baseline, target);
        std::fflush(stdout);
    }

  private:
    struct Times {
        double wall, cpu;
    };
    std::map<std::string, Times> fastest_;
};
