#include "frame/update/update_checker.h"

#include "build_config.h"
#include "core/task_future.h"
#include "platform/web_address_policy.h"

#include <QLoggingCategory>

#include <utility>

namespace peld {

Q_LOGGING_CATEGORY(lcUpdateCheck, "peld.update")

namespace {

QCoro::Task<UpdateFetch> fetchFeed(HttpRequest request, HttpTimeouts timeouts)
{
    HttpResponse response;
    try {
        response = co_await sendHttp(std::move(request), timeouts);
    } catch (const HttpError &e) {
        qCDebug(lcUpdateCheck) << "update feed failed:" << int(e.failure()) << e.what();
        co_return UpdateFetch::failed();
    }
    if (response.status != 200) {
        qCDebug(lcUpdateCheck) << "update feed answered status" << response.status;
        co_return UpdateFetch::failed();
    }
    co_return UpdateFetch::succeeded(QString::fromUtf8(response.body));
}

} // namespace

UpdateChecker::UpdateChecker(QUrl feedUri, HttpTimeouts timeouts, QObject *parent)
    : QObject(parent), feedUri_(std::move(feedUri)), timeouts_(timeouts)
{
}

UpdateChecker::~UpdateChecker() { cancel(); }

QUrl UpdateChecker::defaultFeedUri()
{
    return QUrl(QString::fromUtf8(build::updateFeedUri), QUrl::StrictMode);
}

HttpTimeouts UpdateChecker::feedTimeouts()
{
    using namespace std::chrono_literals;
    return HttpTimeouts{.connect = 5s, .inactivity = 8s, .deadlineBase = 30s, .slowestBytesPerSecond = 0};
}

QFuture<UpdateFetch> UpdateChecker::fetch()
{
    if (!isSafeWebAddress(feedUri_, PlainHttp::ThisMachineOnly)) {
        qCDebug(lcUpdateCheck) << "update feed address refused";
        return QtFuture::makeReadyFuture(UpdateFetch::failed());
    }
    HttpRequest request;
    request.url = feedUri_;
    request.headers = {{"accept", "application/json"}};
    request.redirects = HttpRequest::Redirects::anyHost;
    request.maxBodyBytes = maxFeedBytes;
    request.stopWhen = stop_.future();
    return toFuture(fetchFeed(std::move(request), timeouts_));
}

void UpdateChecker::cancel()
{
    std::exchange(stop_, OnceAnswer<void>()).answer();
}

} // namespace peld
