// SPDX-License-Identifier: GPL-2.0-or-later
// Steps that tell their end later, run to it by a test.
#pragma once

#include "download.h"
#include "engine/serverSession.h"

#include <QEventLoop>

#include <functional>
#include <optional>

/// What start tells its callback, waited for in an event loop of the test's own.
template <typename T> T waitFor(const std::function<void(std::function<void(T)>)>& start)
{
    std::optional<T> told;
    QEventLoop loop;
    start([&told, &loop](T value) {
        told = value;
        loop.quit();
    });
    if (!told)
        loop.exec();
    return *told;
}

/// fetchFile to its end: its outcome.
inline FetchOutcome fetchAndWait(const QString& local, const QString& url,
                                 const FetchOptions& options = {})
{
    return waitFor<FetchOutcome>([&](std::function<void(FetchOutcome)> done) {
        fetchFile(local, url, options, std::move(done));
    });
}

/// Each download without a screen.
inline void plainFetch(const QString& local, const QString& url, const FetchRequest& request,
                       ServerSession::Done done)
{
    fetchFile(local, url, request, std::move(done));
}
