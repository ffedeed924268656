# One physics step of a city-sized scene, beside a bare Bullet world.
citybus_bench(bench_physics SOURCES physics_bench.cpp)
