// The vocabulary of the ads service: why an initialisation, a load or a show
// failed, how a show ended, and where the banner sits. Each value has a fixed
// name (ToString), which is what the game writes into its debug lines.
#pragma once

#include <string_view>

enum class AdsInitializationError {
    Unclassified,
    InternalError,
    InvalidArgument,
    AdBlockerDetected,
};

enum class AdsLoadError {
    Unclassified,
    NotInitialized,
    InternalError,
    InvalidArgument,
    NoFill,
    Timeout,
};

enum class AdsShowError {
    Unclassified,
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    AlreadyShowing,
    InternalError,
};

enum class AdsShowCompletionState {
    Skipped,
    Completed,
    Indeterminate,
};

enum class BannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    Center,
};

std::string_view ToString(AdsInitializationError error);
std::string_view ToString(AdsLoadError error);
std::string_view ToString(AdsShowError error);
std::string_view ToString(AdsShowCompletionState state);
std::string_view ToString(BannerPosition position);
