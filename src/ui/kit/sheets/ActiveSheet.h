#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace velmora {

// The one sheet a view shows at a time, and the case that opened it. A sheet is a window-modal
// dialog opened with open(), never exec(), and deleted when it closes; the case is forgotten then.
template<typename Case>
class ActiveSheet {
public:
    // Opens `sheet` for `which` over the owner's window, unless a sheet is open already (then
    // `sheet` is deleted). The owner is the view this belongs to; the sheet goes with it.
    bool open(Case which, QDialog *sheet, QWidget *owner)
    {
        if (sheet_) {
            delete sheet;
            return false;
        }
        case_ = which;
        sheet_ = sheet;
        if (sheet->parentWidget() != owner)
            sheet->setParent(owner, sheet->windowFlags() | Qt::Dialog);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        QObject::connect(sheet, &QDialog::finished, owner, [this, sheet] {
            if (sheet_ == sheet) {
                case_.reset();
                sheet_ = nullptr;
            }
            sheet->deleteLater();
        });
        sheet->open();
        return true;
    }

    [[nodiscard]] std::optional<Case> current() const { return sheet_ ? case_ : std::nullopt; }
    [[nodiscard]] QDialog *sheet() const { return sheet_; }

    // Closes the open sheet as its Cancel would.
    void dismiss()
    {
        if (sheet_)
            sheet_->reject();
    }

private:
    std::optional<Case> case_;
    QPointer<QDialog> sheet_;
};

} // namespace velmora
