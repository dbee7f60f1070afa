/*
 * Records the debug shapes drawn in a world and the paths of its actors, and turns them into an
 * SVG picture with a top view, a side view and a legend. The constructor installs a sink that
 * passes shapes to OnShape, which drops repeats and thins the rest; each call of SampleActors adds
 * a location per visible actor. Compose copies both, picks one frame and scale for the two views
 * and draws them through the same helpers, and Write puts the result in a file. ShapeMutex guards
 * the shapes but not the paths, so SampleActors and Compose must not overlap.
 */
#include "SvgDraw.h"

#include "object/Class.h"
#include "world/ActorIterator.h"
#include "world/DebugDraw.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
constexpr double ViewWidth = 1000.0;  // px, widest a view is drawn
constexpr double ViewHeight = 480.0;  // px, tallest a view is drawn
constexpr double Margin = 24.0;       // px
constexpr double TitleHeight = 40.0;  // px
constexpr double ViewGap = 56.0;      // px between the views
constexpr double LegendWidth = 320.0; // px
constexpr double MinWidth = 900.0;    // px, room for the title
constexpr double MinRange = 1000.0;   // cm, smallest span a view shows
constexpr double Trim = 0.1;          // share of values outside the core of the frame
// A class with more actors than this gets no labels, and its paths are drawn thinner and paler.
constexpr int32 MaxLabelledPerClass = 12;

// Indexed by the value of EDebugShape, so the order must match the enum. The legend in Compose
// relies on the same numbers for its symbols.
const char* const KindNames[] = {"line", "point", "sphere", "arrow"};
// Compose takes the class number modulo 10, so the length of this list and that number must change
// together. An eleventh class repeats the first colour.
const char* const Palette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};

// One decimal is enough for pixels and keeps the text short: 12.34 becomes 12.3 and 12.0 becomes
// 12. -0.04 prints as -0.0, is cut to -0 and ends as 0.
std::string Num(double Value)
{
    char Text[32];
    std::snprintf(Text, sizeof(Text), "%.1f", Value);
    std::string Out = Text;
    if (Out.size() > 2 && Out.compare(Out.size() - 2, 2, ".0") == 0)
    {
        Out.resize(Out.size() - 2);
    }
    return Out == "-0" ? "0" : Out;
}

std::string Hex(const FColor& Color)
{
    char Text[8];
    std::snprintf(Text, sizeof(Text), "#%02x%02x%02x", Color.R, Color.G, Color.B);
    return Text;
}

// The result fits both element text and double-quoted attributes.
std::string Escape(const std::string& Text)
{
    std::string Out;
    for (const char C : Text)
    {
        switch (C)
        {
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        case '&':
            Out += "&amp;";
            break;
        case '"':
            Out += "&quot;";
            break;
        default:
            // Most control characters are not allowed in XML, so each becomes a question mark,
            // tabs and newlines included. The cast matters where char is signed: UTF-8 bytes would
            // be negative there and be replaced too.
            Out += static_cast<unsigned char>(C) < 0x20 ? '?' : C;
        }
    }
    return Out;
}

// Floor keeps the cells equally wide across zero: with a step of 1, -0.5 goes to -1 and 0.5 to 0,
// where truncation would merge them. The signed cast comes first because converting a negative
// float straight to an unsigned type is undefined.
uint64 Quantise(float Value, float Step)
{
    return static_cast<uint64>(static_cast<int64>(std::floor(Value / Step)));
}

// Shapes equal to within 1 cm, of one colour and size, share a key.
uint64 KeyOf(const FDebugDrawRecord& Shape)
{
    // Equality goes by grid cell: 3.2 and 3.9 share one, 3.9 and 4.1 do not. The kind of shape is
    // not mixed in, as OnShape keeps a separate key set per kind and colour band.
    uint64 Key = 1469598103934665603ull;
    const auto Mix = [&Key](uint64 Value) { Key = (Key ^ Value) * 1099511628211ull; };
    for (const FVector* Point : {&Shape.Start, &Shape.End})
    {
        Mix(Quantise(Point->X, 1.f));
        Mix(Quantise(Point->Y, 1.f));
        Mix(Quantise(Point->Z, 1.f));
    }
    Mix(Quantise(Shape.Size, 0.5f));
    Mix((static_cast<uint64>(Shape.Color.R) << 16) | (static_cast<uint64>(Shape.Color.G) << 8) | Shape.Color.B);
    return Key;
}

// One of 27 bands: each channel in thirds.
uint32 ColourBand(const FColor& Color)
{
    // 255 / 86 is 2, so a channel gives 0 to 2 and the band is 0 to 26, which fits the low 8 bits
    // OnShape reserves for it. (255, 100, 0) gives 18 + 3 + 0 = 21.
    return Color.R / 86u * 9u + Color.G / 86u * 3u + Color.B / 86u;
}

