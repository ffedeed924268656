#include "engine/packages/RegisterPackages.h"

#include "engine/packages/ads/AdsTypes.h"
#include "engine/packages/minimap/MinimapView.h"
#include "engine/reflect/TypeRegistry.h"

void RegisterPackageTypes(TypeRegistry& reg) {
    // --- ads --------------------------------------------------------------
    reg.Enum<BannerPosition>("BannerPosition", {{"TopLeft", BannerPosition::TopLeft},
                                                {"TopCenter", BannerPosition::TopCenter},
                                                {"TopRight", BannerPosition::TopRight},
                                                {"BottomLeft", BannerPosition::BottomLeft},
                                                {"BottomCenter", BannerPosition::BottomCenter},
                                                {"BottomRight", BannerPosition::BottomRight},
                                                {"Center", BannerPosition::Center}});
    reg.Enum<AdsShowCompletionState>("AdsShowCompletionState",
                                     {{"Skipped", AdsShowCompletionState::Skipped},
                                      {"Completed", AdsShowCompletionState::Completed},
                                      {"Indeterminate", AdsShowCompletionState::Indeterminate}});

    // --- minimap ----------------------------------------------------------
    reg.Component<MinimapView>("MinimapView")
        .Field("target", &MinimapView::target)
        .Field("viewSize", &MinimapView::viewSize)
        .Field("rotateWithTarget", &MinimapView::rotateWithTarget)
        .Field("screenRect", &MinimapView::screenRect);
}
