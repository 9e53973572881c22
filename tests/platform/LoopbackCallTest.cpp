#include "Vantrello/platform/LoopbackHttp.h"

#include "support/FakeModelServer.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include <sys/resource.h>

namespace {

long voluntarySwitchesOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The reply to one call, waited for on this thread's event loop; the call
// is then deleted as its maker deletes it, and `waited` counts whether the
// deletion gave up the core (waiting for another thread).
std::optional<LoopbackReply> callAndDelete(const QUrl &url, int &waited)
{
    LoopbackRequest request;
    request.url = url;
    request.timeoutMs = 10'000;
    auto *call = new LoopbackCall(request);
    std::optional<LoopbackReply> reply;
    QEventLoop loop;
    QObject::connect(call, &LoopbackCall::finished, &loop, [&](const LoopbackReply &r) {
        reply = r;
        loop.quit();
    });
    QTimer::singleShot(15'000, &loop, &QEventLoop::quit);
    loop.exec();
    const long before = voluntarySwitchesOfThisThread();
    delete call;
    if (voluntarySwitchesOfThisThread() != before)
        ++waited;
    return reply;
}

// A call's connections are served off the thread that made it; ending a
// call, answered or not, never makes that thread (the window) wait for
// another, which on a busy core would wait for that thread to get a turn.
TEST(LoopbackCall, EndingACallNeverWaitsForAnotherThread)
{
    FakeModelServer server;
    server.answer("/v1/models", {200, R"({"data":[]})"});
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const QUrl answering(server.base() + QStringLiteral("/models"));
    const QUrl refusing(QStringLiteral("http://127.0.0.1:%1/v1/models").arg(closedPort));

    int waited = 0;
    for (int i = 0; i < 20; ++i) {
        const std::optional<LoopbackReply> answered = callAndDelete(answering, waited);
        ASSERT_TRUE(answered.has_value()) << "call " << i;
        EXPECT_EQ(answered->outcome, LoopbackReply::Outcome::answered) << "call " << i;
        EXPECT_EQ(answered->status, 200);
        EXPECT_EQ(answered->body, QByteArray(R"({"data":[]})"));

        const std::optional<LoopbackReply> refused = callAndDelete(refusing, waited);
        ASSERT_TRUE(refused.has_value()) << "call " << i;
        EXPECT_EQ(refused->outcome, LoopbackReply::Outcome::unreachable) << "call " << i;
    }
    EXPECT_EQ(waited, 0);
}

} // namespace
