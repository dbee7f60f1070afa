#pragma once

// The debug drawing of one world and the paths of its actors over a run, written as an
// SVG picture: a top view (X right, Y down) over a side view (X right, Z up) at one
// scale, with a legend and a scale bar in metres. The file stays small: repeated shapes
// are kept once, each kind of shape is thinned to a fixed count and paths are simplified.

#include "render/DebugDrawRecorder.h"

#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

class AActor;
class UWorld;

class FSvgDraw
{
public:
    struct FLimits
    {
        size_t MaxShapesPerKind = 1500; // shapes of one kind written
        size_t MaxPathPoints = 300;     // points of one actor's path written
        size_t MaxPaths = 400;          // actor paths written
        float MinStep = 5.f;            // cm an actor moves before its path takes a point
        float BreakStep = 2000.f;       // cm moved in one frame that starts a new piece of path
        float JumpStep = 200.f;         // cm moved in one frame that also does, when far beyond the step before
        float SimplifyPixels = 0.6f;    // px a simplified path may stray from the real one
    };

    /// Starts collecting World's debug shapes through its recorder's sink.
    explicit FSvgDraw(UWorld& World, const FLimits& InLimits);
    explicit FSvgDraw(UWorld& World) : FSvgDraw(World, FLimits()) {}
    /// Stops collecting.
    ~FSvgDraw();
    FSvgDraw(const FSvgDraw&) = delete;
    FSvgDraw& operator=(const FSvgDraw&) = delete;

    /// Takes the location of every visible actor; call once a frame.
    void SampleActors();
    /// The picture, titled Title.
    std::string Compose(const std::string& Title) const;
    /// Writes the picture to Path; false with OutError when the file cannot be written.
    bool Write(const std::string& Path, const std::string& Title, std::string& OutError) const;

    /// Shapes the sink has seen.
    size_t GetNumShapesSeen() const;

private:
    struct FShapeStream
    {
        std::vector<FDebugDrawRecord> Kept;
        std::vector<uint64> Keys;          // one per kept shape
        std::unordered_set<uint64> KeySet; // the same, to skip repeats
        uint64 Offered = 0;                // distinct shapes offered
        uint64 Stride = 1;                 // keep one offered shape in Stride
    };
    struct FActorPath
    {
        std::string Name;
        std::string ClassName;
        std::vector<std::vector<FVector>> Pieces; // world space, cm
        uint64 LastSample = 0;                    // number of the sample that last saw the actor
        FVector LastLocation;                     // world space, cm, at that sample
        float LastStep = 0.f;                     // cm moved between the two samples before it
    };

    void OnShape(const FDebugDrawRecord& Shape);
    void AddSample(FActorPath& Path, const FVector& Location);
    std::vector<FActorPath> AllPaths() const;
    std::vector<FDebugDrawRecord> ShareOut(int32 Kind) const;

    UWorld& World;
    FLimits Limits;
    mutable std::mutex ShapeMutex;          // the sink runs on the thread that drew
    std::map<uint32, FShapeStream> Streams; // by shape kind and band of colour, so rare shapes survive thinning
    uint64 SeenByKind[4] = {0, 0, 0, 0};    // shapes the sink saw, by EDebugShape
    size_t ShapesSeen = 0;
    std::map<const AActor*, FActorPath> Paths;
    std::vector<FActorPath> Retired; // paths of actors gone or replaced
    uint64 Samples = 0;              // calls of SampleActors
    float StartTime = 0.f;           // world time of the first sample, s
    float EndTime = 0.f;             // world time of the last sample, s
};
