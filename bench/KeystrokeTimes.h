#pragma once
// Times of many keystrokes, each on the wall clock and in this thread's CPU
// time (which other programs on the machine do not stretch), reported as
// their median, 95th percentile and worst.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace zindra::bench {

// This thread's CPU time, in ms.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

// The counters p50_ms, p95_ms, max_ms (wall clock), p50_cpu_ms, p95_cpu_ms.
inline void reportKeystrokes(benchmark::State& state, const std::vector<double>& wallMs,
                             const std::vector<double>& cpuMs)
{
    state.counters["p50_ms"] = percentile(wallMs, 0.5);
    state.counters["p95_ms"] = percentile(wallMs, 0.95);
    state.counters["max_ms"] = percentile(wallMs, 1.0);
    state.counters["p50_cpu_ms"] = percentile(cpuMs, 0.5);
    state.counters["p95_cpu_ms"] = percentile(cpuMs, 0.95);
}

} // namespace zindra::bench
