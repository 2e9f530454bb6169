// SPDX-License-Identifier: GPL-2.0-or-later
#include "dumpFacts.h"

#include "ZJsonLine.h"
#include "engine/dataCounter.h"

// Adds one nested object to the JSON object the caller has open, reading both counts from the
// shared DataCounter.
void writeDumpFacts(ZJsonLine& json)
{
    const DataCounter& counter = DataCounter::instance();
    json.key("data");
    json.beginObject();
    json.key("run");
    json.number(counter.run());
    json.key("total");
    json.number(counter.total());
    json.endObject();
}
