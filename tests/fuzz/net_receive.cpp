// Feeds any frames to a stack that has every kind of operation under way.

#include <fuzzer/FuzzedDataProvider.h>

#include "lib/net/dhcp_client.h"
#include "lib/net/http_request.h"
#include "lib/net/ping.h"
#include "lib/net/time_query.h"
#include "tests/support/lan/fake_lan.h"
#include "tests/support/machine/fake_machine.h"

namespace {

// Most frames get headers that lead to one of the operations, so that what lies behind them is reached.
ByteVector next_frame(FuzzedDataProvider& input) {
    const auto bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 400));
    const uint16_t port = Network::FIRST_FREE_PORT + input.ConsumeIntegralInRange(0, 7);
    switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0: return FakeLan::frame(FakeLan::GATEWAY, UdpPacket{67, 68, 0, 0, FakeLan::dhcp_answer(bytes)});
    case 1: return FakeLan::frame(FakeLan::DNS, UdpPacket{53, port, 0, 0, bytes});
    case 2: return FakeLan::frame(FakeLan::GATEWAY, UdpPacket{123, port, 0, 0, bytes});
    case 3:
        return FakeLan::frame(FakeLan::GATEWAY, TcpSegment{.source_port = 80,
                                                           .destination_port = port,
                                                           .sequence = input.ConsumeIntegral<uint32_t>(),
                                                           .confirmed = input.ConsumeIntegral<uint8_t>(),
                                                           .flags = input.ConsumeIntegral<uint8_t>(),
                                                           .window = input.ConsumeIntegral<uint16_t>(),
                                                           .payload = bytes});
    case 4: return FakeLan::frame({.protocol = input.ConsumeIntegral<uint8_t>(), .destination = FakeLan::OURS}, bytes);
    case 5: return FakeLan::frame(FakeLan::GATEWAY, UdpPacket{67, 68, 0, 0, bytes});
    default: return bytes;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeMachine::current().ticks = 0;
    FakeMachine::current().serial.clear();
    FakeLan lan;
    lan.configure();
    Network& network = lan.network;
    const std::shared_ptr<NetOperation> operations[] = {
        network.start<DhcpClient>(), network.start<DnsLookup>("one.two"), network.start<Ping>("10.0.2.2", 2),
        network.start<TimeQuery>("10.0.2.2"), network.start<HttpRequest>("http://10.0.2.2/")};
    network.poll();

    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() > 0) {
        lan.receive(next_frame(input));
        FakeMachine::current().ticks += input.ConsumeIntegralInRange(0, 120);
    }
    // The stack turns an exception in a step into that operation's error, which must not hide one here.
    for (const auto& operation : operations)
        if (operation->error().starts_with("IndexError"))
            __builtin_trap();
    return 0;
}
