#pragma once

#include "AppModel.h"
#include "FakeServices.h"
#include "ItemID.h"

#include "QtPrinters.h"
#include "common/SerialExecutor.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::test {

// Lets every ssh-keygen check the model started in the background end and report.
inline void settleBackgroundChecks()
{
    velmora::detail::backgroundPool()->waitForDone();
    QCoreApplication::processEvents();
}

// A model over fakes. Calls a test leaves pending are failed before the model goes away, so that
// every operation runs to its end.
class ModelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Work started for the next turn may still make calls: settle until none is left.
        fakes.externalToolValidator->release();
        do
            settleBackgroundChecks();
        while (fakes.log.failPending() > 0);
    }

    // The model's first ssh-keygen check has ended when this returns.
    AppModel &createModel(QList<SSHKeyItem> keys = {}, QList<SSHConfigEntry> configEntries = {})
    {
        return createModelWith(fakes.dependencies(), std::move(keys), std::move(configEntries));
    }
    // Over services some of which a test made real (start from fakes.dependencies()).
    AppModel &createModelWith(const AppModelDependencies &dependencies, QList<SSHKeyItem> keys = {},
                              QList<SSHConfigEntry> configEntries = {})
    {
        model_ = std::make_unique<AppModel>(std::move(keys), std::move(configEntries), std::nullopt, dependencies);
        settleBackgroundChecks();
        return *model_;
    }

    FakeServices fakes;

private:
    std::unique_ptr<AppModel> model_;
};

[[nodiscard]] inline QStringList idsOf(const auto &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids.append(itemID(item));
    return ids;
}

// The notice shown, as "<kind>: <message>", or an empty text when there is none.
[[nodiscard]] inline QString noticeOf(const AppModel &model)
{
    if (!model.notification())
        return {};
    const char *kinds[] = { "success", "warning", "danger" };
    return QString::fromLatin1(kinds[int(model.notification()->kind)]) + ": " + model.notification()->message;
}

} // namespace velmora::test
