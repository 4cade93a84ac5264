#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "bench/RatioReporter.h"

// The two sides of a comparison timed in turn, both in each iteration of one benchmark, the side that
// goes first alternating so that neither always finds the caches as the other left them. A shared
// machine's load comes and goes over seconds: the two times of a pair meet the same load, and the
// median of the pairs' ratios holds from run to run where the ratio of each side's fastest
// repetition, measured seconds apart, did not. CPU time is the calling thread's own: the client's
// work, without the server's.
class PairedSides {
  public:
    enum class Clock { Wall, Cpu };
    enum class Side { Ours, Baseline };

    template <class Ours, class Baseline>
    void measure(Ours&& ours, Baseline&& baseline) {
        Pair pair;
        if (pairs_.size() % 2 == 0) {
            pair.ours = timed(ours);
            pair.baseline = timed(baseline);
        } else {
            pair.baseline = timed(baseline);
            pair.ours = timed(ours);
        }
        pairs_.push_back(pair);
    }

    // The median over the pairs of ours / baseline; 0 when no pair was measured.
    double medianRatio(Clock clock) const {
        std::vector<double> ratios;
        for (const Pair& pair : pairs_)
            ratios.push_back(pair.ours.of(clock) / pair.baseline.of(clock));
        return median(ratios);
    }

    // The median time of one side, in milliseconds; 0 when no pair was measured.
    double medianTime(Side side, Clock clock) const {
        std::vector<double> times;
        for (const Pair& pair : pairs_)
            times.push_back((side == Side::Ours ? pair.ours : pair.baseline).of(clock));
        return median(times);
    }

    // Prints "ratio <label>: r (target: at most t)", r the median of the pairs' ratios, after a line
    // with the sides' median times.
    void printRatio(const char* label, double target, Clock clock = Clock::Wall) const {
        std::printf("%s: median %.3g ms against %.3g ms over %zu pairs\n", label,
                    medianTime(Side::Ours, clock), medianTime(Side::Baseline, clock), pairs_.size());
        RatioReporter::printRatio(medianRatio(clock), pairs_.empty() ? 0 : 1, label, target);
    }

  private:
    struct Times {
        double wallMs = 0, cpuMs = 0;
        double of(Clock clock) const { return clock == Clock::Wall ? wallMs : cpuMs; }
    };
    struct Pair {
        Times ours, baseline;
    };

    static double threadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    template <class Work>
    static Times timed(Work& work) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        work();
        const double cpuMs = threadCpuMs() - cpuStart;
        return {
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count(),
            cpuMs};
    }

    static double median(std::vector<double> values) {
        if (values.empty())
            return 0;
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        if (values.size() % 2 == 1)
            return *middle;
        return (*middle + *std::max_element(values.begin(), middle)) / 2;
    }

    std::vector<Pair> pairs_;
};
