#pragma once

// Gives Ruby the system's classes under their Ruby names; docs/ruby.md lists them.
//
// Ruby owns what it makes and shares canvases, events and tasks. It only watches apps and windows, which raise once
// they are gone, except for a forgotten sample, which is handed over. Nothing that never returns is offered.
namespace Bindings {

// All of those below, once.
void install();

void bind_platform();
void bind_graphics();
void bind_widgets();
void bind_desktop();
void bind_system();
void bind_network();

} // namespace Bindings
