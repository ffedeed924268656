/*
 * Finds a level's experience threshold in a named table, and answers with negative markers when
 * the name or the level has no entry.
 */
#include "rewards/XpManager.h"

#include "engine/core/Log.h"

const XPGroup* XpManager::FindGraph(const std::string& name) const {
    for (const XPGroup& g : XPGroupList)
        if (g.GraphName == name) return &g;
    return nullptr;
}

float XpManager::ValueAt(const XPGroup& graph, int32_t level) {
    // Levels below 1 are turned away first, so the cast never sees a negative number.
    if (level < 1 || static_cast<size_t>(level) > graph.XPValueList.size()) return kNoLevel;
    return graph.XPValueList[static_cast<size_t>(level) - 1];
}

float XpManager::GetXPValue(std::string _graphName, int32_t _level) {
    const XPGroup* graph = FindGraph(_graphName);
    if (!graph) {
        Log::Info("GraphName is invalid!");
        return kNoGraph;
    }
    return ValueAt(*graph, _level);
}
