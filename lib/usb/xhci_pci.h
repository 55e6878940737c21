#pragma once

#include <optional>
#include <vector>

#include "lib/platform/pci.h"
#include "lib/usb/xhci_layout.h"

// Finds the xHCI controllers and wins them, with their ports, from the firmware.
namespace XhciPci {

std::vector<PCI::Location> controllers();

// None if the controller does not answer.
std::optional<XhciLayout> take_over(PCI::Location device);

} // namespace XhciPci
