#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace velmora {

// The one sheet a tab or a pane shows at a time, the case that opened it and the item it acts
// on. A sheet is a window-modal dialog over the owner's window, opened with open(), never
// exec(), and deleted when it closes; the case is forgotten then.
template<typename Case>
class ActiveSheet {
public:
    // The sheets belong to the owner and go with it.
    explicit ActiveSheet(QWidget *owner)
        : owner_(owner)
    {
    }

    // Opens the sheet that `make` builds (a QDialog *, none for nothing) for `which`, unless a
    // sheet is open already: then nothing is built. A sheet given the id of the item it acts on
    // is dismissed by dismissIfGone once that item is gone. Returns the sheet opened, if any.
    template<typename Make>
    QDialog *present(Case which, Make &&make, std::optional<QString> item = std::nullopt)
    {
        if (sheet_)
            return nullptr;
        QDialog *sheet = std::forward<Make>(make)();
        if (!sheet)
            return nullptr;
        case_ = std::move(which);
        item_ = std::move(item);
        sheet_ = sheet;
        if (sheet->parentWidget() != owner_)
            sheet->setParent(owner_, sheet->windowFlags() | Qt::Dialog);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        QObject::connect(sheet, &QDialog::finished, owner_, [this, sheet] {
            if (sheet_ == sheet) {
                case_.reset();
                item_.reset();
                sheet_ = nullptr;
            }
            sheet->deleteLater();
        });
        sheet->open();
        return sheet;
    }

    [[nodiscard]] std::optional<Case> current() const { return sheet_ ? case_ : std::nullopt; }
    [[nodiscard]] QDialog *sheet() const { return sheet_; }

    // Closes the open sheet as its Cancel would.
    void dismiss()
    {
        if (sheet_)
            sheet_->reject();
    }

    // Binds the open sheet to another item, or to none: then only dismiss() and the sheet itself
    // close it. For a sheet that finds its item again after a change it caused itself.
    void rebind(std::optional<QString> item)
    {
        if (sheet_)
            item_ = std::move(item);
    }

    // Dismisses the open sheet when `isThere(id)` says that the item it acts on is gone, so that
    // nothing confirmed for one item is done to another.
    template<typename IsThere>
    void dismissIfGone(IsThere &&isThere)
    {
        if (sheet_ && item_ && !std::forward<IsThere>(isThere)(*item_))
            sheet_->reject();
    }

private:
    QWidget *owner_;
    std::optional<Case> case_;
    std::optional<QString> item_;
    QPointer<QDialog> sheet_;
};

} // namespace velmora
