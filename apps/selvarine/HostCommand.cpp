#include "HostCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double MaxFramesPerSecond = 1000.0;
constexpr double MaxFrames = 1e8;

bool ParseNumber(const std::string& Option, const char* Text, double& Out, std::string& Error)
{
    char* End = nullptr;
    errno = 0;
    Out = std::strtod(Text, &End);
    if (End == Text || *End != '\0' || errno == ERANGE || !std::isfinite(Out))
    {
        Error = Option + " needs a number, not '" + Text + "'";
        return false;
    }
    return true;
}

// Reads the options and collects the other words in order.
bool ParseWords(int argc, char** argv, bool bCall, FHostCommand& Out, std::vector<std::string>& Words, std::string& Error)
{
    for (int Index = 2; Index < argc; ++Index)
    {
        const std::string Word = argv[Index];
        const bool bTimeOption = Word == (bCall ? "--after" : "--seconds");
        if (bTimeOption || Word == "--fps")
        {
            if (Index + 1 >= argc)
            {
                Error = Word + " needs a value";
                return false;
            }
            double& Target = bTimeOption ? Out.Loop.Seconds : Out.Loop.FramesPerSecond;
            if (!ParseNumber(Word, argv[++Index], Target, Error))
            {
                return false;
            }
        }
        else if (Word == "--draw" && !bCall)
        {
            if (Index + 1 >= argc || argv[Index + 1][0] == '\0')
            {
                Error = "--draw needs a file name";
                return false;
            }
            Out.DrawPath = argv[++Index];
        }
        else if (Word.size() > 2 && Word.rfind("--", 0) == 0)
        {
            Error = "unknown option " + Word;
            return false;
        }
        else
        {
            Words.push_back(Word);
        }
    }
    return true;
}

bool CheckLoop(const FFrameLoop::FSettings& Loop, std::string& Error)
{
    if (Loop.Seconds < 0.0)
    {
        Error = "the time to run must not be negative";
        return false;
    }
    if (Loop.FramesPerSecond <= 0.0 || Loop.FramesPerSecond > MaxFramesPerSecond)
    {
        Error = "--fps must be above 0 and at most 1000";
        return false;
    }
    if (Loop.Seconds * Loop.FramesPerSecond > MaxFrames)
    {
        Error = "too many frames to run";
        return false;
    }
    return true;
}
} // namespace

bool FHostCommand::Parse(int argc, char** argv, FHostCommand& Out, std::string& OutError)
{
    Out = FHostCommand();
    if (argc < 2)
    {
        OutError = "no command given";
        return false;
    }
    const std::string Command = argv[1];
    if (Command == "--help" || Command == "-h" || Command == "help")
    {
        Out.Kind = EKind::Help;
        return true;
    }
    if (Command != "run" && Command != "call")
    {
        OutError = "unknown command '" + Command + "'";
        return false;
    }
    const bool bCall = Command == "call";
    Out.Kind = bCall ? EKind::Call : EKind::Run;
    if (bCall)
    {
        Out.Loop.Seconds = 0.0;
        Out.Loop.bRealTime = false;
    }
    std::vector<std::string> Words;
    if (!ParseWords(argc, argv, bCall, Out, Words, OutError) || !CheckLoop(Out.Loop, OutError))
    {
        return false;
    }
    const size_t Wanted = bCall ? 3 : 1;
    if (Words.size() < Wanted || Words.size() > (bCall ? 4 : 1))
    {
        OutError = bCall ? "call needs LEVEL ACTOR FUNCTION and optionally JSON-ARGUMENTS" : "run needs exactly one LEVEL";
        return false;
    }
    Out.LevelPath = Words[0];
    if (bCall)
    {
        Out.Target = Words[1];
        Out.Function = Words[2];
        if (Words.size() == 4)
        {
            Out.Arguments = Words[3];
        }
    }
    return true;
}
