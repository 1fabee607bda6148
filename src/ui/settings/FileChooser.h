#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace velmora {

// What the user is asked to pick: one folder, or one file of any kind.
struct FileChoice {
    enum class Kind { directory, file };

    Kind kind;
    QString title;
    // What to pick and what for, shown above the choices.
    QString message;
    // The accept button's text.
    QString prompt;
    QString startDirectory;

    friend bool operator==(const FileChoice &, const FileChoice &) = default;
};

// Asks the user for a path without blocking: the answer comes through a callback, which is not
// called when the user cancels. Tests answer it in place of a dialog.
class FileChooser {
public:
    using Chosen = std::function<void(const QString &path)>;

    virtual ~FileChooser() = default;
    // The window of `parent` stays usable by the rest of the program meanwhile; when `parent` goes
    // away before an answer, nothing is answered.
    virtual void choose(QWidget *parent, const FileChoice &choice, Chosen chosen) = 0;
};

} // namespace velmora
