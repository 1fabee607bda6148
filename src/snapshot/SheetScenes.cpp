/*
 * Turns a scene run into a sheet's answer, and shows the sheet inline, submitted when the run is
 * not idle.
 */
#include "SheetScenes.h"

namespace velmora::snapshot {

QCoro::Task<void> answer(std::shared_ptr<const SceneRun> run)
{
    if (run->error)
        std::rethrow_exception(run->error);
    co_await PendingRun::Awaiter { run->pendingRun };
}

QWidget *shown(AppSheetDialog *sheet, const std::shared_ptr<SceneRun> &run)
{
    // Parented to the sheet, so a pending answer ends with it.
    run->pendingRun = new PendingRun(sheet);
    sheet->setWindowFlags(Qt::Widget);
    sheet->refresh();
    if (run->outcome != Outcome::idle)
        sheet->submit();
    return sheet;
}

} // namespace velmora::snapshot
