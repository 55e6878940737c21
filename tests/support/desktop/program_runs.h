#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "lib/live/program.h"
#include "tests/support/desktop/test_desktop.h"

// Programs run as the Terminal's `run` starts them, in a task of their own, on a test desktop that goes on meanwhile.
inline std::shared_ptr<Program> start_program(TestDesktop& desktop, const std::string& source,
                                              Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make()) {
    auto started = std::make_shared<Program>("run", source, std::weak_ptr<OutputSink>(), std::move(program));
    started->start();
    desktop.frame();
    return started;
}

inline void finish_program(TestDesktop& desktop, Program& program) {
    ASSERT_TRUE(desktop.advance_until([&] { return program.done(); }));
}

// Its value, inspected, or the class of what it raised.
inline std::string value_of_program(TestDesktop& desktop, const std::string& source) {
    const auto program = start_program(desktop, source);
    finish_program(desktop, *program);
    return program->state() == Program::State::FINISHED ? program->value() : program->error_class();
}
