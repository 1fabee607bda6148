#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

namespace velmora::snapshot {

// What is done to a scene before its picture is taken, through the real pointer and keyboard.
enum class Pose {
    none,
    hover,     // the pointer rests on the target
    press,     // the left button is held down on the target
    focus,     // the target has keyboard focus
    openPopup, // the target was clicked; the picture includes what it opened
};

// One picture of the snapshot program, taken in light and in dark appearance as
// <out>/<group>/<name>-light.png and <name>-dark.png.
struct Scene {
    QString group;
    QString name;
    // Builds the scene afresh for each appearance; the program shows it in a window of its own
    // and deletes it afterwards.
    std::function<QWidget *()> make;
    Pose pose = Pose::none;
    // objectName of the widget the pose acts on; empty for the scene's own widget.
    QString target = {};
    // Pixels per point of the picture: 2 draws the scene as a desktop scaled by 2 shows it (its
    // layout the same, in twice the pixels). Such a scene is drawn by the program itself, so
    // popups are not in its picture.
    qreal scale = 1;
};

[[nodiscard]] std::vector<Scene> &allScenes();

// A file under src/snapshot/scenes/ adds its scenes with one registration at namespace scope:
//
//     const SceneRegistration registration {
//         { "kit", "app-button", [] { return new AppButton(...); } },
//         { "kit", "app-button-hover", [] { ... }, Pose::hover },
//     };
struct SceneRegistration {
    SceneRegistration(std::initializer_list<Scene> scenes);
};

} // namespace velmora::snapshot
