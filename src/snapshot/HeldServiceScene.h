#pragma once

#include "ModelScene.h"

#include "AppModelDependencies.h"

#include <memory>

namespace velmora::snapshot {

// A scene whose model reaches one service through `Held`, a stand-in made over the production
// service that `member` names, whose loads stay open until the scene goes (its release()).
template<typename Held, auto member>
class HeldServiceScene : public ModelScene {
public:
    HeldServiceScene()
        : HeldServiceScene(std::make_shared<std::shared_ptr<Held>>())
    {
    }
    ~HeldServiceScene() override
    {
        // The view goes first; the held loads then end while the model is still there.
        for (QObject *child : findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        held_->release();
    }

private:
    // The stand-in is made while the base builds the model, before this scene's members exist.
    explicit HeldServiceScene(const std::shared_ptr<std::shared_ptr<Held>> &made)
        : ModelScene([made](AppModelDependencies &dependencies) {
            *made = std::make_shared<Held>(dependencies.*member);
            dependencies.*member = *made;
        })
        , held_(*made)
    {
    }

    std::shared_ptr<Held> held_;
};

} // namespace velmora::snapshot
