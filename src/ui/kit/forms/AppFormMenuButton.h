#pragma once

#include "kit/forms/AppFormMenuControl.h"

namespace velmora {

// A pull-down menu of commands with a title and an optional leading symbol: choosing an entry
// signals its value; no entry is marked. Announced by its help, else by its title.
class AppFormMenuButton : public AppFormMenuControl {
    Q_OBJECT

public:
    AppFormMenuButton(const QString &title, const QString &systemImage = {}, QList<AppFormMenuItem> items = {},
                      const QString &help = {}, QWidget *parent = nullptr);

protected:
    void updateAccessibleName() override;
};

// The same menu of commands behind a symbol alone. Announced by its help, else by the symbol's
// name.
class AppFormIconMenuButton : public AppFormMenuControl {
    Q_OBJECT

public:
    explicit AppFormIconMenuButton(const QString &leadingSystemImage, QList<AppFormMenuItem> items = {},
                                   const QString &help = {}, QWidget *parent = nullptr);

protected:
    void updateAccessibleName() override;
};

} // namespace velmora