// Douglas-Peucker in 3D: keeps the points that stray more than Tolerance (cm) from the chord.
std::vector<FVector> Simplify(const std::vector<FVector>& Points, double Tolerance)
{
    // Also covers an empty list, on which front() and back() below would be undefined.
    if (Points.size() < 3)
    {
        return Points;
    }
    std::vector<bool> Keep(Points.size(), false);
    Keep.front() = Keep.back() = true;
    // An explicit stack of index pairs instead of recursion, so a long path cannot exhaust the
    // call stack.
    std::vector<std::pair<size_t, size_t>> Spans{{0, Points.size() - 1}};
    while (!Spans.empty())
    {
        const auto [First, Last] = Spans.back();
        Spans.pop_back();
        const FVector Chord = Points[Last] - Points[First];
        const double ChordSize = Chord.Size();
        double Farthest = -1.0;
        size_t At = First;
        for (size_t Index = First + 1; Index < Last; ++Index)
        {
            const FVector Offset = Points[Index] - Points[First];
            // The cross product divided by the chord's length is the distance from the chord's
            // line: offset (3,4,0) against chord (10,0,0) gives 40 / 10 = 4. When a path returns
            // to its start the chord has no direction, so the distance from the first point is
            // used.
            const double Distance = ChordSize > 1e-3 ? FVector::CrossProduct(Offset, Chord).Size() / ChordSize : Offset.Size();
            if (Distance > Farthest)
            {
                Farthest = Distance;
                At = Index;
            }
        }
        // Farthest is still -1 for two neighbouring points, which ends the splitting. Otherwise
        // the farthest point is kept and both halves are examined in turn.
        if (Farthest > Tolerance)
        {
            Keep[At] = true;
            Spans.push_back({First, At});
            Spans.push_back({At, Last});
        }
    }
    std::vector<FVector> Out;
    for (size_t Index = 0; Index < Points.size(); ++Index)
    {
        if (Keep[Index])
        {
            Out.push_back(Points[Index]);
        }
    }
    return Out;
}

// At most Max items, evenly spread from the first to the last.
template <typename T>
std::vector<T> Thin(const std::vector<T>& Items, size_t Max)
{
    if (Items.size() <= Max)
    {
        return Items;
    }
    // A Max of 1 would divide by zero below.
    if (Max < 2)
    {
        return Max == 0 ? std::vector<T>() : std::vector<T>{Items.front()};
    }
    std::vector<T> Out;
    // Ten items thinned to 4 give a step of 3 and the indices 0, 3, 6 and 9. As there are more
    // items than Max here, the step is above 1 and no index comes twice.
    const double Step = static_cast<double>(Items.size() - 1) / static_cast<double>(Max - 1);
    for (size_t Index = 0; Index < Max; ++Index)
    {
        Out.push_back(Items[static_cast<size_t>(std::llround(static_cast<double>(Index) * Step))]);
    }
    return Out;
}

// A round length (1, 2 or 5 times a power of ten, cm) about Target cm long.
double RoundLength(double Target)
{
    // Target must be above zero. 740 gives a power of 100, and 5 * 100 is the first product that
    // fits, so the result is 500.
    const double Power = std::pow(10.0, std::floor(std::log10(Target)));
    for (const double Factor : {5.0, 2.0, 1.0})
    {
        if (Factor * Power <= Target)
        {
            return Factor * Power;
        }
    }
    // Reached only when rounding in log10 or pow puts Power just above Target.
    return Power;
}

// One view: world axes A (right) and B (down, or up when bFlipB) in a panel at Left, Top.
struct FView
{
    // Compose fills the fields by position, so their order must not change on its own.
    int32 AxisA = 0;
    int32 AxisB = 1;
    bool bFlipB = false;
    double MinA = 0.0, MinB = 0.0, MaxB = 0.0;
    double Scale = 1.0; // px per cm
    double Left = 0.0, Top = 0.0, Width = 0.0, Height = 0.0;

    // With MinA -500, Scale 0.5 and Left 24, a world value of 100 lands at 24 + 600 * 0.5 = 324
    // px.
    double X(const FVector& P) const { return Left + (P[AxisA] - MinA) * Scale; }
    // SVG's y grows downwards. The side view therefore measures from MaxB, which puts higher
    // points higher on the page.
    double Y(const FVector& P) const { return Top + (bFlipB ? MaxB - P[AxisB] : P[AxisB] - MinB) * Scale; }
    std::string At(const FVector& P) const { return Num(X(P)) + " " + Num(Y(P)); }
};

// World bounds in cm, indexed by axis: 0 is X, 1 is Y, 2 is Z.
struct FBounds
{
    double Min[3] = {0, 0, 0};
    double Max[3] = {0, 0, 0};
};
} // namespace

FSvgDraw::FSvgDraw(UWorld& InWorld, const FLimits& InLimits) : World(InWorld), Limits(InLimits)
{
    // The sink holds this object's address, so the object must stay where it is while recording.
    // The world must outlive it, since the destructor addresses the world again.
    SetDebugDrawSink(&World, [this](const FDebugDrawRecord& Shape) { OnShape(Shape); });
}

FSvgDraw::~FSvgDraw()
{
    // An empty sink stops the recording, so no later shape is sent to a destroyed object.
    SetDebugDrawSink(&World, {});
}

