// The bare objects of the frame-loop benchmark. Their class lives in another
// source file so that the loop makes real virtual calls (the compiler cannot
// guess the target), exactly as the engine's frame loop must.
#pragma once

#include <memory>

struct Base {
    virtual ~Base() = default;
    virtual void Update() = 0;
};

std::unique_ptr<Base> MakeBareObject();
