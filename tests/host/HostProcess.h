#pragma once

// Runs the selvarine binary in a child process and collects what it printed.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct FHostResult
{
    int ExitCode = -1; // exit status, -1 when the process did not exit normally
    std::string Out;   // standard output
    std::string Err;   // standard error
};

/// The source tree: SELVARINE_SOURCE_DIR when set, else the tree this header lies in.
inline std::filesystem::path SourceDir()
{
    if (const char* Dir = std::getenv("SELVARINE_SOURCE_DIR"))
    {
        return std::filesystem::path(Dir);
    }
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

/// The fixture levels of these tests.
inline std::filesystem::path FixtureDir()
{
    return SourceDir() / "tests" / "host" / "levels";
}

inline std::string ShellQuote(const std::string& Text)
{
    std::string Out = "'";
    for (const char C : Text)
    {
        Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
    }
    return Out + "'";
}

inline std::string ReadWhole(const std::filesystem::path& Path)
{
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

/// Runs the host with Args from WorkingDir.
inline FHostResult RunHost(const std::vector<std::string>& Args, const std::filesystem::path& WorkingDir = FixtureDir())
{
    static std::atomic<int> Counter{0};
    const std::filesystem::path Base = std::filesystem::temp_directory_path() /
                                       ("selvarine-host-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
    const std::filesystem::path OutPath = Base.string() + ".out";
    const std::filesystem::path ErrPath = Base.string() + ".err";
    std::string Command = "cd " + ShellQuote(WorkingDir.string()) + " && " + ShellQuote(SELVARINE_HOST);
    for (const std::string& Arg : Args)
    {
        Command += " " + ShellQuote(Arg);
    }
    Command += " >" + ShellQuote(OutPath.string()) + " 2>" + ShellQuote(ErrPath.string());
    const int Status = std::system(Command.c_str());
    FHostResult Result;
    Result.ExitCode = (Status != -1 && WIFEXITED(Status)) ? WEXITSTATUS(Status) : -1;
    Result.Out = ReadWhole(OutPath);
    Result.Err = ReadWhole(ErrPath);
    std::filesystem::remove(OutPath);
    std::filesystem::remove(ErrPath);
    return Result;
}

/// Lines of Text that start with Prefix.
inline std::vector<std::string> LinesStartingWith(const std::string& Text, const std::string& Prefix)
{
    std::vector<std::string> Lines;
    std::istringstream Stream(Text);
    for (std::string Line; std::getline(Stream, Line);)
    {
        if (Line.rfind(Prefix, 0) == 0)
        {
            Lines.push_back(Line);
        }
    }
    return Lines;
}

/// Base of tests that run the host on the fixture levels; skipped when the source tree is not found.
class FHostTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::is_directory(FixtureDir()))
        {
            GTEST_SKIP() << "no fixture levels at " << FixtureDir() << " (set SELVARINE_SOURCE_DIR)";
        }
    }
};

/// A host started in the background, whose standard output is read line by line while it runs.
class FBackgroundHost
{
public:
    explicit FBackgroundHost(const std::vector<std::string>& Args, const std::filesystem::path& WorkingDir = FixtureDir())
    {
        std::string Command = "cd " + ShellQuote(WorkingDir.string()) + " && exec " + ShellQuote(SELVARINE_HOST);
        for (const std::string& Arg : Args)
        {
            Command += " " + ShellQuote(Arg);
        }
        Pipe = ::popen((Command + " 2>&1").c_str(), "r");
    }
    ~FBackgroundHost() { Finish(); }
    FBackgroundHost(const FBackgroundHost&) = delete;
    FBackgroundHost& operator=(const FBackgroundHost&) = delete;

    /// The next line it printed, without its end; false once its output ended.
    bool ReadLine(std::string& OutLine)
    {
        OutLine.clear();
        if (!Pipe)
        {
            return false;
        }
        for (int C = std::fgetc(Pipe); C != EOF; C = std::fgetc(Pipe))
        {
            if (C == '\n')
            {
                Out += OutLine + "\n";
                return true;
            }
            OutLine += static_cast<char>(C);
        }
        Out += OutLine;
        return !OutLine.empty();
    }

    /// Waits for it to exit; its whole output (standard error included) and exit status.
    FHostResult Finish()
    {
        if (Pipe)
        {
            for (std::string Line; ReadLine(Line);)
            {
            }
            const int Status = ::pclose(Pipe);
            Pipe = nullptr;
            Result.ExitCode = (Status != -1 && WIFEXITED(Status)) ? WEXITSTATUS(Status) : -1;
            Result.Out = Out;
        }
        return Result;
    }

private:
    FILE* Pipe = nullptr;
    std::string Out;
    FHostResult Result;
};
