#include "SnapshotScene.h"

namespace velmora::snapshot {

std::vector<Scene> &allScenes()
{
    // Filled by the registrations of other files while statics are built, so made on first use.
    static std::vector<Scene> scenes;
    return scenes;
}

SceneRegistration::SceneRegistration(std::initializer_list<Scene> scenes)
{
    allScenes().insert(allScenes().end(), scenes.begin(), scenes.end());
}

} // namespace velmora::snapshot
