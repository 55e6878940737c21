/*
 * Finds the devices behind the xHCI controllers that start, gives keyboards, mice and hubs a
 * driver, and turns their reports into input. A new connection on a port leads to a reset, a
 * set-up and a driver chosen by kind; finished transfers then go to the driver whose pipe they
 * answer. Keyboard and mouse drivers fill two shared queues, which a poll empties into the
 * Keyboard and the Mouse. The list of connections records the occupied ports, and an entry may
 * stand there without a device.
 */
#include "lib/usb/usb.h"

#include <algorithm>

#include "lib/platform/serial.h"
#include "lib/usb/usb_keyboard.h"
#include "lib/usb/xhci_pci.h"

namespace {

using Kind = UsbInterface::Kind;

// The requests of the HID class. With the value 0 they ask for the boot protocol, and for reports only on a change.
constexpr uint8_t SET_IDLE = 0x0A, SET_PROTOCOL = 0x0B;

// A device that refuses is used all the same.
void send_hid_request(UsbDevice& device, const UsbInterface& interface, uint8_t request) {
    device.control({UsbRequest::CLASS | UsbRequest::TO_INTERFACE, request, 0, interface.number});
}

} // namespace

void Usb::start() {
    for (const PCI::Location location : XhciPci::controllers()) {
        auto started = Xhci::start(location, memory_);
        if (!started) {
            Serial::log("usb: xHCI at {} did not start", PCI::location_text(location));
            continue;
        }
        Xhci& controller = *controllers_.emplace_back(std::move(started));
        Serial::log("usb: xHCI at {}", controller.description());
        // Ports count from 1. Looking at each of them here attaches what was plugged in before the
        // first poll.
        for (int port = 1; port <= controller.ports().count(); ++port)
            root_port_changed(controller, port);
    }
}

// Events and ticks come before the queues are emptied, so that what the drivers queue during this
// call is also delivered by it, in order and once.
void Usb::poll(Keyboard& keyboard, Mouse& mouse) {
    for (const auto& controller : controllers_)
        controller->poll([&](const XhciEvent& event) { handle(*controller, event); });
    for (const Connection& connection : connections_)
        for (const Function& function : connection.functions)
            function.driver->tick();
    for (const uint8_t code : scancodes_)
        keyboard.feed(code);
    for (const UsbMouse::Move& move : moves_)
        mouse.move_to(mouse.x() + move.dx, mouse.y() + move.dy, move.buttons, move.wheel);
    scancodes_.clear();
    moves_.clear();
}

void Usb::handle(Xhci& controller, const XhciEvent& event) {
    // Events of other types are dropped here. The port number comes out of the event, so it is
    // checked before it is used.
    if (event.type() == Trb::Type::TRANSFER)
        transfer_done(controller, event);
    else if (event.type() == Trb::Type::PORT_CHANGE && controller.ports().has(event.port()))
        root_port_changed(controller, event.port());
}

void Usb::transfer_done(const Xhci& controller, const XhciEvent& event) {
    for (Connection& connection : connections_)
        for (const auto& [pipe, driver] : connection.functions)
            if (pipe.answers(controller, event)) {
                driver->report(pipe.take(event));
                // Giving up clears the very functions that this loop walks, so the walk has to end
                // with it.
                return give_up_if_lost(connection);
            }
}

void Usb::root_port_changed(Xhci& controller, int port) {
    const UsbPlace place{&controller, port};
    if (!port_changed(place, controller.ports().take_status(port)))
        return;
    if (const auto speed = controller.ports().reset(port))
        attach(place, *speed);
    else
        place.log("no answer to the reset");
}

bool Usb::port_changed(const UsbPlace& place, UsbPortStatus status) {
    // A connect change on a port that is connected now means that the device was replugged or
    // swapped since the last look: the old entry goes, although something is there.
    if (!status.connected || status.connect_changed)
        forget_below(place);
    const auto is_there = [&](const Connection& connection) { return place.leads_to(connection.place); };
    // A connected port that still has its entry shows some other change, such as the end of its
    // own reset, and is not attached a second time.
    if (!status.connected || std::ranges::any_of(connections_, is_there))
        return false;
    // The entry is made before the reset and the set-up, and stays if they fail, so a device that
    // does not answer is not tried again at every change of its port.
    connections_.push_back({place});
    return true;
}

void Usb::attach(const UsbPlace& place, UsbSpeed speed) {
    wait_ticks(USB_RECOVERY_TICKS);
    // Needs port_changed to have answered true for this place. It has then just added the entry
    // and made sure that there was no other at or below it, so the search finds that one.
    Connection& connection =
        *std::ranges::find_if(connections_, [&](const Connection& other) { return place.leads_to(other.place); });
    connection.device = UsbDevice::set_up(place, speed, memory_);
    if (!connection.device)
        return place.log(place.controller->ports().connected(place.root_port) ? "the device does not answer"
                                                                              : "unplugged");
    if (connection.device->is_hub())
        attach_hub(connection);
    else
        attach_input(connection);
    // The steps above return without a word when the device stops answering; this is where that is
    // logged and tidied up.
    give_up_if_lost(connection);
}

