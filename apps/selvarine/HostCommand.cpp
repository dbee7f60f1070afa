/*
 * Turns argv into one checked FHostCommand. Parse picks the command word, since that decides which
 * options are legal, then ParseWords stores option values directly in the result and gathers the
 * remaining words in order. The loop's limits are checked next, and last the gathered words are
 * given their meaning by command. The first failure stops the reading with a message, and the
 * result may then be partly filled.
 */
#include "HostCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double MaxFramesPerSecond = 1000.0;
// At 60 frames per second this allows about 1.67 million seconds, a little over 19 days of game
// time.
constexpr double MaxFrames = 1e8;
constexpr double MaxClients = 64.0;
constexpr double MaxLatencyFrames = 1000.0;

bool ParseNumber(const std::string& Option, const char* Text, double& Out, std::string& Error)
{
    char* End = nullptr;
    // A successful strtod leaves errno alone, so an old ERANGE would otherwise be taken for a
    // failure of this number.
    errno = 0;
    Out = std::strtod(Text, &End);
    // The whole text has to be the number: empty text stops at End == Text, and "5s" leaves End on
    // the "s". strtod also accepts "inf" and "nan", which isfinite turns down, so later range
    // checks never meet a NaN.
    if (End == Text || *End != '\0' || errno == ERANGE || !std::isfinite(Out))
    {
        Error = Option + " needs a number, not '" + Text + "'";
        return false;
    }
    return true;
}

// A whole number within [Min, Max].
bool ParseWhole(const std::string& Option, const char* Text, double Min, double Max, int32& Out, std::string& Error)
{
    double Value = 0.0;
    if (!ParseNumber(Option, Text, Value, Error))
    {
        return false;
    }
    // The range is tested while the value is still a double, so the cast below cannot overflow.
    // "2.5" fails on the floor comparison, while "1e1" passes as 10.
    if (Value != std::floor(Value) || Value < Min || Value > Max)
    {
        Error = Option + " needs a whole number from " + std::to_string(static_cast<int>(Min)) + " to " + std::to_string(static_cast<int>(Max));
        return false;
    }
    Out = static_cast<int32>(Value);
    return true;
}

// Which options each command takes.
bool TakesOption(FHostCommand::EKind Kind, const std::string& Word)
{
    using EKind = FHostCommand::EKind;
    if (Word == "--fps")
    {
        return true;
    }
    if (Word == "--after")
    {
        return Kind == EKind::Call;
    }
    if (Word == "--seconds")
    {
        return Kind != EKind::Call;
    }
    if (Word == "--port")
    {
        return Kind == EKind::Serve;
    }
    if (Word == "--loss")
    {
        return Kind == EKind::Serve || Kind == EKind::Join || Kind == EKind::Play;
    }
    return (Word == "--clients" || Word == "--latency") && Kind == EKind::Play;
}

// Expects a word that TakesOption has accepted. There is no error for an unknown word: whatever
// matches none of the tests is read as --loss, so a new option needs its own branch here as well.
bool ReadOption(const std::string& Word, const char* Value, FHostCommand& Out, std::string& Error)
{
    if (Word == "--after" || Word == "--seconds")
    {
        // Both words fill the same field, as each command takes just one of them. For call it is
        // the wait before the call, for the others the length of the run.
        return ParseNumber(Word, Value, Out.Loop.Seconds, Error);
    }
    if (Word == "--fps")
    {
        return ParseNumber(Word, Value, Out.Loop.FramesPerSecond, Error);
    }
    if (Word == "--port")
    {
        return ParseWhole(Word, Value, 0.0, 65535.0, Out.Port, Error);
    }
    if (Word == "--clients")
    {
        return ParseWhole(Word, Value, 1.0, MaxClients, Out.Clients, Error);
    }
    if (Word == "--latency")
    {
        return ParseWhole(Word, Value, 0.0, MaxLatencyFrames, Out.LatencyFrames, Error);
    }
    if (!ParseNumber(Word, Value, Out.Loss, Error))
    {
        return false;
    }
    if (Out.Loss < 0.0 || Out.Loss > 1.0)
    {
        Error = "--loss needs a fraction from 0 to 1";
        return false;
    }
    return true;
}

