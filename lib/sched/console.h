#pragma once

#include <memory>
#include <string>
#include <string_view>

// Something that shows what Ruby code prints.
class OutputSink {
public:
    virtual ~OutputSink() = default;

    // The text may end in the middle of a character.
    virtual void write(std::string_view text) = 0;
    // Whether it is a terminal: the standard streams of a program that writes here answer isatty true.
    virtual bool is_terminal() const { return false; }
};

// Standard output: the kernel's queue of printed bytes, and the sink that they are meant for.
namespace Console {

// None, also once the sink has been destroyed, means the serial log.
std::shared_ptr<OutputSink> sink();
void set_sink(std::weak_ptr<OutputSink> sink);

// Whether it is no sink at all, rather than one that has been destroyed since it was given.
bool is_none(const std::weak_ptr<OutputSink>& sink);

// Empties the queue.
std::string take();

} // namespace Console