void FSvgDraw::OnShape(const FDebugDrawRecord& Shape)
{
    std::lock_guard Lock(ShapeMutex);
    ++ShapesSeen;
    // A value above 3 counts as an arrow, which keeps the index within the four kinds.
    const uint32 Kind = std::min<uint32>(static_cast<uint32>(Shape.Shape), 3);
    ++SeenByKind[Kind];
    // The kind sits above the low 8 bits and the band in them: kind 2 with band 21 gives 533. A
    // stream per band keeps a frequent colour from crowding out a rare one, and ShareOut finds the
    // streams of a kind by this key range.
    FShapeStream& Stream = Streams[(Kind << 8) | ColourBand(Shape.Color)];
    const uint64 Key = KeyOf(Shape);
    if (Stream.KeySet.count(Key) != 0)
    {
        return; // drawn again, as a shape drawn every frame is
    }
    // With a stride of 4 the shapes offered as numbers 0, 4, 8 and so on are taken. A skipped
    // shape leaves no key, so it is offered afresh when drawn again.
    if (Stream.Offered++ % Stream.Stride != 0)
    {
        return;
    }
    Stream.Kept.push_back(Shape);
    Stream.Keys.push_back(Key);
    Stream.KeySet.insert(Key);
    // Beyond twice the limit keep every other shape, and take half as many from now on.
    if (Stream.Kept.size() >= 2 * Limits.MaxShapesPerKind)
    {
        // Entries 0, 2, 4 and so on move to the front in place. Kept and Keys must stay parallel,
        // because the key set is rebuilt from Keys. With a limit of 100, the 200th shape cuts the
        // stream to 100 and a stride of 1 becomes 2.
        size_t Out = 0;
        for (size_t In = 0; In < Stream.Kept.size(); In += 2, ++Out)
        {
            Stream.Kept[Out] = Stream.Kept[In];
            Stream.Keys[Out] = Stream.Keys[In];
        }
        Stream.Kept.resize(Out);
        Stream.Keys.resize(Out);
        Stream.KeySet = std::unordered_set<uint64>(Stream.Keys.begin(), Stream.Keys.end());
        Stream.Stride *= 2;
    }
}

size_t FSvgDraw::GetNumShapesSeen() const
{
    std::lock_guard Lock(ShapeMutex);
    return ShapesSeen;
}

void FSvgDraw::AddSample(FActorPath& Path, const FVector& Location)
{
    // SampleActors has already counted the current round, so this is true when the actor was also
    // seen in the round before. An actor hidden for a round starts a new piece, which leaves a gap
    // in its path. A new path has no piece yet, hence the second test.
    const bool bSeenLastTime = Path.LastSample + 1 == Samples && !Path.Pieces.empty();
    const float Step = bSeenLastTime ? FVector::Dist(Path.LastLocation, Location) : 0.f;
    // A teleport (a wrap around a box, a pooled actor put back) is no part of the path.
    const bool bJump = Step > Limits.BreakStep || (Step > Limits.JumpStep && Step > 8.f * Path.LastStep);
    // Updated even when the point is dropped below, because the jump test compares steps between
    // samples, not between kept points. With a JumpStep of 500 and a larger BreakStep, steps of 0,
    // 600 and 600 break once, as 600 exceeds 8 * 0, and then continue, as 600 is below 8 * 600.
    Path.LastSample = Samples;
    Path.LastLocation = Location;
    Path.LastStep = Step;
    if (!bSeenLastTime || bJump)
    {
        Path.Pieces.push_back({Location});
        return;
    }
    std::vector<FVector>& Piece = Path.Pieces.back();
    // Measured from the last kept point, not the last sample, so slow movement adds up until it is
    // recorded.
    if (FVector::Dist(Piece.back(), Location) < Limits.MinStep)
    {
        return;
    }
    Piece.push_back(Location);
    // A long path keeps every other point; it is simplified again when written.
    if (Piece.size() > 16 * Limits.MaxPathPoints)
    {
        // Thin keeps the last point, so the next sample still joins the end of the piece.
        Piece = Thin(Piece, Piece.size() / 2);
    }
}

void FSvgDraw::SampleActors()
{
    // Must come before the calls of AddSample, which compares its own last round with this count.
    ++Samples;
    if (Samples == 1)
    {
        StartTime = World.GetTimeSeconds();
    }
    EndTime = World.GetTimeSeconds();
    for (TActorIterator<AActor> It(&World); It; ++It)
    {
        AActor* Actor = *It;
        // Hidden actors are passed over for this round only; their earlier path stays.
        if (!Actor->GetRootComponent() || Actor->IsHidden())
        {
            continue;
        }
        const std::string Name = Actor->GetName().ToStdString();
        auto Found = Paths.find(Actor);
        if (Found != Paths.end() && Found->second.Name != Name)
        {
            // Another actor now lives where a destroyed one did.
            Retired.push_back(std::move(Found->second));
            Paths.erase(Found);
            // Erasing invalidates the iterator; setting it to the end makes the next block start a
            // new path for the new actor.
            Found = Paths.end();
        }
        if (Found == Paths.end())
        {
            // Paths and Retired together never shrink. Once the limit is reached no new actor gets
            // in, while those already in Paths go on being sampled.
            if (Paths.size() + Retired.size() >= Limits.MaxPaths)
            {
                continue;
            }
            FActorPath Path;
            Path.Name = Name;
            Path.ClassName = Actor->GetClass()->GetName().ToStdString();
            Found = Paths.emplace(Actor, std::move(Path)).first;
        }
        AddSample(Found->second, Actor->GetActorLocation());
    }
}