// The port stays known, as that of a device that did not answer its set-up, until it shows a new connection.
void Usb::give_up_if_lost(Connection& connection) {
    // The connection must have a device. Those with functions do, since both are dropped together
    // below.
    const UsbDevice::Reach reach = connection.device->reach();
    if (reach == UsbDevice::Reach::ANSWERS)
        return;
    connection.place.log(reach == UsbDevice::Reach::UNPLUGGED ? "unplugged" : "the device does not answer");
    unplug(connection);
    // Strictly below, because removing the entry itself would leave the reference used in the next
    // lines dangling.
    forget_below(connection.place, Below::STRICTLY);
    // The drivers go before the device, on which a hub's driver was built.
    connection.functions.clear();
    connection.device.reset();
}

// A USB 3 hub is two hubs in one, and keyboards and mice show up on the slower.
void Usb::attach_hub(Connection& connection) {
    UsbDevice& device = *connection.device;
    if (device.speed() >= UsbSpeed::SUPER || device.interfaces().empty())
        return connection.place.log("USB 3 hub, its USB 2 half is used");
    connection.place.log("hub");
    auto hub = std::make_unique<UsbHub>(device, static_cast<Bus&>(*this));
    const bool started = hub->start();
    // Checked before the failed start, so that a lost device is reported once, by give_up_if_lost,
    // and not as a hub that did not start.
    if (!device.answers())
        return;
    if (!started)
        return connection.place.log("the hub did not start");
    // The function is stored before its pipe is asked, since transfer_done looks for the pipe of
    // an event among the stored functions.
    connection.functions.emplace_back(Function{device.pipes().front(), std::move(hub)}).pipe.ask();
}

void Usb::attach_input(Connection& connection) {
    UsbDevice& device = *connection.device;
    std::vector<UsbInterface> inputs = device.interfaces();
    // What remains are the interfaces to drive. A device with both a keyboard and a mouse keeps
    // two, and gets two functions on one connection.
    std::erase_if(inputs, [](const UsbInterface& interface) { return interface.kind == Kind::OTHER; });
    if (inputs.empty())
        return connection.place.log(fmt::format("class {}, not used", device.device_class()));
    if (!device.configure(inputs)) {
        if (device.answers())
            connection.place.log("the device could not be configured");
        return;
    }
    for (UsbPipe& pipe : device.pipes())
        start_input(connection, pipe);
}

void Usb::start_input(Connection& connection, UsbPipe& pipe) {
    UsbDevice& device = *connection.device;
    send_hid_request(device, pipe.interface(), SET_PROTOCOL);
    if (pipe.interface().kind == Kind::BOOT_KEYBOARD)
        send_hid_request(device, pipe.interface(), SET_IDLE);
    // A refused request is passed over, but a device that is gone gets no driver.
    if (!device.answers())
        return;
    // Whatever is not a boot keyboard is taken for a mouse, which relies on attach_input having
    // dropped the OTHER kind.
    if (pipe.interface().kind == Kind::BOOT_KEYBOARD) {
        connection.functions.push_back({pipe, std::make_unique<UsbKeyboard>(scancodes_)});
        connection.place.log("keyboard");
    } else {
        connection.functions.push_back({pipe, std::make_unique<UsbMouse>(moves_)});
        connection.place.log("mouse");
    }
    pipe.ask();
}

void Usb::forget_below(const UsbPlace& place, Below which) {
    const auto is_gone = [&](const Connection& connection) {
        return place.leads_to(connection.place) && (which == Below::AND_AT || connection.place.depth > place.depth);
    };
    // Drivers are told while their entries still exist; the removal follows in a pass of its own.
    // Entries without a device go silently, as they have no drivers and their failure was logged
    // before.
    for (const Connection& connection : connections_)
        if (is_gone(connection) && connection.device) {
            connection.place.log("unplugged");
            unplug(connection);
        }
    connections_.remove_if(is_gone);
}

void Usb::unplug(const Connection& connection) {
    for (const Function& function : connection.functions)
        function.driver->unplugged();
}

int Usb::count_driven(Kind kind) const {
    int count = 0;
    // Counts interfaces, not devices: one device with two keyboard interfaces adds 2.
    for (const Connection& connection : connections_)
        for (const Function& function : connection.functions)
            count += function.pipe.interface().kind == kind;
    return count;
}
