#pragma once

// Two pieces of work timed in turn within each iteration of one benchmark, so that the
// machine's load meets both alike. The median over iterations of their ratio is what a
// brief load on the machine does not move.

#include <algorithm>
#include <chrono>
#include <vector>

/// The median of Values; 0 when there are none.
inline double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0.0 : Values[Values.size() / 2];
}

class FInTurn
{
public:
    /// Runs First, then Second, and keeps the time of each.
    template <typename TFirst, typename TSecond>
    void Run(TFirst&& First, TSecond&& Second)
    {
        using FClock = std::chrono::steady_clock;
        const FClock::time_point Start = FClock::now();
        First();
        const FClock::time_point Middle = FClock::now();
        Second();
        const FClock::time_point End = FClock::now();
        FirstSeconds.push_back(std::chrono::duration<double>(Middle - Start).count());
        SecondSeconds.push_back(std::chrono::duration<double>(End - Middle).count());
    }

    /// Replaces the last time of the second piece (when only part of it counts), s.
    void ReplaceLastSecond(double Seconds) { SecondSeconds.back() = Seconds; }

    /// Iterations run.
    int Num() const { return static_cast<int>(FirstSeconds.size()); }
    /// Median time of the first piece, s.
    double MedianFirst() const { return Median(FirstSeconds); }
    /// Median time of the second piece, s.
    double MedianSecond() const { return Median(SecondSeconds); }
    /// Median over iterations of first / second.
    double MedianRatio() const
    {
        std::vector<double> Ratios;
        for (size_t Index = 0; Index < FirstSeconds.size(); ++Index)
        {
            Ratios.push_back(FirstSeconds[Index] / SecondSeconds[Index]);
        }
        return Median(Ratios);
    }

private:
    std::vector<double> FirstSeconds;  // per iteration
    std::vector<double> SecondSeconds; // per iteration, right after the first
};
