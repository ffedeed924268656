// XpManager: the experience tables. Each graph is a named list of values, one
// per player level: entry i is the total experience at which level i + 1 is
// completed. The game reads the graph named "XP"; the other fields are the
// authoring tool's and play no part at run time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

// One key of an authoring curve: a value at a time between 0 and 1.
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
};

struct XPGroup {
    std::string GraphName = "_Graph Name_";
    int32_t levelMax = 10;  // levels the graph is authored for, 1 to 9999 through LevelMax
    int32_t xpMin = 24;     // authoring bound: experience of the first level
    int32_t xpMax = 120;    // authoring bound: experience of the last level
    bool UseCurve = true;
    std::vector<CurveKey> CurveValue{{0.0f, 0.0f}, {1.0f, 1.0f}};  // a straight line
    std::vector<float> XPValueList;                                // the table
    bool isOpen = true;
    bool isShowListMode = true;
    bool ShowValues = true;
    Vec2 listModeScroll{0.0f, 0.0f};
    Color BoxColor{0.0f, 1.0f, 0.0f, 1.0f};

    XPGroup() { XPValueList.reserve(10); }

    static constexpr int32_t kMaxLevels = 9999;
    int32_t LevelMax() const { return levelMax; }
    void SetLevelMax(int32_t value) { levelMax = value < 1 ? 1 : (value > kMaxLevels ? kMaxLevels : value); }
    int32_t XpMin() const { return xpMin; }
    void SetXpMin(int32_t value) { xpMin = value; }
    int32_t XpMax() const { return xpMax; }
    void SetXpMax(int32_t value) { xpMax = value; }
};

class XpManager : public Component {
  public:
    // What GetXPValue answers for a graph it does not have, and for a level
    // the graph has no entry for.
    static constexpr float kNoGraph = -1.0f;
    static constexpr float kNoLevel = -2.0f;

    std::vector<XPGroup> XPGroupList;  // searched in list order
    int32_t windowId = -1;

    // The value of level `_level` (1-based) in the first graph named exactly
    // `_graphName`; kNoGraph, with the log line "GraphName is invalid!", when
    // there is none; kNoLevel for a level outside 1 to the length of its list.
    float GetXPValue(std::string _graphName, int32_t _level);

    // The graph named exactly `name`, or null; logs nothing.
    const XPGroup* FindGraph(const std::string& name) const;
    // Entry `level` (1-based) of `graph`, or kNoLevel.
    static float ValueAt(const XPGroup& graph, int32_t level);
};