// Reads the options and collects the other words in order.
bool ParseWords(int argc, char** argv, FHostCommand& Out, std::vector<std::string>& Words, std::string& Error)
{
    // Starts after the program name and the command word. An option moves Index over its own
    // values, so they are never taken for level or actor names.
    for (int Index = 2; Index < argc; ++Index)
    {
        const std::string Word = argv[Index];
        if (TakesOption(Out.Kind, Word))
        {
            if (Index + 1 >= argc)
            {
                Error = Word + " needs a value";
                return false;
            }
            if (!ReadOption(Word, argv[++Index], Out, Error))
            {
                return false;
            }
        }
        else if (Word == "--content-root")
        {
            if (Index + 1 >= argc || argv[Index + 1][0] == '\0')
            {
                Error = "--content-root needs a folder";
                return false;
            }
            Out.ContentRoot = argv[++Index];
        }
        else if (Out.Kind == FHostCommand::EKind::Call && Word == "--then")
        {
            // Four values must follow. With argc 10, a --then at index 5 uses 6 to 9 and passes,
            // while one at index 6 would need index 10 and fails.
            if (Index + 4 >= argc)
            {
                Error = "--then needs SECONDS TARGET FUNCTION JSON-ARGUMENTS";
                return false;
            }
            // The entry is added before its values are checked, so after a failure Then can end in
            // an incomplete call.
            FHostCommand::FLaterCall& Later = Out.Then.emplace_back();
            if (!ParseNumber(Word, argv[++Index], Later.Seconds, Error))
            {
                return false;
            }
            if (Later.Seconds < 0.0)
            {
                Error = "--then needs a time that is not negative";
                return false;
            }
            Later.Target = argv[++Index];
            Later.Function = argv[++Index];
            Later.Arguments = argv[++Index];
        }
        else if (Word == "--draw" &&
                 (Out.Kind == FHostCommand::EKind::Run || Out.Kind == FHostCommand::EKind::Join || Out.Kind == FHostCommand::EKind::Play))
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
    // Zero is allowed and gives no frames at all, which is where call starts when --after is
    // absent.
    if (Loop.Seconds < 0.0)
    {
        Error = "the time to run must not be negative";
        return false;
    }
    // NumFrames insists on a rate above zero, and Run divides by it, so zero has to be refused
    // here.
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

// "HOST:PORT", or "HOST" for the default port.
bool ParseAddress(const std::string& Text, FHostCommand& Out, std::string& Error)
{
    // Without a colon, rfind gives npos and substr then returns the whole text. "box:7778" splits
    // into "box" and 7778.
    const size_t Colon = Text.rfind(':');
    Out.Host = Text.substr(0, Colon);
    if (Out.Host.empty())
    {
        Error = "join needs HOST:PORT, not '" + Text + "'";
        return false;
    }
    // The lowest port is 1 here, although --port accepts 0, because a client needs a definite port
    // to connect to. "box:" fails as well, since the text after the colon is no number.
    if (Colon != std::string::npos && !ParseWhole("the port of " + Text, Text.c_str() + Colon + 1, 1.0, 65535.0, Out.Port, Error))
    {
        return false;
    }
    return true;
}

bool ReadKind(const std::string& Command, FHostCommand::EKind& Out)
{
    using EKind = FHostCommand::EKind;
    static const std::pair<const char*, EKind> Kinds[] = {
        {"run", EKind::Run}, {"call", EKind::Call}, {"serve", EKind::Serve}, {"join", EKind::Join}, {"play", EKind::Play}};
    for (const auto& [Name, Kind] : Kinds)
    {
        if (Command == Name)
        {
            Out = Kind;
            return true;
        }
    }
    return false;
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
    if (!ReadKind(Command, Out.Kind))
    {
        OutError = "unknown command '" + Command + "'";
        return false;
    }
    const bool bCall = Out.Kind == EKind::Call;
    if (bCall)
    {
        // Set before the options are read, so that --after can still replace the zero wait.
        Out.Loop.Seconds = 0.0;
        Out.Loop.bRealTime = false;
    }
    std::vector<std::string> Words;
    if (!ParseWords(argc, argv, Out, Words, OutError) || !CheckLoop(Out.Loop, OutError))
    {
        return false;
    }
    // CheckLoop has bounded only the first wait. Later calls each count from the one before, so
    // the waits add up: --after 10 with two --then 5 runs 20 s.
    double CallTime = Out.Loop.Seconds;
    for (const FLaterCall& Later : Out.Then)
    {
        CallTime += Later.Seconds;
    }
    if (CallTime * Out.Loop.FramesPerSecond > MaxFrames)
    {
        OutError = "too many frames to run";
        return false;
    }
    if (bCall)
    {
        if (Words.size() < 3 || Words.size() > 4)
        {
            OutError = "call needs LEVEL ACTOR FUNCTION and optionally JSON-ARGUMENTS";
            return false;
        }
        Out.LevelPath = Words[0];
        Out.Target = Words[1];
        Out.Function = Words[2];
        if (Words.size() == 4)
        {
            Out.Arguments = Words[3];
        }
        return true;
    }
    if (Out.Kind == EKind::Join)
    {
        if (Words.empty() || Words.size() > 2)
        {
            OutError = "join needs HOST:PORT and optionally LEVEL";
            return false;
        }
        Out.LevelPath = Words.size() == 2 ? Words[1] : std::string();
        return ParseAddress(Words[0], Out, OutError);
    }
    if (Words.size() != 1)
    {
        OutError = Command + " needs exactly one LEVEL";
        return false;
    }
    // --clients accepts nothing below 1, so a zero here means the option was not given.
    if (Out.Kind == EKind::Play && Out.Clients == 0)
    {
        OutError = "play needs --clients N";
        return false;
    }
    Out.LevelPath = Words[0];
    return true;
}