std::vector<FSvgDraw::FActorPath> FSvgDraw::AllPaths() const
{
    std::vector<FActorPath> Out = Retired;
    for (const auto& [Actor, Path] : Paths)
    {
        Out.push_back(Path);
    }
    // Paths is keyed by actor address, which can differ from run to run. Sorting by name keeps the
    // class colours and the drawing order from depending on it.
    std::sort(Out.begin(), Out.end(), [](const FActorPath& A, const FActorPath& B) { return A.Name < B.Name; });
    return Out;
}

namespace
{
// The span of Values that leaves out far strays, so one bullet flying off does not shrink
// everything else to a dot: the shortest span holding most of the values, widened to every
// value within that span's length (at least MinRange) beyond it.
std::pair<double, double> SpanOf(std::vector<double>& Values)
{
    // Values must not be empty, and the caller's list is left sorted.
    std::sort(Values.begin(), Values.end());
    // The number of values in the core: 25 values give 22.5, rounded up to 23, so the loop
    // compares three windows. On a tie the lowest window stays.
    const size_t Core = std::max<size_t>(1, static_cast<size_t>(std::ceil((1.0 - Trim) * static_cast<double>(Values.size()))));
    size_t First = 0;
    for (size_t Index = 1; Index + Core <= Values.size(); ++Index)
    {
        if (Values[Index + Core - 1] - Values[Index] < Values[First + Core - 1] - Values[First])
        {
            First = Index;
        }
    }
    const double Low = Values[First], High = Values[First + Core - 1];
    // A core from 0 to 200 has a reach of 1000. A value at 900 then widens the span to 900, and
    // one at 50000 is left out.
    const double Reach = std::max(High - Low, MinRange);
    const auto Lowest = std::lower_bound(Values.begin(), Values.end(), Low - Reach);
    // High is itself one of the values, so there is always an element before the upper bound.
    const auto Highest = std::upper_bound(Values.begin(), Values.end(), High + Reach) - 1;
    return {*Lowest, *Highest};
}

// The frame: per axis the span of the actors' paths and of the shapes, less lone extremes.
FBounds FrameOf(const std::vector<std::vector<FVector>>& Paths, const std::vector<FDebugDrawRecord>& Shapes)
{
    std::vector<double> Values[3];
    // A path piece or shape adds just its lowest and highest value per axis, so a path of many
    // points weighs no more than a short one.
    const auto Add = [&](int32 Axis, double Low, double High) {
        Values[Axis].push_back(Low);
        Values[Axis].push_back(High);
    };
    for (const std::vector<FVector>& Path : Paths)
    {
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            // Needs at least one point per piece, which AddSample provides by starting a piece
            // with its location.
            double Low = Path.front()[Axis], High = Low;
            for (const FVector& Point : Path)
            {
                Low = std::min<double>(Low, Point[Axis]);
                High = std::max<double>(High, Point[Axis]);
            }
            Add(Axis, Low, High);
        }
    }
    // Shapes count as much as the paths together, however many there are.
    const std::vector<FDebugDrawRecord> Sample = Thin(Shapes, std::max<size_t>(Paths.size(), 16));
    for (const FDebugDrawRecord& Shape : Sample)
    {
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            // Size is a sphere's radius, so its edge counts and not just its centre.
            const double Reach = Shape.Shape == EDebugShape::Sphere ? Shape.Size : 0.0;
            Add(Axis, std::min(Shape.Start[Axis], Shape.End[Axis]) - Reach, std::max(Shape.Start[Axis], Shape.End[Axis]) + Reach);
        }
    }
    FBounds Out;
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        // With nothing recorded the frame is a MinRange cube around the origin.
        const auto [Low, High] = Values[Axis].empty() ? std::pair(-MinRange / 2, MinRange / 2) : SpanOf(Values[Axis]);
        // A span of 400 gets max(24, 300) = 300 on both sides and becomes 1000; a span of 5000
        // gets 300 and becomes 5600. The range is thus never zero, which the divisions in Compose
        // need.
        const double Pad = std::max(0.06 * (High - Low), (MinRange - (High - Low)) / 2);
        Out.Min[Axis] = Low - Pad;
        Out.Max[Axis] = High + Pad;
    }
    return Out;
}

std::string MostCommonColour(const std::vector<FDebugDrawRecord>& Shapes)
{
    std::map<std::string, size_t> Counts;
    for (const FDebugDrawRecord& Shape : Shapes)
    {
        ++Counts[Hex(Shape.Color)];
    }
    // On a tie the first colour in hex order wins, so the choice does not depend on drawing order.
    // Without shapes the legend symbol is grey.
    const auto Most = std::max_element(Counts.begin(), Counts.end(), [](const auto& A, const auto& B) { return A.second < B.second; });
    return Most == Counts.end() ? "#888888" : Most->first;
}

