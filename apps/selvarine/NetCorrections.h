#pragma once

// Corrections on a client: how far a frame's delivery from the server moved a copy that was
// already shown (world space, cm). Movement updates land this way; a copy that was hidden or
// new is not counted, nor a bullet (the shots section measures its copies' gap).

#include <vector>

class FNetDriver;
class UWorld;

class FNetCorrections
{
public:
    /// Notes where the copies of Net's world are; call before Net->TickDispatch.
    static void BeforeDispatch(const FNetDriver& Net);
    /// Measures how far the delivery moved them; call after Net->TickDispatch.
    static void AfterDispatch(const FNetDriver& Net);
    /// The largest correction in World so far, cm; 0 when none.
    static double GetLargest(const UWorld& World);
};
