# Jammed traffic: cars queued behind the player's bus, per car and frame.
citybus_bench(bench_traffic SOURCES traffic_bench.cpp LIBS game)