void Panel(std::ostringstream& Svg, const FView& View, int32 Index, const char* Caption)
{
    // Compose refers to the clip path by this id, so both must build it the same way. Caption is
    // written unescaped and must hold no markup characters.
    const std::string Id = "view" + std::to_string(Index);
    Svg << "<clipPath id=\"" << Id << "\"><rect x=\"" << Num(View.Left) << "\" y=\"" << Num(View.Top) << "\" width=\"" << Num(View.Width)
        << "\" height=\"" << Num(View.Height) << "\"/></clipPath>\n";
    Svg << "<rect x=\"" << Num(View.Left) << "\" y=\"" << Num(View.Top) << "\" width=\"" << Num(View.Width) << "\" height=\"" << Num(View.Height)
        << "\" fill=\"#fbfbf8\" stroke=\"#888\"/>\n";
    Svg << "<text x=\"" << Num(View.Left) << "\" y=\"" << Num(View.Top - 8) << "\" font-size=\"13\" font-weight=\"bold\">" << Caption << "</text>\n";
}

// Light lines every Step cm, and the world's zero lines a little darker.
void Grid(std::ostringstream& Svg, const FView& View, double Step, double MaxA)
{
    // Zero lines are collected apart because they get their own style. Repeated adding of Step may
    // miss 0 by a rounding error, so the line within half a step of 0 is taken as the zero line.
    std::ostringstream Light, Zero;
    // Starts at the first multiple of Step inside the view: -730 with a step of 200 gives -600.
    for (double A = std::ceil(View.MinA / Step) * Step; A <= MaxA; A += Step)
    {
        FVector P = FVector::ZeroVector;
        P[View.AxisA] = static_cast<float>(A);
        (std::abs(A) < Step / 2 ? Zero : Light) << "M" << Num(View.X(P)) << " " << Num(View.Top) << "v" << Num(View.Height);
    }
    for (double B = std::ceil(View.MinB / Step) * Step; B <= View.MaxB; B += Step)
    {
        FVector P = FVector::ZeroVector;
        P[View.AxisB] = static_cast<float>(B);
        (std::abs(B) < Step / 2 ? Zero : Light) << "M" << Num(View.Left) << " " << Num(View.Y(P)) << "h" << Num(View.Width);
    }
    Svg << "<path d=\"" << Light.str() << "\" stroke=\"#e6e6e0\" stroke-width=\"1\" fill=\"none\"/>\n";
    // Empty when the frame does not reach either zero line.
    if (!Zero.str().empty())
    {
        Svg << "<path d=\"" << Zero.str() << "\" stroke=\"#c4c4bc\" stroke-width=\"1\" stroke-dasharray=\"4 3\" fill=\"none\"/>\n";
    }
}

void ScaleBar(std::ostringstream& Svg, const FView& View, double Length)
{
    // The bar sits 12 px in from the lower left corner of the view. Length is in cm and is
    // labelled in metres, so 500 reads 5 m.
    const double X = View.Left + 12, Y = View.Top + View.Height - 12, W = Length * View.Scale;
    Svg << "<path d=\"M" << Num(X) << " " << Num(Y - 5) << "v5h" << Num(W) << "v-5\" stroke=\"#222\" stroke-width=\"1.5\" fill=\"none\"/>"
        << "<text x=\"" << Num(X + W + 6) << "\" y=\"" << Num(Y) << "\" font-size=\"11\">" << Num(Length / 100.0) << " m</text>\n";
}

