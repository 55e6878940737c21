#pragma once

// The PS/2 controller's second port, where the mouse hangs. The keyboard's port stays as the firmware left it.
namespace Ps2Controller {

enum class MouseKind { PLAIN, WITH_WHEEL };

// Switches the port and the mouse on, and logs it when either is missing. The mouse's interrupt must still be masked.
MouseKind start_mouse();

} // namespace Ps2Controller
