#pragma once

#include "ModelScene.h"

#include "AppModelDependencies.h"

#include <memory>
#include <utility>

namespace velmora::snapshot {

// A scene whose model reaches one service through `Held`, a stand-in over the production service
// that `member` names (handed to its wrap() while the model is built), whose loads stay open
// until the scene goes (its release()).
template<typename Held, auto member>
class HeldServiceScene : public ModelScene {
public:
    HeldServiceScene()
        : HeldServiceScene(std::make_shared<Held>())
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
    explicit HeldServiceScene(std::shared_ptr<Held> held)
        : ModelScene([held](AppModelDependencies &dependencies) {
            held->wrap(std::exchange(dependencies.*member, held));
        })
        , held_(std::move(held))
    {
    }

    std::shared_ptr<Held> held_;
};

} // namespace velmora::snapshot