// The shapes of one kind, one element per colour.
void Shapes(std::ostringstream& Svg, const FView& View, EDebugShape Kind, const std::vector<FDebugDrawRecord>& Kept)
{
    std::map<std::string, std::ostringstream> ByColour;
    for (const FDebugDrawRecord& Shape : Kept)
    {
        std::ostringstream& D = ByColour[Hex(Shape.Color)];
        switch (Kind)
        {
        case EDebugShape::Line:
            D << "M" << View.At(Shape.Start) << "L" << View.At(Shape.End);
            break;
        case EDebugShape::Point:
        {
            // A point's size is taken in pixels, not cm, and held between 2 and 6 so that it shows
            // at any scale.
            const double Half = std::clamp<double>(Shape.Size, 2.0, 6.0) / 2;
            D << "M" << Num(View.X(Shape.Start) - Half) << " " << Num(View.Y(Shape.Start) - Half) << "h" << Num(2 * Half) << "v" << Num(2 * Half)
              << "h" << Num(-2 * Half) << "z";
            break;
        }
        case EDebugShape::Sphere:
        {
            // At least 1 px, so a small sphere does not vanish in a wide frame.
            const double R = std::max(1.0, Shape.Size * View.Scale);
            // An SVG arc that ends where it starts draws nothing, so the circle is two half arcs:
            // from the leftmost point across to the right and back.
            D << "M" << Num(View.X(Shape.Start) - R) << " " << Num(View.Y(Shape.Start)) << "a" << Num(R) << " " << Num(R) << " 0 1 0 " << Num(2 * R)
              << " 0a" << Num(R) << " " << Num(R) << " 0 1 0 " << Num(-2 * R) << " 0";
            break;
        }
        case EDebugShape::DirectionalArrow:
        {
            const double X0 = View.X(Shape.Start), Y0 = View.Y(Shape.Start), X1 = View.X(Shape.End), Y1 = View.Y(Shape.End);
            const double Length = std::hypot(X1 - X0, Y1 - Y0);
            D << "M" << Num(X0) << " " << Num(Y0) << "L" << Num(X1) << " " << Num(Y1);
            // An arrow seen end on, such as one along Y in the side view, has no direction on the
            // page, so it gets no head.
            if (Length > 1e-3)
            {
                const double Head = std::max(5.0, Shape.Size * View.Scale), Ux = (X1 - X0) / Length, Uy = (Y1 - Y0) / Length;
                // The two barbs end Head px behind the tip and 0.4 * Head to either side. For an
                // arrow pointing right with a Head of 5 they start at (X1 - 5, Y1 - 2) and (X1 -
                // 5, Y1 + 2).
                D << "M" << Num(X1 - Head * (Ux - 0.4 * Uy)) << " " << Num(Y1 - Head * (Uy + 0.4 * Ux)) << "L" << Num(X1) << " " << Num(Y1) << "L"
                  << Num(X1 - Head * (Ux + 0.4 * Uy)) << " " << Num(Y1 - Head * (Uy - 0.4 * Ux));
            }
            break;
        }
        }
    }
    const bool bFilled = Kind == EDebugShape::Point;
    for (const auto& [Colour, D] : ByColour)
    {
        Svg << "<path class=\"" << KindNames[static_cast<int32>(Kind)] << "\" d=\"" << D.str() << "\" "
            << (bFilled ? "fill=\"" + Colour + "\" stroke=\"none\"" : "fill=\"none\" stroke=\"" + Colour + "\" stroke-width=\"1\"") << "/>\n";
    }
}
} // namespace

std::vector<FDebugDrawRecord> FSvgDraw::ShareOut(int32 Kind) const
{
    // The colour bands of the kind share its limit: the smaller ones keep all they have, the
    // larger ones split what is left evenly.
    std::vector<const FShapeStream*> Bands;
    // Walks the key range of one kind, which relies on Streams being ordered. The caller must hold
    // ShapeMutex, as Compose does.
    for (auto It = Streams.lower_bound(static_cast<uint32>(Kind) << 8); It != Streams.end() && (It->first >> 8) == static_cast<uint32>(Kind); ++It)
    {
        Bands.push_back(&It->second);
    }
    std::sort(Bands.begin(), Bands.end(), [](const FShapeStream* A, const FShapeStream* B) { return A->Kept.size() < B->Kept.size(); });
    std::vector<FDebugDrawRecord> Out;
    for (size_t Index = 0; Index < Bands.size(); ++Index)
    {
        // Works only because the bands are sorted smallest first, so what a small one leaves
        // passes to the larger ones. With a limit of 100 and bands of 10, 30 and 200, the shares
        // are 33, 45 and 60, and 10, 30 and 60 are taken.
        const size_t Share = (Limits.MaxShapesPerKind - Out.size()) / (Bands.size() - Index);
        const std::vector<FDebugDrawRecord> Taken = Thin(Bands[Index]->Kept, Share);
        Out.insert(Out.end(), Taken.begin(), Taken.end());
    }
    return Out;
}

