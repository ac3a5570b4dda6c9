// SPDX-License-Identifier: GPL-3.0-or-later
// A request line as the local service reads it (without its line end). A request for an item
// that the client could have sent must come back the same through the client's own line.
#include "fuzz.h"
#include "teboutil/service/protocol.h"

using namespace tebo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<service::Request> request = service::parseRequest(line);
    if (!request || request->kind != service::Request::Item) return 0;
    (void)service::dataAnswer(request->item);
    const std::optional<QByteArray> sent =
        service::itemRequestLine(request->service, request->topic, request->item);
    if (!sent) return 0;
    const std::optional<service::Request> again = service::parseRequest(sent->chopped(1));
    fuzz::check(again && again->kind == service::Request::Item &&
                    again->service == request->service && again->topic == request->topic &&
                    again->item == request->item,
                "a request line read back differs");
    return 0;
}
