#pragma once

// Console output that also keeps, per run name, the CPU time in ns and the counters of each
// benchmark run: the median when repetitions are asked for (--benchmark_repetitions), else the
// single run. The benchmarks print their ratios from it after the runs.

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class FRunReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& R : Runs)
        {
            const bool bMedian = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
            if (R.error_occurred || !(bMedian || R.run_type == Run::RT_Iteration))
            {
                continue;
            }
            const std::string Name = R.run_name.str();
            if (!bMedian && Medians.count(Name))
            {
                continue;
            }
            FResult& Result = Results[Name];
            Result.Nanoseconds = R.GetAdjustedCPUTime() * NanosecondsPerUnit(R.time_unit);
            for (const auto& [CounterName, Counter] : R.counters)
            {
                Result.Counters[CounterName] = Counter.value;
            }
            if (bMedian)
            {
                Medians.insert(Name);
            }
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    /// CPU time of a run, ns; 0 when it did not run.
    double Nanoseconds(const std::string& RunName) const
    {
        const auto Found = Results.find(RunName);
        return Found == Results.end() ? 0.0 : Found->second.Nanoseconds;
    }
    /// A counter of a run; 0 when it did not run or has no such counter.
    double Counter(const std::string& RunName, const std::string& CounterName) const
    {
        const auto Found = Results.find(RunName);
        if (Found == Results.end())
        {
            return 0.0;
        }
        const auto Value = Found->second.Counters.find(CounterName);
        return Value == Found->second.Counters.end() ? 0.0 : Value->second;
    }

private:
    struct FResult
    {
        double Nanoseconds = 0.0;
        std::map<std::string, double> Counters;
    };

    static double NanosecondsPerUnit(benchmark::TimeUnit Unit)
    {
        switch (Unit)
        {
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
        }
    }

    std::map<std::string, FResult> Results;
    std::set<std::string> Medians;
};
