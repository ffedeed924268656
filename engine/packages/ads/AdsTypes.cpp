/*
 * Turns the values of the ads enums into fixed text, with one overload per enum, chosen by the
 * argument's type. The overloads share no state, and the views they return point at string
 * literals, so a caller may keep them for the life of the program. Leaving a default out of each
 * switch lets a compiler that checks enum coverage report an enumerator added without a name.
 */
#include "engine/packages/ads/AdsTypes.h"

std::string_view ToString(AdsInitializationError error) {
    switch (error) {
        case AdsInitializationError::Unclassified:
            return "Unclassified";
        case AdsInitializationError::InternalError:
            return "InternalError";
        case AdsInitializationError::InvalidArgument:
            return "InvalidArgument";
        case AdsInitializationError::AdBlockerDetected:
            return "AdBlockerDetected";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it then
    // reads the same as a real Unclassified.
    return "Unclassified";
}

std::string_view ToString(AdsLoadError error) {
    switch (error) {
        case AdsLoadError::Unclassified:
            return "Unclassified";
        case AdsLoadError::NotInitialized:
            return "NotInitialized";
        case AdsLoadError::InternalError:
            return "InternalError";
        case AdsLoadError::InvalidArgument:
            return "InvalidArgument";
        case AdsLoadError::NoFill:
            return "NoFill";
        case AdsLoadError::Timeout:
            return "Timeout";
    }
    return "Unclassified";
}

std::string_view ToString(AdsShowError error) {
    switch (error) {
        case AdsShowError::Unclassified:
            return "Unclassified";
        case AdsShowError::NotInitialized:
            return "NotInitialized";
        case AdsShowError::NotReady:
            return "NotReady";
        case AdsShowError::VideoPlayerError:
            return "VideoPlayerError";
        case AdsShowError::InvalidArgument:
            return "InvalidArgument";
        case AdsShowError::AlreadyShowing:
            return "AlreadyShowing";
        case AdsShowError::InternalError:
            return "InternalError";
    }
    return "Unclassified";
}

std::string_view ToString(AdsShowCompletionState state) {
    switch (state) {
        case AdsShowCompletionState::Skipped:
            return "Skipped";
        case AdsShowCompletionState::Completed:
            return "Completed";
        case AdsShowCompletionState::Indeterminate:
            return "Indeterminate";
    }
    // A state outside the list reads as Indeterminate, so the text claims neither that the ad ran
    // to its end nor that it was skipped.
    return "Indeterminate";
}

std::string_view ToString(BannerPosition position) {
    switch (position) {
        case BannerPosition::TopLeft:
            return "TopLeft";
        case BannerPosition::TopCenter:
            return "TopCenter";
        case BannerPosition::TopRight:
            return "TopRight";
        case BannerPosition::BottomLeft:
            return "BottomLeft";
        case BannerPosition::BottomCenter:
            return "BottomCenter";
        case BannerPosition::BottomRight:
            return "BottomRight";
        case BannerPosition::Center:
            return "Center";
    }
    // The fallback is the same place that AdsService::BannerState starts with.
    return "BottomCenter";
}
