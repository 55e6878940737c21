#include "lib/usb/usb_pipe.h"

#include <algorithm>

#include "lib/base/numbers.h"

namespace {

constexpr int LONGEST_REPORT = 64;
// More failures in a row than this mean that the device is gone, and its port will soon say so.
constexpr int MOST_ERRORS = 10;

} // namespace

UsbPipe::UsbPipe(const UsbPlace& place, int slot, const UsbInterface& interface, TrbRing ring, UsbMemory::Page buffer)
    : place_(place),
      interface_(interface),
      endpoint_{slot, interface.endpoint.context_index()},
      ring_(std::move(ring)),
      buffer_(std::move(buffer)) {}

DmaBuffer UsbPipe::report_buffer() const {
    return buffer_->slice(0, std::clamp(interface_.endpoint.packet_size, 1, LONGEST_REPORT));
}

void UsbPipe::ask() {
    under_way_ = place_.controller->request_report(endpoint_, ring_, report_buffer());
}

bool UsbPipe::answers(const Xhci& controller, const XhciEvent& transfer) const {
    return &controller == place_.controller && Xhci::Endpoint{transfer.slot(), transfer.endpoint()} == endpoint_ &&
           transfer.pointer() == under_way_;
}

ByteVector UsbPipe::take(const XhciEvent& transfer) {
    under_way_.reset();
    if (transfer.ok()) {
        errors_ = 0;
        ByteVector report = read_report(transfer);
        ask();
        return report;
    }
    if (++errors_ <= MOST_ERRORS) {
        place_.controller->restart_endpoint(endpoint_, ring_);
        ask();
    }
    return {};
}

// The log shows that input really comes this way, on a machine that has PS/2 devices too.
ByteVector UsbPipe::read_report(const XhciEvent& transfer) {
    if (!std::exchange(answered_, true))
        place_.log(fmt::format("first report from interface {}", interface_.number));
    const ByteView asked = report_buffer().bytes();
    return {asked.begin(), asked.end() - std::min(transfer.bytes_left(), count_of(asked))};
}