std::string FSvgDraw::Compose(const std::string& Title) const
{
    std::vector<FDebugDrawRecord> Kept[4];
    uint64 Seen[4];
    {
        // Held only while the shapes are copied, so drawing is not blocked while the text is
        // built.
        std::lock_guard Lock(ShapeMutex);
        for (int32 Kind = 0; Kind < 4; ++Kind)
        {
            Kept[Kind] = ShareOut(Kind);
            Seen[Kind] = SeenByKind[Kind];
        }
    }
    const std::vector<FActorPath> All = AllPaths();
    std::vector<std::vector<FVector>> Pieces;
    for (const FActorPath& Path : All)
    {
        Pieces.insert(Pieces.end(), Path.Pieces.begin(), Path.Pieces.end());
    }
    std::vector<FDebugDrawRecord> AllShapes;
    for (const std::vector<FDebugDrawRecord>& Kind : Kept)
    {
        AllShapes.insert(AllShapes.end(), Kind.begin(), Kind.end());
    }
    const FBounds Frame = FrameOf(Pieces, AllShapes);
    const double Range[3] = {Frame.Max[0] - Frame.Min[0], Frame.Max[1] - Frame.Min[1], Frame.Max[2] - Frame.Min[2]};
    // One scale for all axes keeps lengths comparable between the views. Ranges of 4000, 2000 and
    // 1000 cm give 0.25, 0.24 and 0.48, so 0.24 is used. Both views show X from the same left edge
    // and so line up.
    const double Scale = std::min({ViewWidth / Range[0], ViewHeight / Range[1], ViewHeight / Range[2]});
    FView Top{0, 1, false, Frame.Min[0], Frame.Min[1], Frame.Max[1], Scale, Margin, Margin + TitleHeight, Range[0] * Scale, Range[1] * Scale};
    FView Side{
        0, 2, true, Frame.Min[0], Frame.Min[2], Frame.Max[2], Scale, Margin, Top.Top + Top.Height + ViewGap, Range[0] * Scale, Range[2] * Scale};
    const double Bar = RoundLength(Range[0] / 5);

    // Colours and counts by class, in name order of their first actor.
    std::map<std::string, std::pair<int32, int32>> Classes; // class -> palette index, actors
    for (const FActorPath& Path : All)
    {
        // The size is read before the insertion, so the first class gets index 0. A class already
        // present keeps its index.
        auto [It, bNew] = Classes.try_emplace(Path.ClassName, static_cast<int32>(Classes.size()) % 10, 0);
        ++It->second.second;
    }

    const double LegendLeft = Margin + Top.Width + 32;
    const double Width = std::max(LegendLeft + LegendWidth, MinWidth);
    const double LegendHeight = 150.0 + 18.0 * static_cast<double>(Classes.size());
    const double Height = std::max(Side.Top + Side.Height + 40, Top.Top + LegendHeight);
    std::ostringstream Svg;
    Svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(Width) << "\" height=\""
        << Num(Height) << "\" viewBox=\"0 0 " << Num(Width) << " " << Num(Height) << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    char Span[96];
    std::snprintf(Span, sizeof(Span), ", world time %.2f to %.2f s", static_cast<double>(StartTime), static_cast<double>(EndTime));
    Svg << "<text x=\"" << Num(Margin) << "\" y=\"" << Num(Margin + 4) << "\" font-size=\"16\" font-weight=\"bold\">" << Escape(Title) << Span
        << "</text>\n";

    // Pixels to cm: 0.5 px at 0.25 px per cm allows a stray of 2 cm.
    const double Tolerance = Limits.SimplifyPixels / Scale;
    int32 ViewIndex = 0;
    for (const FView* View : {&Top, &Side})
    {
        Panel(Svg, *View, ViewIndex, View == &Top ? "top view: X right, Y down" : "side view: X right, Z up");
        // Raised only after Panel has used the same number for the clip path's id.
        Svg << "<g clip-path=\"url(#view" << ViewIndex++ << ")\">\n";
        Grid(Svg, *View, Bar, Frame.Max[0]);
        // Shapes are written before the paths, so the paths lie on top of them.
        for (int32 Kind = 0; Kind < 4; ++Kind)
        {
            Shapes(Svg, *View, static_cast<EDebugShape>(Kind), Kept[Kind]);
        }
        // Path lines go straight into Svg while markers and labels wait here, so these end up
        // above the path lines of the view.
        std::ostringstream Starts, Ends, Still, Labels;
        // Labels already placed per cell of 40 by 10 px: the first in a cell is not shifted, the
        // second goes 11 px down, the third 22. It starts anew per view because the page positions
        // differ.
        std::map<std::pair<long, long>, int32> LabelsAt;
        for (const FActorPath& Path : All)
        {
            const auto& [Colour, Count] = Classes.at(Path.ClassName);
            size_t Total = 0;
            for (const std::vector<FVector>& Piece : Path.Pieces)
            {
                Total += Piece.size();
            }
            std::ostringstream D;
            double Extent = 0.0;
            for (const std::vector<FVector>& Piece : Path.Pieces)
            {
                // Pieces share the limit by length: with a limit of 300, pieces of 100 and 300
                // points get 75 and 225. The minimum of 2 keeps both ends of a piece, so many
                // short pieces may exceed the limit together.
                const size_t Share = std::max<size_t>(2, Limits.MaxPathPoints * Piece.size() / std::max<size_t>(Total, 1));
                const std::vector<FVector> Points = Thin(Simplify(Piece, Tolerance), Share);
                for (size_t Index = 0; Index < Points.size(); ++Index)
                {
                    D << (Index == 0 ? "M" : "L") << View->At(Points[Index]);
                    // Measured in 3D, so an actor that only rises does not count as still in the
                    // top view, where its path is a dot.
                    Extent = std::max(Extent, FVector::Dist(Points[Index], Path.Pieces.front().front()) * Scale);
                }
            }
            // SampleActors calls AddSample right after creating a path, so there is a first piece
            // with a point in it.
            const FVector& First = Path.Pieces.front().front();
            const FVector& Last = Path.Pieces.back().back();
            if (Extent < 2.0)
            {
                Still << "<rect x=\"" << Num(View->X(First) - 2.5) << "\" y=\"" << Num(View->Y(First) - 2.5) << "\" width=\"5\" height=\"5\" fill=\""
                      << Palette[Colour] << "\"/>";
            }
            else
            {
                const bool bCrowd = Count > MaxLabelledPerClass;
                Svg << "<path d=\"" << D.str() << "\" fill=\"none\" stroke=\"" << Palette[Colour] << "\" stroke-width=\"" << (bCrowd ? "0.7" : "1.2")
                    << "\" opacity=\"" << (bCrowd ? "0.6" : "0.9") << "\"/>\n";
                Starts << "<circle cx=\"" << Num(View->X(First)) << "\" cy=\"" << Num(View->Y(First)) << "\" r=\"2.5\" fill=\"white\" stroke=\""
                       << Palette[Colour] << "\"/>";
                Ends << "<circle cx=\"" << Num(View->X(Last)) << "\" cy=\"" << Num(View->Y(Last)) << "\" r=\"2.5\" fill=\"" << Palette[Colour]
                     << "\"/>";
            }
            if (Count <= MaxLabelledPerClass)
            {
                // Labels that would overlap go one under the other.
                const double Shift = 11.0 * LabelsAt[{std::lround(View->X(Last) / 40), std::lround(View->Y(Last) / 10)}]++;
                // Near the right edge a label ends at its actor instead of starting there.
                const bool bLeft = View->X(Last) > View->Left + View->Width - 80;
                Labels << "<text x=\"" << Num(View->X(Last) + (bLeft ? -4 : 4)) << "\" y=\"" << Num(View->Y(Last) - 4 + Shift) << "\""
                       << (bLeft ? " text-anchor=\"end\"" : "") << ">" << Escape(Path.Name) << "</text>";
            }
        }
        Svg << Still.str() << "\n" << Starts.str() << "\n" << Ends.str() << "\n<g font-size=\"10\" fill=\"#333\">" << Labels.str() << "</g>\n</g>\n";
        ScaleBar(Svg, *View, Bar);
    }

    // The legend.
    double Y = Top.Top + 4;
    // Writes one legend line and moves Y on by 18 px, so a symbol that belongs beside the text
    // must be written before the call. Text is not escaped here; callers escape class names.
    const auto Line = [&](double Indent, const std::string& Text, const char* Extra = "") {
        Svg << "<text x=\"" << Num(LegendLeft + Indent) << "\" y=\"" << Num(Y) << "\" font-size=\"12\"" << Extra << ">" << Text << "</text>\n";
        Y += 18;
    };
    Line(0, "Debug shapes, in the colours drawn", " font-weight=\"bold\"");
    for (int32 Kind = 0; Kind < 4; ++Kind)
    {
        const std::string Colour = MostCommonColour(Kept[Kind]);
        const double Gx = LegendLeft + 4, Gy = Y - 4;
        Svg << (Kind == 1      ? "<rect x=\"" + Num(Gx + 6) + "\" y=\"" + Num(Gy - 2) + "\" width=\"4\" height=\"4\" fill=\"" + Colour + "\"/>"
                   : Kind == 2 ? "<circle cx=\"" + Num(Gx + 8) + "\" cy=\"" + Num(Gy) + "\" r=\"5\" fill=\"none\" stroke=\"" + Colour + "\"/>"
                               : "<path d=\"M" + Num(Gx) + " " + Num(Gy) + "h16" + (Kind == 3 ? "m-5 -3l5 3l-5 3" : "") +
                                     "\" fill=\"none\" stroke=\"" + Colour + "\"/>")
            << "\n";
        // The second number includes repeats, so one line drawn in 600 frames reads 1 drawn of
        // 600.
        Line(26, std::string(KindNames[Kind]) + ": " + std::to_string(Kept[Kind].size()) + " drawn of " + std::to_string(Seen[Kind]));
    }
    Y += 8;
    Line(0, "Actor paths, by class", " font-weight=\"bold\"");
    for (const auto& [Name, Entry] : Classes)
    {
        Svg << "<path d=\"M" << Num(LegendLeft + 4) << " " << Num(Y - 4) << "h16\" stroke=\"" << Palette[Entry.first] << "\" stroke-width=\"3\"/>\n";
        Line(26, Escape(Name) + " (" + std::to_string(Entry.second) + ")");
    }
    Svg << "<circle cx=\"" << Num(LegendLeft + 8) << "\" cy=\"" << Num(Y - 4) << "\" r=\"2.5\" fill=\"white\" stroke=\"#333\"/>"
        << "<circle cx=\"" << Num(LegendLeft + 18) << "\" cy=\"" << Num(Y - 4) << "\" r=\"2.5\" fill=\"#333\"/>\n";
    Line(26, "start, end");
    Svg << "<rect x=\"" << Num(LegendLeft + 10) << "\" y=\"" << Num(Y - 6.5) << "\" width=\"5\" height=\"5\" fill=\"#333\"/>\n";
    Line(26, "did not move");
    Y += 8;
    Line(0, "Grid and scale bar: " + Num(Bar / 100.0) + " m; dashed: X, Y, Z = 0", " fill=\"#555\"");
    Line(0, "Anything beyond the frame is cut off.", " fill=\"#555\"");
    Svg << "</svg>\n";
    return Svg.str();
}

bool FSvgDraw::Write(const std::string& Path, const std::string& Title, std::string& OutError) const
{
    // An existing file is replaced. Binary mode keeps the line ends the same on each platform.
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    if (File)
    {
        File << Compose(Title);
    }
    // A failed opening skips Compose and ends up here too, so one test reports both cases.
    // OutError is left alone on success.
    if (!File)
    {
        OutError = "cannot write " + Path;
        return false;
    }
    return true;
}
