#include "kit/controls/StartFromView.h"

#include "AppModel.h"
#include "common/AppError.h"

#include <QPointer>
#include <QTimer>

#include <vector>

namespace velmora {

namespace {

// Whether the model reported something while an operation ran: a notice, or one of the lists'
// error lines set.
class ReportWatch {
public:
    explicit ReportWatch(AppModel *model)
    {
        const auto watch = [&](void (AppModel::*signal)(), auto isReported) {
            connections_.push_back(QObject::connect(model, signal, [this, model, isReported] {
                if (isReported(*model))
                    reported_ = true;
            }));
        };
        watch(&AppModel::notificationChanged, [](const AppModel &m) { return m.notification().has_value(); });
        watch(&AppModel::keyErrorMessageChanged, [](const AppModel &m) { return m.keyErrorMessage().has_value(); });
        watch(&AppModel::configErrorMessageChanged,
              [](const AppModel &m) { return m.configErrorMessage().has_value(); });
        watch(&AppModel::knownHostsErrorMessageChanged,
              [](const AppModel &m) { return m.knownHostsErrorMessage().has_value(); });
    }
    ~ReportWatch()
    {
        for (const auto &connection : connections_)
            QObject::disconnect(connection);
    }
    ReportWatch(const ReportWatch &) = delete;
    ReportWatch &operator=(const ReportWatch &) = delete;

    [[nodiscard]] bool reported() const { return reported_; }

private:
    std::vector<QMetaObject::Connection> connections_;
    bool reported_ = false;
};

QCoro::Task<void> runReportingFailure(QPointer<AppModel> model, std::function<QCoro::Task<void>()> operation)
{
    const ReportWatch watch(model);
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && model && !watch.reported())
        model->showNotification(errorDescription(failure), AppNotificationKind::danger);
}

} // namespace

void startFromView(QObject *context, AppModel *model, std::function<QCoro::Task<void>()> operation)
{
    QTimer::singleShot(0, context, [model = QPointer(model), operation = std::move(operation)]() mutable {
        if (model)
            runReportingFailure(model, std::move(operation));
    });
}

} // namespace velmora
