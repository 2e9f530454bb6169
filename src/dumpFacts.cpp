// SPDX-License-Identifier: GPL-2.0-or-later
#include "dumpFacts.h"

#include "ZJsonLine.h"
#include "engine/dataCounter.h"
#include "engine/downloadQueue.h"

// Adds its keys to an object that the caller has already begun, and leaves that object open. Each
// key is written just before its value, and an empty queue leaves out "queue" altogether instead
// of giving an empty array.
void writeDumpFacts(ZJsonLine& json, const DownloadQueue& queue)
{
    const DataCounter& counter = DataCounter::instance();
    json.key("data");
    json.beginObject();
    json.key("run");
    json.number(counter.run());
    json.key("total");
    json.number(counter.total());
    json.endObject();
    if (queue.entries().isEmpty())
        return;
    json.key("queue");
    json.beginArray();
    for (const DownloadQueue::Entry& entry : queue.entries()) {
        json.beginObject();
        json.key("name");
        json.string(entry.package.record.name);
        json.key("state");
        json.string(DownloadQueue::stateName(entry.state));
        json.key("received");
        json.number(entry.received);
        json.key("total");
        // A negative total is written as null, so that no reader takes it for a size.
        if (entry.total < 0)
            json.null();
        else
            json.number(entry.total);
        json.endObject();
    }
    json.endArray();
}
