// The direction in which a slider fills and a scrollbar's value grows.
#pragma once

enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

constexpr bool IsVertical(FillDirection d) {
    return d == FillDirection::BottomToTop || d == FillDirection::TopToBottom;
}
constexpr bool IsReversed(FillDirection d) {
    return d == FillDirection::RightToLeft || d == FillDirection::TopToBottom;
}
