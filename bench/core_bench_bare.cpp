/*
 * Makes each bare object as a Derived whose update increments its own counter.
 */
#include "core_bench_bare.h"

namespace {
struct Derived : Base {
    int n = 0;
    void Update() override { ++n; }
};
}  // namespace

std::unique_ptr<Base> MakeBareObject() {
    return std::make_unique<Derived>();
}
